// The tools of a normal round (see RoundTools.h).
#include "gameplay/RoundTools.h"

#include "gameplay/PlayRound.h"

#include "foundation/AppState.h"
#include "foundation/Assists.h"
#include "foundation/CommFunc.h"
#include "foundation/GameRandom.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/SoundManager.h"
#include "foundation/TextFit.h"
#include "foundation/TextStyle.h"
#include "foundation/ScreenShape.h"
#include "host/MyShare.h"

#include "engine/actions/Actions.h"
#include "engine/base/Device.h"
#include "engine/base/Log.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemSprite.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/LabelTTF.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"

#include <algorithm>
#include <string>

namespace {

// Runs the four tool buttons from press to effect and keeps their stock. press() claims the single
// slot m_chosen; doUseTools() then applies reveal and skip at once, while the other two first fly
// an icon to the time bar and take effect in PopStar(). takeUnit() and refreshToolNum() read
// m_chosen to know what to charge and save, so a use clears the slot only after them. Units
// granted by the host come in through update_buyDaoJu(). Delayed steps run on the stage and
// capture this object, so it must outlive them.
constexpr const char* kIcons[RoundTools::kTools] = {"img_game_icon_hour.png", "img_game_icon_revealone.png",
                                                    "img_game_icon_zaptime.png", "img_game_icon_skiplevel.png"};
// Entry i here, kIcons[i], m_buttons[i] and AppState::toolNum[i] belong to the same tool; a change
// of order has to be made in all of them.
constexpr const char* kNames[RoundTools::kTools] = {"game_hour", "game_hlep", "game_freezen", "game_nextlevel"};
constexpr const char* kUnfreezeKey = "tools-unfreeze";
constexpr const char* kReleaseKey = "tools-release";
constexpr const char* kHopKey = "tools-hop";

// One face of a tool button: the plate, the icon, the name, the badge with the stock.
ke::Sprite* toolFace(const char* plate, int tool, int countTag)
{
    // Without the plate there is no face and the caller gets nullptr; a missing icon or badge only
    // leaves that part out and gives the name more room.
    ke::Sprite* face = ke::Sprite::create(plate);
    if (!face) return nullptr;
    const ke::Size s = face->getContentSize();
    float nameLeft = 6.0f;
    if (ke::Sprite* icon = ke::Sprite::create(kIcons[tool])) {
        icon->setPosition(ke::Vec2(s.width / 2 - 42, s.height / 2));
        face->addChild(icon, 1);
        nameLeft = icon->getPositionX() + icon->getContentSize().width / 2 + 2;
    }
    const ke::Vec2 corner(s.width, s.height - 12);
    float nameRight = s.width - 6.0f;
    if (ke::Sprite* badge = ke::Sprite::create("iv_help_times.png")) {
        badge->setScale(0.8f);
        badge->setPosition(corner);
        face->addChild(badge, 2);
        // The badge is centred on the corner, so half its scaled width reaches into the plate: a
        // badge 40 wide takes 40 * 0.8 / 2 = 16 points, plus a gap of 2, and the name must end 18
        // points before the corner.
        nameRight = std::min(nameRight, corner.x - badge->getContentSize().width * 0.8f / 2 - 2);
    }
    auto* name = ke::LabelBMFont::create(CommFunc::getLocalizable(kNames[tool]), "fonts/font_1.fnt");
    name->setPosition(ke::Vec2(s.width / 2 + 18, s.height / 2));
    if (ke::Device::getLanguage() != ke::LanguageType::Chinese) name->setScale(0.678f);
    // The name keeps between the icon and the stock badge (shrunk or moved only when it must).
    TextFit::placeLine(name, ke::Rect(nameLeft, 0, nameRight - nameLeft, s.height));
    face->addChild(name, 1);
    // Outlined: white alone does not stand out enough against the badge.
    ke::LabelTTF* count =
        TextStyle::onPicture(16).createLabel(std::to_string(AppState::shared().toolNum[static_cast<size_t>(tool)]));
    count->setPosition(corner);
    // refreshToolNum() finds the number again by this tag, which differs between the normal and
    // the pressed face.
    face->addChild(count, 3, countTag);
    return face;
}

SecureUserDefaults* store() { return SecureUserDefaults::sharedUserDefault(); }

} // namespace

