// SDL2_mixer audio: files come as bytes from the resource reader, never straight from disk.
#include "engine/audio/MixerAudioBackend.h"

#include "engine/io/ResourceBytes.h"
#include "engine/io/WebPackage.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace ke {

// Plays music and effects through SDL2_mixer, decoding each file from resource bytes on first use
// and caching it by name until it is unloaded or the backend ends. A backend comes from open(),
// the one place that sets m_open; end() clears it, after which play requests do nothing. Effects
// are tracked in m_playing by id, channel and chunk, because the mixer hands a finished channel to
// the next sound. In the browser, music whose bytes are still arriving waits in m_deferred, and a
// callback starts it through playMusic().
std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::warning("audio: no audio device (%s), sound is off", SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::warning("audio: cannot open the mixer (%s), sound is off", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // At most 16 effects sound at once; with every channel busy, playEffect() returns 0.
    Mix_AllocateChannels(16);
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<MixerAudioBackend> backend(new MixerAudioBackend());
    backend->m_open = true;
    return backend;
}

MixerAudioBackend::~MixerAudioBackend() { end(); }

// Returns a pointer into m_music, which stays valid while other files are added because map nodes
// do not move. A failed load is not cached, so the next request tries again.
MixerAudioBackend::Music* MixerAudioBackend::loadMusic(const std::string& file)
{
    auto it = m_music.find(file);
    if (it != m_music.end())
        return &it->second;
    Music m;
    m.bytes = readResourceBytes(file);
    if (m.bytes.empty()) {
        Log::warning("audio: music \"%s\" not found", file.c_str());
        return nullptr;
    }
    // The final 1 hands the SDL_RWops to the mixer to free; the bytes themselves are not copied
    // and remain owned by m.
    m.music = Mix_LoadMUS_RW(SDL_RWFromConstMem(m.bytes.data(), static_cast<int>(m.bytes.size())), 1);
    if (!m.music) {
        Log::warning("audio: cannot decode music \"%s\": %s", file.c_str(), Mix_GetError());
        return nullptr;
    }
    // Moving the vector keeps its heap buffer, so the address the stream reads from is still right
    // inside the map.
    return &m_music.emplace(file, std::move(m)).first->second;
}

Mix_Chunk* MixerAudioBackend::loadEffect(const std::string& file)
{
    auto it = m_effects.find(file);
    if (it != m_effects.end())
        return it->second;
    std::vector<unsigned char> bytes = readResourceBytes(file);
    if (bytes.empty()) {
        Log::warning("audio: effect \"%s\" not found", file.c_str());
        return nullptr;
    }
    // Effects are decoded completely here, unlike music, so the local bytes may go when the
    // function returns.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!chunk) {
        Log::warning("audio: cannot decode effect \"%s\": %s", file.c_str(), Mix_GetError());
        return nullptr;
    }
    // A chunk loaded after setEffectsVolume() has to pick up the current volume: 0.5 gives 64 of
    // 128.
    Mix_VolumeChunk(chunk, static_cast<int>(m_effectsVolume * MIX_MAX_VOLUME));
    m_effects[file] = chunk;
    return chunk;
}

#ifdef __EMSCRIPTEN__
// The screen goes on in silence and the music starts a few frames later, instead of the screen
// waiting for the whole rest of the package (the welcome screen and the menu play music).
void MixerAudioBackend::deferMusic(const std::string& file, bool loop)
{
    // One callback serves all requests made while waiting: if A and then B are asked for, only the
    // fields change and B alone starts.
    const bool waiting = m_deferred != nullptr;
    if (!waiting)
        m_deferred = std::make_shared<Deferred>();
    m_deferred->file = file;
    m_deferred->loop = loop;
    m_deferred->paused = false;
    if (waiting)
        return;
    // m_deferred is the lasting owner, so a failed lock also covers a destroyed backend; the lock
    // must be tested before any member is touched.
    std::weak_ptr<Deferred> wanted = m_deferred;
    web::whenPackageHere([this, wanted] {
        // Stopped, replaced by music that was here, or the backend gone: nothing to start.
        const std::shared_ptr<Deferred> d = wanted.lock();
        if (!d || d != m_deferred)
            return;
        // Cleared before playing so that, if playMusic() has to defer again, deferMusic()
        // registers a new callback; d keeps the request alive meanwhile.
        m_deferred.reset();
        playMusic(d->file, d->loop);
        if (d->paused)
            pauseMusic();
    });
}
#endif

void MixerAudioBackend::preloadMusic(const std::string& file)
{
#ifdef __EMSCRIPTEN__
    if (web::packageFileArriving(file))
        return; // loaded when it is played
#endif
    if (m_open)
        loadMusic(file);
}

void MixerAudioBackend::playMusic(const std::string& file, bool loop)
{
    if (!m_open)
        return;
#ifdef __EMSCRIPTEN__
    if (web::packageFileArriving(file)) {
        Mix_HaltMusic();
        deferMusic(file, loop);
        return;
    }
    // Music that can start now replaces a waiting request, which would otherwise cut in later.
    m_deferred.reset();
#endif
    // For music 1 means played once, whereas Mix_PlayChannel counts extra repeats and uses 0 for
    // that.
    if (Music* m = loadMusic(file))
        Mix_PlayMusic(m->music, loop ? -1 : 1);
}

