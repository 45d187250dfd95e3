// The level pack download screen as the main menu opens it, against a stand-in server that hands
// out slow, damaged or odd packs: the way out while a download runs, what an unpack failure says,
// and an archive that holds more than its pack.
#include "MenuStage.h"
#include "support/LogCapture.h"
#include "support/ScopedTempDir.h"
#include "support/ZipWriter.h"

#include "download/DownLoadLayer.h"
#include "download/LevelPacks.h"
#include "download/MyAssetsManager.h"
#include "foundation/Assists.h"
#include "foundation/SceneRouter.h"
#include "host/HostCallLog.h"
#include "host/HostEntry.h"
#include "menu/StartScene.h"

#include "engine/input/MenuItemImage.h"
#include "engine/io/UserDefault.h"
#include "engine/net/NetworkActivity.h"
#include "engine/render/LabelBMFont.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::string fileText(const std::string& path)
{
    // Binary mode keeps the archive's bytes unchanged. A file that cannot be opened gives an empty
    // string, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each case builds its own stage through restage(), because the classic setting and the server's
// replies differ from case to case. SetUp only checks that the generated package and the server's
// archive exist.
class DownloadScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!MenuStage::hasPackage()) GTEST_SKIP() << "no generated package at " KELVANE_PACKAGE_DIR;
        if (!fs::exists(std::string(KELVANE_SERVER_DIR) + "/quillbrook/text.zip")) GTEST_SKIP() << "no server tree";
    }
    void TearDown() override { m_stage.reset(); }

    // A fresh menu whose slot plays chapter 11 (the "test" pack, missing), classic or not, with the
    // server's content where `pack` gives no reply of its own for the archive.
    void restage(bool classic, std::function<std::optional<LoopbackHttpServer::Reply>()> pack)
    {
        // Destroy first, then build. MenuStage's destructor resets the director and clears the
        // server override, which would undo the set-up of a stage constructed before it ran.
        m_stage.reset();
        m_stage = std::make_unique<MenuStage>();
        Assists::setClassicRun(classic);
        auto files = LoopbackHttpServer::fileHandler(KELVANE_SERVER_DIR);
        // The handler outlives this call, so both functions are captured by value. An empty pack
        // function, or one that returns nullopt, falls through to the server's files.
        m_stage->serve([files, pack](const LoopbackHttpServer::Request& r) {
            if (r.target == "/quillbrook/text.zip" && pack) {
                if (auto answer = pack()) return *answer;
            }
            return files(r);
        });
        MenuStage::setInt("iStart_1", 11);
        MenuStage::setInt("PLAY_TIME_1", 0);
    }

    // Play opens the download screen; its download button is pressed and the host says online.
    DownLoadLayer* startDownload()
    {
        StartScene* menu = m_stage->showMenu();
        ke::Node* play = menu->getChildByTag(StartScene::kButtonsTag)->getChildByTag(StartScene::kPlayTag);
        m_stage->driver().tap(play->getPosition());
        m_stage->wait(0.9);
        auto* layer = dynamic_cast<DownLoadLayer*>(menu->getChildByTag(StartScene::kDownloadTag));
        // Null means that Play did not open the download screen. Callers assert the result before
        // they use it.
        if (layer == nullptr) return nullptr;
        m_stage->tapNode(layer->downloadButton());
        m_stage->wait(0.5);
        // Stands in for the host's reply to the network check: it stores an online state and marks
        // it ready. It comes after the button press, as a real reply would.
        HostEntry::netWorkStateDL(1);
        return layer;
    }

    // Looks the screen up afresh each time. A pointer kept from startDownload() may dangle once
    // the screen has closed, while this returns null.
    static DownLoadLayer* screen()
    {
        StartScene* menu = MenuStage::menu();
        return menu != nullptr ? dynamic_cast<DownLoadLayer*>(menu->getChildByTag(StartScene::kDownloadTag)) : nullptr;
    }
    static std::string status(DownLoadLayer* layer)
    {
        auto* label = dynamic_cast<ke::LabelBMFont*>(layer->getChildByTag(DownLoadLayer::kStatusTag));
        return label != nullptr ? label->getString() : "<none>";
    }
    std::string tmpDir() const { return m_stage->writableDir() + "/tmpDir"; }
    bool stagingLeft() const
    {
        std::error_code ec;
        // With the error code, a missing tmpDir gives an empty range instead of an exception, so
        // the answer is then false.
        for (const auto& entry : fs::directory_iterator(tmpDir(), ec)) {
            // rfind with position 0 can match at the start only, which makes this a prefix test.
            if (entry.path().filename().string().rfind(".unpack-", 0) == 0) return true;
        }
        return false;
    }
    // The counter gives every archive its own name, pack0.zip, then pack1.zip, so a second one
    // does not overwrite the first.
    std::string scratchZip() { return m_zips.file("pack" + std::to_string(m_zipCount++) + ".zip"); }

    std::unique_ptr<MenuStage> m_stage;
    ScopedTempDir m_zips{"kelvane-download-screen"};
    int m_zipCount = 0;
};

} // namespace

