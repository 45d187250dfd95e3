// The content tree as static files: lengths, validators, conditional requests and byte ranges, and
// every way of naming a file outside the tree answered 404.
#include "ServerUnderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

// A small content tree of its own (the real one is read-only for tests): a version file, a pack
// large enough to be streamed, and symbolic links inside and out of the tree.
class ServerContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = tree.path() + "/content";
        namespace fs = std::filesystem;
        fs::create_directories(root + "/kelvane");
        fs::create_directories(root + "/quillbrook");
        fs::create_directories(tree.path() + "/outside");
        version = "1.4.0+0badcafe";
        std::ofstream(root + "/kelvane/file.txt", std::ios::binary) << version;
        std::mt19937 random(7);
        pack.resize(3 * 1024 * 1024 + 17);
        for (char& c : pack) {
            c = static_cast<char>(random());
        }
        std::ofstream(root + "/quillbrook/png_120_140.zip", std::ios::binary) << pack;
        std::ofstream(tree.path() + "/outside/secret.txt") << "secret";
        std::ofstream(root + "/.hidden") << "hidden";
        fs::create_symlink(tree.path() + "/outside/secret.txt", root + "/kelvane/leak.txt");
        fs::create_directory_symlink(tree.path() + "/outside", root + "/out");
        fs::create_symlink("file.txt", root + "/kelvane/alias.txt");
        // Written as an absolute path, yet inside the tree; and a relative one that climbs out.
        fs::create_symlink(root + "/kelvane/file.txt", root + "/kelvane/absolute.txt");
        fs::create_symlink("../../outside/secret.txt", root + "/kelvane/climb.txt");
        ServerUnderTest::Options o;
        o.contentDir = root;
        server = std::make_unique<ServerUnderTest>(o);
        ASSERT_TRUE(server->start());
    }

    // Declared before the server and so destroyed after it: the directory outlives the process
    // that reads from it.
    ScopedTempDir tree{"kelvane-content"};
    std::string root;
    std::string version;
    std::string pack;
    std::unique_ptr<ServerUnderTest> server;
};

TEST_F(ServerContentTest, FilesWithLengthAndValidators)
{
    const auto r = server->get("/kelvane/file.txt");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body, version);
    EXPECT_EQ(r.header("Content-Length"), std::to_string(version.size()));
    EXPECT_EQ(r.header("Accept-Ranges"), "bytes");
    const std::string etag = r.header("ETag");
    const std::string modified = r.header("Last-Modified");
    ASSERT_FALSE(etag.empty());
    ASSERT_NE(modified.find(" GMT"), std::string::npos);

    // A streamed file arrives whole and with its length.
    const auto big = server->get("/quillbrook/png_120_140.zip");
    ASSERT_EQ(big.status, 200);
    EXPECT_EQ(big.header("Content-Length"), std::to_string(pack.size()));
    EXPECT_EQ(big.header("Content-Type"), "application/zip");
    EXPECT_TRUE(big.body == pack);
    const auto headOnly = server->head("/quillbrook/png_120_140.zip");
    EXPECT_EQ(headOnly.status, 200);
    EXPECT_EQ(headOnly.header("Content-Length"), std::to_string(pack.size()));
    EXPECT_TRUE(headOnly.body.empty());
    // A link inside the tree is served.
    EXPECT_EQ(server->get("/kelvane/alias.txt").body, version);
    EXPECT_EQ(server->get("/kelvane/absolute.txt").body, version);
    EXPECT_EQ(server->get("/kelvane/climb.txt").status, 404);

    // Conditional requests.
    EXPECT_EQ(server->get("/kelvane/file.txt", {{"If-None-Match", etag}}).status, 304);
    EXPECT_EQ(server->get("/kelvane/file.txt", {{"If-None-Match", "\"other\", W/" + etag}}).status, 304);
    EXPECT_EQ(server->get("/kelvane/file.txt", {{"If-None-Match", "\"other\""}}).status, 200);
    EXPECT_EQ(server->get("/kelvane/file.txt", {{"If-Modified-Since", modified}}).status, 304);
    EXPECT_EQ(server->get("/kelvane/file.txt", {{"If-Modified-Since", "Thu, 01 Jan 1998 00:00:00 GMT"}}).status, 200);
}

