// Synthesizes the game's sound effects and its two looping musics as PCM, from small recipes of
// tones, bells, noise and drums.
#pragma once

#include <string>
#include <vector>

class SoundSynth final {
public:
    struct Sound {
        std::vector<float> pcm; ///< interleaved, -1..1
        int channels = 1;
        int rate = 44100;
    };
    /** Renders the sound named by a file name such as "raw/snd_btn.mp3"; false when unknown. */
    static bool make(const std::string& file, Sound& out);
    /** Length in frames of the sound `make` renders (0 when unknown), without rendering it. */
    static long frameCount(const std::string& file);
    /** Channels of that sound: the musics are stereo, effects mono. */
    static int channelsOf(const std::string& file);
};
