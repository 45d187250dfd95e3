// Audio backend that plays nothing and records every call (headless runs and tests).
#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioCall.h"

#include <string>
#include <vector>

namespace ke {

class NullAudioBackend final : public AudioBackend {
public:
    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override { return m_musicPlaying && !m_musicPaused; }
    void setMusicVolume(float volume) override;

    void preloadEffect(const std::string& file) override;
    void unloadEffect(const std::string& file) override;
    unsigned playEffect(const std::string& file, bool loop) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    void end() override;

    /** Every call in order. */
    const std::vector<AudioCall>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    /** The music file last started (empty when none or after stop). */
    const std::string& currentMusic() const { return m_music; }

private:
    void record(const char* op, const std::string& file = {}, bool loop = false);

    std::vector<AudioCall> m_calls;
    std::string m_music;
    bool m_musicPlaying = false;
    bool m_musicPaused = false;
    unsigned m_nextEffectId = 1;
};

} // namespace ke
