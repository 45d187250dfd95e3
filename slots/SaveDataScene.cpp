// The save-slot screen (see SaveDataScene.h): the slot list, its buttons, clearing a slot and the
// bookkeeping of which slots exist and which one is current.
#include "slots/SaveDataScene.h"

#include "slots/CloudSlotLayer.h"
#include "slots/DeletCunDangLayer.h"

#include "foundation/AppState.h"
#include "foundation/TextStyle.h"
#include "foundation/Assists.h"
#include "foundation/BlackBackLayer.h"
#include "foundation/CommFunc.h"
#include "foundation/KeyScheme.h"
#include "foundation/LocalizedFormat.h"
#include "foundation/MyToast.h"
#include "foundation/SceneRouter.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/SlotTransfer.h"
#include "foundation/SoundManager.h"
#include "host/HostCodes.h"
#include "host/MyShare.h"
#include "progression/MissionRecord.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/input/Touch.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

using Family = KeyScheme::Family;

// Shows the save slots as a table and keeps the stored record of which exist and which one is
// played. Rows are counted from 0 and slots from 1, and row buttons carry their row in the tag,
// which menuCallBack turns back into a slot. Secure storage holds the lasting data, while AppState
// mirrors the current slot and its tools, so a change to that slot is followed by makeCurrent.
// Changes end in redrawRows and changeTitle, which read the state afresh. Leaving the screen makes
// the highlighted slot current if it exists.
constexpr const char* kSheet = "savedata/savedata.plist";
constexpr const char* kFont = "fonts/font_1.fnt";
// Pictures of the collection album: every one of them belongs to the slot.
constexpr int kAlbumPictures = 12;
// The stock a cleared slot starts with, by tool number: three each of tools 0 to 2 and one of tool
// 3.
constexpr int kStartTools[4] = {3, 3, 3, 1};

SecureUserDefaults* secure() { return SecureUserDefaults::sharedUserDefault(); }

std::string slotName(int slot) { return CommFunc::getLocalizable("start_cundang" + std::to_string(slot)); }

// The store's current slot, or the game's when the stored one is no slot.
int storedCurrentSlot()
{
    // A value outside 1 to kSlots is not trusted: the slot held in AppState is used, clamped to
    // the same range, so callers can always derive a row from the result.
    const int slot = secure()->getSecureIntForKey(KeyScheme::kStartCundangIndex);
    if (slot >= 1 && slot <= SaveDataScene::kSlots) return slot;
    ke::Log::warning("save slots: stored current slot %d is no slot; slot %d is used", slot,
                     AppState::shared().cundangIndex);
    return std::clamp(AppState::shared().cundangIndex, 1, SaveDataScene::kSlots);
}

// A row button with its caption centred on it.
ke::MenuItemImage* rowButton(SaveDataScene* screen, const char* normal, const char* pressed, const std::string& caption,
                             bool white)
{
    // Sets no tag. The caller gives the button the tag by which doMenu and menuCallBack know it,
    // and handles null when the pictures cannot be made.
    ke::MenuItemImage* item = ke::MenuItemImage::create(normal, pressed, screen, &SaveDataScene::doMenu);
    if (!item) return nullptr;
    auto* label = ke::LabelBMFont::create(CommFunc::getLocalizable(caption), CommFunc::getLocalizableFont());
    label->setPosition(ke::Vec2(item->getContentSize().width / 2, item->getContentSize().height / 2));
    if (white) label->setColor(ke::Color3B::white());
    item->addChild(label, 1, SaveDataScene::kCaptionTag);
    return item;
}

} // namespace

// ---- slot bookkeeping -----------------------------------------------------------------------

bool SaveDataScene::slotExists(int slot) { return secure()->getSecureBoolForKey(KeyScheme::cundangInUse(slot)); }

// Never less than 1, so a store with no marked slot and one with a single slot both give 1.
int SaveDataScene::existingSlotCount()
{
    int count = 0;
    for (int slot = 1; slot <= kSlots; ++slot) count += slotExists(slot) ? 1 : 0;
    return std::max(count, 1);
}

// Falls back to slot 1 when none is marked, so callers always get a usable slot.
int SaveDataScene::lowestExistingSlot()
{
    for (int slot = 1; slot <= kSlots; ++slot) {
        if (slotExists(slot)) return slot;
    }
    ke::Log::warning("save slots: no slot is marked as existing; slot 1 is used");
    return 1;
}

