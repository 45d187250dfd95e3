// The package downloader against the game's own server: a real pack downloaded, unpacked and
// found, its progress, the skip of a transfer already complete on disk, and a stop.
#include "download/MyAssetsManager.h"

#include "ServedDownloadFixture.h"

#include "engine/io/FileUtils.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

struct Listener : MyAssetsManagerDelegateProtocol {
    void onError(ErrorCode code) override { errors.push_back(static_cast<int>(code)); }
    void onProgress(int percent) override { progress.push_back(percent); }
    void onSuccess() override { ++successes; }
    std::vector<int> errors;
    std::vector<int> progress;
    int successes = 0;
};

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DownloadOverServerTest : public ServedDownloadFixture {
protected:
    DownloadOverServerTest() : ServedDownloadFixture("kelvane-download-server") {}

    void SetUp() override
    {
        ServedDownloadFixture::SetUp();
        if (IsSkipped()) return;
        m_storage = m_temp.file("writable/tmpDir") + "/";
        fs::create_directories(m_storage);
    }

    // Frames in real time until the downloader is idle with nothing left to hand over.
    void settle(MyAssetsManager& manager, double seconds = 20)
    {
        if (!framesUntil([&] { return !manager.isBusy() && manager.helper()->pendingCount() == 0; }, seconds))
            ADD_FAILURE() << "the download did not finish";
    }

    std::unique_ptr<MyAssetsManager> downloader(Listener& listener)
    {
        auto manager = std::make_unique<MyAssetsManager>(m_server.url("/quillbrook/text.zip"),
                                                         m_server.url("/kelvane/file.txt"), m_storage);
        manager->setDelegate(&listener);
        manager->setConnectionTimeout(30);
        return manager;
    }

    std::string m_storage;
};

} // namespace

TEST_F(DownloadOverServerTest, ARealPackIsDownloadedUnpackedAndFound)
{
    Listener listener;
    auto manager = downloader(listener);
    manager->update();
    settle(*manager);
    EXPECT_TRUE(listener.errors.empty());
    ASSERT_EQ(listener.successes, 1);
    ASSERT_FALSE(listener.progress.empty());
    EXPECT_TRUE(std::is_sorted(listener.progress.begin(), listener.progress.end()));
    EXPECT_EQ(listener.progress.back(), 100);

    // Every entry of the archive is in place, and the pictures resolve through the search path.
    EXPECT_GE(std::distance(fs::directory_iterator(m_storage + "test"), fs::directory_iterator()), 78);
    EXPECT_FALSE(fs::exists(m_storage + MyAssetsManager::kTempPackageName));
    EXPECT_EQ(ke::FileUtils::getInstance()->getSearchPaths().front(), m_storage);
    const std::string found = ke::FileUtils::getInstance()->fullPathForFilename("test/zc_100_0.kpz");
    EXPECT_EQ(found, m_storage + "test/zc_100_0.kpz");
    EXPECT_EQ(ke::UserDefault::getInstance()->getStringForKey("current-version-code"),
              fileText(std::string(KELVANE_SERVER_DIR) + "/kelvane/file.txt"));
}

TEST_F(DownloadOverServerTest, AnInstalledPackIsWritableByTheGameAloneAndKeepsToTheUmask)
{
    const struct {
        mode_t umask;
        unsigned folder;
        unsigned file;
    } cases[] = {
        {022, 0755, 0644},
        {077, 0700, 0600},
        {0, 0755, 0644}, // no umask: still never writable by others
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("umask " + std::to_string(c.umask));
        fs::remove_all(m_storage);
        fs::create_directories(m_storage);
        const mode_t before = ::umask(c.umask);
        Listener listener;
        auto manager = downloader(listener);
        manager->update();
        settle(*manager);
        ::umask(before);
        ASSERT_EQ(listener.successes, 1);
        struct stat folder {};
        struct stat file {};
        ASSERT_EQ(::stat((m_storage + "test").c_str(), &folder), 0);
        ASSERT_EQ(::stat((m_storage + "test/zc_100_0.kpz").c_str(), &file), 0);
        EXPECT_EQ(folder.st_mode & 07777, c.folder) << std::oct << (folder.st_mode & 07777);
        EXPECT_EQ(file.st_mode & 07777, c.file) << std::oct << (file.st_mode & 07777);
    }
}

