// The main menu's decoration (see StartShine.h).
#include "menu/StartShine.h"

#include "menu/StartScene.h"

#include "foundation/CommFunc.h"
#include "foundation/GameRandom.h"

#include "engine/actions/Actions.h"
#include "engine/actions/Animation.h"
#include "engine/actions/AnimationCache.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Where the star twinkles, around the title, by device language.
struct Offsets {
    // Offsets from the title's centre. twinkleStar picks one with a random index modulo 4, so the
    // array size and that modulus must change together.
    ke::Vec2 at[4];
};
// Chooses the table by the code from CommFunc: "cn" and "ja" have their own, and every other code
// shares kOther.
const Offsets& starOffsets()
{
    static const Offsets kChinese{{{-88, 72.5f}, {168, 44}, {188, -42}, {-188, -36}}};
    static const Offsets kJapanese{{{-69, 64}, {53, 8}, {-221, -1}, {229, -42}}};
    static const Offsets kOther{{{-113, 72}, {239, 32}, {199, -28}, {-226, -1}}};
    const std::string code = CommFunc::getLanguageCode();
    if (code == "cn") return kChinese;
    if (code == "ja") return kJapanese;
    return kOther;
}

// A frame animation from "<prefix><i>.png", i = first .. last, that puts the previous frame back.
void cacheAnimation(const char* name, const char* prefix, int first, int last, float perFrame)
{
    std::vector<ke::SpriteFrame*> frames;
    ke::SpriteFrameCache* cache = ke::SpriteFrameCache::getInstance();
    for (int i = first; i <= last; ++i) {
        char frame[64];
        std::snprintf(frame, sizeof frame, "%s%d.png", prefix, i);
        if (ke::SpriteFrame* f = cache->getSpriteFrameByName(frame)) {
            // A missing frame is logged and skipped, so the animation gets shorter instead of
            // failing: 9 of 10 frames at 0.07 s run for 0.63 s. The sprite frames must already be
            // in the frame cache when this runs.
            frames.push_back(f);
        } else {
            ke::Log::warning("menu: frame %s is missing", frame);
        }
    }
    ke::Animation* animation = ke::Animation::createWithSpriteFrames(frames, perFrame);
    animation->setRestoreOriginalFrame(true);
    // The cache is a singleton that outlives the menu, so what is added here stays until
    // uncacheAnimations removes it by name.
    ke::AnimationCache::getInstance()->addAnimation(animation, name);
}

// Plays a cached animation on a sprite; nothing when the animation is missing.
ke::FiniteTimeAction* animate(const char* name)
{
    ke::Animation* animation = ke::AnimationCache::getInstance()->getAnimation(name);
    return animation != nullptr ? ke::Animate::create(animation) : nullptr;
}

// The picture of a menu item's image, sized like the item.
ke::Sprite* itemPicture(const std::string& name)
{
    ke::Sprite* sprite = ke::Sprite::create(name);
    // An empty sprite stands in for a missing picture, so callers can position the result and add
    // it without a null test.
    return sprite != nullptr ? sprite : ke::Sprite::create();
}

// The names uncacheAnimations removes. They must match those given in cacheAnimations, or an
// animation stays behind in the shared cache.
constexpr const char* kAnimations[] = {"play", "PVP", "play2", "PVP2", "title"};

} // namespace

// StartScene holds its StartShine by value, so the scene is still being constructed at this point;
// the constructor only keeps the reference.
StartShine::StartShine(StartScene& scene) : m_scene(scene) {}

void StartShine::addTitle(float W, float H)
{
    // Kept because twinkleStar later places the star relative to this point.
    m_titlePosition = ke::Vec2(W / 2, 2 * H / 3);
    if (ke::Sprite* title = ke::Sprite::create("start_title.png")) {
        title->setPosition(m_titlePosition);
        m_scene.addChild(title, 1, StartScene::kTitleTag);
    }
    m_titleShine = ke::Sprite::create();
    m_titleShine->setPosition(m_titlePosition);
    m_scene.addChild(m_titleShine, 2, StartScene::kTitleShineTag);
    m_star = itemPicture("img_start_star0.png");
    // The star stays invisible at this provisional position until twinkleStar moves it and fades
    // it in.
    m_star->setOpacity(0);
    m_star->setPosition(ke::Vec2(W / 2 - 100, 2 * H / 3 - 50));
    m_scene.addChild(m_star, 3, StartScene::kStarTag);
}

