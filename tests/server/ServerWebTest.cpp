// The browser build under /play/ (kelvane-server --web DIR): types, gzip negotiation, a precompressed
// .gz preferred over compressing, cache lifetimes, and nothing outside the site folder. Replies are
// read off the socket as sent, so no client library decompresses or follows anything for the test.
#include "ServerUnderTest.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct RawReply {
    int status = 0;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    std::string header(const std::string& name) const
    {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

RawReply parse(const std::string& bytes)
{
    RawReply r;
    const size_t end = bytes.find("\r\n\r\n");
    if (bytes.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) {
        return r;
    }
    r.status = std::stoi(bytes.substr(9, 3));
    std::istringstream head(bytes.substr(0, end));
    std::string line;
    std::getline(head, line);
    while (std::getline(head, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        std::string name = line.substr(0, colon);
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        r.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    // What follows the reply (the end of the exchange as the test's socket saw it) is not its body.
    r.body = bytes.substr(end + 4);
    const std::string length = r.header("content-length");
    if (!length.empty() && std::stoull(length) <= r.body.size()) {
        r.body.resize(std::stoull(length));
    }
    return r;
}

std::string gunzip(const std::string& in)
{
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) {
        return "(not gzip)";
    }
    std::string out;
    char chunk[65536];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - z.avail_out);
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : "(broken gzip)";
}

std::string gzip(const std::string& in)
{
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(in.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A site folder like the browser build's (page, loader, game, package, worker, manifest, icon), a
// content-hashed file, a script with a precompressed twin, a picture, and ways out of the folder.
class ServerWebTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        site = temp.path() + "/site";
        content = temp.path() + "/content";
        fs::create_directories(site + "/icons");
        fs::create_directories(site + "/empty");
        fs::create_directories(content + "/kelvane");
        fs::create_directories(temp.path() + "/outside");
        // Compressible, and large enough to be streamed when sent plain.
        for (int i = 0; wasm.size() < 600 * 1024; ++i) {
            wasm += "\0asm block " + std::to_string(i % 977) + ";";
        }
        put("index.html", "<!doctype html><title>Kelvane</title><canvas></canvas>");
        put("kelvane.js", "var Module = {}; // loader\n");
        put("kelvane.wasm", wasm);
        put("kelvane.3fa9c2d1.data", std::string(4096, 'p'));
        put("sw.js", "self.addEventListener('fetch', () => {});\n");
        put("manifest.webmanifest", "{\"name\":\"Kelvane\"}");
        put("icons/icon-192.png", "\x89PNG\r\n\x1a\n" + std::string(3000, 'x'));
        put("big.js", std::string(5000, 'b'));
        // Its .gz holds other words, so a reply shows which one was sent.
        put("big.js.gz", gzip("from the precompressed file"));
        std::ofstream(temp.path() + "/outside/secret.txt") << "secret";
        std::ofstream(site + "/.hidden") << "secret";
        fs::create_symlink(temp.path() + "/outside/secret.txt", site + "/leak.js");
        fs::create_directory_symlink(temp.path() + "/outside", site + "/out");
        std::ofstream(content + "/kelvane/file.txt") << "1.4.0";
        ServerUnderTest::Options o;
        o.contentDir = content;
        o.extraArgs = {"--web", site};
        server = std::make_unique<ServerUnderTest>(o);
        ASSERT_TRUE(server->start());
    }

    void put(const std::string& name, const std::string& bytes)
    {
        std::ofstream(site + "/" + name, std::ios::binary) << bytes;
    }

    RawReply get(const std::string& target, const std::string& headers = "", const std::string& method = "GET")
    {
        return parse(server->raw(method + " " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + headers +
                                 "\r\n"));
    }

    ScopedTempDir temp{"kelvane-web"};
    std::string site;
    std::string content;
    std::string wasm;
    std::unique_ptr<ServerUnderTest> server;
};

TEST_F(ServerWebTest, TypesAndCacheLifetimes)
{
    struct Case {
        std::string path;
        std::string type;
        bool hashed;
    };
    const std::vector<Case> cases = {
        {"/play/", "text/html; charset=utf-8", false},
        {"/play/index.html", "text/html; charset=utf-8", false},
        {"/play/kelvane.js", "text/javascript; charset=utf-8", false},
        {"/play/kelvane.wasm", "application/wasm", false},
        {"/play/kelvane.3fa9c2d1.data", "application/octet-stream", true},
        {"/play/sw.js", "text/javascript; charset=utf-8", false},
        {"/play/manifest.webmanifest", "application/manifest+json", false},
        {"/play/icons/icon-192.png", "image/png", false},
    };
    for (const Case& c : cases) {
        const RawReply r = get(c.path);
        ASSERT_EQ(r.status, 200) << c.path;
        EXPECT_EQ(r.header("content-type"), c.type) << c.path;
        EXPECT_EQ(r.header("cache-control"), c.hashed ? "public, max-age=31536000, immutable" : "no-cache") << c.path;
        EXPECT_EQ(r.header("content-length"), std::to_string(r.body.size())) << c.path;
        EXPECT_FALSE(r.header("etag").empty()) << c.path;
    }
    EXPECT_TRUE(get("/play/kelvane.wasm").body == wasm);
    // A revalidation keeps the lifetime it answers for.
    const std::string etag = get("/play/kelvane.js").header("etag");
    const RawReply same = get("/play/kelvane.js", "If-None-Match: " + etag + "\r\n");
    EXPECT_EQ(same.status, 304);
    EXPECT_EQ(same.header("cache-control"), "no-cache");

    // The folder's address without its slash moves to it, with the page's options.
    const RawReply moved = get("/play?level=100&lang=ja");
    EXPECT_EQ(moved.status, 301);
    EXPECT_EQ(moved.header("location"), "/play/?level=100&lang=ja");
    // Only reading: nothing is posted to the site.
    EXPECT_EQ(get("/play/index.html", "", "POST").status, 405);
    // The rest of the server is untouched beside it.
    EXPECT_EQ(get("/kelvane/file.txt").body, "1.4.0");
    EXPECT_EQ(get("/app/nowtime.php").status, 200);
}

TEST_F(ServerWebTest, GzipOnlyWhenAccepted)
{
    struct Case {
        std::string acceptEncoding; // "-": no header
        bool gzip;
    };
    const std::vector<Case> cases = {
        {"-", false},
        {"gzip", true},
        {"gzip, deflate, br", true},
        {"GZIP", true},
        {"br;q=1.0, gzip;q=0.5", true},
        {"*", true},
        {"br", false},
        {"identity", false},
        {"gzip;q=0", false},
        {"*;q=0", false},
        {"*, gzip;q=0", false},
        {"gzip;q=0.000", false},
    };
    for (const Case& c : cases) {
        const std::string header = c.acceptEncoding == "-" ? "" : "Accept-Encoding: " + c.acceptEncoding + "\r\n";
        const RawReply r = get("/play/kelvane.wasm", header);
        ASSERT_EQ(r.status, 200) << c.acceptEncoding;
        EXPECT_EQ(r.header("vary"), "Accept-Encoding") << c.acceptEncoding;
        EXPECT_EQ(r.header("content-type"), "application/wasm") << c.acceptEncoding;
        if (c.gzip) {
            EXPECT_EQ(r.header("content-encoding"), "gzip") << c.acceptEncoding;
            EXPECT_LT(r.body.size(), wasm.size() / 4) << c.acceptEncoding;
            EXPECT_TRUE(gunzip(r.body) == wasm) << c.acceptEncoding;
        } else {
            EXPECT_EQ(r.header("content-encoding"), "") << c.acceptEncoding;
            EXPECT_TRUE(r.body == wasm) << c.acceptEncoding << ": " << r.body.size() << " bytes";
        }
    }
    // Pictures are compressed already and never vary.
    const RawReply icon = get("/play/icons/icon-192.png", "Accept-Encoding: gzip\r\n");
    EXPECT_EQ(icon.header("content-encoding"), "");
    EXPECT_EQ(icon.header("vary"), "");

    // The two forms have tags of their own: a cache holding one is never told it holds the other.
    const RawReply plain = get("/play/kelvane.wasm");
    const RawReply packed = get("/play/kelvane.wasm", "Accept-Encoding: gzip\r\n");
    ASSERT_NE(plain.header("etag"), packed.header("etag"));
    EXPECT_EQ(get("/play/kelvane.wasm", "Accept-Encoding: gzip\r\nIf-None-Match: " + packed.header("etag") + "\r\n").status, 304);
    EXPECT_EQ(get("/play/kelvane.wasm", "If-None-Match: " + packed.header("etag") + "\r\n").status, 200);
    EXPECT_EQ(get("/play/kelvane.wasm", "Accept-Encoding: gzip\r\nIf-None-Match: " + plain.header("etag") + "\r\n").status, 200);

    // A HEAD announces the length the GET sends.
    const std::string headBytes =
        server->raw("HEAD /play/kelvane.wasm HTTP/1.1\r\nHost: x\r\nConnection: close\r\nAccept-Encoding: gzip\r\n\r\n");
    EXPECT_EQ(parse(headBytes).header("content-length"), std::to_string(packed.body.size()));
    EXPECT_EQ(headBytes.substr(headBytes.find("\r\n\r\n") + 4), "<closed>");
}

TEST_F(ServerWebTest, PrecompressedFileWhileItIsCurrent)
{
    const RawReply twin = get("/play/big.js", "Accept-Encoding: gzip\r\n");
    ASSERT_EQ(twin.status, 200);
    EXPECT_EQ(twin.header("content-encoding"), "gzip");
    EXPECT_EQ(twin.header("content-type"), "text/javascript; charset=utf-8");
    EXPECT_EQ(gunzip(twin.body), "from the precompressed file");
    // Who does not take gzip gets the file itself.
    EXPECT_TRUE(get("/play/big.js").body == std::string(5000, 'b'));

    // A rebuilt file with a .gz left from before: the old bytes are never sent for the new file.
    put("big.js", std::string(7000, 'n'));
    const auto later = fs::last_write_time(site + "/big.js.gz") + std::chrono::seconds(5);
    fs::last_write_time(site + "/big.js", later);
    const RawReply rebuilt = get("/play/big.js", "Accept-Encoding: gzip\r\n");
    EXPECT_EQ(rebuilt.header("content-encoding"), "gzip");
    EXPECT_TRUE(gunzip(rebuilt.body) == std::string(7000, 'n'));

    // A file compressed here follows its changes too.
    ASSERT_EQ(gunzip(get("/play/kelvane.js", "Accept-Encoding: gzip\r\n").body), "var Module = {}; // loader\n");
    put("kelvane.js", "var Module = {}; // a newer loader\n");
    EXPECT_EQ(gunzip(get("/play/kelvane.js", "Accept-Encoding: gzip\r\n").body), "var Module = {}; // a newer loader\n");
}

TEST_F(ServerWebTest, NothingOutsideTheSiteFolder)
{
    const char* targets[] = {
        "/play/../kelvane/file.txt",
        "/play/%2e%2e/outside/secret.txt",
        "/play/%2E%2E%2F%2E%2E%2Foutside%2Fsecret.txt",
        "/play/..%5Coutside%5Csecret.txt",
        "/play/leak.js",
        "/play/out/secret.txt",
        "/play/.hidden",
        "/play//index.html",
        "/play/./index.html",
        "/play/icons",
        "/play/empty/",
        "/play/missing.wasm",
        "/play/index.html%00.png",
        "/play/kelvane/file.txt",
        "/index.html",
        "/kelvane.wasm",
    };
    for (const char* target : targets) {
        const std::string reply = server->raw(std::string("GET ") + target + " HTTP/1.1\r\nHost: x\r\nAccept-Encoding: gzip\r\n\r\n");
        EXPECT_EQ(reply.rfind("HTTP/1.1 404", 0), 0u) << target << ":\n" << reply.substr(0, 200);
        EXPECT_EQ(reply.find("secret"), std::string::npos) << target;
        EXPECT_EQ(reply.find("asm block"), std::string::npos) << target;
    }
}

TEST(ServerWebOffTest, WithoutASiteFolderPlayIsAnyOtherPath)
{
    ScopedTempDir temp{"kelvane-web-off"};
    ASSERT_TRUE(temp.write("content/play/index.html", "a content file"));
    ServerUnderTest::Options o;
    o.contentDir = temp.path() + "/content";
    ServerUnderTest server(o);
    ASSERT_TRUE(server.start());
    const auto r = server.get("/play/index.html");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "a content file");
    EXPECT_EQ(r.header("Cache-Control"), "");

    // A site folder that is not there is said in the log, and the server still runs.
    ServerUnderTest::Options missing = o;
    missing.extraArgs = {"--web", temp.path() + "/no-such-site"};
    ServerUnderTest other(missing);
    ASSERT_TRUE(other.start());
    EXPECT_NE(other.log().find("web: cannot use"), std::string::npos) << other.log();
    EXPECT_EQ(other.get("/play/index.html").body, "a content file");
}

} // namespace