RoundTools::RoundTools(PlayRound& round) : m_round(round) {}

// Returns nullptr for a number outside the tools and for a button that initMenu() has not made.
ke::MenuItem* RoundTools::button(int tool) const
{
    return tool >= 0 && tool < kTools ? m_buttons[static_cast<size_t>(tool)] : nullptr;
}

void RoundTools::initMenu()
{
    // The menu must already be on the stage and the frame must exist; otherwise no buttons are
    // made and m_buttons keeps its entries as they were.
    auto* menu = dynamic_cast<ke::Menu*>(m_round.stage().getChildByTag(PlayRound::kMenuTag));
    ke::Sprite* frame = m_round.frame();
    if (!menu || !frame) return;
    const float k = ScreenShape::fitScale();
    const float frameHeight = frame->getContentSize().height * frame->getScaleY();
    for (int i = 0; i < kTools; ++i) {
        ke::Sprite* normal = toolFace("btn_game1.png", i, kCountTag + i);
        ke::Sprite* pressed = toolFace("btn_game2.png", i, kPressedCountTag + i);
        if (!normal || !pressed) {
            ke::Log::warning("play: the tool buttons' pictures are missing");
            return;
        }
        // A press goes to the round's doMenu() and not straight to press(); the tag given below
        // tells the round which button it was.
        auto* item = ke::MenuItemSprite::create(normal, pressed, [this](ke::Ref* sender) { m_round.doMenu(sender); });
        item->setScale(k);
        const float w = item->getContentSize().width * k;
        const float h = item->getContentSize().height * k;
        // As drawn the buttons hang 3 points out of the bottom of an 800 x 480 window; they keep
        // inside it (classic: as drawn).
        float y = frame->getPositionY() - frameHeight / 2 - h / 2 + 5 * k;
        // A centre no lower than half the height keeps the button's lower edge at 0 or above.
        if (!Assists::classic()) y = std::max(y, h / 2);
        // The factors -1.5, -0.5, 0.5 and 1.5 spread four buttons evenly about the frame's centre.
        // With w = 100 and k = 1 the pitch is 170, so they stand at -255, -85, 85 and 255.
        item->setPosition(ke::Vec2(frame->getPositionX() + (static_cast<float>(i) - 1.5f) * (w + 70 * k), y));
        menu->addChild(item, 0, kButtonTag + i);
        m_buttons[static_cast<size_t>(i)] = item;
    }
}

// Starts the idle hop of the buttons, one try every four seconds.
void RoundTools::roundStart()
{
    m_round.stage().schedule([this](float dt) { toolsAnim(dt); }, kHopKey, 4.0f);
}

// Frees the slot later instead of at once, so that repeated taps on an empty tool are ignored for
// the length of the delay.
void RoundTools::release(float delay)
{
    m_round.stage().scheduleOnce([this](float) { m_chosen = -1; }, delay, kReleaseKey);
}

void RoundTools::press(int tool, ke::Node* button)
{
    if (tool < 0 || tool >= kTools) return;
    // Once the time-up sequence has started, all finds are made or no time is left, a press does
    // not even make a sound.
    if (!m_round.timeUpArmed() || m_round.foundNum() >= PlayRound::kWinCount || m_round.iProgerss() <= 0) return;
    SoundManager::sharedSoundManager()->playSound("snd_tools.mp3");
    // In the other states, such as a pause or a running skip, the press is heard but starts
    // nothing.
    if (m_round.roundState() != PlayRound::kPlaying && m_round.roundState() != PlayRound::kFrozen) return;
    // One freeze at a time, whatever the round's state says (a pause mid-freeze changes the state).
    if (tool == kFreeze && m_round.isFrozen()) return;
    // One tool at a time: the slot stays taken during the icon's flight, so a second press cannot
    // change which tool lands or is charged.
    if (m_chosen != -1) return;
    m_chosen = tool;
    AppState& st = AppState::shared();
    // The stock is only tested here. The unit is taken after the effect has worked, so a use that
    // comes to nothing costs nothing.
    if (st.toolNum[static_cast<size_t>(tool)] > 0) {
        m_used = true;
        doUseTools(button);
        return;
    }
    // With an empty stock the slot is held for 0.6 seconds, or until a grant clears it in
    // buyResult().
    if (st.payType == 1) MyShare::doReactive(tool);
    release(0.6f);
}