TEST_F(ServerContentTest, ByteRanges)
{
    const std::string size = std::to_string(pack.size());
    struct Case {
        std::string range;
        int status;
        size_t first;  // expected slice of the pack (206), or the whole pack (200)
        size_t length;
        std::string contentRange;
    };
    const size_t n = pack.size();
    const std::vector<Case> cases = {
        {"bytes=0-9", 206, 0, 10, "bytes 0-9/" + size},
        {"bytes=1000000-1000099", 206, 1000000, 100, "bytes 1000000-1000099/" + size},
        {"bytes=2000000-", 206, 2000000, n - 2000000, "bytes 2000000-" + std::to_string(n - 1) + "/" + size},
        {"bytes=-5", 206, n - 5, 5, "bytes " + std::to_string(n - 5) + "-" + std::to_string(n - 1) + "/" + size},
        {"bytes=5-99999999999", 206, 5, n - 5, "bytes 5-" + std::to_string(n - 1) + "/" + size},
        {"bytes=-99999999", 206, 0, n, "bytes 0-" + std::to_string(n - 1) + "/" + size},
        {"bytes=" + size + "-", 416, 0, 0, "bytes */" + size},
        {"bytes=-0", 416, 0, 0, "bytes */" + size},
        {"bytes=0-0,5-9", 200, 0, n, ""},
        // The largest numbers 64 bits hold: a start past every end, an end past it, a suffix of all.
        {"bytes=9223372036854775807-", 416, 0, 0, "bytes */" + size},
        {"bytes=0-9223372036854775807", 206, 0, n, "bytes 0-" + std::to_string(n - 1) + "/" + size},
        {"bytes=-9223372036854775807", 206, 0, n, "bytes 0-" + std::to_string(n - 1) + "/" + size},
        // The HTTP library refuses a Range header it cannot read before any handler runs.
        {"bytes=9-5", 416, 0, 0, ""},
        {"items=0-5", 416, 0, 0, ""},
        {"bytes=" + std::string(5000, '1') + "-", 416, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const auto r = server->get("/quillbrook/png_120_140.zip", {{"Range", c.range}});
        const std::string label = c.range.substr(0, 40);
        ASSERT_EQ(r.status, c.status) << label;
        EXPECT_EQ(r.header("Content-Range"), c.contentRange) << label;
        if (c.status != 416) {
            EXPECT_EQ(r.header("Content-Length"), std::to_string(c.length)) << label;
            EXPECT_TRUE(r.body == pack.substr(c.first, c.length)) << label << ": " << r.body.size() << " bytes";
        }
    }
    // A range of a changed file is not spliced onto an older download.
    const std::string etag = server->get("/kelvane/file.txt").header("ETag");
    EXPECT_EQ(server->get("/kelvane/file.txt", {{"Range", "bytes=0-3"}, {"If-Range", etag}}).status, 206);
    const auto stale = server->get("/kelvane/file.txt", {{"Range", "bytes=0-3"}, {"If-Range", "\"old\""}});
    EXPECT_EQ(stale.status, 200);
    EXPECT_EQ(stale.body, version);
    // Ranges never apply to other replies.
    EXPECT_EQ(server->get("/nothing-here", {{"Range", "bytes=500-600"}}).status, 404);
}

TEST_F(ServerContentTest, NothingOutsideTheTree)
{
    // The list mixes plain and encoded dots, slashes and backslashes, doubled slashes, links
    // leading out, a hidden file, directories, an encoded zero byte, and the absolute and "*"
    // forms of a target.
    const char* targets[] = {
        "/../outside/secret.txt",
        "/kelvane/../../outside/secret.txt",
        "/%2e%2e/outside/secret.txt",
        "/kelvane/%2E%2E/%2E%2E/outside/secret.txt",
        "/kelvane/..%2F..%2Foutside%2Fsecret.txt",
        "/kelvane/..%5C..%5Coutside%5Csecret.txt",
        "//etc/passwd",
        "/kelvane//file.txt",
        "/./kelvane/file.txt",
        "/kelvane/leak.txt",
        "/out/secret.txt",
        "/.hidden",
        "/kelvane/",
        "/kelvane",
        "/",
        "/kelvane/file.txt%00.png",
        "/etc/passwd",
        "http://127.0.0.1/etc/passwd",
        "*",
    };
    for (const char* target : targets) {
        // Sent raw because a client library may tidy or re-encode such a path before it reaches
        // the server.
        const std::string reply = server->raw(std::string("GET ") + target + " HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_EQ(reply.rfind("HTTP/1.1 404", 0), 0u) << target << ":\n" << reply.substr(0, 200);
        // The word is the outside file's content and also part of several targets, so an error
        // page repeating the path would fail here too.
        EXPECT_EQ(reply.find("secret"), std::string::npos) << target;
        // On Unix systems /etc/passwd normally has a line beginning "root:", which would give away
        // that it was served.
        EXPECT_EQ(reply.find("root:"), std::string::npos) << target;
    }
}

} // namespace
