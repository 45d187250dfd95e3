// Head-to-head's rules (see HeadToHeadRules.h).
#include "gameplay/modes/HeadToHeadRules.h"

#include "foundation/AppState.h"
#include "foundation/GameRandom.h"
#include "foundation/KeyScheme.h"
#include "foundation/SceneRouter.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/ScreenShape.h"
#include "foundation/SoundManager.h"
#include "gameplay/GameScene.h"
#include "gameplay/RoundAssists.h"
#include "host/HostCodes.h"
#include "host/MyShare.h"

#include "engine/actions/Actions.h"
#include "engine/actions/Animation.h"
#include "engine/actions/AnimationCache.h"
#include "engine/base/Device.h"
#include "engine/base/Log.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/input/Touch.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

#include <algorithm>
#include <cmath>

namespace {

// A place for a sprite of `size` inside a picture of `area` (unscaled units): its centre at least
// half its size from every edge; a sprite as large as the picture sits in its centre.
ke::Vec2 randomPlace(const ke::Size& area, const ke::Size& size)
{
    // The range is what remains once half the sprite is kept free at both edges. With a width of
    // 400 and a sprite of 60 it is 340, so the centre falls between 30 and 369.
    const int rangeX = static_cast<int>(area.width - size.width);
    const int rangeY = static_cast<int>(area.height - size.height);
    // A range of zero or less takes the centre, which also avoids a remainder by zero.
    const float x = rangeX > 0 ? size.width / 2 + static_cast<float>(GameRandom::next() % static_cast<unsigned>(rangeX))
                               : area.width / 2;
    const float y = rangeY > 0 ? size.height / 2 + static_cast<float>(GameRandom::next() % static_cast<unsigned>(rangeY))
                               : area.height / 2;
    return ke::Vec2(x, y);
}

const char* languageSuffix()
{
    // The result is put into the names of the win and lose word pictures, so each value returned
    // needs its own pair of files. Languages without a case of their own share "ch".
    switch (ke::Device::getLanguage()) {
    case ke::LanguageType::Japanese:
        return "rw";
    case ke::LanguageType::Other:
        return "en";
    default:
        return "ch";
    }
}

} // namespace

int HeadToHeadRules::levelPoolFor(int a)
{
    // The pool grows in steps with a: 100 up to 10, 120 for 11 and 12, 200 at 20, 240 for 21 to
    // 24, 280 from 25. The shifts drop the remainder, which is what makes the steps.
    if (a <= 10) return 100;
    if (a <= 20) return ((a - 9) >> 1) * 20 + 100;
    return ((a - 17) >> 2) * 40 + 200;
}

RoundPlace HeadToHeadRules::readRound()
{
    AppState& state = AppState::shared();
    state.isConnect = true;
    MyShare::UMTongJi(HostCodes::kEventTwoPlayers);
    // The progress saved for the current slot decides how many levels the draw may use.
    const int a = SecureUserDefaults::sharedUserDefault()->getSecureIntForKey(
        KeyScheme::slotProgress(KeyScheme::Family::iStart, state.cundangIndex));
    // The cap takes hold from a = 57, where the formula gives exactly 600. The pool is at least
    // 100, so the remainder below never divides by zero.
    levelPool = std::min(levelPoolFor(a), 600);
    // Gives 0 to levelPool - 1. roundLevel() hands out this number, so readRound() has to run
    // first.
    m_level = static_cast<int>(GameRandom::next() % static_cast<unsigned>(levelPool));
    ke::Log::info("===========m_nOpenLevle = %d================", m_level);
    return RoundPlace{}; // a match keeps no progress: chapter 0, level 0, a full bar
}

int HeadToHeadRules::roundLevel(const PlayRound&) const { return m_level; }

float HeadToHeadRules::tickInterval(const PlayRound&) const { return 0.05f; }

void HeadToHeadRules::initView(PlayRound& round)
{
    ke::AnimationCache* cache = ke::AnimationCache::getInstance();
    // The cache outlives a round, so the animation is built only when it is not there yet. Ten
    // frames of 0.07 s last 0.7 s, the same time takeSnow() waits when there is no animation.
    if (!cache->getAnimation("snow")) {
        std::vector<ke::SpriteFrame*> frames;
        for (int i = 1; i <= 10; ++i) {
            if (ke::SpriteFrame* frame =
                    ke::SpriteFrameCache::getInstance()->getSpriteFrameByName("snow_ani_" + std::to_string(i) + ".png"))
                frames.push_back(frame);
        }
        if (!frames.empty()) cache->addAnimation(ke::Animation::createWithSpriteFrames(frames, 0.07f), "snow");
    }
    // Both containers must be on the stage before the draw calls below, which find them by tag and
    // draw nothing without them.
    round.stage().addChild(ke::Node::create(), 20, kBloodTag);
    round.stage().addChild(ke::Node::create(), 20, kDotsTag);
    DrawBlood(round);
    DrawRoundPoint(round);
}