void RoundTools::doUseTools(ke::Node* button)
{
    const int tool = m_chosen;
    // For these two toolsEffect() charges the unit and clears the slot itself, so its result is
    // not needed here.
    if (tool == kReveal || tool == kSkip) {
        toolsEffect();
        return;
    }
    ke::Node* target = m_round.stage().getChildByTag(PlayRound::kLowTimeFrameTag);
    ke::Sprite* icon = ke::Sprite::create(kIcons[tool]);
    // Without something to fly, or a place to fly to, the effect is applied at once with no icon.
    if (!icon || !button || !target) {
        PopStar(nullptr);
        return;
    }
    icon->setPosition(button->getPosition() - ke::Vec2(50, 0));
    m_round.stage().addChild(icon, 11);
    // The effect waits for the landing 0.3 seconds later, and the round goes on meanwhile; that is
    // why toolsEffect() tests the remaining time again.
    icon->runAction(ke::Sequence::createWith(ke::MoveTo::create(0.3f, target->getPosition()),
                                             ke::CallFuncN::create([this](ke::Node* n) { PopStar(n); })));
}

void RoundTools::PopStar(ke::Node* icon)
{
    if (!toolsEffect()) {
        // No effect (the time ran out during the flight): nothing is taken, the tool is free again.
        if (icon) icon->removeFromParentAndCleanup(true);
        m_chosen = -1;
        return;
    }
    // Must come before the slot is cleared below: takeUnit() reads m_chosen and would otherwise
    // charge and save nothing.
    takeUnit();
    if (ke::Node* bar = m_round.stage().getChildByTag(PlayRound::kLowTimeFrameTag)) {
        if (ke::Sprite* burst = ke::Sprite::create("img_tools_end1.png")) {
            burst->setPosition(bar->getPosition() + ke::Vec2(0, 20));
            m_round.stage().addChild(burst, 11);
            burst->runAction(ke::Sequence::createWith(
                CommFunc::createAnimateWithFrameName2("img_tools_end", 6, 0.08f, false, 1), ke::RemoveSelf::create()));
        }
    }
    if (icon) {
        // The landed icon swells to 2.5 times its size while fading, then removes itself; this
        // runs on after the slot is free.
        icon->runAction(ke::Sequence::createWith(
            ke::EaseIn::create(ke::Spawn::createWith(ke::ScaleTo::create(0.25f, 2.5f), ke::FadeOut::create(0.25f)), 2.0f),
            ke::RemoveSelf::create()));
    }
    m_chosen = -1;
}

// Takes one unit of the chosen tool, never going below zero (3 becomes 2, 0 stays 0);
// refreshToolNum() then saves it and updates the button.
void RoundTools::takeUnit()
{
    const int tool = m_chosen;
    if (tool < 0 || tool >= kTools) return;
    int& count = AppState::shared().toolNum[static_cast<size_t>(tool)];
    count = std::max(0, count - 1);
    refreshToolNum(tool);
}

// Applies the chosen tool. For adding time and freezing, true tells PopStar() to charge the unit
// and clear the slot; reveal and skip have done both by the time they return.
bool RoundTools::toolsEffect()
{
    AppState& st = AppState::shared();
    switch (m_chosen) {
    case kAddTime:
        ++st.toolUseArr[kAddTime];
        if (m_round.iProgerss() < 1) return false;
        // 250 steps are a quarter of the full bar of 1000; since a full bar is the limit, using it
        // at 900 gains only 100.
        m_round.addTime(250);
        return true;
    case kReveal:
        // The unit is taken only if a difference was really marked, and while m_chosen still names
        // the tool.
        if (reveal()) {
            ++st.toolUseArr[kReveal];
            takeUnit();
        }
        m_chosen = -1;
        return true;
    case kFreeze:
        ++st.toolUseArr[kFreeze];
        freeze();
        return true;
    case kSkip:
        skip();
        m_chosen = -1;
        return true;
    default:
        return false;
    }
}

