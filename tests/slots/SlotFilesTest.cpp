// The save-slot screen's slot files on a desktop: the export and import buttons in the header write
// the highlighted slot to the data folder's "saves/" and take the newest file there into it, a file
// that does not check out changing nothing; without a desktop host (or in --classic) there are none.
#include "SlotsStage.h"

#include "foundation/AppState.h"
#include "foundation/Assists.h"
#include "foundation/CommFunc.h"
#include "foundation/KeyScheme.h"
#include "foundation/MyToast.h"
#include "host/HostBridge.h"
#include "host/MyShare.h"
#include "slots/SaveDataScene.h"

#include "engine/app/HeadlessDriver.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A host that says it is a desktop and does nothing else.
class DesktopLikeHost final : public HostBridge {
public:
    void showShare(int) override {}
    void doRanking(int, int) override {}
    void doOpenUrl(int) override {}
    void doReactive(int) override {}
    void transDoReactive(int) override {}
    void umStatistics(int) override {}
    void resultInfo(const std::string&) override {}
    void toQuitGame() override {}
    void doOpenMark() override {}
    std::string getAPPKEY() override { return {}; }
    std::string getUDID() override { return {}; }
    int getGooglePay() override { return 0; }
    // The slot file buttons depend on this answer: with no host set, the last test finds no file
    // menu at all.
    bool isDesktop() const override { return true; }
};

// The text of the newest toast on the running scene ("" when none shows).
std::string toastText()
{
    std::string text;
    if (ke::Scene* scene = ke::Director::getInstance()->getRunningScene()) {
        // Goes through all children without stopping, so with several toasts the text of the last
        // one in the child list wins.
        for (ke::Node* child : scene->getChildren()) {
            if (dynamic_cast<MyToast*>(child) != nullptr) {
                if (ke::Node* label = child->getChildByTag(MyToast::kLabelTag))
                    text = label->getString();
            }
        }
    }
    return text;
}

// A file that can't be opened gives an empty string, not an error, so callers must check that it
// exists or that the text they look for is in it.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class SlotFilesTest : public ::testing::Test {
protected:
    // The order matters: the stage's constructor writes the first-run slot keys, and the lines
    // after it put slot 2's progress on top.
    void SetUp() override
    {
        // The skip returns from SetUp before the stage exists. TearDown still runs then, with
        // m_stage null.
        if (!SlotsStage::hasPackage())
            GTEST_SKIP() << "no generated package at " KELVANE_PACKAGE_DIR;
        m_stage = std::make_unique<SlotsStage>();
        // The classic flag outlives a test: the last test turns it on and TearDown leaves it, so
        // it is cleared here each time.
        Assists::setClassicRun(false);
        MyShare::setHost(std::make_shared<DesktopLikeHost>());
        // Slot 2 exists with progress of its own; slot 3 is empty.
        SlotsStage::setBool(KeyScheme::cundangInUse(2), true);
        // The count has to agree with the in-use flags: slot 1 from the stage plus slot 2 makes 2.
        SlotsStage::setInt(KeyScheme::kStartCundangCount, 2);
        SlotsStage::setInt("iStart_2", 3);
        SlotsStage::setInt("currentlevle_2", 4);
        SlotsStage::setInt("score_2", 4321);
        // 9 is none of the start counts (3, 3, 3, 1), so finding it under slot 3 after an import
        // shows that it came from the file.
        SlotsStage::setInt("tool_num_0_2", 9);
    }
    void TearDown() override
    {
        // The host is held by MyShare and not by the stage, so dropping the stage alone would
        // leave it set for later tests.
        MyShare::setHost(nullptr);
        m_stage.reset();
    }
    // Rows count from 0 and slots from 1, so row 1 is slot 2. A failed ASSERT in this helper ends
    // only the helper, and the calling test goes on.
    void highlight(SaveDataScene* screen, int row)
    {
        auto* table = dynamic_cast<ke::TableView*>(screen->getChildByTag(SaveDataScene::kTableTag));
        ASSERT_NE(table, nullptr);
        ke::Node* bg = table->cellAtIndex(static_cast<unsigned>(row))
                           ->getChildByTag(SaveDataScene::kFirstRowBackgroundTag + row);
        // The tap lands 12 units in from the background's left edge, half way up. The driver taps
        // in world coordinates, hence the conversion.
        m_stage->driver().tap(bg->convertToWorldSpace(ke::Vec2(12, bg->getContentSize().height / 2)));
        m_stage->driver().frames(2);
        ASSERT_EQ(screen->highlightedRow, row);
    }
    // Needs a highlighted row first, since the buttons act on that slot. A missing button is not
    // reported here: press() ignores a null node, and the test fails later on the file or the
    // toast.
    void pressFileButton(SaveDataScene* screen, int tag)
    {
        ke::Node* menu = screen->getChildByTag(SaveDataScene::kFileMenuTag);
        ASSERT_NE(menu, nullptr) << "no slot file buttons";
        m_stage->press(menu->getChildByTag(tag));
        // press() has already advanced 0.5 seconds, so about 1.2 seconds have passed since the tap
        // when the caller checks the result.
        m_stage->driver().advance(0.7); // the busy time
    }

    std::unique_ptr<SlotsStage> m_stage;
};