bool HeadToHeadRules::claimsTouch(const PlayRound& round) const
{
    // Touches are refused while the left cover is visible and once the round is over, by either
    // this object's flag or the round's state.
    const ke::Node* cover = round.stage().getChildByTag(PlayRound::kLeftCoverTag);
    return !((cover != nullptr && cover->isVisible()) || roundOver || round.roundState() == PlayRound::kRoundOver);
}

void HeadToHeadRules::tick(PlayRound& round)
{
    // After the end nothing may run here, or the thaw would unlock the sides that recordRound()
    // has locked.
    if (roundOver || !round.inPlay()) return;
    // The counter stands still while a flake is on show; takeSnow() starts it again from zero.
    if (!snowShown) {
        ++snowTicks;
        if (snowTicks > kSnowEveryTicks) showSnow(round);
    }
    if (round.leftLocked() || round.rightLocked()) {
        ++freezeCount;
        if (snowTicks > kFreezeTicks) SetFreeze(round, false, true);
    }
}

void HeadToHeadRules::showSnow(PlayRound& round)
{
    ke::Sprite* pictures[2] = {round.basePicture(), round.alteredPicture()};
    const int tags[2] = {kLeftSnowTag, kRightSnowTag};
    bool shown = false;
    for (int i = 0; i < 2; ++i) {
        if (!pictures[i]) continue;
        ke::Sprite* flake = ke::Sprite::create("snow.png");
        if (!flake) continue;
        // The flake becomes a child of the picture, so its place is in the picture's own unscaled
        // units.
        flake->setPosition(randomPlace(pictures[i]->getContentSize(), flake->getContentSize()));
        pictures[i]->addChild(flake, 10, tags[i]);
        shown = true;
    }
    // Without pictures there is nothing to show: the counter starts over.
    snowShown = shown;
    if (!shown) snowTicks = 0;
}

bool HeadToHeadRules::touchBegan(PlayRound& round, ke::Touch* touch)
{
    // True lets the touch go on as an ordinary tap; false means that it was spent on a flake.
    if (!snowShown) return true;
    ke::Sprite* pictures[2] = {round.basePicture(), round.alteredPicture()};
    const int tags[2] = {kLeftSnowTag, kRightSnowTag};
    for (int i = 0; i < 2; ++i) {
        if (!pictures[i]) continue;
        ke::Node* flake = pictures[i]->getChildByTag(tags[i]);
        if (!flake) continue;
        // The flake's bounding box is in its parent's coordinates, so the touch is converted to
        // the picture's space before the test.
        const ke::Vec2 p = pictures[i]->convertToNodeSpace(touch->getLocation());
        if (flake->getBoundingBox().containsPoint(p)) {
            takeSnow(round, flake, i == 0);
            return false;
        }
    }
    return true;
}

void HeadToHeadRules::takeSnow(PlayRound& round, ke::Node* flake, bool leftFlake)
{
    // Worked out first, because the flake and its parent link are gone once the loop below has
    // removed it.
    const ke::Vec2 at = flake->getParent()->convertToWorldSpace(flake->getPosition());
    if (ke::Sprite* burst = ke::Sprite::create("snow_ani_1.png")) {
        burst->setScale(0.7f);
        burst->setPosition(round.stage().convertToNodeSpace(at));
        round.stage().addChild(burst, 255);
        if (ke::Animation* snow = ke::AnimationCache::getInstance()->getAnimation("snow")) {
            burst->runAction(ke::Sequence::createWith(ke::Animate::create(snow), ke::RemoveSelf::create()));
        } else {
            burst->runAction(ke::Sequence::createWith(ke::DelayTime::create(0.7f), ke::RemoveSelf::create()));
        }
    }
    // One flake taken removes both, so only one player gains from each appearance.
    for (ke::Sprite* picture : {round.basePicture(), round.alteredPicture()}) {
        if (!picture) continue;
        picture->removeChildByTag(kLeftSnowTag, true);
        picture->removeChildByTag(kRightSnowTag, true);
    }
    snowShown = false;
    // Besides delaying the next flake, this restarts the count that tick() compares with
    // kFreezeTicks to end the freeze, so it belongs together with the SetFreeze() call.
    snowTicks = 0;
    // The left flake freezes the right player, the right flake the left.
    SetFreeze(round, true, !leftFlake);
}

