// The screens with texts, opened for real (see ScreenCatalog.h).
#include "ScreenCatalog.h"

#include "support/StageSetup.h"
#include "support/UnusedPort.h"

#include "download/DownLoadLayer.h"
#include "foundation/AppState.h"
#include "foundation/CommFunc.h"
#include "foundation/GameRandom.h"
#include "foundation/KeyScheme.h"
#include "foundation/LocalizedFormat.h"
#include "foundation/MyToast.h"
#include "foundation/SceneRouter.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/ServerAddress.h"
#include "foundation/TextFit.h"
#include "menu/WeekRaceScene.h"
#include "progression/LevelScene.h"
#include "gameplay/GameScene.h"
#include "menu/StartScene.h"
#include "progression/EvaluateLayer.h"
#include "progression/FuhuoLayer.h"
#include "progression/PauseLayer.h"
#include "progression/ResultScene.h"
#include "progression/TargetLayer.h"
#include "rewards/BlessGetLayer.h"
#include "rewards/BlessScene.h"
#include "rewards/BlessSprite.h"
#include "rewards/CollectLayer.h"
#include "slots/SaveDataScene.h"

#include "engine/app/HeadlessDriver.h"
#include "engine/render/LabelBMFont.h"
#include "engine/input/Menu.h"
#include "engine/render/LabelTTF.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"

#include "engine/base/Utf8.h"

#include <algorithm>
#include <cstdio>

// Brings up the game's screens on a driven stage and gathers, for each, the texts on show together
// with the boxes they must respect, so that layout faults can be listed. A function in
// ScreenCatalog prepares the state, shows the screen, lets the driver run time forward and returns
// a Shown holding a root, text groups and objects to keep alive. checkTexts() then takes one group
// and appends a message for each fault it finds. The groups hold plain node pointers, so they have
// to be checked while their screen is still up. Where an expected node is missing, an opener
// generally returns a Shown without groups, which a caller must tell apart from a screen without
// faults.
const std::vector<ScreenLanguage>& screenLanguages()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<ScreenLanguage> languages = {
        {"cn", ke::LanguageType::Chinese}, {"ja", ke::LanguageType::Japanese}, {"en", ke::LanguageType::Other}};
    return languages;
}

namespace {

// Walks depth first and adds a parent before its children, so the texts come out in the order of
// the tree.
void collectTexts(const ke::Node* node, std::vector<const ke::Node*>& out)
{
    // A hidden node takes its whole branch with it. An empty or fully transparent label is only
    // left out itself; its children are still visited.
    if (!node->isVisible()) return;
    const bool label = dynamic_cast<const ke::LabelTTF*>(node) || dynamic_cast<const ke::LabelBMFont*>(node);
    if (label && !node->getString().empty() && node->getDisplayedOpacity() > 0) out.push_back(node);
    for (const ke::Node* child : node->getChildren()) collectTexts(child, out);
}

// The margins come in the order left, right, bottom, top. A box of 100x50 at (10,10) with 19, 19,
// 19, 29 becomes 62x2 at (29,29). Nothing is clamped, so margins wider than the box give a
// negative size.
ke::Rect inset(const ke::Rect& r, float left, float right, float bottom, float top)
{
    return ke::Rect(r.getMinX() + left, r.getMinY() + bottom, r.size.width - left - right, r.size.height - bottom - top);
}

// The cream paper of the dialog panel "Start/bg_pause.png", inside its rim.
ke::Rect paperOf(const ke::Node* panel) { return inset(worldBox(panel), 19, 19, 19, 29); }

// Looks at direct children only and accepts null, so callers can pass the result of
// getChildByTag() straight in and get an empty list when the node is absent.
std::vector<ke::Rect> childBoxes(const ke::Node* parent)
{
    std::vector<ke::Rect> boxes;
    if (!parent) return boxes;
    for (const ke::Node* child : parent->getChildren())
        if (child->isVisible()) boxes.push_back(worldBox(child));
    return boxes;
}

// The window in world coordinates, the same space as worldBox(), so the two can be compared
// directly.
ke::Rect window()
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    return ke::Rect(0, 0, win.width, win.height);
}

// A screen added to an empty scene, as the menu adds it.
template <class Layer>
Layer* openInEmptyScene(ProgressionStage& stage, int tag)
{
    ke::Scene* scene = ke::Scene::create();
    kt::showScene(scene);
    // The empty scene gets a frame of its own before the layer is created and added to it.
    stage.driver().frames(1);
    Layer* layer = Layer::create();
    scene->addChild(layer, 1000, tag);
    // Gives the layer a second of driven time on the scene before anyone measures it.
    stage.driver().advance(1.0);
    return layer;
}

