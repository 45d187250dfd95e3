// The content folder served as static files (level and race packs, difference lists, the version
// file): Content-Length, Last-Modified and ETag with conditional requests, and single byte ranges.
// Only regular files inside the folder are ever opened.
#pragma once

#include <httplib.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kserver {

class ContentTree final {
public:
    /** `root` may be empty: then every file request is answered 404. */
    explicit ContentTree(const std::string& root);
    ~ContentTree();
    ContentTree(const ContentTree&) = delete;
    ContentTree& operator=(const ContentTree&) = delete;

    bool enabled() const { return !m_root.empty(); }
    const std::string& root() const { return m_root; }

    /** Answers a GET or HEAD of `req.path`. */
    void serve(const httplib::Request& req, httplib::Response& res) const;

    /**
     * The real path of the regular file `path` (as decoded from the request) names inside the
     * tree; false with *why for anything else: "..", ".", empty or hidden segments, a symbolic link
     * that leads out of the tree, a folder, a missing file.
     */
    bool resolve(const std::string& path, std::string* file, std::string* why) const;

    /** The Content-Type of a file name. */
    static std::string typeOf(const std::string& name);

    /** `s` without the spaces and tabs around it (header values). */
    static std::string trimBlanks(const std::string& s);

    /** How a file is sent: its type, a tag told apart in the ETag, extra headers, and optionally
        bytes made from the file (its gzip form) sent in place of the file's own. */
    struct Representation {
        std::string type;
        std::string tag;
        std::vector<std::pair<std::string, std::string>> headers;
        const std::string* body = nullptr;
    };

    /** Sends the regular file `file` (as resolve() gives it) with its validators, answering
        conditional requests and one byte range of what is sent. */
    static void send(const httplib::Request& req, httplib::Response& res, const std::string& file,
                     const Representation& as);

private:
    /** send() of a file already open (`fd`, owned by the reply from here on) with its `st`. */
    static void sendOpen(const httplib::Request& req, httplib::Response& res, int fd, const struct stat& st,
                         const Representation& as);
    // The checks on the path as written: no empty, "." / ".." or hidden segment, no control
    // character or backslash.
    static bool plainSegments(const std::string& path, std::string* why);
    // Opens the file `path` names inside the tree in one system call that refuses to leave the
    // tree (the kernel checks every segment and link); -1 when that cannot decide (a link written
    // as an absolute path, an older kernel) and *undecided is set, or -1 with *why.
    int openBeneath(const std::string& path, bool* undecided, std::string* why) const;

    std::string m_root; // real path, without a trailing '/'
    int m_rootFd = -1;  // the folder itself, for openBeneath()
};

} // namespace kserver
