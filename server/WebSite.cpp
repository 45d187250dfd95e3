// Serving the browser build: path mapping under /play/, the choice between the plain file, its
// precompressed .gz and a gzip made here, and the cache headers of each reply.
#include "server/WebSite.h"

#include "server/HttpServer.h"

#include <sys/stat.h>
#include <zlib.h> // Required for: deflateInit2() and friends (gzip made on request)

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace kserver {

namespace {

const std::string kPrefix = "/play";

std::string lower(std::string s)
{
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

bool allHex(const std::string& s)
{
    for (char c : s) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

long long mtimeNs(const struct stat& st)
{
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

bool gzipBytes(const std::string& in, std::string* out)
{
    z_stream z{};
    // 15 window bits + 16: a gzip wrapper, as Content-Encoding: gzip means.
    // Level 6: a large file's first request should not wait long; a build precompresses harder.
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    out->resize(deflateBound(&z, static_cast<uLong>(in.size())) + 64);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out->data());
    z.avail_out = static_cast<uInt>(out->size());
    const int rc = deflate(&z, Z_FINISH);
    out->resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

} // namespace

WebSite::WebSite(const std::string& root) : m_files(root) {}

bool WebSite::claims(const std::string& path)
{
    return path == kPrefix || path.compare(0, kPrefix.size() + 1, kPrefix + "/") == 0;
}

bool WebSite::acceptsGzip(const std::string& acceptEncoding)
{
    // "gzip;q=0" refuses gzip even when "*" would admit it.
    bool named = false;
    bool namedOk = false;
    bool anyOk = false;
    std::stringstream list(acceptEncoding);
    std::string item;
    while (std::getline(list, item, ',')) {
        const size_t semi = item.find(';');
        const std::string coding = lower(ContentTree::trimBlanks(item.substr(0, semi)));
        double weight = 1.0;
        if (semi != std::string::npos) {
            const std::string param = lower(ContentTree::trimBlanks(item.substr(semi + 1)));
            if (param.rfind("q=", 0) == 0) {
                char* end = nullptr;
                const std::string value = param.substr(2);
                weight = std::strtod(value.c_str(), &end);
                if (end == value.c_str()) {
                    weight = 0;
                }
            }
        }
        if (coding == "gzip" || coding == "x-gzip") {
            named = true;
            namedOk = namedOk || weight > 0;
        } else if (coding == "*") {
            anyOk = weight > 0;
        }
    }
    return named ? namedOk : anyOk;
}

bool WebSite::contentHashed(const std::string& name)
{
    const size_t slash = name.rfind('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t ext = base.rfind('.');
    if (ext == std::string::npos || ext == 0) {
        return false;
    }
    const size_t before = base.rfind('.', ext - 1);
    if (before == std::string::npos) {
        return false;
    }
    const std::string part = base.substr(before + 1, ext - before - 1);
    return part.size() >= 8 && part.size() <= 64 && allHex(part);
}

bool WebSite::compressible(const std::string& type)
{
    const std::string t = lower(type.substr(0, type.find(';')));
    return t.rfind("text/", 0) == 0 || t == "application/wasm" || t == "application/json" ||
           t == "application/manifest+json" || t == "application/xml" || t == "image/svg+xml" ||
           t == "application/octet-stream";
}

std::shared_ptr<const std::string> WebSite::gzipOf(const std::string& file)
{
    struct stat st{};
    if (::stat(file.c_str(), &st) != 0 || static_cast<unsigned long long>(st.st_size) > kMaxCompressBytes) {
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_cache.find(file);
        if (it != m_cache.end() && it->second.size == st.st_size && it->second.mtimeNs == mtimeNs(st)) {
            return it->second.bytes;
        }
    }
    // Compressed outside the lock: two first requests at once may both compress, and one result stays.
    std::ifstream in(file, std::ios::binary);
    std::string plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        return nullptr;
    }
    if (static_cast<long long>(plain.size()) != st.st_size) {
        return nullptr; // changed while read: sent plain this time
    }
    auto packed = std::make_shared<std::string>();
    if (!gzipBytes(plain, packed.get())) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_cache.find(file);
    if (it != m_cache.end()) {
        m_cachedBytes -= it->second.bytes->size();
        m_cache.erase(it);
    }
    if (m_cachedBytes + packed->size() > kCacheBytes) {
        m_cache.clear();
        m_cachedBytes = 0;
    }
    m_cache[file] = Compressed{st.st_size, mtimeNs(st), packed};
    m_cachedBytes += packed->size();
    return packed;
}

void WebSite::serve(const httplib::Request& req, httplib::Response& res)
{
    if (req.path == kPrefix) {
        // Relative addresses in the page only work below the folder's own address.
        // The query (the page's options) goes along.
        const size_t query = req.target.find('?');
        res.status = 301;
        res.set_header("Location", kPrefix + "/" + (query == std::string::npos ? std::string() : req.target.substr(query)));
        res.set_content("moved to " + kPrefix + "/\n", "text/plain; charset=utf-8");
        return;
    }
    std::string path = req.path.substr(kPrefix.size());
    if (path.back() == '/') {
        path += "index.html";
    }
    std::string file;
    std::string why;
    if (!m_files.resolve(path, &file, &why)) {
        HttpServer::refuse(res, 404, "not found");
        HttpServer::note("(" + why + ")");
        return;
    }

    ContentTree::Representation as;
    as.type = ContentTree::typeOf(file);
    const bool varies = compressible(as.type);
    if (varies) {
        as.headers.emplace_back("Vary", "Accept-Encoding");
    }
    // A hashed name is new whenever its bytes are; everything else (the page, the service worker,
    // plain names) is checked with the server on every use, which its ETag makes cheap.
    as.headers.emplace_back("Cache-Control", contentHashed(path) ? "public, max-age=31536000, immutable" : "no-cache");

    if (varies && acceptsGzip(HttpServer::acceptEncoding())) {
        as.headers.emplace_back("Content-Encoding", "gzip");
        as.tag = "gz";
        std::string packedFile;
        std::string unused;
        struct stat plainStat{};
        struct stat packedStat{};
        // A .gz older than its file is left over from an earlier build: never sent for the new one.
        if (m_files.resolve(path + ".gz", &packedFile, &unused) && ::stat(file.c_str(), &plainStat) == 0 &&
            ::stat(packedFile.c_str(), &packedStat) == 0 && mtimeNs(packedStat) >= mtimeNs(plainStat)) {
            HttpServer::note("(gzip file)");
            ContentTree::send(req, res, packedFile, as);
            return;
        }
        if (const auto packed = gzipOf(file)) {
            as.body = packed.get();
            HttpServer::note("(gzip)");
            ContentTree::send(req, res, file, as);
            return;
        }
        as.headers.pop_back();
        as.tag.clear();
    }
    ContentTree::send(req, res, file, as);
}

} // namespace kserver