// Marks the unfound difference with the lowest index, passing it as a find on the left side. False
// when everything in the record is found, which leaves the stock alone.
bool RoundTools::reveal()
{
    // Only the differences the record has; a short record has fewer than five.
    for (int i = 0; i < m_round.differenceCount(); ++i) {
        if (m_round.isFound(i)) continue;
        m_round.markFind(i, true);
        return true;
    }
    ke::Log::info("play: nothing left to reveal; no unit taken");
    return false;
}

void RoundTools::freeze()
{
    // The hold on the countdown and the round state are separate: a pause can replace the state
    // while the hold stays, and press() relies on the hold to refuse a second freeze.
    m_round.setFrozen(true);
    m_round.setRoundState(PlayRound::kFrozen);
    // disFrozen() is the counterpart that ends both after kFreezeSeconds. It is scheduled before
    // the bar is looked up, so the freeze ends even when there is no bar to decorate.
    m_round.stage().scheduleOnce([this](float) { disFrozen(); }, kFreezeSeconds, kUnfreezeKey);
    ke::Node* bar = m_round.stage().getChildByTag(PlayRound::kLowTimeFrameTag);
    if (!bar) return;
    const float sx = ScreenShape::fitScale(); // the bar's own scale
    // The tags keep the cover and the ice from being added twice.
    if (!m_round.stage().getChildByTag(kFreezeCoverTag)) {
        if (ke::Sprite* cover = ke::Sprite::create("iv_freeze_cover_bg.png")) {
            cover->setAnchorPoint(ke::Vec2(0.5f, 0));
            cover->setPosition(bar->getPosition());
            cover->setScaleX(sx);
            m_round.stage().addChild(cover, 5, kFreezeCoverTag);
        }
    }
    if (!m_round.stage().getChildByTag(kIceTag)) {
        if (ke::Sprite* ice = ke::Sprite::create("img_game_freeze0.png")) {
            ice->setAnchorPoint(ke::Vec2(0.5f, 0));
            ice->setPosition(bar->getPosition());
            ice->setScaleX(sx);
            m_round.stage().addChild(ice, 6, kIceTag);
            // The ice plays its frames, with a pause of 1.5 seconds before each run, until
            // disFrozen() stops it.
            ice->runAction(ke::RepeatForever::create(ke::Sequence::createWith(
                ke::DelayTime::create(1.5f), CommFunc::createAnimateWithFrameName1("img_game_freeze", 7, 0.08f, false, 0))));
        }
    }
}

void RoundTools::skip()
{
    // The unfound indices are collected first, because the reveals below change what isFound()
    // answers.
    std::vector<int> left;
    for (int i = 0; i < m_round.differenceCount(); ++i) {
        if (!m_round.isFound(i)) left.push_back(i);
    }
    if (left.empty()) {
        ke::Log::info("play: nothing left to skip to; no unit taken");
        return;
    }
    AppState& st = AppState::shared();
    // The state is set before the first reveal, since each step does nothing unless the round is
    // solving. inPlay() is false in it, so the other tools are refused meanwhile.
    m_round.setRoundState(PlayRound::kAutoSolving);
    ++st.toolUseArr[kSkip];
    for (size_t n = 0; n < left.size(); ++n) {
        const int index = left[n];
        const bool last = n + 1 == left.size();
        auto revealOne = [this, index, last](float) {
            if (m_round.roundState() != PlayRound::kAutoSolving || m_round.isFound(index)) return;
            m_round.markFind(index, true);
            // A record of fewer than five differences ends here as well.
            if (last && m_round.roundState() == PlayRound::kAutoSolving) m_round.runWin();
        };
        if (n == 0) {
            // The first difference is marked within this call and the rest follow one step apart:
            // with three left they come at 0, 1 and 2 times kSkipStepSeconds.
            revealOne(0);
        } else {
            // Each step has a key of its own ("tools-skip-1", "tools-skip-2"), so the pending
            // steps are separate timers.
            m_round.stage().scheduleOnce(revealOne, kSkipStepSeconds * static_cast<float>(n), "tools-skip-" + std::to_string(n));
        }
    }
    // One unit pays for the whole skip, however many differences it reveals.
    takeUnit();
}

