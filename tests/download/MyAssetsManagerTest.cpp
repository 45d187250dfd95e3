// The package downloader against archives and replies that the test serves itself: hostile
// entry names, broken archives, error pages, stalls, dropped and resumed transfers; each run once
// on a worker and once on the game thread (the browser's way), with the same outcome.
#include "download/MyAssetsManager.h"

#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScopedTempDir.h"

#include "engine/app/HeadlessDriver.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The order of a vector of these is the order in the archive, and it matters: a folder has to come
// before the files in it, or unpacking them fails.
struct Entry {
    std::string name;
    std::string data; // ignored for folders (names ending in "/")
};

// Writes a zip archive of the entries (deflated, or stored when `stored`) and returns its bytes.
std::string makeZip(const std::string& path, const std::vector<Entry>& entries, bool stored = false)
{
    // APPEND_STATUS_CREATE starts a new archive at the path, so nothing of a file already there is
    // kept.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    // EXPECT rather than ASSERT, because the function returns a value and gtest's fatal assertions
    // need a void function.
    EXPECT_NE(zip, nullptr);
    for (const Entry& e : entries) {
        zip_fileinfo info{};
        const bool folder = !e.name.empty() && e.name.back() == '/';
        // The zeroed info leaves date and attributes unset. Folders get method 0 like stored
        // files, since they have no bytes to deflate. The last argument turns on the zip64 size
        // fields, needed once an entry no longer fits in 32 bits.
        zipOpenNewFileInZip64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              folder || stored ? 0 : Z_DEFLATED, folder || stored ? 0 : Z_BEST_SPEED,
                              e.data.size() > 0xffffffffu ? 1 : 0);
        if (!folder && !e.data.empty()) zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the central directory, so the file can be read back as a whole archive only
    // after this.
    zipClose(zip, nullptr);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Records what the downloader reports, in order of arrival. Tests compare the whole vectors, so a
// second error or a repeated success shows up as well as a missing one.
class Listener : public MyAssetsManagerDelegateProtocol {
public:
    void onError(ErrorCode code) override { errors.push_back(static_cast<int>(code)); }
    void onProgress(int percent) override { progress.push_back(percent); }
    void onSuccess() override { ++successes; }
    // Progress does not count as an outcome. A listener stays done once it has heard one, so a
    // second run needs a fresh listener.
    bool done() const { return successes > 0 || !errors.empty(); }
    std::vector<int> errors;
    std::vector<int> progress;
    int successes = 0;
};

// Gives each test its own writable folder and user defaults under a temporary folder. No server is
// started here; tests that transfer something create their own.
class MyAssetsManagerTest : public ::testing::Test {
protected:
    // The FileUtils singleton is dropped first, so that search paths added by an earlier test are
    // gone before the new writable path is set. m_storage ends in "/" because the tests append
    // file names to it directly.
    void SetUp() override
    {
        ke::FileUtils::destroyInstance();
        ke::FileUtils::getInstance()->setWritablePath(m_temp.file("writable"));
        ke::UserDefault::setDataDirectory(m_temp.file("data"));
        m_storage = m_temp.file("writable/tmpDir") + "/";
        fs::create_directories(m_storage);
    }
    void TearDown() override
    {
        // This runs before the fixture's members are destroyed, so both singletons are gone while
        // the temporary folder object still exists.
        ke::UserDefault::destroyInstance();
        ke::FileUtils::destroyInstance();
    }

    // Pumps frames (real time passing) until the listener heard the outcome or `seconds` passed.
    bool runUntilDone(MyAssetsManager& manager, Listener& listener, double seconds = 10)
    {
        // The steady clock keeps the limit right even if the system time is changed during the
        // run.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            m_driver.frames(1);
            // The outcome alone is not enough: messages may still be queued for the game thread,
            // or the downloader may still be finishing. Waiting for all three lets a test look at
            // the disk and reuse the manager without a late message arriving.
            if (listener.done() && manager.helper()->pendingCount() == 0 && !manager.isBusy()) return true;
            // The pause gives the server and a worker thread real time to move on between frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Running out of time is reported to the caller, which asserts on the result, so a hang
        // ends the test instead of blocking the suite.
        return false;
    }

    ke::HeadlessDriver m_driver;
    ScopedTempDir m_temp{"kelvane-download"};
    std::string m_storage;
};

// The runs of the downloader: on a worker thread (false) and on the game thread (true).
class MyAssetsManagerRunTest : public MyAssetsManagerTest, public ::testing::WithParamInterface<bool> {
protected:
    // HttpClient goes down before the base class destroys UserDefault and FileUtils.
    void TearDown() override
    {
        ke::HttpClient::destroyInstance();
        MyAssetsManagerTest::TearDown();
    }
    // Has to be called before update(), since it chooses where the run takes place. The value is
    // read back so that a setting that did not take effect cannot let the same mode be tested
    // twice.
    void prepare(MyAssetsManager& manager) const
    {
        manager.setRunOnGameThread(GetParam());
        EXPECT_EQ(manager.runsOnGameThread(), GetParam());
    }
};

// The status stays at the Reply's default; callers that need another one, such as 206 for a range,
// set it on the returned object.
LoopbackHttpServer::Reply ok(std::string body, std::vector<std::pair<std::string, std::string>> headers = {})
{
    LoopbackHttpServer::Reply r;
    r.body = std::move(body);
    r.headers = std::move(headers);
    return r;
}

} // namespace