void HeadToHeadRules::SetFreeze(PlayRound& round, bool on, bool leftSide)
{
    // Thawing ignores leftSide and frees both sides at once.
    if (!on) {
        round.stage().removeChildByTag(kIceTag, true);
        round.setSideLocked(true, false);
        round.setSideLocked(false, false);
        freezeCount = 0;
        return;
    }
    SoundManager::sharedSoundManager()->playSound("pond_freeze_2.mp3");
    freezeCount = 3;
    // The lock is set before the ice picture is looked for, so the side is frozen even if the
    // picture cannot be made.
    if (leftSide) {
        round.setSideLocked(true, true);
    } else {
        round.setSideLocked(false, true);
    }
    ke::Sprite* picture = leftSide ? round.basePicture() : round.alteredPicture();
    ke::Sprite* ice = ke::Sprite::create("ice.png");
    if (!picture || !ice) return;
    const AppState& st = AppState::shared();
    ice->setAnchorPoint(ke::Vec2(0, 0));
    // The ice hangs from its bottom-left corner, so y must be the picture's lower edge. A picture
    // at y = 350 with height 400, anchor 0.5 and scale 1.5 gives 350 - 300 = 50.
    ice->setPosition(ke::Vec2(leftSide ? round.leftX() : round.rightX(), picture->getPositionY() -
                                                                          picture->getContentSize().height *
                                                                              picture->getAnchorPoint().y * st.scaleY));
    ice->setScaleX(st.scaleX);
    ice->setScaleY(st.scaleY);
    ice->setOpacity(0);
    // Old ice goes first so that the tag names a single node when the thaw removes it.
    round.stage().removeChildByTag(kIceTag, true);
    round.stage().addChild(ice, 125, kIceTag);
    // The fade takes 2 s in all but does not unlock anything. The transparent sprite stays on the
    // stage until SetFreeze() removes it.
    ice->runAction(ke::Sequence::createWith(ke::FadeIn::create(0.4f), ke::DelayTime::create(1.2f), ke::FadeOut::create(0.4f)));
}

void HeadToHeadRules::missed(PlayRound& round, const ke::Vec2& p)
{
    SoundManager::sharedSoundManager()->playSound("Chester_bounce_4.mp3");
    const float width = PlayRound::kPictureWidth * AppState::shared().scaleX;
    // A miss inside the right picture's width costs the right player blood; one at any other x
    // costs the left player.
    if (p.x >= round.rightX() && p.x <= round.rightX() + width) {
        --rightBlood;
    } else {
        --leftBlood;
    }
    // Held at zero, so several misses cannot push the count below what DrawBlood() treats as lost.
    leftBlood = std::max(0, leftBlood);
    rightBlood = std::max(0, rightBlood);
    // This call can end the round, since DrawBlood() also checks whether a side has run out.
    DrawBlood(round);
    if (RoundAssists* assists = round.assists()) {
        assists->showMiss(p);
    }
}

void HeadToHeadRules::scoreFind(PlayRound& round, int, bool isLeft)
{
    // The find is counted even when the round is already over; only the win check below is skipped
    // then.
    if (isLeft) {
        ++leftFound;
    } else {
        ++rightFound;
    }
    if (round.roundState() == PlayRound::kRoundOver || roundOver) return;
    if (leftFound >= kFindsToWin) {
        // Winners are -1 for left and 1 for right, and the same values go into the match record.
        endRound(round, -1);
    } else if (rightFound >= kFindsToWin) {
        endRound(round, 1);
    }
}

void HeadToHeadRules::endRound(PlayRound& round, int winner)
{
    // Lost blood and enough finds both lead here, so this guard keeps a round from being scored
    // twice. The flag itself is set by recordRound().
    if (roundOver) return;
    // Must be set before RoundOver(), which stores it in the record and picks the picture for the
    // badge from it.
    roundWinner = winner;
    if (winner < 0) {
        ++GameScene::m_nLeftRoundScore;
    } else {
        ++GameScene::m_nRightRoundScore;
    }
    round.setRoundState(PlayRound::kRoundOver);
    SoundManager* sound = SoundManager::sharedSoundManager();
    sound->stopBgMusic();
    sound->stopSound();
    RoundOver(round);
}

