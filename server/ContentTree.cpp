// Static files of the content folder. The library's own range handling is kept out (it trusts the
// client's numbers); ranges are checked here and one contiguous range is served, as downloaders ask.
#include "server/ContentTree.h"

#include "server/HttpServer.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace kserver {

namespace {

// Compared with the number of bytes to send, so a short range of a large file is read whole too.
// Exactly 262144 bytes still counts as small.
constexpr size_t kInlineLimit = 256 * 1024; // smaller files are read whole, larger ones streamed

std::string httpDate(time_t t)
{
    std::tm gmt{};
    gmtime_r(&t, &gmt);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &gmt);
    return text;
}

// Accepts just the form httpDate() writes, and the whole text must match: anything left after
// "GMT" fails. The caller then ignores the header.
bool parseHttpDate(const std::string& text, time_t* out)
{
    std::tm tm{};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
    if (!end || *end != '\0') {
        return false;
    }
    *out = timegm(&tm);
    return true;
}

// True when the If-None-Match list names `etag` (weak comparison, as conditional GETs use).
bool etagListMatches(const std::string& list, const std::string& etag)
{
    size_t start = 0;
    // The last tag ends at the end of the list, which moves start to size + 1 and ends the loop.
    // After a trailing comma start equals the size, which substr allows; it yields an empty tag
    // that matches nothing.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) {
            comma = list.size();
        }
        std::string tag = ContentTree::trimBlanks(list.substr(start, comma - start));
        if (tag == "*") {
            return true;
        }
        if (tag.rfind("W/", 0) == 0) {
            tag = tag.substr(2);
        }
        if (tag == etag) {
            return true;
        }
        start = comma + 1;
    }
    return false;
}

// A decimal number of any length; one past what 64 bits hold reads as the largest value (a
// position past the end of every file), never as a wrapped one.
bool parseNumber(const std::string& text, unsigned long long* out)
{
    if (text.empty()) {
        return false;
    }
    unsigned long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        const unsigned digit = static_cast<unsigned>(c - '0');
        // The test is true exactly when v * 10 + digit would not fit. For 18446744073709551616 the
        // last step has v = 1844674407370955161 against a bound of 1844674407370955160, so the
        // result becomes ULLONG_MAX, and further digits keep it there.
        v = v > (ULLONG_MAX - digit) / 10 ? ULLONG_MAX : v * 10 + digit;
    }
    *out = v;
    return true;
}

// In sendOpen(), None sends the whole content with 200, Satisfiable the part with 206, and
// Unsatisfiable answers 416.
enum class RangeKind { None, Satisfiable, Unsatisfiable };

// One "bytes=first-last" range against a file of `size` bytes. Several ranges or a malformed header
// read as no range (the whole file is sent, which every client accepts).
RangeKind parseRange(const std::string& header, unsigned long long size, unsigned long long* first,
                     unsigned long long* last)
{
    // *first and *last are written only for a Satisfiable result. The caller relies on this: it
    // presets them to the whole content, which must survive a None.
    const std::string value = ContentTree::trimBlanks(header);
    if (value.rfind("bytes=", 0) != 0) {
        return RangeKind::None;
    }
    const std::string ranges = ContentTree::trimBlanks(value.substr(6));
    if (ranges.find(',') != std::string::npos) {
        return RangeKind::None;
    }
    // The first dash splits the range, so "5-6-7" leaves "6-7" as its end, which is not a number
    // and reads as no range.
    const size_t dash = ranges.find('-');
    if (dash == std::string::npos) {
        return RangeKind::None;
    }
    const std::string a = ContentTree::trimBlanks(ranges.substr(0, dash));
    const std::string b = ContentTree::trimBlanks(ranges.substr(dash + 1));
    unsigned long long x = 0;
    unsigned long long y = 0;
    if (a.empty()) {
        // The last y bytes.
        if (!parseNumber(b, &y)) {
            return RangeKind::None;
        }
        // For 1000 bytes, "-200" gives 800 to 999 and "-5000" gives 0 to 999. Zero bytes, or an
        // empty file, have no last position to name, and size - 1 below would wrap.
        if (y == 0 || size == 0) {
            return RangeKind::Unsatisfiable;
        }
        *first = y >= size ? 0 : size - y;
        *last = size - 1;
        return RangeKind::Satisfiable;
    }
    if (!parseNumber(a, &x)) {
        return RangeKind::None;
    }
    // "500-" means up to the end: the largest value is cut to size - 1 below, so 1000 bytes give
    // 500 to 999.
    if (b.empty()) {
        y = ULLONG_MAX;
    } else if (!parseNumber(b, &y) || y < x) {
        return RangeKind::None;
    }
    // An empty file ends here for every x, so size - 1 below cannot wrap. Only the start must lie
    // inside the file; an end past it is shortened.
    if (x >= size) {
        return RangeKind::Unsatisfiable;
    }
    *first = x;
    *last = y >= size ? size - 1 : y;
    return RangeKind::Satisfiable;
}