// Each case serves one package from its own server and expects exactly one error code, a certain
// text in the log, and a storage folder whose earlier contents are untouched.
TEST_P(MyAssetsManagerRunTest, HostileArchivesAndRepliesFailWithTheirCodeAndTouchNothingOutside)
{
    const std::string work = m_temp.file("zips");
    fs::create_directories(work);
    // Numbers the archives z0.zip, z1.zip and so on, so that none overwrites another.
    int n = 0;
    auto zip = [&](const std::vector<Entry>& entries, bool stored = false) {
        return makeZip(work + "/z" + std::to_string(n++) + ".zip", entries, stored);
    };
    // Stored, not deflated, so the 4000 letters lie in the file as they are and the search for
    // "aaaa" lands in the data; the entry names contain no such run.
    std::string crc = zip({{"pack/", ""}, {"pack/a.kpz", std::string(4000, 'a')}}, true);
    // Flip one stored data byte: the archive reads, the CRC does not match.
    crc[crc.find("aaaa") + 10] = 'b';
    // A valid archive used twice: cut in half for the truncated case, and complete for the stalled
    // one, where only the timing is wrong.
    const std::string whole = zip({{"pack/", ""}, {"pack/a.kpz", "picture"}});
    // The second entry's header fields, in its local header and in the central directory.
    auto patch = [](std::string bytes, std::size_t localField, std::size_t centralField, std::uint32_t value) {
        // The first signature belongs to "pack/", so the search starts again 4 bytes after it and
        // finds the header of "pack/a.kpz". Archives passed in therefore need the folder first and
        // the file second.
        const std::size_t local = bytes.find("PK\x03\x04", bytes.find("PK\x03\x04") + 4);
        const std::size_t central = bytes.find("PK\x01\x02", bytes.find("PK\x01\x02") + 4);
        // The four bytes go in little-endian, as zip headers store them: 0x12345678 becomes 78 56
        // 34 12. The CRC is at 14 in a local header and at 16 in a central one.
        for (std::size_t at : {local + localField, central + centralField})
            for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
        return bytes;
    };
    // A deflated entry whose recorded CRC is not that of its bytes (both headers agree).
    const std::string deflatedCrc =
        patch(zip({{"pack/", ""}, {"pack/a.kpz", std::string(4000, 'a')}}), 14, 16, 0x12345678u);
    // A stored entry that says it is longer than the whole archive (both sizes, both headers).
    std::string pastTheEnd = zip({{"pack/", ""}, {"pack/a.kpz", std::string(4000, 'a')}}, true);
    // The inner call sets the compressed size (18 and 20), the outer one the uncompressed size (22
    // and 24). Both become 1048576, because a stored entry has equal sizes, while the archive
    // holds little more than 4000 bytes.
    pastTheEnd = patch(patch(pastTheEnd, 18, 20, 1u << 20), 22, 24, 1u << 20);

    struct Case {
        const char* what;
        LoopbackHttpServer::Reply package;
        int error; // -1: success
        // Text the log must contain. For refused names it is the name itself, which shows that the
        // failure came from that entry.
        std::string logged;
    };
    // The error pages have a body, so bytes do arrive. Error 1 rather than 3 shows that the status
    // decides and the page is never treated as an archive.
    LoopbackHttpServer::Reply notFound;
    notFound.status = 404;
    notFound.body = "<html>not here</html>";
    LoopbackHttpServer::Reply serverError;
    serverError.status = 500;
    serverError.body = "<html>oops</html>";
    LoopbackHttpServer::Reply stall = ok(whole);
    // Three seconds of silence against the one-second stall limit set below, so the downloader has
    // to give up before the server goes on.
    stall.stallAfterHeadersMs = 3000;
    // Code 3 goes with archives that do not unpack, code 1 with transfers that fail. The bomb
    // entry is one byte over kMaxEntryBytes, and its zeros deflate to a small download.
    const std::vector<Case> cases = {
        {"parent folder", ok(zip({{"../evil.kpz", "x"}})), 3, "../evil.kpz"},
        {"parent folder inside a name", ok(zip({{"pack/", ""}, {"pack/../../evil.kpz", "x"}})), 3, "pack/../../evil.kpz"},
        {"backslashes", ok(zip({{"..\\evil.kpz", "x"}})), 3, "..\\evil.kpz"},
        {"drive letter", ok(zip({{"C:evil.kpz", "x"}})), 3, "C:evil.kpz"},
        {"absolute name", ok(zip({{"/tmp/evil.kpz", "x"}})), 3, "/tmp/evil.kpz"},
        {"folder not listed first", ok(zip({{"pack/a.kpz", "x"}})), 3, "can not open destination file"},
        {"truncated archive", ok(whole.substr(0, whole.size() / 2)), 3, "can not open downloaded zip file"},
        {"crc error", ok(crc), 3, "crc error"},
        {"crc error in a deflated entry", ok(deflatedCrc), 3, "crc error"},
        {"stored entry past the end of the archive", ok(pastTheEnd), 3, "pack/a.kpz"},
        {"zip bomb", ok(zip({{"pack/", ""}, {"pack/bomb.kpz", std::string(MyAssetsManager::kMaxEntryBytes + 1, '\0')}})),
         3, "pack/bomb.kpz"},
        {"404 with a body", notFound, 1, "error when download package"},
        {"500 with a body", serverError, 1, "error when download package"},
        {"stalled transfer", stall, 1, "error when download package"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left, including a partial package that the next one might
        // otherwise resume.
        fs::remove_all(m_temp.file("writable"));
        fs::create_directories(m_storage);
        // An older complete pack that must stay usable whatever happens.
        std::ofstream(m_storage + "old.kpz") << "old";
        // The old pack has the same folder name as the archives' own, so a failed unpacking that
        // replaced or merged into it would be noticed.
        fs::create_directories(m_storage + "pack");
        std::ofstream(m_storage + "pack/old.kpz") << "old pack";
        // With a version still recorded, the downloader could take a package on disk as complete
        // and skip the transfer under test.
        ke::UserDefault::getInstance()->setStringForKey("downloaded-version-code", "");

        // Any target other than the version file gets the package. The server is declared before
        // the manager, so it is still there when the manager is destroyed.
        LoopbackHttpServer server([&](const LoopbackHttpServer::Request& r) {
            if (r.target == "/kelvane/file.txt") return ok("1.4.0+1");
            return c.package;
        });
        LogCapture log;
        Listener listener;
        // Declared after the listener and so destroyed before it, which keeps the delegate pointer
        // valid for the manager's whole life.
        MyAssetsManager manager(server.url("/quillbrook/pack.zip"), server.url("/kelvane/file.txt"), m_storage);
        prepare(manager);
        manager.setDelegate(&listener);
        manager.setStallTimeout(1);
        manager.update();
        ASSERT_TRUE(runUntilDone(manager, listener));

        EXPECT_EQ(listener.successes, 0);
        EXPECT_EQ(listener.errors, std::vector<int>{c.error});
        EXPECT_TRUE(log.contains(c.logged)) << log.all();
        // Nothing outside the storage folder, no half pack, no staging folder left over.
        EXPECT_FALSE(fs::exists(m_temp.file("writable/evil.kpz")));
        // Seen from writable/tmpDir/, "../evil.kpz" would land in writable/, checked above; one
        // level deeper in a staging folder is covered by the storage listing below, and one level
        // higher is checked here.
        EXPECT_FALSE(fs::exists(m_temp.file("evil.kpz")));
        EXPECT_FALSE(fs::exists("/tmp/evil.kpz"));
        for (const auto& entry : fs::directory_iterator(m_storage)) {
            const std::string name = entry.path().filename().string();
            // The prefix test also allows companions of the temporary package, such as its ".etag"
            // file, which may stay after a failed transfer so that it can be resumed.
            EXPECT_TRUE(name == "old.kpz" || name == "pack" || name.rfind(MyAssetsManager::kTempPackageName, 0) == 0)
                << "left in the storage folder: " << name;
        }
        EXPECT_TRUE(fs::exists(m_storage + "pack/old.kpz"));
        EXPECT_FALSE(fs::exists(m_storage + "pack/a.kpz"));
        // A package that does not unpack is fetched again next time.
        if (c.error == 3) {
            // After error 1 this is not checked, because a partial package may rightly remain
            // there.
            EXPECT_EQ(ke::UserDefault::getInstance()->getStringForKey("downloaded-version-code"), "");
            EXPECT_FALSE(fs::exists(m_storage + MyAssetsManager::kTempPackageName));
        }
    }
}

// The first transfer breaks off half-way and must leave its bytes on disk; the second update() of
// the same manager has to ask for the rest and join both parts into an archive that unpacks.
TEST_P(MyAssetsManagerRunTest, ADroppedTransferResumesWithARangeWhileTheServerHasTheSameFile)
{
    std::vector<Entry> entries = {{"pack/", ""}};
    std::string bulk;
    // Gives 0, 7919, 5831 and so on. The numbers do not repeat within the loop, so bytes joined at
    // a wrong offset would not match by chance.
    for (int i = 0; i < 2000; ++i) bulk += std::to_string(i * 7919 % 10007);
    for (int i = 0; i < 20; ++i) entries.push_back({"pack/p" + std::to_string(i) + ".kpz", bulk + std::to_string(i)});
    const std::string archive = makeZip(m_temp.file("big.zip"), entries, true);
    const std::string etag = "\"pack-v1\"";

    bool dropNext = true;
    std::vector<std::string> ranges;
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request& r) {
        if (r.target == "/kelvane/file.txt") return ok("1.4.0+2");
        // The request's header names are looked up in lower case.
        auto range = r.headers.find("range");
        if (range != r.headers.end()) {
            const auto ifRange = r.headers.find("if-range");
            ranges.push_back(range->second + " if-range " + (ifRange != r.headers.end() ? ifRange->second : ""));
            // Drops "bytes=", and stoul stops at the dash: "bytes=500-" gives 500.
            const size_t from = std::stoul(range->second.substr(6));
            // The last position is inclusive, hence the minus one: for 1000 bytes from 500 the
            // header reads "bytes 500-999/1000".
            LoopbackHttpServer::Reply part = ok(archive.substr(from), {{"ETag", etag},
                {"Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(archive.size() - 1) + "/" +
                                      std::to_string(archive.size())}});
            part.status = 206;
            return part;
        }
        LoopbackHttpServer::Reply full = ok(archive, {{"ETag", etag}});
        if (dropNext) {
            // The connection goes down half-way through the first transfer.
            dropNext = false;
            full.sendBodyBytes = static_cast<long long>(archive.size() / 2);
        }
        return full;
    });

    Listener first;
    MyAssetsManager manager(server.url("/quillbrook/pack.zip"), server.url("/kelvane/file.txt"), m_storage);
    prepare(manager);
    manager.setDelegate(&first);
    manager.update();
    ASSERT_TRUE(runUntilDone(manager, first));
    EXPECT_EQ(first.errors, std::vector<int>{1});
    // The partial package has to survive the network error, since its size is where the next
    // request starts.
    const auto partial = fs::file_size(m_storage + MyAssetsManager::kTempPackageName);
    EXPECT_EQ(partial, archive.size() / 2);

    // The first listener already holds an error and would count as done at once, so the second run
    // gets a new one.
    Listener second;
    manager.setDelegate(&second);
    manager.update();
    ASSERT_TRUE(runUntilDone(manager, second));
    EXPECT_EQ(second.successes, 1);
    ASSERT_EQ(ranges.size(), 1u);
    // If-Range carries the ETag of the first reply, so a server whose file had changed would send
    // it whole instead of a part that does not fit.
    EXPECT_EQ(ranges[0], "bytes=" + std::to_string(partial) + "- if-range " + etag);
    // The percent goes on from the bytes already there and ends at 100.
    ASSERT_FALSE(second.progress.empty());
    // Half of an odd size rounds down: 500 of 1001 bytes is 49.95 percent, which is 49 as an
    // integer.
    for (int p : second.progress) EXPECT_TRUE(p == 0 || p >= 49) << p;
    EXPECT_EQ(second.progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(second.progress.begin(), second.progress.end()));
    // The last entry lies in the resumed half, so its content shows that the second part was put
    // in the right place.
    std::ifstream in(m_storage + "pack/p19.kpz", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bulk + "19");
    EXPECT_FALSE(fs::exists(m_storage + MyAssetsManager::kTempPackageName));
}