// Writes the slot number to the store and to AppState, then loads that slot's tool counts into
// AppState. It must run again whenever the stored tools of the current slot change, or the game
// goes on with the old counts. It does not check that the slot exists.
void SaveDataScene::makeCurrent(int slot)
{
    AppState& st = AppState::shared();
    secure()->setSecureIntForKey(KeyScheme::kStartCundangIndex, slot);
    st.cundangIndex = slot;
    for (int tool = 0; tool < 4; ++tool) {
        st.toolNum[static_cast<std::size_t>(tool)] = secure()->getSecureIntForKey(KeyScheme::toolNum(tool, slot));
    }
}

// Resets the slot's stored progress but leaves its in-use flag and AppState alone: upDataTableView
// decides whether the slot still exists, and makeCurrent brings the tools into AppState.
void SaveDataScene::clearSlot(int slot)
{
    SecureUserDefaults* s = secure();
    for (Family family : {Family::iStart, Family::highest_level, Family::currentlevle, Family::score,
                          Family::old_score, Family::hasfound, Family::PLAY_TIME}) {
        s->setSecureIntForKey(KeyScheme::slotProgress(family, slot), 0);
    }
    // This family is stored as a string, so it is reset to an empty one apart from the numbers
    // above.
    s->setSecureStringForKey(KeyScheme::slotProgress(Family::key_point_arr, slot), "");
    s->setSecureBoolForKey(KeyScheme::boolManguan(slot), false);
    s->setSecureBoolForKey(KeyScheme::gameManguan(slot), false);
    // The clearance flags and values of every pack: left set, a new player of this slot would be
    // sent to the clearance screen and a pack's last level would bank nothing.
    for (int pack : KeyScheme::kPicturePacks) {
        s->setSecureBoolForKey(KeyScheme::packManguan(pack, slot), false);
        s->setSecureIntForKey(KeyScheme::keyPackManguan(pack, slot), 0);
    }
    // The tools go back to the starting stock, not to zero.
    for (int tool = 0; tool < 4; ++tool) s->setSecureIntForKey(KeyScheme::toolNum(tool, slot), kStartTools[tool]);
    for (int item = 0; item < kAlbumPictures; ++item) s->setSecureBoolForKey(KeyScheme::collected(slot, item), false);
    // The mission flags are stored per mission number, so the numbers are taken from the mission
    // table. Without a "mission_nums" string these flags stay as they are; the rest is cleared all
    // the same.
    const ke::ValueMap table = MissionRecord::loadTable();
    const auto it = table.find("mission_nums");
    if (it != table.end() && it->second.isString()) {
        // A list "1,2,5" clears the flags of missions 1, 2 and 5 for this slot.
        for (const std::string& id : CommFunc::stringSplit(it->second.asString(), ",")) {
            s->setSecureBoolForKey(KeyScheme::mission(slot, SecureUserDefaults::parseInt(id)), false);
        }
    }
    ke::Log::info("save slots: slot %d cleared", slot);
}

// ---- creation -------------------------------------------------------------------------------

ke::Scene* SaveDataScene::scene()
{
    // Returns a scene even when the layer cannot be made; it is then empty.
    ke::Scene* scene = ke::Scene::create();
    if (SaveDataScene* layer = create()) {
        // Scripts reach the screen's dialogs by this name ("slots/2401/...").
        layer->setName("slots");
        scene->addChild(layer);
    }
    return scene;
}