// The boxes of every visible menu item under a node.
void collectButtons(const ke::Node* node, std::vector<ke::Rect>& out)
{
    if (!node->isVisible()) return;
    // An item is recognised by its parent being a Menu, not by its own type. This holds for the
    // node the walk starts from too, and a node without a parent simply does not match.
    if (dynamic_cast<const ke::Menu*>(node->getParent())) out.push_back(worldBox(node));
    for (const ke::Node* child : node->getChildren()) collectButtons(child, out);
}

// A screen of its own: its texts keep to the window, its buttons and each other.
ScreenCatalog::Shown wholeScreen(ke::Node* layer, const std::string& name)
{
    // A null layer yields a Shown with no root and no groups, so openers can pass on a failed
    // lookup or cast unchecked.
    ScreenCatalog::Shown shown;
    if (!layer) return shown;
    // Texts must stay two pixels clear of the window's edge, less the half pixel that inside()
    // forgives. The buttons are filled in next, and no pictures are listed as decorations.
    TextGroup group{name, visibleTexts(layer), inset(window(), 2, 2, 2, 2), {}, {}};
    collectButtons(layer, group.holders);
    shown.root = layer;
    shown.groups.push_back(group);
    return shown;
}

// How a caller hands its text to the toast: a key, a localized text, a localized text filled
// with a number or with a text.
enum class ToastCall { Key, Text, Number, Argument };

// The argument stays blank for Key and Text. For Number it must read as an integer, since raise()
// passes it to std::stoi, which throws on anything else.
struct RaisedToast {
    const char* key;
    ToastCall call;
    std::string argument; ///< the widest the caller passes
};

// Every toast text the game raises (the callers of MyToast), with the longest argument each gets.
std::vector<RaisedToast> raisedToasts()
{
    // Used with the folder in front for the export notice and on its own for the import notice, as
    // each message is filled differently.
    const std::string slotFile = "kelvane-slot-3.json";
    return {
        // Offline notices: the result screen, the pack download, the race, the lucky draw.
        {"need_net", ToastCall::Key, ""},
        {"bless_not_net", ToastCall::Key, ""},
        {"out_activity", ToastCall::Key, ""},
        // The race's packs.
        {"limit_num", ToastCall::Key, ""},
        {"downloadfirst", ToastCall::Key, ""},
        {"repeatSave", ToastCall::Key, ""},
        {"save_success", ToastCall::Key, ""},
        {"delete_success", ToastCall::Key, ""},
        // The menu's free tools after a video.
        {"load_fail", ToastCall::Key, ""},
        {"noItem", ToastCall::Key, ""},
        {"gotreword", ToastCall::Key, ""},
        {"gotreword2", ToastCall::Key, ""},
        // The lucky draw.
        {"bless_not_enough", ToastCall::Key, ""},
        {"time_bless_wait", ToastCall::Key, ""},
        {"time_bless_fail", ToastCall::Text, ""},
        // The album's locked page: the last page waits for level 120.
        {"collect_warn", ToastCall::Number, "120"},
        // The save slots' files.
        {"slot_export_empty", ToastCall::Text, ""},
        {"slot_transfer_failed", ToastCall::Text, ""},
        {"slot_import_refused", ToastCall::Text, ""},
        {"slot_export_done", ToastCall::Argument, SaveDataScene::slotFolder() + slotFile},
        {"slot_import_none", ToastCall::Argument, SaveDataScene::slotFolder()},
        {"slot_import_done", ToastCall::Argument, slotFile},
    };
}

// Key hands the toast the key itself, while the other three kinds hand it finished text through
// createWithTextS().
MyToast* raise(const RaisedToast& toast)
{
    const std::string text = CommFunc::getLocalizable(toast.key);
    switch (toast.call) {
    case ToastCall::Key:
        return MyToast::createWithText(toast.key);
    case ToastCall::Text:
        return MyToast::createWithTextS(text);
    case ToastCall::Number:
        // The number is stored as text in the table and converted here, so "120" is passed to the
        // format as the integer 120.
        return MyToast::createWithTextS(
            CommFunc::getLocalizableFormat(toast.key, {std::stoi(toast.argument)}));
    case ToastCall::Argument:
        // If the text cannot be filled, the unfilled text is shown instead, so a toast is still
        // raised and measured.
        return MyToast::createWithTextS(LocalizedFormat::fill(text, {toast.argument}).value_or(text));
    }
    return nullptr;
}