TEST_F(MyAssetsManagerTest, EntryNamesThatStayInsideTheFolder)
{
    // A ".." part is refused wherever it stands, even in "pack/..", which would still resolve
    // inside the folder, while "." is accepted. Backslashes, drive letters in either case, control
    // characters and the empty name are refused too.
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"pack/", true}, {"pack/a.kpz", true}, {"a.kpz", true}, {"pack/./a.kpz", true},
        {"../a", false}, {"pack/../../a", false}, {"pack/..", false}, {"..", false}, {"/etc/passwd", false},
        {"a\\b", false}, {"C:a", false}, {"c:/a", false}, {"", false}, {"pack/a\nb", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MyAssetsManager::isSafeEntryName(c.name), c.safe) << '"' << c.name << '"';
}

// Calls the unpacking directly, without a server. The old file must be gone afterwards, so the
// folder is replaced and not merged.
TEST_F(MyAssetsManagerTest, ANewPackReplacesTheOldFolderInOneStep)
{
    fs::create_directories(m_storage + "pack");
    std::ofstream(m_storage + "pack/old.kpz") << "old";
    const std::string archive = m_temp.file("new.zip");
    makeZip(archive, {{"pack/", ""}, {"pack/new.kpz", "new"}});
    ASSERT_TRUE(MyAssetsManager::uncompressArchive(archive, m_storage));
    EXPECT_TRUE(fs::exists(m_storage + "pack/new.kpz"));
    EXPECT_FALSE(fs::exists(m_storage + "pack/old.kpz"));
    // Any other name here would be a staging folder left behind.
    for (const auto& entry : fs::directory_iterator(m_storage))
        EXPECT_EQ(entry.path().filename().string(), "pack");
}