// Null when init fails; otherwise autoreleased, so the scene that adds the layer keeps it.
SaveDataScene* SaveDataScene::create()
{
    auto* layer = new SaveDataScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool SaveDataScene::init()
{
    // Set before buildView, which takes the title and the highlighted row from these two.
    selectedSlot = storedCurrentSlot();
    highlightedRow = selectedSlot - 1;
    setKeypadEnabled(true);
    // -1 stands for idle; any other value makes the buttons, except back, wait.
    busyTag = -1;
    ke::SpriteFrameCache* frames = ke::SpriteFrameCache::getInstance();
    // The row backgrounds are asked for by frame name, so the sheet has to be loaded before the
    // table is built; it is not loaded twice.
    if (!frames->isSheetLoaded(kSheet)) frames->addSpriteFramesWithFile(kSheet);
    buildView();
    return true;
}

void SaveDataScene::buildView()
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    if (ke::Sprite* bg = CommFunc::getBgSprite("bless/bless_bg.png")) addChild(bg);

    // Stays 0 without the header picture, and the table then takes up that space.
    float headHeight = 0.0f;
    if (ke::Sprite* head = ke::Sprite::create("common/iv_head_bg.png")) {
        head->setAnchorPoint(ke::Vec2(0.5f, 1.0f));
        head->setPosition(ke::Vec2(win.width / 2, win.height));
        // Only the width is stretched to the window: a window 1200 wide gives 1.5. The height
        // stays, so headHeight holds as measured.
        head->setScaleX(win.width / 800);
        headHeight = head->getContentSize().height;
        addChild(head, 1, kHeaderTag);
    }

    auto* title = ke::LabelBMFont::create(slotName(selectedSlot), kFont);
    title->setColor(ke::Color3B::white());
    title->setAnchorPoint(ke::Vec2(0.0f, 0.5f));
    title->setPosition(ke::Vec2(26, win.height - 8 - title->getContentSize().height / 2));
    addChild(title, 2, kTitleTag);

    // A cell is 35 points higher than this. In a window 480 high with a header of 60, and
    // supposing 4 slots, it is 350 / 4 - 30 = 57.5; four cells of 92.5 then fill the table's
    // height of 370 exactly.
    rowHeight = (win.height - headHeight - 70) / kSlots - 30;

    if (ke::Scale9Sprite* panel =
            ke::Scale9Sprite::create("common/bg_targets.png", ke::Rect(), ke::Rect(350, 200, 20, 20))) {
        panel->setPreferredSize(ke::Size(win.width - 30, win.height - headHeight - 30));
        panel->setAnchorPoint(ke::Vec2(0.5f, 1.0f));
        panel->setPosition(ke::Vec2(win.width / 2, win.height - headHeight - 4));
        addChild(panel, 1);
    }

    m_table = ke::TableView::create(this, ke::Size(win.width, win.height - headHeight - 50));
    m_table->setDirection(ke::ScrollView::Direction::Vertical);
    m_table->setVerticalFillOrder(ke::TableView::VerticalFillOrder::TopDown);
    m_table->setBounceable(false);
    m_table->setDelegate(this);
    m_table->setPosition(ke::Vec2(0, 30));
    addChild(m_table, 2, kTableTag);
    // Comes after rowHeight, the highlight and the delegate are set, because loading the rows
    // calls back into this class.
    m_table->reloadData();

    if (ke::MenuItemImage* back =
            ke::MenuItemImage::create("bless/btn_back.png", "bless/btn_back_clicked.png", this, &SaveDataScene::doMenu)) {
        const ke::Size size = back->getContentSize();
        back->setPosition(ke::Vec2(win.width - size.width / 2 - 10, win.height - size.height / 2 - 2));
        ke::Menu* menu = ke::Menu::createWith(back);
        // doMenu knows the back button by this tag and lets it through even while another button
        // is busy.
        back->setTag(kBackTag);
        menu->setPosition(ke::Vec2(0, 0));
        addChild(menu, 3, kBackMenuTag);
    }
    // The slot files are for a desktop, where the player reaches the data folder; the game as
    // designed (--classic) shows the screen without them.
    if (MyShare::isDesktop() && !Assists::classicRun())
        addFileButtons();
}

// Adds export and import in a menu of their own. Both act on the highlighted row, not on a row of
// their own.
void SaveDataScene::addFileButtons()
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    ke::Menu* menu = ke::Menu::create();
    menu->setPosition(ke::Vec2(0, 0));
    const std::pair<int, const char*> buttons[2] = {{kExportTag, "slot_export"}, {kImportTag, "slot_import"}};
    for (int i = 0; i < 2; ++i) {
        ke::MenuItemImage* item = rowButton(this, "savedata/btn_cundang_share.png",
                                            "savedata/btn_cundang_share1.png", buttons[i].second, false);
        if (!item)
            return;
        // Small, side by side in the header between the title and the back button.
        item->setScale(kFileButtonScale);
        const float width = item->getContentSize().width * kFileButtonScale;
        // Import (i = 1) is on the right and export one button width plus 12 points to its left.
        // In a window 800 wide with scaled buttons of 50, import is centred at 800 - 90 - 25 = 685
        // and export at 685 - 62 = 623.
        item->setPosition(ke::Vec2(win.width - 90 - width / 2 - (1 - i) * (width + 12), win.height - 20));
        menu->addChild(item, 0, buttons[i].first);
    }
    addChild(menu, 3, kFileMenuTag);
}

