// Music and effects behind the "music" switch (see SoundManager.h).
#include "foundation/SoundManager.h"

#include "foundation/KeyScheme.h"
#include "foundation/SceneMusic.h"
#include "foundation/SecureUserDefaults.h"

#include "engine/audio/Audio.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

// Plays, pauses and stops background music and effects through the engine's audio object, putting
// the "raw/" folder before each file name on the way. Whether sound is on is held twice: as a
// stored switch, read afresh before music or an effect starts, and as a member copy that decides
// whether paused music resumes. Changing the switch writes both, then stops the music or looks up
// the running screen's own track and starts it. Stopping and pausing go straight to the engine,
// whatever the switch says.
std::string rawFile(const std::string& name) { return "raw/" + name; }

} // namespace

const char* const SoundManager::kBgMusics[2] = {"bg_sound.mp3", "bg_scene.mp3"};

const char* const SoundManager::kEffects[32] = {
    "snd_btn.mp3",        "snd_ding.mp3",       "snd_dong.mp3",         "snd_ekg.mp3",
    "snd_flash.mp3",      "snd_gamefinish.ogg", "snd_gameover.ogg",     "snd_got.mp3",
    "snd_heart.mp3",      "snd_lose.mp3",       "snd_pause.mp3",        "snd_praisement.ogg",
    "snd_resume.mp3",     "snd_right.ogg",      "snd_right1.mp3",       "snd_right2.mp3",
    "snd_right3.mp3",     "snd_right4.mp3",     "snd_right5.mp3",       "snd_rise.mp3",
    "snd_skip.mp3",       "snd_stage.ogg",      "snd_timebarload.ogg",  "snd_timer.mp3",
    "snd_timesup.mp3",    "snd_tools.mp3",      "snd_win.mp3",          "Chester_bounce_4.mp3",
    "snd_bless_get.mp3",  "snd_bless_roll.mp3", "snd_qiqiu.mp3",        "snd_qiexigua.mp3",
};

SoundManager* SoundManager::sharedSoundManager()
{
    // Never destroyed: effects may still be asked for while the process shuts down.
    static SoundManager* instance = new SoundManager();
    return instance;
}

SoundManager::SoundManager() : m_bMusicOn(soundSwitchStored()) {}

bool SoundManager::soundSwitchStored()
{
    return SecureUserDefaults::sharedUserDefault()->getSecureBoolForKey(KeyScheme::kMusic);
}

void SoundManager::initData()
{
    m_bMusicOn = soundSwitchStored();
    ke::Audio& audio = ke::Audio::getInstance();
    // The preload does not depend on the switch, so the files are requested even while sound is
    // off.
    for (const char* music : kBgMusics) {
        audio.preloadBackgroundMusic(rawFile(music));
    }
    for (const char* effect : kEffects) {
        audio.preloadEffect(rawFile(effect));
    }
}

void SoundManager::playBgMusic(const std::string& name, bool loop)
{
    if (soundSwitchStored()) {
        ke::Audio::getInstance().playBackgroundMusic(rawFile(name), loop);
    }
}

void SoundManager::playSound(const std::string& name, bool loop)
{
    if (soundSwitchStored()) {
        ke::Audio::getInstance().playEffect(rawFile(name), loop);
    }
}

void SoundManager::stopSound() { ke::Audio::getInstance().stopAllEffects(); }

void SoundManager::pauseBgMusic() { ke::Audio::getInstance().pauseBackgroundMusic(); }

void SoundManager::resumeBgMusic()
{
    // The member copy decides here, without a read of the store.
    if (m_bMusicOn) {
        ke::Audio::getInstance().resumeBackgroundMusic();
    }
}

void SoundManager::stopBgMusic() { ke::Audio::getInstance().stopBackgroundMusic(); }

void SoundManager::end() { ke::Audio::getInstance().end(); }

void SoundManager::switchMusic(bool on)
{
    m_bMusicOn = on;
    // Must come before the restart below: playBgMusic asks the store and would stay silent if it
    // still held the old value.
    SecureUserDefaults::sharedUserDefault()->setSecureBoolForKey(KeyScheme::kMusic, on);
    if (!on) {
        // Effects already playing run on; playSound refuses new ones.
        stopBgMusic();
        return;
    }
    ke::Scene* scene = ke::Director::getInstance()->getRunningScene();
    // front() on an empty list is undefined, so a scene without children has to leave here.
    if (scene == nullptr || scene->getChildren().empty()) {
        return;
    }
    if (auto* screen = dynamic_cast<SceneMusic*>(scene->getChildren().front())) {
        playBgMusic(screen->sceneMusic(), true);
    }
}