// Owns one descriptor and closes it with the last shared_ptr to it, so early returns need no close
// and a streamed reply can keep the file open. Set fd to -1 to hand the descriptor on.
struct OpenFile {
    int fd = -1;
    ~OpenFile()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

} // namespace

ContentTree::ContentTree(const std::string& root)
{
    if (root.empty()) {
        return;
    }
    char* real = ::realpath(root.c_str(), nullptr);
    // realpath gives a name without links or a trailing slash, the form that the prefix comparison
    // in resolve() needs. A root that does not exist leaves m_root empty, and serve() then answers
    // 404.
    if (real) {
        m_root = real;
        std::free(real);
        if (m_root == "/") {
            // Serving the whole file system is never meant.
            m_root.clear();
        }
    }
    if (!m_root.empty()) {
        // O_PATH gives a handle that serves only as the starting point for openBeneath(). If this
        // open fails, requests go through resolve() instead.
        m_rootFd = ::open(m_root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
}

// Goes by the text after the last dot, case included: "a.tar.zip" is a zip, while "A.PNG" gets the
// general type at the end. For "/v1.2/readme" that text is "2/readme", which also falls through to
// it.
std::string ContentTree::typeOf(const std::string& name)
{
    const size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (ext == "zip") {
        return "application/zip";
    }
    if (ext == "plist" || ext == "xml") {
        return "application/xml";
    }
    if (ext == "txt") {
        return "text/plain; charset=utf-8";
    }
    if (ext == "json") {
        return "application/json";
    }
    if (ext == "png") {
        return "image/png";
    }
    if (ext == "jpg" || ext == "jpeg") {
        return "image/jpeg";
    }
    if (ext == "html") {
        return "text/html; charset=utf-8";
    }
    if (ext == "wasm") {
        return "application/wasm";
    }
    if (ext == "js" || ext == "mjs") {
        return "text/javascript; charset=utf-8";
    }
    if (ext == "css") {
        return "text/css; charset=utf-8";
    }
    if (ext == "webmanifest") {
        return "application/manifest+json";
    }
    if (ext == "svg") {
        return "image/svg+xml";
    }
    if (ext == "ico") {
        return "image/x-icon";
    }
    if (ext == "webp") {
        return "image/webp";
    }
    if (ext == "kvs") {
        return "text/plain; charset=utf-8";
    }
    return "application/octet-stream";
}

ContentTree::~ContentTree()
{
    if (m_rootFd >= 0) {
        ::close(m_rootFd);
    }
}

// Judges the path as text, before the file system is asked; openBeneath() and resolve() deal with
// links. openBeneath() also relies on the leading slash checked here.
bool ContentTree::plainSegments(const std::string& path, std::string* why)
{
    if (path.empty() || path[0] != '/') {
        *why = "not an absolute path";
        return false;
    }
    size_t start = 1;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string segment = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // The leading dot covers ".", ".." and hidden names alike. "/", "/a//b" and "/a/" all fail
        // on an empty segment.
        if (segment.empty() || segment[0] == '.') {
            *why = "empty, relative or hidden path segment";
            return false;
        }
        for (char c : segment) {
            // As unsigned, bytes from 0x80 up (UTF-8 names) pass; a signed char would make them
            // negative and so below 0x20.
            const unsigned char u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7f || c == '\\') {
                *why = "control character or backslash in the path";
                return false;
            }
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return true;
}

// Has three outcomes: a descriptor the caller must close; -1 with *undecided false, a final no
// with its reason in *why; or -1 with *undecided true, when the caller has to ask resolve(). The
// file's kind is not checked here.
int ContentTree::openBeneath(const std::string& path, bool* undecided, std::string* why) const
{
    *undecided = false;
    if (m_rootFd < 0) {
        *undecided = true;
        return -1;
    }
    open_how how{};
    how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK; // a FIFO never blocks the open
    // The kernel applies these rules while it walks the path, so nothing can change between a
    // check and the open. Relative links that stay below the root are still followed.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    // The + 1 skips the leading slash: RESOLVE_BENEATH refuses an absolute path, so with it no
    // file would be opened this way.
    const long fd = ::syscall(SYS_openat2, m_rootFd, path.c_str() + 1, &how, sizeof how);
    if (fd >= 0) {
        return static_cast<int>(fd);
    }
    if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG || errno == ELOOP) {
        *why = "no such file";
        return -1;
    }
    // EXDEV: a link that leaves the tree, or one written as an absolute path (which may still lead
    // inside it); ENOSYS: a kernel without openat2. The full resolution below decides.
    *undecided = true;
    return -1;
}

// The slower way, by name: it follows every link first and then checks where the path ended up.
// *file is set only on success and is free of links.
bool ContentTree::resolve(const std::string& path, std::string* file, std::string* why) const
{
    if (m_root.empty()) {
        *why = "no content folder";
        return false;
    }
    if (!plainSegments(path, why)) {
        return false;
    }
    const std::string joined = m_root + path;
    char* real = ::realpath(joined.c_str(), nullptr);
    if (!real) {
        *why = "no such file";
        return false;
    }
    std::string resolved = real;
    std::free(real);
    // The slash after the root matters: with the root "/srv/content", the path "/srv/content2/a"
    // has the same beginning but is outside. The length test also refuses the root itself and
    // keeps the index within the string.
    if (resolved.size() <= m_root.size() + 1 || resolved.compare(0, m_root.size(), m_root) != 0 ||
        resolved[m_root.size()] != '/') {
        *why = "leads outside the content folder";
        return false;
    }
    struct stat st{};
    if (::stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = "not a file";
        return false;
    }
    *file = resolved;
    return true;
}

// Every refusal here is the same 404 "not found"; the actual reason goes only to note(). The file
// is opened by openBeneath() or, when that cannot decide, by resolve() and a second open.
void ContentTree::serve(const httplib::Request& req, httplib::Response& res) const
{
    std::string why;
    if (m_root.empty() || !plainSegments(req.path, &why)) {
        HttpServer::refuse(res, 404, "not found");
        HttpServer::note("(" + (m_root.empty() ? std::string("no content folder") : why) + ")");
        return;
    }
    auto handle = std::make_shared<OpenFile>();
    struct stat st{};
    bool undecided = false;
    std::string named = req.path; // the name the type is read from
    handle->fd = openBeneath(req.path, &undecided, &why);
    if (handle->fd >= 0) {
        // Asks the open descriptor, not the name, so the size and time in st belong to the file
        // that is sent even if the name is replaced meanwhile.
        if (::fstat(handle->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            HttpServer::refuse(res, 404, "not found");
            HttpServer::note("(not a file)");
            return;
        }
    } else if (!undecided) {
        HttpServer::refuse(res, 404, "not found");
        HttpServer::note("(" + why + ")");
        return;
    } else {
        std::string file;
        if (!resolve(req.path, &file, &why)) {
            HttpServer::refuse(res, 404, "not found");
            HttpServer::note("(" + why + ")");
            return;
        }
        // The resolved name does not end in a link, so O_NOFOLLOW fails only if one was put there
        // since. The kind is checked again on the descriptor for the same reason.
        handle->fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (handle->fd < 0 || ::fstat(handle->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            HttpServer::refuse(res, 404, "not found");
            HttpServer::note("(cannot open)");
            return;
        }
        // After a full resolution the type follows the link's target: "latest" pointing to
        // "pack.zip" is sent as a zip.
        named = file;
    }
    Representation plain;
    plain.type = typeOf(named);
    const int fd = handle->fd;
    // sendOpen() takes the descriptor over; without this reset both handles would close the same
    // number.
    handle->fd = -1;
    sendOpen(req, res, fd, st, plain);
}

// Opens the path just as given, with neither plainSegments() nor resolve() applied, so the caller
// must have chosen it. A link as the last part is refused.
void ContentTree::send(const httplib::Request& req, httplib::Response& res, const std::string& file,
                       const Representation& as)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat st{};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // No OpenFile holds the descriptor yet, so it is closed by hand when the file is of the
        // wrong kind.
        if (fd >= 0) {
            ::close(fd);
        }
        HttpServer::refuse(res, 404, "not found");
        HttpServer::note("(cannot open)");
        return;
    }
    sendOpen(req, res, fd, st, as);
}

// Takes ownership of fd, which must be an open regular file described by st. The order matters:
// validators are set first so that a 304 carries them, conditions are decided before ranges, and
// only then is a body chosen.
void ContentTree::sendOpen(const httplib::Request& req, httplib::Response& res, int fd, const struct stat& st,
                           const Representation& as)
{
    auto handle = std::make_shared<OpenFile>();
    handle->fd = fd;
    // With a body in `as`, ranges count positions in that body, while the tag and date still come
    // from the file.
    const unsigned long long size =
        as.body ? static_cast<unsigned long long>(as.body->size()) : static_cast<unsigned long long>(st.st_size);
    // The validators are those of the file; another representation of it (compressed) gets a tag of
    // its own, so a cache never answers one encoding with the other.
    char etagText[96];
    // A file of 4096 bytes gets "1000-" and its time in hex, then "-" and the tag if there is one.
    // Nanoseconds tell apart two edits of equal size within one second. The buffer has room for a
    // tag of 59 characters; a longer one could lose the closing quote.
    std::snprintf(etagText, sizeof etagText, "\"%llx-%llx%s%s\"", static_cast<unsigned long long>(st.st_size),
                  static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull +
                      static_cast<unsigned long long>(st.st_mtim.tv_nsec),
                  as.tag.empty() ? "" : "-", as.tag.c_str());
    const std::string etag = etagText;
    const std::string lastModified = httpDate(st.st_mtim.tv_sec);
    res.set_header("ETag", etag);
    res.set_header("Last-Modified", lastModified);
    res.set_header("Accept-Ranges", "bytes");
    for (const auto& [name, value] : as.headers) {
        res.set_header(name, value);
    }

    // Conditional GET: If-None-Match decides when present, else If-Modified-Since.
    if (req.has_header("If-None-Match")) {
        // When this header is present but does not match, If-Modified-Since is not looked at and
        // the content is sent.
        if (etagListMatches(req.get_header_value("If-None-Match"), etag)) {
            res.status = 304;
            return;
        }
    } else if (req.has_header("If-Modified-Since")) {
        time_t since = 0;
        // Compared in whole seconds, as the header carries no fraction. An unreadable date counts
        // as no condition.
        if (parseHttpDate(ContentTree::trimBlanks(req.get_header_value("If-Modified-Since")), &since) && st.st_mtim.tv_sec <= since) {
            res.status = 304;
            return;
        }
    }

    unsigned long long first = 0;
    // The preset is the whole content. For an empty one, size - 1 would wrap, hence the zero here
    // and the separate test for the length below.
    unsigned long long last = size == 0 ? 0 : size - 1;
    bool partial = false;
    if (req.has_header("Range")) {
        // A range of an older version of the file would splice two versions: If-Range guards it.
        bool rangeApplies = true;
        if (req.has_header("If-Range")) {
            const std::string ifRange = ContentTree::trimBlanks(req.get_header_value("If-Range"));
            // Both must match to the character. A weak tag (W/...) never does, since etag starts
            // with a quote; the range is then ignored and the whole content sent with 200.
            rangeApplies = ifRange == etag || ifRange == lastModified;
        }
        if (rangeApplies) {
            switch (parseRange(req.get_header_value("Range"), size, &first, &last)) {
            case RangeKind::None:
                break;
            case RangeKind::Satisfiable:
                partial = true;
                break;
            case RangeKind::Unsatisfiable:
                // The size tells the client which positions exist, so it can ask again.
                res.set_header("Content-Range", "bytes */" + std::to_string(size));
                HttpServer::refuse(res, 416, "range not satisfiable");
                return;
            }
        }
    }

    const std::string& type = as.type;
    // Both ends are included: 0 to 99 is 100 bytes.
    const unsigned long long length = size == 0 ? 0 : last - first + 1;
    res.status = partial ? 206 : 200;
    if (partial) {
        res.set_header("Content-Range",
                       "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size));
    }
    if (as.body) {
        // The part is copied out, so the reply does not need as.body to live on. The file itself
        // is not read; its handle closes on return.
        res.set_content(as.body->substr(static_cast<size_t>(first), static_cast<size_t>(length)), type);
        return;
    }
    if (length <= kInlineLimit) {
        std::string body(static_cast<size_t>(length), '\0');
        size_t got = 0;
        // pread may return less than asked, so the loop continues at first + got. A result of 0
        // means the file is now shorter than st says; that becomes a 500 instead of a body padded
        // with zeros.
        while (got < body.size()) {
            const ssize_t n = ::pread(handle->fd, body.data() + got, body.size() - got, static_cast<off_t>(first + got));
            if (n <= 0) {
                HttpServer::refuse(res, 500, "cannot read the file");
                return;
            }
            got += static_cast<size_t>(n);
        }
        res.set_content(body, type);
        return;
    }
    // The lambda runs after this function has returned; its copy of the shared_ptr keeps the
    // descriptor open until the provider is destroyed. The offset counts from the start of the
    // reply, so a range from 1000000 at offset 65536 reads the file at 1065536.
    res.set_content_provider(
        static_cast<size_t>(length), type,
        [handle, first](size_t offset, size_t want, httplib::DataSink& sink) {
            // The bytes go from the file to the socket; a file that shrank under us ends the reply
            // early there too.
            const size_t direct = std::min<size_t>(want, ConnectionStream::kFileChunk);
            if (HttpServer::sendFromFile(handle->fd, static_cast<long long>(first + offset), direct)) {
                return sink.write(ConnectionStream::unreadBytes(), direct);
            }
            // Without the direct way, at most 256 KB is read and written per call, which bounds
            // the memory each streamed reply holds.
            std::vector<char> chunk(std::min<size_t>(want, 256 * 1024));
            const ssize_t n = ::pread(handle->fd, chunk.data(), chunk.size(), static_cast<off_t>(first + offset));
            // A file that shrank under us ends the reply early instead of sending other bytes.
            if (n <= 0) {
                return false;
            }
            return sink.write(chunk.data(), static_cast<size_t>(n));
        });
}

// Removes spaces and tabs only, the blanks HTTP allows around header values. Text of blanks alone
// gives an empty string: a stops at b, and the second loop does not run.
std::string ContentTree::trimBlanks(const std::string& s)
{
    size_t a = 0;
    size_t b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) {
        ++a;
    }
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) {
        --b;
    }
    return s.substr(a, b - a);
}

} // namespace kserver