// Ends in a slash, so a file name can be added directly.
std::string SaveDataScene::slotFolder()
{
    return ke::FileUtils::getInstance()->getWritablePath() + "saves/";
}

namespace {

// Shows the text of a key; a given argument is filled into it, and if that fails the unfilled text
// is shown.
void toast(const char* key, const std::string& argument = "")
{
    const std::string text = CommFunc::getLocalizable(key);
    MyToast::createWithTextS(argument.empty() ? text
                                              : LocalizedFormat::fill(text, {argument}).value_or(text));
}

} // namespace

// Returns the path of the file written, or "" after telling the player why there is none.
std::string SaveDataScene::exportHighlighted()
{
    const int slot = highlightedRow + 1;
    if (!slotExists(slot)) {
        toast("slot_export_empty");
        return {};
    }
    std::error_code error;
    // The error is not looked at: if the folder cannot be made, the export below fails and reports
    // it.
    std::filesystem::create_directories(slotFolder(), error);
    // The name depends on the slot alone, so exporting slot 2 again names the same file,
    // "kelvane-slot-2.json".
    const std::string file = slotFolder() + "kelvane-slot-" + std::to_string(slot) + ".json";
    if (!SlotTransfer::exportSlot(slot, file).ok) {
        toast("slot_transfer_failed");
        return {};
    }
    toast("slot_export_done", file);
    return file;
}

// Takes the newest .json file in the folder, whatever its name, and puts it into the highlighted
// slot, which may differ from the slot it was exported from. Returns the file's path, or "" when
// there is none or it is refused.
std::string SaveDataScene::importHighlighted()
{
    // The newest slot file: the one the player just put there.
    std::string newest;
    std::filesystem::file_time_type newestTime;
    std::error_code error;
    // With an error code the iterator does not throw when the folder is missing or cannot be
    // opened; the loop has no entries then, and the player is told that no file was found.
    for (const auto& entry : std::filesystem::directory_iterator(slotFolder(), error)) {
        std::error_code ignored;
        // The extension is compared exactly, so a name ending in ".JSON" is passed over.
        if (!entry.is_regular_file(ignored) || entry.path().extension() != ".json")
            continue;
        const auto time = entry.last_write_time(ignored);
        // With equal times the greater path wins, so the choice does not hang on the order in
        // which the folder lists its files.
        if (newest.empty() || time > newestTime || (time == newestTime && entry.path().string() > newest)) {
            newest = entry.path().string();
            newestTime = time;
        }
    }
    if (newest.empty()) {
        toast("slot_import_none", slotFolder());
        return {};
    }
    const int slot = highlightedRow + 1;
    if (!SlotTransfer::importSlot(slot, newest).ok) {
        toast("slot_import_refused");
        return {};
    }
    // The current slot's tools live in AppState too.
    if (slot == AppState::shared().cundangIndex)
        makeCurrent(slot);
    changeTitle();
    redrawRows();
    toast("slot_import_done", std::filesystem::path(newest).filename().string());
    return newest;
}

// ---- stage ----------------------------------------------------------------------------------

void SaveDataScene::onEnter()
{
    // Asked before the row buttons (-128) and the table, and claims nothing.
    setTouchPriority(-129);
    // Together with the false from onTouchBegan this lets every touch go on to the buttons and the
    // table.
    setSwallowsTouches(false);
    setTouchEnabled(true);
    ke::Layer::onEnter();
}

void SaveDataScene::onExit()
{
    setTouchEnabled(false);
    ke::Layer::onExit();
}

// Only notes where the touch began. tableCellHighlight gets a cell but no position, and needs this
// point to tell whether the row's picture was hit; that is why this layer has to be asked before
// the table.
bool SaveDataScene::onTouchBegan(ke::Touch* touch)
{
    m_touchDown = touch->getLocation();
    return false;
}

// ---- table ----------------------------------------------------------------------------------

unsigned int SaveDataScene::numberOfCellsInTableView(ke::TableView*) { return kSlots; }

