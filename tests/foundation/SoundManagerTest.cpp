// The sound gate: the "music" switch read at every play, the toggle forms, and which screens get
// their music back when sound is switched on.
#include "FoundationStage.h"

#include "foundation/SceneMusic.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/SoundManager.h"

#include "engine/audio/Audio.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Turns the recorded backend calls into one string, so a whole sequence, its order and its loop
// flags are checked by a single comparison. Each entry ends with a space, which the expected
// strings must carry too; an empty log gives "".
std::string listed(const std::vector<ke::AudioCall>& calls)
{
    std::ostringstream out;
    for (const ke::AudioCall& c : calls) {
        out << c.op << "(" << c.file << (c.loop ? ", loop" : "") << ") ";
    }
    return out.str();
}

class MenuLikeLayer : public ke::Layer, public SceneMusic {
public:
    static MenuLikeLayer* create(const char* music)
    {
        auto* layer = new MenuLikeLayer();
        // The pointer is kept, not the characters, so the text passed in must outlive the layer.
        // The callers here pass string literals.
        layer->m_music = music;
        layer->autorelease();
        return layer;
    }
    const char* sceneMusic() const override { return m_music; }

private:
    const char* m_music = "";
};

class SoundManagerTest : public ::testing::Test {
protected:
    // The order matters: initData() itself records preload calls, so the log is cleared last and a
    // test begins with an empty one. The switch is set because store and manager are shared
    // objects, and another test may have left the sound off.
    void SetUp() override
    {
        store()->setSecureBoolForKey("music", true);
        sound()->initData();
        recorder()->clearCalls();
    }
    static SecureUserDefaults* store() { return SecureUserDefaults::sharedUserDefault(); }
    static SoundManager* sound() { return SoundManager::sharedSoundManager(); }
    static ke::NullAudioBackend* recorder() { return ke::Audio::getInstance().recorder(); }

    // A member, so the stage is already built when SetUp() reaches for the shared objects.
    FoundationStage m_stage;
};

// SetUp() has already run initData() once, so this also shows that a second run issues the full
// set of preloads again.
TEST_F(SoundManagerTest, PreloadsBothMusicsAndTheEffectsFromRaw)
{
    recorder()->clearCalls();
    sound()->initData();
    const auto& calls = recorder()->calls();
    // 2 musics and 32 effects make 34 calls, at indices 0 to 33. A wrong count has to end the test
    // here, because the lines below index up to 33.
    ASSERT_EQ(calls.size(), 34u) << listed(calls);
    EXPECT_EQ(calls[0], (ke::AudioCall{"preloadMusic", "raw/bg_sound.mp3", false}));
    EXPECT_EQ(calls[1], (ke::AudioCall{"preloadMusic", "raw/bg_scene.mp3", false}));
    EXPECT_EQ(calls[2], (ke::AudioCall{"preloadEffect", "raw/snd_btn.mp3", false}));
    EXPECT_EQ(calls[7], (ke::AudioCall{"preloadEffect", "raw/snd_gamefinish.ogg", false}));
    EXPECT_EQ(calls[33], (ke::AudioCall{"preloadEffect", "raw/snd_qiexigua.mp3", false}));
}

TEST_F(SoundManagerTest, EveryPlayReadsTheStoredSwitch)
{
    sound()->playSound("snd_btn.mp3");
    sound()->playBgMusic("bg_sound.mp3", true);
    EXPECT_EQ(listed(recorder()->calls()), "playEffect(raw/snd_btn.mp3) playMusic(raw/bg_sound.mp3, loop) ");

    // Switched off behind the manager's back (another build, a script): nothing plays any more.
    recorder()->clearCalls();
    // Written straight to the store without telling the manager. A manager that kept its own copy
    // of the switch would still play the three sounds below.
    store()->setSecureBoolForKey("music", false);
    sound()->playSound("snd_btn.mp3");
    sound()->playSound("snd_timer.mp3", true);
    sound()->playBgMusic("bg_scene.mp3", true);
    EXPECT_EQ(listed(recorder()->calls()), "");
}

TEST_F(SoundManagerTest, SoundOffPlaysNothingAndDoesNotResumeMusic)
{
    // The unsigned form takes an index that runs against the bool form: 1u is off and 0u is on,
    // while switchMusic(true) is on. Dropping the suffix or swapping the forms changes the
    // meaning.
    sound()->switchMusic(1u);
    EXPECT_FALSE(sound()->isMusicOn());
    EXPECT_FALSE(store()->getSecureBoolForKey("music"));
    EXPECT_EQ(sound()->getSelecedMusicIndex(), 1u);
    EXPECT_EQ(listed(recorder()->calls()), "stopMusic() ");

    recorder()->clearCalls();
    sound()->playSound("snd_btn.mp3");
    sound()->playBgMusic("bg_sound.mp3", true);
    sound()->resumeBgMusic();
    EXPECT_EQ(listed(recorder()->calls()), "");

    sound()->switchMusic(0u);
    EXPECT_TRUE(sound()->isMusicOn());
    EXPECT_TRUE(store()->getSecureBoolForKey("music"));
    EXPECT_EQ(sound()->getSelecedMusicIndex(), 0u);
    // Drops whatever switching on has logged, so the comparison below sees just the resume, pause
    // and stop calls.
    recorder()->clearCalls();
    sound()->resumeBgMusic();
    sound()->pauseBgMusic();
    sound()->stopSound();
    EXPECT_EQ(listed(recorder()->calls()), "resumeMusic() pauseMusic() stopAllEffects() ");
}

TEST_F(SoundManagerTest, SwitchingOnRestartsTheMusicOfScreensThatHaveOne)
{
    struct Case {
        const char* screen;
        bool empty;        // a scene without layers
        const char* music; // of the first layer; nullptr: a layer without music
        std::string calls;
    };
    const Case cases[] = {
        {"main menu", false, "bg_sound.mp3", "playMusic(raw/bg_sound.mp3, loop) "},
        {"play layer", false, "bg_scene.mp3", "playMusic(raw/bg_scene.mp3, loop) "},
        {"lucky draw (no music of its own to restart)", false, nullptr, ""},
        {"empty scene", true, nullptr, ""},
    };
    for (const Case& c : cases) {
        ke::Scene* scene = ke::Scene::create();
        if (!c.empty) {
            scene->addChild(c.music ? static_cast<ke::Layer*>(MenuLikeLayer::create(c.music)) : ke::Layer::create());
            // A screen with music further up does not count: only the scene's first child does.
            scene->addChild(MenuLikeLayer::create("bg_other.mp3"), 5);
        }
        ke::Director::getInstance()->replaceScene(scene);
        // Lets the director finish the swap, so that switchMusic() looks at this case's scene and
        // not at the previous one.
        m_stage.driver().frames(1);
        // The switch is on at this point, so it goes off first to make the next call a real
        // change. The stopMusic() this logs is then cleared, leaving just what switching on does.
        sound()->switchMusic(false);
        recorder()->clearCalls();
        sound()->switchMusic(true);
        EXPECT_EQ(listed(recorder()->calls()), c.calls) << c.screen;
    }
}

} // namespace