void HeadToHeadRules::DrawBlood(PlayRound& round)
{
    if (ke::Node* container = round.stage().getChildByTag(kBloodTag)) {
        container->removeAllChildren();
        // The two rows of blood lie on the frame's top band, so they follow the frame (centred, one
        // scale) on every screen shape.
        const ke::Size visible = ke::Director::getInstance()->getVisibleSize();
        const float b[kBlood] = {225, 260, 295, 330, 365};
        const float y = visible.height * 9.15f / 10.0f;
        const float s = ScreenShape::fitScale();
        for (int i = 0; i < kBlood; ++i) {
            // With 3 blood left, places 0 to 2 are full and the others empty.
            if (ke::Sprite* left = ke::Sprite::create(i < leftBlood ? "boold_full.png" : "blood_empty.png")) {
                left->setPosition(ke::Vec2(ScreenShape::fromCentre(b[i], 0).x, y));
                left->setScale(s);
                container->addChild(left);
            }
            if (ke::Sprite* right = ke::Sprite::create(i < rightBlood ? "boold_full.png" : "blood_empty.png")) {
                // The right player's row is the left one moved by 245: 225 becomes 470 and 365
                // becomes 610.
                right->setPosition(ke::Vec2(ScreenShape::fromCentre(b[i] + 245, 0).x, y));
                right->setScale(s);
                container->addChild(right);
            }
        }
    }
    if (roundOver) return;
    // A side without blood loses, so the other side is passed as winner. The left side is checked
    // first.
    if (leftBlood <= 0) {
        endRound(round, 1);
    } else if (rightBlood <= 0) {
        endRound(round, -1);
    }
}

void HeadToHeadRules::DrawRoundPoint(PlayRound& round)
{
    ke::Node* dots = round.stage().getChildByTag(kDotsTag);
    if (!dots) return;
    // The row is rebuilt from the record each time, so repeated calls do not pile up dots.
    dots->removeAllChildren();
    const float y = ke::Director::getInstance()->getVisibleSize().height * 9.5f / 10.0f;
    const float xs[5] = {30, 65, 100, 135, 170};
    for (int i = 0; i < 5; ++i) {
        const int r = GameScene::g_nRecord[i];
        // Zero marks a round without a result and leaves its place empty; negative is a left win,
        // positive a right win.
        if (r == 0) continue;
        if (ke::Sprite* dot = ke::Sprite::create(r < 0 ? "red_point.png" : "blue_point.png")) {
            dot->setPosition(ke::Vec2(xs[i], y));
            dots->addChild(dot);
        }
    }
}

void HeadToHeadRules::recordRound(PlayRound& round)
{
    roundOver = true;
    round.setSideLocked(true, true);
    round.setSideLocked(false, true);
    // The round number comes from the scores and is not counted up. At 2 to 1 it is 3, and the
    // winner goes into entry 2. In the deciding round this method runs twice, from RoundOver() and
    // GameOver(), and writes the same entry with the same value.
    GameScene::g_nRound = std::clamp(GameScene::m_nLeftRoundScore + GameScene::m_nRightRoundScore, 0, 5);
    if (GameScene::g_nRound >= 1) GameScene::g_nRecord[GameScene::g_nRound - 1] = roundWinner;
    DrawRoundPoint(round);
}

void HeadToHeadRules::RoundOver(PlayRound& round)
{
    recordRound(round);
    // Stops the stage's scheduled calls, so no timer fires while the result is on show.
    round.stage().unscheduleAllSelectors();
    // The third win ends the match, so at most five rounds are played, which fits the five record
    // entries.
    if (GameScene::m_nLeftRoundScore > 2 || GameScene::m_nRightRoundScore > 2) {
        GameOver(round);
        return;
    }
    ke::Sprite* picture = roundWinner < 0 ? round.basePicture() : round.alteredPicture();
    if (picture) {
        if (ke::Sprite* good = ke::Sprite::create("good.png")) {
            good->setPosition(ke::Vec2(picture->getContentSize().width / 2, picture->getContentSize().height / 2));
            good->setScale(0.1f);
            good->setOpacity(0);
            picture->addChild(good, 20);
            good->runAction(ke::Spawn::createWith(ke::ScaleTo::create(0.3f, 1.0f), ke::FadeIn::create(0.3f)));
        }
    }
    // Copied into the callback by value, so the delayed step needs neither the round nor this
    // object.
    const int played = GameScene::g_nRound;
    round.stage().runAction(ke::Sequence::createWith(ke::DelayTime::create(2.0f), ke::CallFunc::create([played] {
        // If no scene comes back, the current one simply stays.
        if (ke::Scene* next = SceneRouter::levelScene(2, played - 1))
            ke::Director::getInstance()->replaceScene(ke::TransitionSlideInT::create(0.6f, next));
    })));
}