ke::Size SaveDataScene::cellSizeForTable(ke::TableView*)
{
    return ke::Size(ke::Director::getInstance()->getWinSize().width - 60, rowHeight + 35);
}

ke::TableViewCell* SaveDataScene::tableCellAtIndex(ke::TableView* table, unsigned int idx)
{
    // A cell taken back from the table may still hold another row, which fillRow clears first.
    ke::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = ke::TableViewCell::create();
    fillRow(cell, static_cast<int>(idx));
    return cell;
}

// Rebuilds the cell from the store and the highlight. An existing slot gets its name, level, score
// and the share, delete and cloud buttons; an empty one gets only the words and button to create
// it.
void SaveDataScene::fillRow(ke::TableViewCell* cell, int row)
{
    // The tags depend on the row, so children left from another row would not be found or replaced
    // by tag.
    cell->removeAllChildren();
    if (row < 0 || row >= kSlots) return;
    const AppState& st = AppState::shared();
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    const int slot = row + 1;
    const float width = win.width - 60;

    ke::Scale9Sprite* bg = ke::Scale9Sprite::createWithSpriteFrameName(
        row == highlightedRow ? "img_bg_item1.png" : "img_bg_item.png", ke::Rect(350, 50, 20, 20));
    // The height used to centre the row when the background picture is lacking; otherwise the
    // picture's own height replaces it.
    float bgHeight = rowHeight + 35;
    if (bg) {
        // Stretched in width only; the picture keeps its height.
        bg->setPreferredSize(ke::Size(width, bg->getContentSize().height));
        bg->setAnchorPoint(ke::Vec2(0, 0));
        bg->setPosition(ke::Vec2(30, 0));
        bgHeight = bg->getContentSize().height;
        cell->addChild(bg, 0, kFirstRowBackgroundTag + row);
    }
    const float midY = bgHeight / 2;

    ke::Menu* menu = ke::Menu::create();
    menu->setPosition(ke::Vec2(0, 0));
    cell->addChild(menu, 2, kFirstRowMenuTag + row);

    // Returns the label's right edge, so the next label starts where the last one ends, however
    // long the name or number is.
    auto addLabel = [&](const std::string& text, float x, int tag) {
        auto* label = ke::LabelBMFont::create(text, kFont);
        label->setAnchorPoint(ke::Vec2(0.0f, 0.5f));
        label->setPosition(ke::Vec2(x, midY));
        TextStyle::inkOnCream(label); // the row is cream paper
        cell->addChild(label, 1, tag);
        return x + label->getContentSize().width * label->getScaleX();
    };

    // As drawn the name starts at 60 points, over the round star icon at the row's left end
    // (row x 18 to 50); outside classic it starts after it.
    const float nameX = Assists::classic() ? 60.0f : kNameClearX;
    const bool exists = slotExists(slot);
    ke::MenuItemImage* right = nullptr;
    if (exists) {
        float x = addLabel(slotName(slot), nameX, kRowNameTag) + 20;
        int chapter = secure()->getSecureIntForKey(KeyScheme::slotProgress(Family::iStart, slot));
        // Keeps the sum below inside startSizeArr, even when the stored chapter is negative or too
        // large.
        chapter = std::clamp(chapter, 0, static_cast<int>(st.startSizeArr.size()));
        // The level shown counts through all chapters. The stored one starts at 0 within its
        // chapter: with chapter 2, level 4 and chapter sizes 10 and 12, the row shows 5 + 10 + 12
        // = 27.
        int level = secure()->getSecureIntForKey(KeyScheme::slotProgress(Family::currentlevle, slot)) + 1;
        for (int i = 0; i < chapter; ++i) level += st.startSizeArr[static_cast<std::size_t>(i)];
        x = addLabel("Lv ", x, kRowLvTag);
        x = addLabel(std::to_string(level), x, kRowLevelTag) + 2;
        const int score = secure()->getSecureIntForKey(KeyScheme::slotProgress(Family::score, slot));
        addLabel("(" + std::to_string(score) + ")", x, kRowScoreTag);
        right = rowButton(this, "savedata/btn_cundang_share.png", "savedata/btn_cundang_share1.png",
                          "savedata_share", false);
        // Share and create sit in the same place and differ by their tag range, which tells
        // menuCallBack what the tap means.
        if (right) right->setTag(kFirstShareTag + row);
    } else {
        addLabel(CommFunc::getLocalizable("savedata_create"), nameX, kRowNameTag);
        right = rowButton(this, "savedata/btn_cundang_share.png", "savedata/btn_cundang_share1.png",
                          "savedata_btncreate", true);
        if (right) right->setTag(kFirstCreateTag + row);
    }
    // The delete and cloud buttons are placed from this one, so without it the row has no buttons.
    if (!right) return;
    const float buttonWidth = right->getContentSize().width;
    // Ends 20 points inside the background's right edge. In a window 800 wide the background runs
    // from 30 to 770, so a button 100 wide is centred at 750 - 50 = 700.
    const float rightX = 30 + width - 20 - buttonWidth / 2;
    right->setPosition(ke::Vec2(rightX, midY));
    menu->addChild(right, 0, right->getTag());
    if (exists) {
        if (ke::MenuItemImage* del = rowButton(this, "btn_cundang_delete.png", "btn_cundang_delete1.png",
                                               "savedata_delete", false)) {
            // One button width and a gap of 20 to the left: 700 - 100 - 20 = 580 in the same
            // example.
            del->setPosition(ke::Vec2(rightX - buttonWidth - 20, midY));
            menu->addChild(del, 0, kFirstDeleteTag + row);
            // Hands over the delete button's left edge, from which the cloud button is placed.
            addCloudButton(menu, row, del->getPositionX() - del->getContentSize().width / 2, midY);
        }
    }
}