// Returns null when the level is refused or when no round is running afterwards, so callers must
// test the result before using it.
GameScene* startRound(ProgressionStage& stage, int level)
{
    if (!SceneRouter::makeCurrentLevel(level)) return nullptr;
    kt::showScene(GameScene::scene());
    // The round is fetched only after five seconds of driven time, once the scene has been shown.
    stage.driver().advance(5.0);
    return GameScene::running();
}

} // namespace

// A null root gives an empty list. The walk itself is left to collectTexts().
std::vector<const ke::Node*> visibleTexts(const ke::Node* root)
{
    std::vector<const ke::Node*> out;
    if (root) collectTexts(root, out);
    return out;
}

// Converts two opposite corners of the content box and sorts them, because a mirrored node swaps
// them: corners at x 120 and 80 give a left edge of 80 and a width of 40. Two corners are enough
// for moved, scaled or mirrored nodes, but not for one turned by an odd angle.
ke::Rect worldBox(const ke::Node* node)
{
    const ke::Size s = node->getContentSize();
    const ke::Vec2 a = node->convertToWorldSpace(ke::Vec2(0, 0)), b = node->convertToWorldSpace(ke::Vec2(s.width, s.height));
    return ke::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

namespace {

// Marks no line may start with (the test's own list, independent of the line breaker's).
const std::u32string kClosingMarks = U"，。、．：；！？）」』】〕》〉ゝゞ々ーぁぃぅぇぉっゃゅょァィゥェォッャュョ,.:;!?)]}%…";

std::string describe(const ke::Rect& r)
{
    // One decimal is enough to show misses near the half-pixel tolerance, as in "(10.0,20.0
    // 30.5x12.0)".
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.1f,%.1f %.1fx%.1f)", r.getMinX(), r.getMinY(), r.size.width, r.size.height);
    return buf;
}

// More than a pixel of overlap both ways.
bool overlap(const ke::Rect& a, const ke::Rect& b)
{
    // The shared width and height turn negative when the boxes are apart. Boxes spanning 0 to 50
    // and 49 to 80 share exactly 1 and do not count; starting the second at 48.5 gives 1.5, which
    // counts if the heights also share more than 1.
    const float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    const float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return w > 1.0f && h > 1.0f;
}

// Each side may stick out by up to half a pixel, which absorbs rounding. With an area starting at
// 2, a text starting at 1.6 passes and one at 1.4 does not.
bool inside(const ke::Rect& inner, const ke::Rect& outer)
{
    return inner.getMinX() >= outer.getMinX() - 0.5f && inner.getMaxX() <= outer.getMaxX() + 0.5f &&
           inner.getMinY() >= outer.getMinY() - 0.5f && inner.getMaxY() <= outer.getMaxY() + 0.5f;
}

// The visible pixels of a picture within the world columns of `ink`, as a world rectangle.
ke::Rect visiblePart(const ke::Sprite* picture, const ke::Rect& ink)
{
    // The text's left and right edges are brought into the picture's own coordinates, so only the
    // part of the picture above, below or behind the text is looked at. A mirrored picture swaps
    // the two, hence the min and max in the call that follows.
    const float from = picture->convertToNodeSpace(ke::Vec2(ink.getMinX(), 0)).x;
    const float to = picture->convertToNodeSpace(ke::Vec2(ink.getMaxX(), 0)).x;
    const ke::Rect local = picture->getOpaqueRect(32, std::min(from, to), std::max(from, to));
    // Nothing visible in those columns gives an empty rectangle, which checkTexts() recognises by
    // its zero width.
    if (local.size.width <= 0) return ke::Rect();
    const ke::Vec2 a = picture->convertToWorldSpace(local.origin);
    const ke::Vec2 b = picture->convertToWorldSpace(ke::Vec2(local.getMaxX(), local.getMaxY()));
    return ke::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

} // namespace

// Only appends to the problems, so one list can gather several groups and screens. A single text
// can add several entries, one for each rule it breaks.
void checkTexts(const TextGroup& group, const std::string& where, std::vector<std::string>& problems)
{
    auto report = [&](const ke::Node* text, const std::string& what) {
        problems.push_back(where + " / " + group.name + ": \"" + text->getString() + "\" " + what);
    };
    // All ink boxes are measured beforehand and share their index with the texts, because the
    // pairwise check below looks ahead to later texts.
    std::vector<ke::Rect> inks;
    for (const ke::Node* text : group.texts) inks.push_back(TextFit::inkBox(text));
    for (std::size_t i = 0; i < group.texts.size(); ++i) {
        const ke::Node* text = group.texts[i];
        const ke::Rect& ink = inks[i];
        for (const std::string& line : TextFit::lines(text)) {
            // Decoded into whole characters, because the full-width marks take several bytes in
            // UTF-8 and could not be recognised by the first byte.
            const std::u32string chars = ke::utf8ToUtf32(line);
            if (!chars.empty() && kClosingMarks.find(chars.front()) != std::u32string::npos)
                report(text, "has a line starting with closing punctuation: \"" + line + "\"");
        }
        if (!inside(ink, group.area)) report(text, describe(ink) + " leaves its area " + describe(group.area));
        // The button (or badge) a text labels is the smallest one under its centre; it keeps off
        // the others.
        const ke::Vec2 centre(ink.getMidX(), ink.getMidY());
        // Stays null when no holder lies under the centre. The text is then bound only by its area
        // and must keep off all the holders.
        const ke::Rect* label = nullptr;
        for (const ke::Rect& holder : group.holders) {
            // Smallest means smallest by area: a count on a 30x30 badge (900) that sits on a
            // 100x80 button (8000) is held to the badge.
            if (holder.containsPoint(centre) &&
                (!label || holder.size.width * holder.size.height < label->size.width * label->size.height))
                label = &holder;
        }
        if (label && !inside(ink, *label)) report(text, describe(ink) + " leaves the button it labels " + describe(*label));
        for (const ke::Rect& holder : group.holders) {
            // A holder that contains the centre is exempt here, even if it is not the smallest, so
            // a count on a badge is not reported for lying over the button beneath.
            if (!holder.containsPoint(centre) && overlap(ink, holder))
                report(text, describe(ink) + " runs over the button " + describe(holder));
        }
        for (const ke::Sprite* picture : group.decorations) {
            // Measured anew for each text, since the visible part depends on the columns the text
            // covers.
            const ke::Rect seen = visiblePart(picture, ink);
            if (seen.size.width > 0 && overlap(ink, seen))
                report(text, describe(ink) + " runs over a picture " + describe(seen));
        }
        // Starting after the current text reports each overlapping pair once, under the earlier of
        // the two, and never compares a text with itself.
        for (std::size_t j = i + 1; j < group.texts.size(); ++j) {
            if (overlap(ink, inks[j]))
                report(text, describe(ink) + " overlaps \"" + group.texts[j]->getString() + "\" " + describe(inks[j]));
        }
    }
}

namespace ScreenCatalog {

Shown revive(ProgressionStage& stage)
{
    Shown shown;
    GameScene* game = startRound(stage, 37);
    if (!game) return shown;
    // Set before isFuhuo() is called, since that call is what brings up the dialog looked for
    // below.
    AppState::shared().payType = 1;
    game->isFuhuo();
    stage.driver().advance(1.0);
    auto* dialog = dynamic_cast<FuhuoLayer*>(game->getChildByTag(GameScene::kDialogTag));
    if (!dialog) return shown;
    const ke::Node* bg = dialog->getChildByTag(FuhuoLayer::kBackgroundTag);
    // The title picture is needed as a decoration the texts must not touch, so a dialog without it
    // is treated as not opened.
    const auto* title = bg ? dynamic_cast<const ke::Sprite*>(bg->getChildByTag(FuhuoLayer::kTitleTag)) : nullptr;
    if (!bg || !title) return shown;
    shown.root = dialog;
    shown.groups.push_back({"revive offer", visibleTexts(dialog), paperOf(bg),
                            childBoxes(dialog->getChildByTag(FuhuoLayer::kButtonsTag)), {title}});
    return shown;
}

Shown pause(ProgressionStage& stage)
{
    Shown shown;
    GameScene* game = startRound(stage, 37);
    if (!game) return shown;
    game->pauseRound(false);
    stage.driver().advance(1.0);
    ke::Node* dialog = game->getChildByTag(GameScene::kDialogTag);
    if (!dialog) return shown;
    // The panel is the dialog's picture of the panel's size (it has no tag of its own).
    const ke::Size panelSize = ke::Sprite::create("Start/bg_pause.png")->getContentSize();
    // The loop does not stop at a match, so the last child sprite of that size is taken as the
    // panel.
    const ke::Node* bg = nullptr;
    for (const ke::Node* child : dialog->getChildren())
        if (dynamic_cast<const ke::Sprite*>(child) && child->getContentSize() == panelSize) bg = child;
    // The panel must have a child, because its first one is used below as the decoration.
    if (!bg || bg->getChildren().empty()) return shown;
    shown.root = dialog;
    // With the assists on, the switches' captions keep to their buttons on the tray under the panel.
    const ke::Node* switches = dialog->getChildByTag(PauseLayer::kSwitchesTag);
    const ke::Node* tray = dialog->getChildByTag(PauseLayer::kSwitchesTrayTag);
    std::vector<const ke::Node*> texts = visibleTexts(dialog);
    if (switches && tray) {
        const std::vector<const ke::Node*> captions = visibleTexts(switches);
        // The captions are removed from the main list by pointer, because they sit on the tray and
        // would otherwise be reported for leaving the paper.
        std::erase_if(texts, [&](const ke::Node* t) {
            return std::find(captions.begin(), captions.end(), t) != captions.end();
        });
        shown.groups.push_back(
            {"pause switches", captions, inset(worldBox(tray), 8, 8, 8, 8), childBoxes(switches), {}});
    }
    // Put in front so that the main group comes first, although the switches' group may already
    // have been added.
    shown.groups.insert(shown.groups.begin(),
                        TextGroup{"pause",
                                  texts,
                                  paperOf(bg),
                                  childBoxes(dialog->getChildByTag(PauseLayer::kButtonsTag)),
                                  {dynamic_cast<const ke::Sprite*>(bg->getChildren().front())}});
    return shown;
}

Shown play(ProgressionStage& stage, int level, int score)
{
    Shown shown;
    // The score is stored before the round starts, in time for a scene that reads it while being
    // built.
    ProgressionStage::setInt("score_1", score);
    GameScene* game = startRound(stage, level);
    if (!game) return shown;
    const ke::Node* time = game->getChildByTag(GameScene::kTimeLabelTag);
    const ke::Size barSize = ke::Sprite::create("bg_time_kuang1.png")->getContentSize();
    TextGroup head{"play head", visibleTexts(game), window(), childBoxes(game->getChildByTag(GameScene::kMenuTag)), {}};
    // The stock badges at the tool buttons' corners hold their counts.
    const ke::Size badgeSize = ke::Sprite::create("iv_help_times.png")->getContentSize();
    // A stack of nodes still to visit replaces recursion. It may start with null when the menu is
    // absent, which the check in the loop catches. Badges are known by having the size of their
    // picture.
    std::vector<const ke::Node*> todo{game->getChildByTag(GameScene::kMenuTag)};
    while (!todo.empty()) {
        const ke::Node* node = todo.back();
        todo.pop_back();
        if (!node || !node->isVisible()) continue;
        // With the badge added as a holder of its own, checkTexts() picks it over the larger
        // button for the count drawn on it.
        if (dynamic_cast<const ke::Sprite*>(node) && node->getContentSize() == badgeSize) head.holders.push_back(worldBox(node));
        for (const ke::Node* child : node->getChildren()) todo.push_back(child);
    }
    for (const ke::Node* child : game->getChildren()) {
        const auto* sprite = dynamic_cast<const ke::Sprite*>(child);
        if (!sprite || !sprite->isVisible()) continue;
        // The time bar's frame and pieces: no text may run over them. The time label's plate holds it.
        const bool piece = child->getTag() >= GameScene::kFirstBarPieceTag &&
                           child->getTag() < GameScene::kFirstBarPieceTag + GameScene::kBarPieces;
        if (piece || sprite->getContentSize() == barSize) head.decorations.push_back(sprite);
        // The plate is found by standing at exactly the label's position, so it is recognised only
        // while both are placed at the same coordinates.
        if (time && child->getPosition() == time->getPosition()) head.holders.push_back(worldBox(child));
    }
    shown.root = game;
    shown.groups.push_back(head);
    return shown;
}

Shown missions(ProgressionStage& stage, bool firstDone)
{
    Shown shown;
    ProgressionStage::setInt("score_1", 1234567);
    GameScene* game = startRound(stage, 580);
    if (!game) return shown;
    game->showMissions();
    stage.driver().advance(1.0);
    auto* list = dynamic_cast<TargetLayer*>(game->getChildByTag(GameScene::kMissionsDialogTag));
    if (!list) return shown;
    auto* table = dynamic_cast<ke::TableView*>(list->getChildByTag(TargetLayer::kTableTag));
    const ke::Node* head = list->getChildByTag(TargetLayer::kHeadTag);
    if (!table || !head) return shown;
    // Done and not done in turn, so that every reward text meets both state texts.
    for (std::size_t i = 0; i < list->missionLevels.size(); ++i) {
        // With firstDone the rows 0, 2, 4 are marked done, otherwise 1, 3, 5, so two runs show
        // each row in both states. Flags are only ever set, not cleared, so both runs on the same
        // settings would leave every row done. This has to come before the cells are requested
        // below.
        if (i % 2 == (firstDone ? 0u : 1u))
            ProgressionStage::setBool(KeyScheme::mission(1, SecureUserDefaults::parseInt(list->missionLevels[i])), true);
    }
    shown.root = list;
    // The heading's texts may use the full width of the window but only the height of the bar.
    const ke::Rect headBar = worldBox(head);
    shown.groups.push_back({"missions head",
                            {list->getChildByTag(TargetLayer::kLevelTextTag), list->getChildByTag(TargetLayer::kProgressTag)},
                            ke::Rect(0, headBar.getMinY(), window().size.width, headBar.size.height),
                            childBoxes(list->getChildByTag(TargetLayer::kCloseMenuTag)), {}});
    for (unsigned i = 0; i < static_cast<unsigned>(list->missionCount); ++i) {
        // The cells are requested from the list itself by index, so rows scrolled out of the
        // table's view are checked as well.
        ke::TableViewCell* cell = list->tableCellAtIndex(table, i);
        const ke::Node* card = cell ? cell->getChildByTag(TargetLayer::kRowBackgroundTag) : nullptr;
        if (!card) continue;
        // The cell is the caller's until the end of the frame: it is kept while the checks look at it.
        cell->retain();
        // The release in the deleter pairs with the retain above, so the cell lives as long as the
        // entry in the Shown does.
        shown.kept.emplace_back(cell, [](ke::Ref* ref) { ref->release(); });
        shown.groups.push_back({"missions row " + list->missionLevels[i], visibleTexts(cell),
                                inset(worldBox(card), 4, 4, 4, 4), {}, {}});
    }
    return shown;
}

Shown rating(ProgressionStage& stage)
{
    Shown shown;
    ResultScene* layer = stage.showResult(true, 3, 3, 500, false); // level 24
    stage.driver().advance(1.0);
    ke::Node* prompt = layer ? layer->getChildByTag(ResultScene::kEvaluateTag) : nullptr;
    const ke::Node* bg = prompt ? prompt->getChildByTag(EvaluateLayer::kBackgroundTag) : nullptr;
    // Also covers a missing layer or prompt, since either leaves bg null.
    if (!bg) return shown;
    shown.root = prompt;
    shown.groups.push_back({"rating prompt", visibleTexts(prompt), paperOf(bg),
                            childBoxes(bg->getChildByTag(EvaluateLayer::kMenuTag)), {}});
    return shown;
}

Shown result(ProgressionStage& stage, Outcome outcome, unsigned seed, int rewardTool)
{
    Shown shown;
    // A negative tool leaves the mission out. Otherwise the tool becomes the last field of the
    // entry, so 5 gives "0,300,2,5". The entry is for level 23, which Win and Lose use.
    if (rewardTool >= 0) {
        stage.useMissionTable("23", {{23, "0,300,2," + std::to_string(rewardTool)}});
        AppState::shared().hasMission = true;
    }
    // Seeded before the result is shown, so that random choices made while building it repeat for
    // the same seed.
    GameRandom::seed(seed);
    ResultScene* layer = nullptr;
    // By the levels noted here, the second and third arguments count chapters from one and places
    // from zero in tens: 3 and 2 give 2 * 10 + 3 = 23, and 12 and 9 give 110 + 10 = 120.
    switch (outcome) {
    case Outcome::Win: layer = stage.showResult(true, 3, 2, 500, false); break; // level 23
    case Outcome::Lose: layer = stage.showResult(false, 3, 2, 2, false); break;
    case Outcome::LoseFindSame:
        // The mode must be in place before showResult() builds the screen.
        AppState::shared().iCurMode = 7;
        layer = stage.showResult(false, 0, 2, 2, false);
        break;
    case Outcome::Cleared: layer = stage.showResult(true, 60, 9, 800, false); break; // level 600
    case Outcome::PackOffer: layer = stage.showResult(true, 12, 9, 500, false); break; // level 120
    }
    stage.driver().advance(1.0);
    if (!layer) return shown;
    TextGroup group{"result", visibleTexts(layer), inset(window(), 2, 2, 2, 2),
                    childBoxes(layer->getChildByTag(ResultScene::kOfferMenuTag)), {}};
    // The reward icon is optional; without it the texts are checked against the offer buttons and
    // each other only.
    if (const auto* icon = dynamic_cast<const ke::Sprite*>(layer->getChildByTag(ResultScene::kRewardIconTag)))
        group.decorations.push_back(icon);
    shown.root = layer;
    shown.groups.push_back(group);
    return shown;
}

Shown album(ProgressionStage& stage, int level)
{
    // The level is chosen before the layer is created. Unlike startRound(), this goes on even if
    // the level is refused.
    SceneRouter::makeCurrentLevel(level);
    return wholeScreen(openInEmptyScene<CollectLayer>(stage, CollectLayer::kTag), "album");
}

Shown packDownload(ProgressionStage& stage, int chapter)
{
    // Stored before the layer is created, so that the layer can find the chapter while setting
    // itself up.
    ProgressionStage::setInt("iStart_1", chapter);
    return wholeScreen(openInEmptyScene<DownLoadLayer>(stage, DownLoadLayer::kMenuTag), "pack download");
}

Shown luckyDraw(ProgressionStage& stage, bool login)
{
    ke::Scene* scene = BlessScene::scene(login);
    kt::showScene(scene);
    stage.driver().advance(1.0);
    // The draw is expected as the scene's first child. The emptiness test comes first because
    // front() on an empty list is undefined.
    auto* draw =
        scene->getChildren().empty() ? nullptr : dynamic_cast<BlessScene*>(scene->getChildren().front());
    Shown shown = wholeScreen(draw, "lucky draw");
    if (!draw)
        return shown;
    // Each prize's texts also keep to its card in the ring.
    for (std::size_t i = 0; i < draw->ring().size(); ++i) {
        const BlessSprite* cell = draw->ring()[i];
        // worldBox() already includes the card's scale, so the rim has to be scaled as well: at a
        // scale of 0.8, a rim of 10 would count as 8.
        const float rim = BlessSprite::kCardRim * cell->getScaleX(); // a card drawn smaller has a thinner rim
        shown.groups.push_back({"lucky draw cell " + std::to_string(i),
                                visibleTexts(cell),
                                inset(worldBox(cell), rim, rim, rim, rim),
                                {},
                                {}});
    }
    return shown;
}

Shown mainMenu(ProgressionStage& stage, int level)
{
    // Overridden before the scene is built, so requests made while opening the menu go to a port
    // on this machine.
    ServerAddress::setOverride("http://127.0.0.1:" + std::to_string(kt::unusedLoopbackPort()));
    SceneRouter::makeCurrentLevel(level);
    ke::Scene* scene = StartScene::scene();
    kt::showScene(scene);
    stage.driver().advance(2.0);
    Shown shown = wholeScreen(scene->getChildren().empty() ? nullptr : scene->getChildren().front(), "main menu");
    // The address goes back to the build's when the checks are done.
    shown.kept.emplace_back(static_cast<ke::Ref*>(nullptr), [](ke::Ref*) { ServerAddress::setOverride(""); });
    return shown;
}

Shown levelSelect(ProgressionStage& stage)
{
    // Both settings are written before the scene is created, as it may read them while being
    // built.
    ProgressionStage::setInt("iStart_1", 3);
    ProgressionStage::setInt("currentlevle_1", 3);
    ke::Scene* scene = LevelScene::scene(2, 2);
    kt::showScene(scene);
    stage.driver().advance(2.0);
    return wholeScreen(scene->getChildren().empty() ? nullptr : scene->getChildren().front(), "level select");
}

Shown race(ProgressionStage& stage)
{
    ke::Scene* scene = WeekRaceScene::scene();
    kt::showScene(scene);
    stage.driver().advance(2.0);
    // A scene without children is passed on as null, which wholeScreen() turns into an empty
    // Shown.
    return wholeScreen(scene->getChildren().empty() ? nullptr : scene->getChildren().front(), "race");
}

Shown slots(ProgressionStage& stage)
{
    ke::Scene* scene = SaveDataScene::scene();
    kt::showScene(scene);
    stage.driver().advance(2.0);
    return wholeScreen(scene->getChildren().empty() ? nullptr : scene->getChildren().front(), "save slots");
}

Shown prize(ProgressionStage& stage, bool login, int cell)
{
    Shown shown;
    ke::Scene* scene = BlessScene::scene(login);
    kt::showScene(scene);
    stage.driver().advance(1.0);
    auto* draw =
        scene->getChildren().empty() ? nullptr : dynamic_cast<BlessScene*>(scene->getChildren().front());
    // The cell number comes from the caller, so it is checked against the ring before use;
    // negative numbers are ruled out before the cast to an unsigned type.
    if (!draw || cell < 0 || static_cast<std::size_t>(cell) >= draw->ring().size())
        return shown;
    const BlessSprite* won = draw->ring()[static_cast<std::size_t>(cell)];
    // The login flag selects one of two sets of names on the same cell, and the popup below must
    // be built from the same set. A cell with no description in that set yields an empty Shown.
    const std::string& descri = login ? won->getLbDescriName() : won->getTbDescriName();
    if (descri.empty())
        return shown;
    BlessGetLayer* popup =
        login ? BlessGetLayer::createWithInfo(descri, won->getLbRewardName(), won->getLbShowSprName())
              : BlessGetLayer::createWithInfo(descri, won->getTbRewardName(), won->getTbShowSprName());
    if (!popup)
        return shown;
    draw->addChild(popup, 10, BlessGetLayer::kTag);
    stage.driver().advance(1.0);
    const ke::Node* panel = popup->getChildByTag(BlessGetLayer::kPanelTag);
    const ke::Node* menu = popup->getChildByTag(BlessGetLayer::kMenuTag);
    const ke::Node* prizeCell = panel ? panel->getChildByTag(BlessGetLayer::kCellTag) : nullptr;
    if (!panel || !menu || !prizeCell)
        return shown;
    // Each picture is optional; one that is missing or not a sprite is left out, so the list holds
    // no null pointers.
    std::vector<const ke::Sprite*> pictures;
    for (const ke::Node* picture : {panel->getChildByTag(BlessGetLayer::kTitleTag),
                                    prizeCell->getChildByTag(BlessGetLayer::kPictureTag)})
        if (const auto* sprite = dynamic_cast<const ke::Sprite*>(picture))
            pictures.push_back(sprite);
    shown.root = popup;
    // The prize's name and amount on its card inside the panel, the caption on its button under it.
    const float rim = BlessSprite::kCardRim;
    shown.groups.push_back({"prize", visibleTexts(panel), inset(worldBox(prizeCell), rim, rim, rim, rim),
                            childBoxes(menu), pictures});
    // The caption's area is the menu's first child, so the text must fit that button itself and
    // not merely the menu.
    shown.groups.push_back(
        {"prize button", visibleTexts(menu), worldBox(menu->getChildren().front()), childBoxes(menu), {}});
    return shown;
}

Shown toasts(ProgressionStage& stage, const std::string& only)
{
    Shown shown;
    ke::Scene* scene = ke::Scene::create();
    kt::showScene(scene);
    stage.driver().frames(1);
    // Keeps the key beside each toast so that its groups can be named after it.
    std::vector<std::pair<std::string, const MyToast*>> raised;
    for (const RaisedToast& toast : raisedToasts()) {
        // An empty filter raises all of them. A key that is not in the table raises none and
        // leaves a Shown with a root but no groups.
        if (only.empty() || only == toast.key)
            if (const MyToast* shownToast = raise(toast))
                raised.emplace_back(toast.key, shownToast);
    }
    // The toasts are all raised before this frame and stand on the scene together. Each gets
    // groups of its own, so they are not reported for covering one another.
    stage.driver().frames(1);
    for (const auto& [key, toast] : raised) {
        const ke::Node* label = toast->getChildByTag(MyToast::kLabelTag);
        const ke::Node* backing = toast->getChildByTag(MyToast::kBackgroundTag);
        if (!label || !backing)
            continue;
        // The text inside the picture's yellow rim, the picture inside the window.
        shown.groups.push_back({"toast " + key,
                                {label},
                                inset(worldBox(backing), MyToast::kTextInsetX, MyToast::kTextInsetX,
                                      MyToast::kTextInsetY, MyToast::kTextInsetY),
                                {},
                                {}});
        // The backing picture is passed in the place of a text, so that checkTexts() holds the
        // whole box to the window.
        shown.groups.push_back({"toast " + key + ", its box in the window", {backing}, window(), {}, {}});
    }
    shown.root = scene;
    return shown;
}

} // namespace ScreenCatalog