void HeadToHeadRules::GameOver(PlayRound& round)
{
    recordRound(round);
    // Cleared only after recordRound() has drawn the dots, so the final row stays visible while
    // the record is empty for the next match.
    for (int& r : GameScene::g_nRecord) r = 0;
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    ke::LayerColor* shade = ke::LayerColor::create(ke::Color4B(0, 0, 0, 100));
    round.stage().addChild(shade, 2, kMatchLayerTag);
    ke::Menu* menu = ke::Menu::create();
    menu->setPosition(ke::Vec2(win.width / 2, win.height / 2));
    // The callbacks hold the round by reference, so it must live as long as the menu can be
    // pressed.
    if (auto* replay = ke::MenuItemImage::create("replay.png", "replay_click.png", [&round](ke::Ref* sender) { round.doMenu(sender); })) {
        replay->setTag(PlayRound::kReplayCommand);
        replay->setPosition(ke::Vec2(-90, -150));
        menu->addChild(replay);
    }
    if (auto* home = ke::MenuItemImage::create("home.png", "home_click.png", [&round](ke::Ref* sender) { round.doMenu(sender); })) {
        home->setTag(PlayRound::kHomeCommand);
        home->setPosition(ke::Vec2(90, -150));
        menu->addChild(home);
    }
    round.stage().addChild(menu, 3);

    const std::string suffix = languageSuffix();
    // Taken from the match scores and not from roundWinner, because the words announce the whole
    // match.
    const bool leftWon = GameScene::m_nLeftRoundScore > GameScene::m_nRightRoundScore;
    ke::Sprite* winner = leftWon ? round.basePicture() : round.alteredPicture();
    ke::Sprite* loser = leftWon ? round.alteredPicture() : round.basePicture();
    auto place = [&](ke::Sprite* picture) {
        const AppState& st = AppState::shared();
        const float x = (picture == round.basePicture() ? round.leftX() : round.rightX()) +
                        PlayRound::kPictureWidth * st.scaleX / 2;
        // Lower edge of the picture, found from its anchor. The word then sits at 1/1.7 of the
        // scaled height, about 294 up for a height of 500.
        const float bottom = picture->getPositionY() - picture->getContentSize().height * picture->getAnchorPoint().y * st.scaleY;
        return ke::Vec2(x, bottom + PlayRound::kPictureHeight * st.scaleY / 1.7f);
    };
    if (loser) {
        if (ke::Sprite* word = ke::Sprite::create("lose_word_" + suffix + ".png")) {
            word->setPosition(place(loser));
            round.stage().addChild(word, 4);
        }
    }
    if (winner) {
        if (ke::Sprite* light = ke::Sprite::create("win_light.png")) {
            light->setPosition(place(winner));
            round.stage().addChild(light, 4);
            // The light swells and shrinks for 1.2 s before it starts turning. The endless
            // rotation is started from a callback because a sequence cannot contain an action that
            // never finishes.
            light->runAction(ke::Sequence::createWith(
                ke::ScaleTo::create(0.2f, 0.8f), ke::ScaleTo::create(0.4f, 1.2f), ke::ScaleTo::create(0.4f, 0.8f),
                ke::ScaleTo::create(0.2f, 1.0f), ke::CallFuncN::create([](ke::Node* n) {
                    n->runAction(ke::RepeatForever::create(ke::RotateBy::create(0.4f, 360.0f)));
                })));
        }
        if (ke::Sprite* word = ke::Sprite::create("win_word_" + suffix + ".png")) {
            word->setPosition(place(winner));
            // The word starts invisible at four times its size and drops to 1.1 while fading in,
            // then bounces to 1.2 and settles at 1. It lies one layer above the light.
            word->setScale(4.0f);
            word->setOpacity(0);
            round.stage().addChild(word, 5, kWinWordTag);
            word->runAction(ke::Sequence::createWith(
                ke::Spawn::createWith(ke::FadeIn::create(0.3f), ke::ScaleTo::create(0.24f, 1.1f)),
                ke::ScaleTo::create(0.03f, 1.2f), ke::ScaleTo::create(0.02f, 1.0f)));
        }
    }
    ke::Log::info("显示广告吧");
    MyShare::doReactive(HostCodes::kShowAd);
    // Kept at the end, after the winner has been read from the static scores above.
    GameScene::Clear();
}

bool HeadToHeadRules::doMenu(PlayRound&, int tag)
{
    // Leaving for the menu ends the match; the scene goes on to the menu.
    if (tag == PlayRound::kHomeCommand) GameScene::Clear();
    // False for replay as well as home: this method only adds to the command and leaves carrying
    // it out to the caller.
    return false;
}