void SaveDataScene::redrawRows()
{
    if (!m_table) return;
    for (int row = 0; row < kSlots; ++row) {
        // A cell the table has at hand is refilled in place; for the others the table is asked to
        // update the row.
        if (ke::TableViewCell* cell = m_table->cellAtIndex(static_cast<unsigned>(row))) {
            fillRow(cell, row);
        } else {
            m_table->updateCellAtIndex(static_cast<unsigned>(row));
        }
    }
}

// Moves the highlight when a touch lands on a row's picture. It changes neither the store nor
// selectedSlot; the choice takes effect in leave().
void SaveDataScene::tableCellHighlight(ke::TableView*, ke::TableViewCell* cell)
{
    const int row = cell->getIdx();
    if (row < 0 || row >= kSlots) return;
    // A touch beside the row's picture leaves the highlight where it is: the player sees which
    // row the back key will choose.
    ke::Node* bg = cell->getChildByTag(kFirstRowBackgroundTag + row);
    if (!bg) return;
    // The point where the touch began is turned into the picture's own coordinates, so the test
    // holds wherever the table has put the row.
    const ke::Vec2 local = bg->convertToNodeSpace(m_touchDown);
    const ke::Size size = bg->getContentSize();
    if (local.x < 0 || local.y < 0 || local.x > size.width || local.y > size.height) return;
    highlightedRow = row;
    redrawRows();
    changeTitle();
}

// Nothing is left to do here, as the row was already chosen when it was highlighted.
void SaveDataScene::tableCellTouched(ke::TableView*, ke::TableViewCell*) {}

// The title follows the highlighted row, not the current slot in the store.
void SaveDataScene::changeTitle()
{
    if (auto* title = dynamic_cast<ke::LabelBMFont*>(getChildByTag(kTitleTag))) {
        title->setString(slotName(highlightedRow + 1));
    }
}

// ---- buttons --------------------------------------------------------------------------------

void SaveDataScene::doMenu(ke::Ref* button)
{
    auto* item = dynamic_cast<ke::Node*>(button);
    if (!item) return;
    // Handled before the busy test, so the player can always leave.
    if (item->getTag() == kBackTag) {
        leave();
        return;
    }
    if (busyTag != -1) return;
    SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
    if (item->getTag() == kExportTag || item->getTag() == kImportTag) {
        // These two rest at kFileButtonScale, so their pop is given that scale.
        CommFunc::doTanAnimAt(item, kFileButtonScale, this, &SaveDataScene::menuCallBack);
        return;
    }
    CommFunc::doTanAnim(item, this, &SaveDataScene::menuCallBack);
}

// Blocks the buttons for the given time; the timer sets busyTag back to idle. Tags from 1000 up
// give 0 or more and so cannot be taken for the idle value -1.
void SaveDataScene::setBusy(int tag, float seconds)
{
    busyTag = tag - 1000;
    scheduleOnce([this](float) { busyTag = -1; }, seconds, "busy");
}