TEST_F(SlotFilesTest, ExportWritesTheHighlightedSlotAndImportTakesTheNewestFileIntoAnother)
{
    SaveDataScene* screen = m_stage->open();
    ASSERT_NE(screen, nullptr);
    highlight(screen, 1);
    pressFileButton(screen, SaveDataScene::kExportTag);
    const std::string file = SaveDataScene::slotFolder() + "kelvane-slot-2.json";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(toastText(), "Slot saved to " + file);
    // The file keeps the key with the slot's own number, "score_2". The import below has to
    // renumber it, as the value then turns up under "score_3".
    EXPECT_NE(readFile(file).find("\"score_2\""), std::string::npos);
    // The button keeps its size after its pop.
    EXPECT_FLOAT_EQ(screen->getChildByTag(SaveDataScene::kFileMenuTag)
                        ->getChildByTag(SaveDataScene::kExportTag)
                        ->getScale(),
                    SaveDataScene::kFileButtonScale);

    // Row 2 is slot 3, which is empty, so the import has to mark it as in use and raise the slot
    // count from 2 to 3.
    highlight(screen, 2);
    pressFileButton(screen, SaveDataScene::kImportTag);
    EXPECT_EQ(SlotsStage::get(KeyScheme::cundangInUse(3)), "1");
    EXPECT_EQ(toastText(), "Slot loaded from kelvane-slot-2.json");
    EXPECT_EQ(SlotsStage::get("score_3"), "4321");
    EXPECT_EQ(SlotsStage::get("tool_num_0_3"), "9");
    EXPECT_EQ(SlotsStage::get(KeyScheme::kStartCundangCount), "3");
    EXPECT_EQ(SlotsStage::get("score_2"), "4321") << "the exported slot stays";
    // The row shows the imported progress: level 3 chapters in + position 4 + 1 = 25.
    auto* table = dynamic_cast<ke::TableView*>(screen->getChildByTag(SaveDataScene::kTableTag));
    // The same screen is still open, so this also checks that the import refreshed the row and not
    // just the store.
    ke::Node* level = table->cellAtIndex(2)->getChildByTag(SaveDataScene::kRowLevelTag);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getString(), "25");
}

TEST_F(SlotFilesTest, AChangedFileIsRefusedAndNothingChanges)
{
    SaveDataScene* screen = m_stage->open();
    ASSERT_NE(screen, nullptr);
    highlight(screen, 1);
    pressFileButton(screen, SaveDataScene::kExportTag);
    std::string text = readFile(SaveDataScene::slotFolder() + "kelvane-slot-2.json");
    // The search relies on the exporter's exact spacing, one blank after the colon. The ASSERT
    // below stops the test if that layout changes, before replace() is given an invalid position.
    const std::size_t at = text.find("\"value\": \"4321\"");
    ASSERT_NE(at, std::string::npos);
    // 15 is the length of the searched text, and the new text is as long. Only one digit changes,
    // 4321 to 9321, so the file stays well formed and has to be refused for its content.
    text.replace(at, 15, "\"value\": \"9321\"");
    // The temporary stream is closed at the end of this statement. It must be closed before the
    // time is set below, as a later write would change the time again.
    std::ofstream(SaveDataScene::slotFolder() + "changed.json") << text;
    // The import takes the newest file, and both files are written almost together. Five seconds
    // ahead makes the changed one the clear choice; otherwise the intact export could be loaded
    // instead.
    std::filesystem::last_write_time(SaveDataScene::slotFolder() + "changed.json",
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));

    highlight(screen, 2);
    // Taken after the highlighting, so that anything the tap itself stores doesn't count as a
    // change made by the import.
    const auto highlighted = SlotsStage::snapshot();
    pressFileButton(screen, SaveDataScene::kImportTag);
    EXPECT_EQ(toastText(), CommFunc::getLocalizable("slot_import_refused"));
    EXPECT_EQ(SlotsStage::snapshot(), highlighted);
    EXPECT_EQ(SlotsStage::get(KeyScheme::cundangInUse(3)), "");
}

TEST_F(SlotFilesTest, NoSlotFileButtonsWithoutADesktopOrInTheGameAsDesigned)
{
    // SetUp has put a desktop host in place, so it is removed before the screen is opened.
    MyShare::setHost(nullptr);
    SaveDataScene* screen = m_stage->open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getChildByTag(SaveDataScene::kFileMenuTag), nullptr);

    // The desktop host is back, so only the classic run can account for the missing menu this
    // time.
    MyShare::setHost(std::make_shared<DesktopLikeHost>());
    Assists::setClassicRun(true);
    screen = m_stage->open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getChildByTag(SaveDataScene::kFileMenuTag), nullptr);
}

} // namespace
