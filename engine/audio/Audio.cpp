// Audio front: forwards to the chosen backend.
#include "engine/audio/Audio.h"

#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/NullAudioBackend.h"

namespace ke {

// Passes each audio request to the one backend in m_backend, which the constructor fills so that
// forwarding needs no null check. While the null backend is active, m_recorder points into the
// object m_backend owns; otherwise it is null, so the two must change together.
Audio& Audio::getInstance()
{
    static Audio instance;
    return instance;
}

Audio::Audio() { useNullBackend(); }

bool Audio::useMixer()
{
    auto mixer = MixerAudioBackend::open();
    // On failure neither member has been touched, so the current backend carries on.
    if (!mixer)
        return false;
    m_backend = std::move(mixer);
    m_recorder = nullptr;
    return true;
}

void Audio::useNullBackend()
{
    auto null = std::make_unique<NullAudioBackend>();
    // The raw pointer is taken before the move leaves the local one empty.
    m_recorder = null.get();
    m_backend = std::move(null);
}

NullAudioBackend* Audio::recorder() const { return m_recorder; }

void Audio::preloadBackgroundMusic(const std::string& file) { m_backend->preloadMusic(file); }
void Audio::playBackgroundMusic(const std::string& file, bool loop) { m_backend->playMusic(file, loop); }
void Audio::stopBackgroundMusic() { m_backend->stopMusic(); }
void Audio::pauseBackgroundMusic() { m_backend->pauseMusic(); }
void Audio::resumeBackgroundMusic() { m_backend->resumeMusic(); }
bool Audio::isBackgroundMusicPlaying() const { return m_backend->isMusicPlaying(); }
void Audio::setBackgroundMusicVolume(float volume) { m_backend->setMusicVolume(volume); }
void Audio::preloadEffect(const std::string& file) { m_backend->preloadEffect(file); }
void Audio::unloadEffect(const std::string& file) { m_backend->unloadEffect(file); }
unsigned Audio::playEffect(const std::string& file, bool loop) { return m_backend->playEffect(file, loop); }
void Audio::stopEffect(unsigned id) { m_backend->stopEffect(id); }
void Audio::stopAllEffects() { m_backend->stopAllEffects(); }
void Audio::pauseAllEffects() { m_backend->pauseAllEffects(); }
void Audio::resumeAllEffects() { m_backend->resumeAllEffects(); }
void Audio::setEffectsVolume(float volume) { m_backend->setEffectsVolume(volume); }

void Audio::end()
{
    m_backend->end();
    // A closed mixer is replaced by a null backend. An active recorder is kept, so its record can
    // still be read after the end.
    if (!m_recorder)
        useNullBackend();
}

} // namespace ke