void SaveDataScene::menuCallBack(ke::Node* button)
{
    // Tested again after doMenu, because busyTag is set only here, at the end of the pop: two
    // buttons tapped shortly after each other both pass the first test, and the later one stops
    // here. A screen being left takes no action either.
    if (busyTag != -1 || m_leaving) return;
    const int tag = button->getTag();
    if (tag >= kFirstCreateTag && tag < kFirstCreateTag + kSlots) {
        // Gives row + 1 as long as kFirstCreateTag is 1300: tag 1302 is row 2 and so slot 3. The
        // delete branch ties 1099 to kFirstDeleteTag in the same way.
        const int slot = tag - 1299;
        setBusy(tag, 0.6f);
        highlightedRow = slot - 1;
        selectedSlot = slot;
        // Marked as existing before the count is stored, so the count includes the new slot;
        // makeCurrent then loads its tools.
        secure()->setSecureBoolForKey(KeyScheme::cundangInUse(slot), true);
        secure()->setSecureIntForKey(KeyScheme::kStartCundangCount, existingSlotCount());
        makeCurrent(slot);
        changeTitle();
        redrawRows();
    } else if (tag >= kFirstDeleteTag && tag < kFirstDeleteTag + kSlots) {
        const int slot = tag - 1099;
        ke::Log::info("删除数据!");
        setBusy(tag, 0.6f);
        highlightedRow = slot - 1;
        selectedSlot = slot;
        // The dialog is not told which slot it is for: on confirm, doReset clears the stored
        // current slot. This line therefore has to run before the dialog opens. If the player
        // closes the dialog instead, the slot stays current.
        makeCurrent(slot);
        changeTitle();
        redrawRows();
        openDeleteDialog();
    } else if (tag >= kFirstCloudTag && tag < kFirstCloudTag + kSlots) {
        // Here the slot is handed to the dialog, so the current slot is left as it is.
        const int slot = tag - kFirstCloudTag + 1;
        setBusy(tag, 0.6f);
        highlightedRow = slot - 1;
        changeTitle();
        redrawRows();
        openCloudDialog(slot);
    } else if (tag == kExportTag || tag == kImportTag) {
        setBusy(tag, 0.6f);
        if (tag == kExportTag) {
            exportHighlighted();
        } else {
            importHighlighted();
        }
    } else if (tag >= kFirstShareTag && tag < kFirstShareTag + kSlots) {
        setBusy(tag, 1.0f);
        // The highlight and title are set to the shared row before the picture of the screen is
        // taken.
        highlightedRow = tag - kFirstShareTag;
        changeTitle();
        redrawRows();
        CommFunc::ScreenShootAndroid();
        MyShare::sendMsgToShowShare(HostCodes::kShareSaveSlots);
    }
}

// Called by both dialogs as they close, with their parent; a null parent or a screen without a dim
// layer is ignored.
void SaveDataScene::liftDim(ke::Node* screen)
{
    if (!screen) return;
    if (auto* dim = dynamic_cast<BlackBackLayer*>(screen->getChildByTag(kDimLayerTag))) {
        dim->disappear();
        // The dim layer may still be fading out. Without its tag it no longer counts as open, so a
        // new dialog can be opened meanwhile and a second call does not find it.
        dim->setTag(ke::Node::kInvalidTag);
    }
}

void SaveDataScene::openDeleteDialog()
{
    // The dim layer's tag serves as the mark that a dialog is open, for the delete and the cloud
    // dialog alike, so only one is up at a time.
    if (getChildByTag(kDimLayerTag)) return;
    addChild(BlackBackLayer::create(), 1000, kDimLayerTag);
    DeletCunDangLayer* dialog = DeletCunDangLayer::create();
    if (!dialog) return;
    const float y = getContentSize().height / 2 + dialog->getContentSize().height / 2;
    dialog->setPosition(ke::Vec2(0, y));
    addChild(dialog, 1000, kDialogTag);
    CommFunc::doDropAnim(dialog, 0.15f, y, true, 0.1f);
}

// ---- cloud saves ----------------------------------------------------------------------------