// Copies the positions of the two big buttons, so these must be placed before the call and share
// the coordinate space of the given parent node.
void StartShine::addButtonShines(ke::Node* buttons, ke::Sprite* play, ke::Sprite* pvp)
{
    // The shines, hidden between shines; the flashes light what lies under them.
    const ke::BlendFunc lighten{ke::BlendFactor::One, ke::BlendFactor::DstAlpha};
    m_playFlash = itemPicture("btn_flash_1.png");
    m_playCircle = itemPicture("btn_flash_1.png");
    m_pvpFlash = itemPicture("btn_cicle_1.png");
    m_pvpCircle = itemPicture("btn_cicle_1.png");
    const struct {
        ke::Sprite* sprite;
        ke::Sprite* over;
        int tag;
    } shines[] = {{m_playFlash, play, StartScene::kPlayFlashTag},
                  {m_playCircle, play, StartScene::kPlayCircleTag},
                  {m_pvpFlash, pvp, StartScene::kPvpFlashTag},
                  {m_pvpCircle, pvp, StartScene::kPvpCircleTag}};
    for (const auto& s : shines) {
        s.sprite->setPosition(s.over->getPosition());
        s.sprite->setVisible(false);
        buttons->addChild(s.sprite, 2, s.tag);
    }
    m_playFlash->setBlendFunc(lighten);
    m_pvpFlash->setBlendFunc(lighten);
}

void StartShine::cacheAnimations()
{
    // Durations are frame count times delay: the flashes take 10 x 0.07 = 0.7 s, the circles 17 x
    // 0.07 = 1.19 s and the title 10 x 0.1 = 1 s. shine relies on the circles lasting longest.
    cacheAnimation("play", "btn_flash_", 1, 10, 0.07f);
    cacheAnimation("PVP", "btn_flash_", 1, 10, 0.07f);
    cacheAnimation("play2", "btn_cicle_", 1, 17, 0.07f);
    cacheAnimation("PVP2", "btn_cicle_", 1, 17, 0.07f);
    cacheAnimation("title", "img_start_title", 0, 9, 0.1f);
}

void StartShine::uncacheAnimations()
{
    for (const char* name : kAnimations) ke::AnimationCache::getInstance()->removeAnimation(name);
}

// The twinkle restarts itself and so keeps an action on the star; a count of zero means no loop is
// running. Starting a second loop would make two sets of actions fight over the same star.
bool StartShine::starIdle() const { return m_star != nullptr && m_star->getNumberOfRunningActions() == 0; }

void StartShine::showShines(bool show)
{
    for (ke::Sprite* s : {m_playFlash, m_playCircle, m_pvpFlash, m_pvpCircle}) {
        if (s != nullptr) s->setVisible(show);
    }
}

// Starts all animations side by side. addTitle and addButtonShines must have run first, since the
// sprites are used without a null test.
void StartShine::shine()
{
    // The title's carrier has no picture of its own to go back to: it is hidden between shines.
    if (ke::FiniteTimeAction* a = animate("title")) {
        m_titleShine->setVisible(true);
        m_titleShine->runAction(ke::Sequence::createWith(a, ke::Hide::create()));
    }
    showShines(true);
    if (ke::FiniteTimeAction* a = animate("play")) m_playFlash->runAction(a);
    if (ke::FiniteTimeAction* a = animate("PVP")) m_pvpFlash->runAction(a);
    if (ke::FiniteTimeAction* a = animate("play2")) m_playCircle->runAction(a);
    if (ke::FiniteTimeAction* a = animate("PVP2")) {
        // One callback hides all four sprites. It hangs on a 1.19 s circle animation, because
        // hiding them after a 0.7 s flash would cut the circles short.
        m_pvpCircle->runAction(
            ke::Sequence::createWith(a, ke::CallFunc::create([this] { showShines(false); })));
    }
}

void StartShine::twinkleStar()
{
    if (m_star == nullptr) return;
    const ke::Vec2 offset = starOffsets().at[GameRandom::next() % 4];
    // For example, with the title at (320, 640) and the "cn" offset (168, 44), the star appears at
    // (488, 684).
    m_star->setPosition(m_titlePosition + offset);
    m_star->setScale(0.0f);
    m_star->setOpacity(0);
    // The three parts run together for 1 s each: the star grows and fades in for 0.5 s, shrinks
    // and fades out for 0.5 s, and makes two full turns meanwhile.
    ke::FiniteTimeAction* twinkle = ke::Spawn::createWith(
        ke::Sequence::createWith(ke::ScaleTo::create(0.5f, 1.0f), ke::ScaleTo::create(0.5f, 0.0f)),
        ke::RotateBy::create(1.0f, 720.0f),
        ke::Sequence::createWith(ke::FadeIn::create(0.5f), ke::FadeOut::create(0.5f)));
    // With the 0.4 s pause a round takes 1.4 s. The callback then starts the next one, which draws
    // a new random offset.
    m_star->runAction(ke::Sequence::createWith(twinkle, ke::DelayTime::create(0.4f),
                                               ke::CallFunc::create([this] { twinkleStar(); })));
}
