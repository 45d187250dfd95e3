// The audio layer the game talks to: one background music stream and sound effects.
#pragma once

#include "engine/audio/AudioBackend.h"

#include <memory>
#include <string>

namespace ke {

class NullAudioBackend;

/** Process-wide audio front. Starts on the null (recording) backend, so headless runs and tests
 *  never touch a sound device; the desktop app switches to SDL2_mixer with useMixer(). */
class Audio final {
public:
    static Audio& getInstance();

    /** Opens SDL2_mixer; stays on (or returns to) the null backend when no device opens. */
    bool useMixer();
    /** Replaces the backend by a fresh null recorder (clears the record). */
    void useNullBackend();
    /** The recorder when the null backend is active, else nullptr. */
    NullAudioBackend* recorder() const;

    void preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    void setBackgroundMusicVolume(float volume);

    void preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);
    unsigned playEffect(const std::string& file, bool loop = false);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float volume);

    /** Releases the device and every loaded sound; the next call reopens nothing (null backend). */
    void end();

private:
    Audio();
    std::unique_ptr<AudioBackend> m_backend;
    NullAudioBackend* m_recorder = nullptr;
};

} // namespace ke