void SaveDataScene::addCloudButton(ke::Node* menu, int row, float leftEdge, float midY)
{
    // A player assist: the game as designed (--classic) has no cloud.
    if (Assists::classicRun()) return;
    ke::MenuItemImage* cloud =
        ke::MenuItemImage::create("savedata/btn_cloud.png", "savedata/btn_cloud1.png", this, &SaveDataScene::doMenu);
    if (!cloud) return;
    // Keeps a gap of 20 to the delete button: with its left edge at 530, a cloud button 40 wide is
    // centred at 530 - 20 - 20 = 490.
    cloud->setPosition(ke::Vec2(leftEdge - 20 - cloud->getContentSize().width / 2, midY));
    menu->addChild(cloud, 0, kFirstCloudTag + row);
}

void SaveDataScene::openCloudDialog(int slot)
{
    if (getChildByTag(kDimLayerTag)) return;
    addChild(BlackBackLayer::create(), 1000, kDimLayerTag);
    CloudSlotLayer* dialog = CloudSlotLayer::create(slot);
    if (!dialog) return;
    // Set before the dialog is shown. It runs after the slot's stored data was replaced, and holds
    // the slot by value because the highlight may have changed by then.
    dialog->onReplaced = [this, slot] {
        // The current slot's tools live in AppState too.
        if (slot == AppState::shared().cundangIndex) makeCurrent(slot);
        changeTitle();
        redrawRows();
    };
    const float y = getContentSize().height / 2 + dialog->getContentSize().height / 2;
    dialog->setPosition(ke::Vec2(0, y));
    addChild(dialog, 1000, kCloudDialogTag);
    CommFunc::doDropAnim(dialog, 0.15f, y, true, 0.1f);
}

// ---- clearing -------------------------------------------------------------------------------

void SaveDataScene::doReset()
{
    // Remembered because upDataTableView still has to drop this slot's mark and then makes another
    // slot current.
    m_clearedSlot = storedCurrentSlot();
    clearSlot(m_clearedSlot);
}

// The confirm button's work, in fixed order: clear the slot, mark the slots as changed, then let
// upDataTableView settle which slots exist. Without the mark that last step would only redraw.
void SaveDataScene::doResetData()
{
    doReset();
    AppState::shared().slotsDirty = true;
    upDataTableView();
}

// After a deletion it settles the bookkeeping, then redraws in any case. With slots 1 and 3
// existing and 3 cleared, the count is 2, so slot 3 loses its mark, the stored count becomes 1,
// and slot 1 is made current and highlighted.
void SaveDataScene::upDataTableView()
{
    AppState& st = AppState::shared();
    if (st.slotsDirty) {
        // Taken back at once, so a later call without a new deletion does not remove another slot.
        st.slotsDirty = false;
        const int cleared = m_clearedSlot >= 1 ? m_clearedSlot : storedCurrentSlot();
        // The last existing slot stays: deleting it only clears its progress.
        if (existingSlotCount() > 1 && slotExists(cleared)) {
            secure()->setSecureBoolForKey(KeyScheme::cundangInUse(cleared), false);
        }
        // Counted after the mark was dropped, and never stored as less than 1.
        secure()->setSecureIntForKey(KeyScheme::kStartCundangCount, existingSlotCount());
        selectedSlot = lowestExistingSlot();
        highlightedRow = selectedSlot - 1;
        // The cleared slot's tools are the start stock again, whichever slot is current now.
        makeCurrent(selectedSlot);
        // 0 means that no cleared slot is waiting; the next call then falls back to the stored
        // current slot.
        m_clearedSlot = 0;
    }
    redrawRows();
    changeTitle();
}

// ---- leaving --------------------------------------------------------------------------------

void SaveDataScene::keyBackClicked() { leave(); }

// Shared by the back button and the back key. Only the first call counts, so the scene is not
// replaced twice.
void SaveDataScene::leave()
{
    if (m_leaving) return;
    m_leaving = true;
    SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
    const int highlighted = highlightedRow + 1;
    // The highlight may rest on a row without a slot; the lowest existing slot is then played.
    // This has to happen before the main menu scene is built, so that it finds the chosen slot in
    // AppState.
    makeCurrent(slotExists(highlighted) ? highlighted : lowestExistingSlot());
    ke::Director::getInstance()->replaceScene(ke::TransitionSlideInB::create(0.3f, SceneRouter::mainMenu()));
}