TEST_F(DownloadScreenTest, BackLeavesAtAnyMomentAndCancelsTheDownloadCleanly)
{
    const std::string zip = fileText(std::string(KELVANE_SERVER_DIR) + "/quillbrook/text.zip");
    // Guards the timing below. 200 bytes every 100 ms is 2,000 a second, so 100,000 bytes take 50
    // seconds, well beyond the 10 allowed for the first percentage. It also catches an archive
    // that could not be read.
    ASSERT_GT(zip.size(), 100000u);
    const struct {
        const char* name;
        bool classic;
        bool key; // the device's back key, else the back button
    } cases[] = {
        {"back key", false, true},
        {"back button", false, false},
        {"back key, classic", true, true},
        {"back button, classic", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A few kilobytes a second: the download runs for minutes.
        restage(c.classic, [zip]() -> std::optional<LoopbackHttpServer::Reply> {
            LoopbackHttpServer::Reply slow;
            slow.body = zip;
            slow.trickleBytes = 200;
            slow.trickleEveryMs = 100;
            return slow;
        });
        DownLoadLayer* layer = startDownload();
        ASSERT_NE(layer, nullptr);
        // A percent sign shows that the download is under way, so leaving now really interrupts
        // it.
        ASSERT_TRUE(m_stage->pumpUntil([&] { return status(layer).find('%') != std::string::npos; }, 10))
            << status(layer);
        ASSERT_TRUE(layer->isDownloading());
        // Makes the later wait for a count of zero meaningful: there was network work to end.
        ASSERT_GT(ke::NetworkActivity::count(), 0);

        if (c.key) {
            m_stage->driver().pressBack();
            m_stage->driver().frames(2);
        } else {
            m_stage->tapNode(layer->backButton());
            m_stage->wait(0.6);
        }
        // The screen is gone, its worker joined (no network work left), the menu usable again.
        EXPECT_EQ(screen(), nullptr);
        EXPECT_TRUE(m_stage->pumpUntil([] { return ke::NetworkActivity::count() == 0; }, 2));
        EXPECT_FALSE(MenuStage::menu()->m_bIstouched);
        // The back key has to be used up by the download screen. If it also reached the menu, the
        // host could be asked to quit.
        EXPECT_EQ(HostCallLog::count("toQuitGame"), 0u);
        // Nothing installed, nothing recorded, no staging folder.
        EXPECT_FALSE(fs::exists(tmpDir() + "/test"));
        EXPECT_FALSE(stagingLeft());
        EXPECT_EQ(ke::UserDefault::getInstance()->getStringForKey("current-version-code"), "");
    }
}

TEST_F(DownloadScreenTest, AnUnpackFailureSaysSoOnTheScreenOutsideClassic)
{
    const std::string zip = fileText(std::string(KELVANE_SERVER_DIR) + "/quillbrook/text.zip");
    std::string damaged = zip;
    // XOR with a nonzero value changes every byte it touches, at 200, 1197, 2194 and so on. The
    // length stays the same, so the download completes and the failure comes from unpacking.
    for (std::size_t i = 200; i < damaged.size(); i += 997) damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
    // A readable archive with 20 pictures, against the 78 of the pack that installs in the last
    // test. It fails for its content, not for damage.
    const std::string thin = kt::writeZip(scratchZip(), kt::packEntries("test", 20));
    const struct {
        const char* name;
        const std::string& archive;
        bool classic;
        const char* status;
    } cases[] = {
        {"a damaged archive", damaged, false, "unzip err"},
        {"a damaged archive, classic", damaged, true, ""},
        {"a pack with too few pictures", thin, false, "unzip err"},
        {"a pack with too few pictures, classic", thin, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stage keeps the reply function, so it gets its own copy of the bytes.
        const std::string archive = c.archive;
        restage(c.classic, [archive]() -> std::optional<LoopbackHttpServer::Reply> {
            LoopbackHttpServer::Reply r;
            r.body = archive;
            return r;
        });
        DownLoadLayer* layer = startDownload();
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(m_stage->pumpUntil([&] { return !layer->isDownloading(); }, 20));
        m_stage->driver().frames(2);
        // Fatal on purpose: the next line reads through layer, which is valid only while the
        // screen is still up.
        ASSERT_EQ(screen(), layer) << "the screen stays";
        EXPECT_EQ(status(layer), c.status);
        EXPECT_FALSE(stagingLeft());
        // The screen is idle: back leaves it.
        m_stage->tapNode(layer->backButton());
        m_stage->wait(0.6);
        EXPECT_EQ(screen(), nullptr);
    }
}

TEST_F(DownloadScreenTest, ALevelPackInstallsOnlyItsOwnFolder)
{
    std::vector<kt::ZipEntry> entries = kt::packEntries("test", 78);
    // Strays of three kinds: a folder entry, a file inside that folder and a file at the archive's
    // root.
    entries.push_back({"other/", ""});
    entries.push_back({"other/evil.kpz", "not of this pack"});
    entries.push_back({"loose.kpz", "not of this pack either"});
    const std::string zip = kt::writeZip(scratchZip(), entries);
    restage(false, [zip]() -> std::optional<LoopbackHttpServer::Reply> {
        LoopbackHttpServer::Reply r;
        r.body = zip;
        return r;
    });
    // Created before the download starts so that the lines about refused entries are captured.
    LogCapture log;
    // The returned pointer is only checked, not kept, because the screen closes itself after a
    // successful install.
    ASSERT_NE(startDownload(), nullptr);
    // The pack installs and the screen closes; the stray entries are skipped with a log line.
    ASSERT_TRUE(m_stage->pumpUntil([] { return screen() == nullptr; }, 20));
    EXPECT_GE(LevelPacks::countEntries(tmpDir() + "/test"), 80);
    EXPECT_FALSE(fs::exists(tmpDir() + "/other"));
    EXPECT_FALSE(fs::exists(tmpDir() + "/loose.kpz"));
    EXPECT_TRUE(log.contains("refused zip entry other/")) << log.all();
    EXPECT_TRUE(log.contains("refused zip entry loose.kpz")) << log.all();
}
