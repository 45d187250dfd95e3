// The single gate for background music and sound effects, behind the "music" switch.
#pragma once

#include <string>

/**
 * Every name given here is a file of the "raw/" folder. playBgMusic and playSound read "music"
 * from the tamper-checked store at every call, so a switch made anywhere takes effect at once.
 */
class SoundManager final {
public:
    /** The process-wide manager, created on first use (it reads "music" then) and never destroyed. */
    static SoundManager* sharedSoundManager();

    /** Reads the switch again and preloads the two musics and the 32 effects (start-up). */
    void initData();

    void playBgMusic(const std::string& name, bool loop);
    void playSound(const std::string& name, bool loop = false);
    void stopSound();
    void pauseBgMusic();
    /** Resumes the music only while sound is on. */
    void resumeBgMusic();
    void stopBgMusic();
    /** Releases the audio engine. */
    void end();

    bool isMusicOn() const { return m_bMusicOn; }
    /** 0 when sound is on, 1 when off (the index of a two-state toggle). */
    unsigned getSelecedMusicIndex() const { return m_bMusicOn ? 0u : 1u; }

    /**
     * Stores the switch. Off stops the music; on restarts the music of the screen shown when its
     * layer (the running scene's first child) is a SceneMusic, and starts nothing elsewhere.
     */
    void switchMusic(bool on);
    /** The toggle form: index 0 is on, any other index off. */
    void switchMusic(unsigned index) { switchMusic(index == 0u); }

    /** The files preloaded by initData, in order ("raw/" not included). */
    static const char* const kBgMusics[2];
    static const char* const kEffects[32];

private:
    SoundManager();
    static bool soundSwitchStored();

    bool m_bMusicOn = true;
};
