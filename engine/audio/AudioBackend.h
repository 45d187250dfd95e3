// The interface between ke::Audio and whatever actually makes sound (SDL2_mixer or the null recorder).
#pragma once

#include <string>

namespace ke {

/** One audio output. `Audio` forwards every call here after its own bookkeeping; file names are
 *  resource names as the game gave them. Effects are identified by the id that playEffect returns. */
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual void preloadMusic(const std::string& file) = 0;
    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float volume) = 0;

    virtual void preloadEffect(const std::string& file) = 0;
    virtual void unloadEffect(const std::string& file) = 0;
    /** Starts an effect; returns its id (never 0 on success, 0 when it could not start). */
    virtual unsigned playEffect(const std::string& file, bool loop) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;

    /** Releases everything the backend holds; later calls may reopen it. */
    virtual void end() = 0;
};

} // namespace ke
