// Audio backend on SDL2_mixer: one music stream and mixed effect channels.
#pragma once

#include "engine/audio/AudioBackend.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct _Mix_Music;
struct Mix_Chunk;

namespace ke {

class MixerAudioBackend final : public AudioBackend {
public:
    /** Opens the audio device; nullptr (and a log line) when there is none. */
    static std::unique_ptr<MixerAudioBackend> open();
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;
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

private:
    MixerAudioBackend() = default;

    // Music decodes while it plays, so its bytes stay alive as long as the stream.
    struct Music {
        std::vector<unsigned char> bytes;
        _Mix_Music* music = nullptr;
    };
    Music* loadMusic(const std::string& file);
    Mix_Chunk* loadEffect(const std::string& file);

#ifdef __EMSCRIPTEN__
    // In the browser, music of the package's part still arriving starts once it is there.
    struct Deferred {
        std::string file;
        bool loop = false;
        bool paused = false;
    };
    std::shared_ptr<Deferred> m_deferred;
    void deferMusic(const std::string& file, bool loop);
#endif
    std::map<std::string, Music> m_music;
    std::map<std::string, Mix_Chunk*> m_effects;
    // Effect id -> (channel, chunk) so stopping an old id never stops a newer sound on that channel.
    std::map<unsigned, std::pair<int, Mix_Chunk*>> m_playing;
    unsigned m_nextId = 1;
    bool m_open = false;
    float m_effectsVolume = 1.0f;
};

} // namespace ke