void RoundTools::refreshToolNum(int tool)
{
    const AppState& st = AppState::shared();
    const int chosen = m_chosen;
    // What is saved is the stock of the chosen tool, not of the parameter, under a key that
    // includes the current slot index. With no tool chosen this step is skipped and only the label
    // changes.
    if (chosen >= 0 && chosen < kTools)
        store()->setSecureIntForKey(KeyScheme::toolNum(chosen, st.cundangIndex), st.toolNum[static_cast<size_t>(chosen)]);
    if (tool < 0 || tool >= kTools) return;
    ke::MenuItem* item = m_buttons[static_cast<size_t>(tool)];
    auto* sprite = dynamic_cast<ke::MenuItemSprite*>(item);
    // A button that was never made gives a null pointer here, and there is no label to update.
    if (!sprite) return;
    const std::string text = std::to_string(st.toolNum[static_cast<size_t>(tool)]);
    // Both faces carry their own number; updating just one would show the old stock while the
    // button is pressed, or after it.
    if (ke::Node* normal = sprite->getNormalImage())
        if (auto* label = dynamic_cast<ke::LabelTTF*>(normal->getChildByTag(kCountTag + tool))) label->setString(text);
    if (ke::Node* pressed = sprite->getSelectedImage())
        if (auto* label = dynamic_cast<ke::LabelTTF*>(pressed->getChildByTag(kPressedCountTag + tool))) label->setString(text);
}

void RoundTools::buyResult(int tool, bool granted)
{
    // The grant only adds units: a round that is paused, offered a revive, frozen, solving or over
    // stays as it is.
    AppState& st = AppState::shared();
    if (granted && tool >= 0 && tool < kTools) {
        // The grant is added and saved here directly, because refreshToolNum() saves only for a
        // chosen tool.
        st.toolNum[static_cast<size_t>(tool)] += kPurchaseUnits;
        store()->setSecureIntForKey(KeyScheme::toolNum(tool, st.cundangIndex), st.toolNum[static_cast<size_t>(tool)]);
        // Clearing the slot lets the player use the new units without waiting for release().
        m_chosen = -1;
        refreshToolNum(tool);
    }
}

void RoundTools::update_buyDaoJu(float)
{
    AppState& st = AppState::shared();
    // exchange() reads and clears the flag in one step, so one grant is counted once. The index is
    // read after it, so whoever sets the flag must have stored the index before.
    if (!st.daojuBought.exchange(false)) return;
    const int tool = st.daojuIndex.load();
    if (tool < 0 || tool >= kTools) {
        ke::Log::warning("play: the host granted tool %d, which is no tool; ignored", tool);
        return;
    }
    buyResult(tool, true);
}

void RoundTools::toolsAnim(float)
{
    // The mask picks 0 to 3 and so depends on there being exactly four buttons.
    ke::MenuItem* item = m_buttons[GameRandom::next() & 3u];
    // A button still moving is left alone, so that two hops do not overlap.
    if (!item || item->getNumberOfRunningActions() > 0) return;
    // 20 points up and the same 20 down with a bounce, as relative moves: the button ends where it
    // started, wherever initMenu() placed it.
    item->runAction(ke::Sequence::createWith(ke::MoveBy::create(0.2f, ke::Vec2(0, 20)),
                                             ke::EaseBounceOut::create(ke::MoveBy::create(0.4f, ke::Vec2(0, -20)))));
}

void RoundTools::disFrozen()
{
    // Back to play only from the freeze itself: a won round or a skip keeps its state.
    if (m_round.roundState() == PlayRound::kFrozen) m_round.setRoundState(PlayRound::kPlaying);
    // The countdown is released whatever the state is, so a round paused during the freeze stays
    // paused but is no longer held.
    m_round.setFrozen(false);
    if (ke::Node* ice = m_round.stage().getChildByTag(kIceTag)) {
        ice->stopAllActions();
        ice->removeFromParentAndCleanup(true);
    }
    if (ke::Node* cover = m_round.stage().getChildByTag(kFreezeCoverTag)) {
        // The cover gives up its tag while it breaks, so a freeze started during that animation
        // does not take it for a standing one and adds its own.
        cover->setTag(-1);
        cover->runAction(ke::Sequence::createWith(CommFunc::createAnimateWithFrameName2("img_game_broke", 4, 0.08f, false, 0),
                                                  ke::RemoveSelf::create()));
    }
}
