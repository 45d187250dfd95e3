// Encodes synthesized sound for real: MP3 through LAME, Ogg Vorbis through libvorbisenc.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AudioEncoder final {
public:
    /** `pcm` holds interleaved samples in -1..1 for `channels` channels. */
    static std::vector<std::uint8_t> mp3(const std::vector<float>& pcm, int channels, int rate, std::string& error);
    static std::vector<std::uint8_t> ogg(const std::vector<float>& pcm, int channels, int rate, std::string& error);
};