TEST_P(MyAssetsManagerRunTest, ATransferThatBringsLessThanOneKilobyteInTheWindowIsAStall)
{
    // About 6 KB: at 20 bytes a second it would take five minutes, at 4000 bytes a second under two.
    std::string bulk;
    for (int i = 0; i < 1500; ++i) bulk += std::to_string(i * 7919 % 10007);
    const std::string archive = makeZip(m_temp.file("slow.zip"), {{"pack/", ""}, {"pack/a.kpz", bulk.substr(0, 6000)}}, true);
    // 5 bytes every 250 ms is 20 a second, far below 1 KB. 1200 every 300 ms brings about 3600
    // bytes or more in a second; the whole takes about 1.5 seconds, longer than the window, so the
    // limit must apply to each window and not to the total time.
    struct Case {
        const char* what;
        int bytes;
        int everyMs;
        int error; // -1: success
    } cases[] = {
        {"a trickle of 20 bytes a second", 5, 250, 1},
        {"slow but more than 1 KB in every window", 1200, 300, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the partial file of the first case could be resumed in the second.
        fs::remove_all(m_storage);
        fs::create_directories(m_storage);
        LoopbackHttpServer server([&](const LoopbackHttpServer::Request& r) {
            if (r.target == "/kelvane/file.txt") return ok("1.4.0+3");
            LoopbackHttpServer::Reply slow = ok(archive);
            slow.trickleBytes = c.bytes;
            slow.trickleEveryMs = c.everyMs;
            return slow;
        });
        LogCapture log;
        Listener listener;
        MyAssetsManager manager(server.url("/quillbrook/pack.zip"), server.url("/kelvane/file.txt"), m_storage);
        prepare(manager);
        manager.setDelegate(&listener);
        manager.setStallTimeout(1);
        const auto start = std::chrono::steady_clock::now();
        manager.update();
        // Eight seconds is far less than the trickle would need to finish, so the first case can
        // end in time only by being given up.
        ASSERT_TRUE(runUntilDone(manager, listener, 8));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (c.error < 0) {
            EXPECT_EQ(listener.successes, 1);
            EXPECT_TRUE(listener.errors.empty());
            EXPECT_TRUE(fs::exists(m_storage + "pack/a.kpz"));
        } else {
            EXPECT_EQ(listener.errors, std::vector<int>{c.error});
            EXPECT_TRUE(log.contains("download stalled")) << log.all();
            // Not before a whole window has passed, and not much after.
            EXPECT_GE(seconds, 1.0);
            EXPECT_LT(seconds, 4.0);
            EXPECT_FALSE(fs::exists(m_storage + "pack"));
        }
    }
}

TEST_F(MyAssetsManagerTest, ASlicedUnpackingGivesTheSameFoldersAndADroppedOneLeavesNothing)
{
    std::string bulk;
    for (int i = 0; i < 3000; ++i) bulk += std::to_string(i * 7919 % 10007);
    // Both folders are listed before the files, the nested one after its parent.
    std::vector<Entry> entries = {{"pack/", ""}, {"pack/sub/", ""}};
    for (int i = 0; i < 12; ++i) entries.push_back({"pack/sub/p" + std::to_string(i) + ".kpz", bulk + std::to_string(i)});
    const std::string archive = m_temp.file("sliced.zip");
    makeZip(archive, entries);
    fs::create_directories(m_storage + "pack");
    std::ofstream(m_storage + "pack/old.kpz") << "old";

    // Dropped half-way: the old pack stays, no staging folder is left.
    {
        // The braces matter: the object is destroyed at their end with the work unfinished, and
        // that destruction has to remove the staging folder. The archive holds twelve files of
        // about 11 KB, so five small steps do not reach the end.
        MyAssetsManager::ArchiveUnpack unpack(archive, m_storage);
        for (int i = 0; i < 5; ++i) ASSERT_EQ(unpack.step(4096), MyAssetsManager::ArchiveUnpack::Result::Running);
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(m_storage)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"pack"});
    EXPECT_TRUE(fs::exists(m_storage + "pack/old.kpz"));

    // To the end in small slices: many steps, the same files as in one go.
    MyAssetsManager::ArchiveUnpack unpack(archive, m_storage);
    // Counts the steps that returned Running; the last one, which returns Done, is left out.
    int steps = 0;
    MyAssetsManager::ArchiveUnpack::Result result;
    while ((result = unpack.step(8192)) == MyAssetsManager::ArchiveUnpack::Result::Running) ++steps;
    ASSERT_EQ(result, MyAssetsManager::ArchiveUnpack::Result::Done);
    // A step goes past its budget by one read of the archive (8 KB) and one entry at most.
    const std::size_t perStep = 8192 + 8192 + MyAssetsManager::ArchiveUnpack::kEntryCost;
    // A lower bound from the bytes to be written divided by the most one step can handle. It fails
    // if a step ignores its budget and unpacks everything at once.
    EXPECT_GE(steps, static_cast<int>(12 * bulk.size() / perStep));
    EXPECT_FALSE(fs::exists(m_storage + "pack/old.kpz"));
    for (int i = 0; i < 12; ++i) {
        std::ifstream in(m_storage + "pack/sub/p" + std::to_string(i) + ".kpz", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bulk + std::to_string(i)) << i;
    }
}

// Each TEST_P runs twice, with false named Worker and true named GameThread; the TEST_F tests
// above run once.
INSTANTIATE_TEST_SUITE_P(WorkerAndGameThread, MyAssetsManagerRunTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "GameThread" : "Worker"; });
