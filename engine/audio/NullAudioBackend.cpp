// Null audio backend: records calls and keeps just enough state to answer isMusicPlaying.
#include "engine/audio/NullAudioBackend.h"

namespace ke {

// Appends each request to a list and makes no sound. Only music has state: the current file plus
// playing and paused flags, which together answer isMusicPlaying. Volumes and effect ids passed in
// are not recorded, just the fact of the call.
void NullAudioBackend::record(const char* op, const std::string& file, bool loop)
{
    m_calls.push_back(AudioCall{op, file, loop});
}

void NullAudioBackend::preloadMusic(const std::string& file) { record("preloadMusic", file); }

void NullAudioBackend::playMusic(const std::string& file, bool loop)
{
    record("playMusic", file, loop);
    m_music = file;
    m_musicPlaying = true;
    m_musicPaused = false;
}

void NullAudioBackend::stopMusic()
{
    record("stopMusic");
    m_music.clear();
    m_musicPlaying = false;
    m_musicPaused = false;
}

void NullAudioBackend::pauseMusic()
{
    record("pauseMusic");
    // Pausing with no music started leaves the flag false, so it cannot affect a later start.
    m_musicPaused = m_musicPlaying;
}

void NullAudioBackend::resumeMusic()
{
    record("resumeMusic");
    m_musicPaused = false;
}

void NullAudioBackend::setMusicVolume(float) { record("setMusicVolume"); }
void NullAudioBackend::preloadEffect(const std::string& file) { record("preloadEffect", file); }
void NullAudioBackend::unloadEffect(const std::string& file) { record("unloadEffect", file); }

unsigned NullAudioBackend::playEffect(const std::string& file, bool loop)
{
    record("playEffect", file, loop);
    // Ids count up from 1, so 0 keeps its meaning of failure.
    return m_nextEffectId++;
}

void NullAudioBackend::stopEffect(unsigned) { record("stopEffect"); }
void NullAudioBackend::stopAllEffects() { record("stopAllEffects"); }
void NullAudioBackend::pauseAllEffects() { record("pauseAllEffects"); }
void NullAudioBackend::resumeAllEffects() { record("resumeAllEffects"); }
void NullAudioBackend::setEffectsVolume(float) { record("setEffectsVolume"); }

void NullAudioBackend::end()
{
    // The record and the id counter survive the end; only the music state is reset.
    record("end");
    m_music.clear();
    m_musicPlaying = false;
    m_musicPaused = false;
}

} // namespace ke