TEST_F(DownloadOverServerTest, ACompletePackageOnDiskIsUnpackedWithoutATransfer)
{
    const std::string version = fileText(std::string(KELVANE_SERVER_DIR) + "/kelvane/file.txt");
    fs::copy_file(std::string(KELVANE_SERVER_DIR) + "/quillbrook/text.zip", m_storage + MyAssetsManager::kTempPackageName);
    ke::UserDefault::getInstance()->setStringForKey("downloaded-version-code", version);
    ke::UserDefault::getInstance()->setStringForKey("downloaded-package-url", m_server.url("/quillbrook/text.zip"));

    Listener listener;
    auto manager = downloader(listener);
    manager->update();
    settle(*manager);
    EXPECT_EQ(listener.successes, 1);
    EXPECT_TRUE(listener.progress.empty());
    EXPECT_EQ(m_server.log().find("/quillbrook/text.zip"), std::string::npos) << m_server.log();
    EXPECT_TRUE(fs::exists(m_storage + "test/zc_100_0.kpz"));

    // The same file recorded for another pack's address is fetched again, not unpacked for it.
    fs::remove_all(m_storage + "test");
    fs::copy_file(std::string(KELVANE_SERVER_DIR) + "/quillbrook/text.zip", m_storage + MyAssetsManager::kTempPackageName);
    ke::UserDefault::getInstance()->setStringForKey("downloaded-version-code", version);
    ke::UserDefault::getInstance()->setStringForKey("downloaded-package-url", m_server.url("/quillbrook/png_120_140.zip"));
    Listener again;
    auto second = downloader(again);
    second->update();
    settle(*second);
    EXPECT_EQ(again.successes, 1);
    EXPECT_FALSE(again.progress.empty());
    EXPECT_NE(m_server.log().find("/quillbrook/text.zip"), std::string::npos);
}

TEST_F(DownloadOverServerTest, AStopLetsNoLateMessageThrough)
{
    Listener listener;
    auto manager = downloader(listener);
    manager->update();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    manager->removeHelperUpdate();
    EXPECT_FALSE(manager->isBusy());
    for (int i = 0; i < 50; ++i) {
        m_driver.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(listener.errors.empty());
    EXPECT_TRUE(listener.progress.empty());
    EXPECT_EQ(listener.successes, 0);
    // A stop is not a failure: nothing half unpacked is left in place.
    EXPECT_FALSE(fs::exists(m_storage + "test") && !fs::exists(m_storage + "test/zc_100_0.kpz"));
}

namespace {

// The ETag the server sends for a path (what a transfer records beside its partial file).
std::string serverEtag(const std::string& url)
{
    std::string etag;
    CURL* curl = curl_easy_init();
    if (!curl) return etag;
    auto header = +[](char* data, size_t size, size_t count, void* user) -> size_t {
        std::string line(data, size * count);
        if (line.rfind("ETag:", 0) == 0 || line.rfind("etag:", 0) == 0) {
            std::string value = line.substr(5);
            value.erase(0, value.find_first_not_of(" \t"));
            while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
            *static_cast<std::string*>(user) = value;
        }
        return size * count;
    };
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &etag);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return etag;
}

} // namespace

// A run that ended after the whole package had arrived but before the download was recorded leaves
// a complete partial file: the server refuses the range past its end (416), and the package is
// fetched again at once instead of failing as a network error until the player tries again.
TEST_F(DownloadOverServerTest, APartialFileThatIsAlreadyWholeIsFetchedAgainNotAFailure)
{
    const std::string url = m_server.url("/quillbrook/text.zip");
    const std::string etag = serverEtag(url);
    ASSERT_FALSE(etag.empty()) << m_server.log();
    const std::string temp = m_storage + MyAssetsManager::kTempPackageName;
    fs::copy_file(std::string(KELVANE_SERVER_DIR) + "/quillbrook/text.zip", temp);
    {
        std::ofstream tag(temp + ".etag");
        tag << url << "\n" << etag << "\n";
    }

    Listener listener;
    auto manager = downloader(listener);
    manager->update();
    settle(*manager);
    EXPECT_TRUE(listener.errors.empty()) << m_server.log();
    EXPECT_EQ(listener.successes, 1);
    EXPECT_NE(m_server.log().find("/quillbrook/text.zip 416"), std::string::npos) << m_server.log();
    EXPECT_NE(m_server.log().find("/quillbrook/text.zip 200"), std::string::npos) << m_server.log();
    EXPECT_TRUE(fs::exists(m_storage + "test/zc_100_0.kpz"));
    EXPECT_FALSE(fs::exists(temp + ".etag"));
}
