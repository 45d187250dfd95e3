// The browser build of the game served under /play/: the right types (application/wasm), gzip for
// clients that accept it (a precompressed NAME.gz beside a file is preferred, other compressible files
// are compressed once and kept), long cache lifetimes for content-hashed names and revalidation for
// the rest. Files are only ever taken from inside the site folder, as the content tree does.
#pragma once

#include "server/ContentTree.h"

#include <httplib.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kserver {

class WebSite final {
public:
    /** `root` may be empty: then nothing is served under /play. */
    explicit WebSite(const std::string& root);
    WebSite(const WebSite&) = delete;
    WebSite& operator=(const WebSite&) = delete;

    bool enabled() const { return m_files.enabled(); }

    /** True for the paths this site answers: /play and everything below /play/. */
    static bool claims(const std::string& path);
    /** Answers a GET or HEAD of a path claims() took. */
    void serve(const httplib::Request& req, httplib::Response& res);

    /** Whether an Accept-Encoding value admits gzip (named or through `*`, with a weight above 0). */
    static bool acceptsGzip(const std::string& acceptEncoding);
    /** A name with a part of 8 to 64 hex digits before its extension (`kelvane.3fa9c2d1.wasm`): its
        bytes never change under that name, so browsers may keep it for a year. */
    static bool contentHashed(const std::string& name);
    /** Whether a type gains from gzip (text, scripts, WebAssembly, JSON, the package); pictures and
        archives are compressed already. */
    static bool compressible(const std::string& type);

    /** Largest file compressed on request; larger ones go out as they are unless a .gz is there. */
    static constexpr size_t kMaxCompressBytes = 64u * 1024 * 1024;
    /** Compressed bytes kept in memory at most (the cache starts over when full). */
    static constexpr size_t kCacheBytes = 128u * 1024 * 1024;

private:
    // The gzip form of `file`, made once per size and modification time; null when it cannot be made.
    std::shared_ptr<const std::string> gzipOf(const std::string& file);

    ContentTree m_files;
    struct Compressed {
        long long size = 0;
        long long mtimeNs = 0;
        std::shared_ptr<const std::string> bytes;
    };
    std::mutex m_mutex;
    std::map<std::string, Compressed> m_cache;
    size_t m_cachedBytes = 0;
};

} // namespace kserver