void MixerAudioBackend::stopMusic()
{
#ifdef __EMSCRIPTEN__
    m_deferred.reset();
#endif
    if (m_open)
        Mix_HaltMusic();
}

void MixerAudioBackend::pauseMusic()
{
#ifdef __EMSCRIPTEN__
    // Waiting music has no stream to pause, so the wish is noted and applied right after it
    // starts.
    if (m_deferred)
        m_deferred->paused = true;
#endif
    if (m_open)
        Mix_PauseMusic();
}

void MixerAudioBackend::resumeMusic()
{
#ifdef __EMSCRIPTEN__
    if (m_deferred)
        m_deferred->paused = false;
#endif
    if (m_open)
        Mix_ResumeMusic();
}

// Mix_PlayingMusic() stays true for paused music, hence the second test. Deferred music counts as
// not playing.
bool MixerAudioBackend::isMusicPlaying() const { return m_open && Mix_PlayingMusic() && !Mix_PausedMusic(); }

void MixerAudioBackend::setMusicVolume(float volume)
{
    if (m_open)
        Mix_VolumeMusic(static_cast<int>(volume * MIX_MAX_VOLUME));
}

void MixerAudioBackend::preloadEffect(const std::string& file)
{
#ifdef __EMSCRIPTEN__
    if (web::packageFileArriving(file))
        return; // loaded when it is first played
#endif
    if (m_open)
        loadEffect(file);
}

void MixerAudioBackend::unloadEffect(const std::string& file)
{
    auto it = m_effects.find(file);
    if (it == m_effects.end())
        return;
    // Ids of this chunk are dropped before it is freed, so m_playing keeps no dangling pointer. A
    // channel is halted only if the chunk is still the one on it.
    for (auto p = m_playing.begin(); p != m_playing.end();) {
        if (p->second.second == it->second) {
            if (Mix_GetChunk(p->second.first) == it->second)
                Mix_HaltChannel(p->second.first);
            p = m_playing.erase(p);
        } else {
            ++p;
        }
    }
    Mix_FreeChunk(it->second);
    m_effects.erase(it);
}

unsigned MixerAudioBackend::playEffect(const std::string& file, bool loop)
{
    if (!m_open)
        return 0;
#ifdef __EMSCRIPTEN__
    // A short sound of the part still arriving is left out rather than holding the screen still.
    if (web::packageFileArriving(file))
        return 0;
#endif
    Mix_Chunk* chunk = loadEffect(file);
    if (!chunk)
        return 0;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0)
        return 0;
    // Forget ids whose channel has been taken over by this sound.
    for (auto p = m_playing.begin(); p != m_playing.end();)
        p = (p->second.first == channel) ? m_playing.erase(p) : std::next(p);
    // Ids start at 1, leaving 0 for failure. If id 1 finished on channel 3 and this sound gets
    // channel 3 as id 5, id 1 is already gone and stopEffect(1) does nothing.
    unsigned id = m_nextId++;
    m_playing[id] = {channel, chunk};
    return id;
}

void MixerAudioBackend::stopEffect(unsigned id)
{
    auto it = m_playing.find(id);
    if (it == m_playing.end())
        return;
    // Entries outlive sounds that end by themselves, so the channel is checked before it is
    // halted.
    if (Mix_Playing(it->second.first) && Mix_GetChunk(it->second.first) == it->second.second)
        Mix_HaltChannel(it->second.first);
    m_playing.erase(it);
}

void MixerAudioBackend::stopAllEffects()
{
    if (m_open)
        Mix_HaltChannel(-1);
    m_playing.clear();
}

void MixerAudioBackend::pauseAllEffects()
{
    if (m_open)
        Mix_Pause(-1);
}

void MixerAudioBackend::resumeAllEffects()
{
    if (m_open)
        Mix_Resume(-1);
}

void MixerAudioBackend::setEffectsVolume(float volume)
{
    // Remembered for chunks that loadEffect() decodes later; the loop covers those already loaded,
    // including ones now playing.
    m_effectsVolume = volume;
    for (auto& [name, chunk] : m_effects)
        Mix_VolumeChunk(chunk, static_cast<int>(volume * MIX_MAX_VOLUME));
}

void MixerAudioBackend::end()
{
#ifdef __EMSCRIPTEN__
    m_deferred.reset();
#endif
    // Makes a second call harmless, such as the destructor's after an explicit end().
    if (!m_open)
        return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    m_playing.clear();
    for (auto& [name, chunk] : m_effects)
        Mix_FreeChunk(chunk);
    m_effects.clear();
    // Streams are freed before m_music.clear() destroys the bytes they read from, and both before
    // the mixer closes.
    for (auto& [name, m] : m_music)
        Mix_FreeMusic(m.music);
    m_music.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_open = false;
}

} // namespace ke
