// The sound files decode as what their names say: MP3 (with gapless trimming) and Ogg Vorbis, at
// the lengths the synthesizer made them, and the two musics loop without a jump.
#include "ContentFixture.h"
#include "SoundSynth.h"

#include <gtest/gtest.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>

namespace {
// Decodes the manifest's sounds to interleaved float samples and judges length, channels, rate and
// peak against what SoundSynth states. Both decoders fill the same structure, so the tests work
// alike for either format, and the file's suffix picks the decoder. The error text is looked at
// before the numbers. A frame here is one sample for each channel, so 1000 stereo samples are 500
// frames.
struct Decoded {
    std::vector<float> samples; // interleaved
    int channels = 0;
    long rate = 0;
    std::string error;
};

Decoded decodeMp3(const std::string& path) {
    Decoded d;
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    if (!mh) {
        d.error = "mpg123_new failed";
        return d;
    }
    // Gapless decoding trims the delay and padding the encoder added. Without it the MP3 would
    // come out longer than its recipe, and the seam test would measure padding instead of music.
    mpg123_param(mh, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    // Clearing the format table leaves just the formats added below, so the output is 32-bit
    // float, which the cast in the read loop relies on.
    mpg123_format_none(mh);
    for (long rate : {22050L, 44100L, 48000L})
        mpg123_format(mh, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(mh, path.c_str()) != MPG123_OK) {
        d.error = "cannot open";
        mpg123_delete(mh);
        return d;
    }
    int encoding = 0;
    if (mpg123_getformat(mh, &d.rate, &d.channels, &encoding) != MPG123_OK) d.error = "no format";
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
        size_t got = 0;
        const int rc = mpg123_read(mh, buffer.data(), buffer.size(), &got);
        const float* f = reinterpret_cast<const float*>(buffer.data());
        // The count is in bytes, so a full buffer of 65536 holds 16384 floats. Samples are
        // appended before the return code is judged, so data delivered together with an ending
        // code is kept.
        d.samples.insert(d.samples.end(), f, f + got / sizeof(float));
        if (rc == MPG123_DONE) break;
        // A new format is a notice and not a failure, so reading goes on after it.
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) {
            d.error = mpg123_plain_strerror(rc);
            break;
        }
    }
    mpg123_close(mh);
    mpg123_delete(mh);
    return d;
}

Decoded decodeOgg(const std::string& path) {
    Decoded d;
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) {
        d.error = "not an Ogg Vorbis stream";
        return d;
    }
    const vorbis_info* vi = ov_info(&vf, -1);
    d.channels = vi->channels;
    d.rate = vi->rate;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        // The result counts samples per channel, at most 4096, and each channel has its own array;
        // the loops below interleave them to match the MP3 path.
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n <= 0) break;
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < d.channels; ++c) d.samples.push_back(pcm[c][i]);
    }
    ov_clear(&vf);
    return d;
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
} // namespace

TEST(SoundFilesTest, EverySoundDecodesAtTheLengthItWasMade) {
    std::string problems;
    for (const auto& e : resourceManifest().ofKind("sound")) {
        const std::string path = std::string(KELVANE_PACKAGE_DIR) + "/" + e.name;
        const Decoded d = endsWith(e.name, ".ogg") ? decodeOgg(path) : decodeMp3(path);
        const long expected = SoundSynth::frameCount(e.name);
        if (expected == 0) {
            problems += "\n  " + e.name + ": no recipe";
            continue;
        }
        // A file that could not be opened leaves the channel count at 0, which must not become a
        // divisor.
        const long frames = d.channels ? static_cast<long>(d.samples.size()) / d.channels : 0;
        // The accepted band of 0.2 to 1.05 turns away near silence but lets lossy coding overshoot
        // full scale a little.
        float peak = 0;
        for (float s : d.samples) peak = std::max(peak, std::abs(s));
        if (!d.error.empty()) problems += "\n  " + e.name + ": " + d.error;
        else if (d.channels != SoundSynth::channelsOf(e.name) || d.rate != 44100)
            problems += "\n  " + e.name + ": " + std::to_string(d.channels) + " channels at " + std::to_string(d.rate) + " Hz";
        // One MPEG frame of slack: the encoder pads the last frame when its tag cannot say otherwise.
        else if (std::abs(frames - expected) > 1152)
            problems += "\n  " + e.name + ": " + std::to_string(frames) + " frames instead of " + std::to_string(expected);
        else if (peak < 0.2f || peak > 1.05f)
            problems += "\n  " + e.name + ": peak " + std::to_string(peak);
    }
    EXPECT_TRUE(problems.empty()) << problems;
}

TEST(SoundFilesTest, MusicsLoopWithoutAJumpAtTheSeam) {
    for (const char* name : {"raw/bg_sound.mp3", "raw/bg_scene.mp3"}) {
        const Decoded d = decodeMp3(std::string(KELVANE_PACKAGE_DIR) + "/" + name);
        ASSERT_TRUE(d.error.empty()) << name << ": " << d.error;
        ASSERT_EQ(d.channels, 2) << name;
        const std::size_t frames = d.samples.size() / 2;
        // At 44100 Hz this asks for more than 882000 frames, which also means the list of steps
        // below is not empty.
        ASSERT_GT(frames, static_cast<std::size_t>(20 * d.rate)) << name << " is shorter than 20 s";
        for (int ch = 0; ch < 2; ++ch) {
            std::vector<float> steps;
            for (std::size_t i = 1; i < frames; ++i)
                steps.push_back(std::abs(d.samples[i * 2 + ch] - d.samples[(i - 1) * 2 + ch]));
            // Puts the step of the wanted rank in its place without a full sort: of 1000000 steps
            // that is index 999000, with none larger before it.
            std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 999 / 1000), steps.end());
            const float typicalLoud = steps[steps.size() * 999 / 1000];
            const float seam = std::abs(d.samples[ch] - d.samples[(frames - 1) * 2 + ch]);
            EXPECT_LE(seam, typicalLoud) << name << " channel " << ch << ": the step from the last sample back to the "
                                         << "first is larger than 99.9 % of the music's own steps";
        }
    }
}
