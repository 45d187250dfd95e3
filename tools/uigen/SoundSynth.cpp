// Synthesizes the game's sound effects and its two looping musics as PCM, from small recipes of
// tones, bells, noise and drums.
#include "SoundSynth.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <algorithm>
#include <map>

namespace {
// Renders named sounds into normalised float samples, without reading any audio file. A request is
// reduced to its bare name and tried as a song, then as a numbered find, then in the effect table.
// The chosen recipe adds tones and noise into a Track, where overlapping voices simply sum, and
// finish() scales the sum to a fixed peak and interleaves it. Noise and melodies come from fixed
// seeds, so a sound does not vary from one call to the next. The length query repeats the same
// lookup order and must stay in step with the rendering.
constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;

enum class Wave { Sine, Triangle, Square, Saw };

double osc(Wave w, double phase) {
    const double p = phase - std::floor(phase);
    switch (w) {
    case Wave::Sine: return std::sin(2 * kPi * p);
    case Wave::Triangle: return 4 * std::abs(p - 0.5) - 1;
    case Wave::Square: return std::tanh(6 * std::sin(2 * kPi * p)) * 0.7; // soft square
    case Wave::Saw: return 2 * p - 1;
    }
    return 0;
}

// Equal temperament around note 69 = 440 Hz, doubling every 12 notes, so 81 gives 880 Hz. The note
// is a double so that recipes can detune by fractions of a semitone.
double midiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

/** A mono or stereo sample buffer; with `wrap` set, writes past the end continue at the start (loops). */
struct Track {
    std::vector<float> left, right;
    bool stereo = false;
    bool wrap = false;

    // The length is cut down to whole samples and never grows afterwards. The right channel is
    // allocated for stereo only; finish() relies on it being empty otherwise.
    explicit Track(double seconds, bool isStereo = false, bool isWrap = false)
        : left(static_cast<std::size_t>(seconds * kRate), 0.0f), stereo(isStereo), wrap(isWrap) {
        if (stereo) right.assign(left.size(), 0.0f);
    }
    std::size_t size() const { return left.size(); }
    // Mixes one sample in by adding, so the order in which voices are drawn hardly matters and
    // sums may pass 1 until finish() scales them. Pan runs from -1 (left) to 1 (right): 0 puts 0.7
    // of the value in both channels, 0.4 puts 0.42 left and 0.98 right. A mono track ignores pan.
    // Without wrap, samples outside the buffer are dropped.
    void add(long i, double v, double pan = 0) {
        const long n = static_cast<long>(left.size());
        // The second modulo brings negative positions into range too, as % keeps the sign in C++:
        // with n = 100, -1 becomes 99. The buffer must not be empty here.
        if (wrap) i = ((i % n) + n) % n;
        else if (i < 0 || i >= n) return;
        if (stereo) {
            left[static_cast<std::size_t>(i)] += static_cast<float>(v * (1 - pan) * 0.5 * 1.4);
            right[static_cast<std::size_t>(i)] += static_cast<float>(v * (1 + pan) * 0.5 * 1.4);
        } else {
            left[static_cast<std::size_t>(i)] += static_cast<float>(v);
        }
    }
};

/** A tone with a pitch glide and an attack / exponential decay envelope. */
void tone(Track& t, double start, double dur, double f0, double f1, double amp, Wave w, double attack = 0.005,
          double decay = 0, double pan = 0, double vibrato = 0) {
    const long s0 = static_cast<long>(start * kRate);
    const long n = static_cast<long>(dur * kRate);
    double phase = 0;
    for (long i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / kRate;
        const double k = static_cast<double>(i) / n;
        // The glide is geometric, so equal times cover equal musical intervals: 200 to 1600 Hz
        // passes about 566 Hz halfway, not 900. Both frequencies must therefore be above zero.
        // Vibrato is a fraction of the pitch, swinging 6 times a second; 0.01 means 1 % up and
        // down.
        const double f = f0 * std::pow(f1 / f0, k) * (1 + vibrato * std::sin(2 * kPi * 6 * x));
        // Phase is accumulated step by step, because computing it as f * x would make the pitch
        // wrong while f changes.
        phase += f / kRate;
        double env = x < attack ? x / attack : 1.0;
        // Decay is a time constant in seconds, counted from the end of the attack; 0 or less holds
        // the level until the closing fade.
        env *= decay > 0 ? std::exp(-(x - std::min(x, attack)) / decay) : 1.0;
        env *= std::min(1.0, (dur - x) / 0.01); // no click at the end
        t.add(s0 + i, amp * env * osc(w, phase), pan);
    }
}

/** A bell: inharmonic partials with their own decays. */
void bell(Track& t, double start, double freq, double dur, double amp, double pan = 0) {
    // Each row holds a frequency ratio, a relative amplitude and a decay factor. Higher partials
    // die sooner: in a 0.5 s bell the fundamental has a time constant of 0.25 s and the top
    // partial 0.045 s, so the strike is bright and the tail nearly pure.
    const double partials[4][3] = {{1.0, 1.0, 1.0}, {2.0, 0.5, 0.6}, {2.76, 0.3, 0.35}, {5.4, 0.15, 0.18}};
    for (const auto& p : partials) tone(t, start, dur, freq * p[0], freq * p[0], amp * p[1], Wave::Sine, 0.002, dur * p[2] * 0.5, pan);
}

/** Filtered noise; `bright` 0..1 sweeps the one-pole low-pass from `bright0` to `bright1`. */
void noise(Track& t, double start, double dur, double amp, double bright0, double bright1, double decay, std::uint32_t seed,
           double pan = 0, bool highpass = false) {
    const long s0 = static_cast<long>(start * kRate);
    const long n = static_cast<long>(dur * kRate);
    double lp = 0;
    std::uint32_t state = seed;
    for (long i = 0; i < n; ++i) {
        // A linear congruential generator that relies on 32-bit unsigned wraparound. The same seed
        // repeats the same noise, so hits that should differ need different seeds.
        state = state * 1664525u + 1013904223u;
        // Keeps the upper 24 bits and divides by 2^23, giving values from -1 up to just below 1.
        const double white = (state >> 8) / 8388608.0 - 1.0;
        const double k = static_cast<double>(i) / n;
        const double a = bright0 + (bright1 - bright0) * k;
        // With a near 1 the filter follows the white noise almost unchanged; near 0 it moves
        // slowly and sounds dull. The high-pass output is what remains, white - lp, which is (1 -
        // a) times the gap to the previous lp. At a = 0.9 only a tenth of the gap is left, so
        // high-pass noise comes out much quieter than its amplitude suggests.
        lp += a * (white - lp);
        const double x = static_cast<double>(i) / kRate;
        // The 2 ms rise and 10 ms fall keep the burst from clicking at its edges, whatever the
        // decay.
        const double env = (decay > 0 ? std::exp(-x / decay) : 1.0) * std::min(1.0, x / 0.002) * std::min(1.0, (dur - x) / 0.01);
        t.add(s0 + i, amp * env * (highpass ? white - lp : lp), pan);
    }
}

// The fast drop from 130 to 42 Hz under a short decay gives the thump.
void kick(Track& t, double start, double amp) {
    tone(t, start, 0.32, 130, 42, amp, Wave::Sine, 0.001, 0.09);
}

// A noise burst for the rattle over a short falling triangle tone for the drum's body.
void snare(Track& t, double start, double amp, std::uint32_t seed) {
    noise(t, start, 0.2, amp * 0.8, 0.5, 0.3, 0.05, seed);
    tone(t, start, 0.1, 220, 160, amp * 0.4, Wave::Triangle, 0.001, 0.04);
}

void hat(Track& t, double start, double amp, std::uint32_t seed, double pan) {
    noise(t, start, 0.05, amp, 0.9, 0.9, 0.012, seed, pan, true);
}

// Scales the loudest sample to `peak`, so amplitudes in a recipe only set the balance between its
// voices: doubling all of them changes nothing. Stereo uses one factor for both channels, which
// preserves the panning, and is written as left, right, left, right.
std::vector<float> finish(Track& t, double peak = 0.85) {
    // The tiny floor avoids a division by zero when the track is silent.
    double max = 1e-9;
    for (float v : t.left) max = std::max(max, static_cast<double>(std::abs(v)));
    for (float v : t.right) max = std::max(max, static_cast<double>(std::abs(v)));
    const double k = peak / max;
    std::vector<float> out;
    out.reserve(t.size() * (t.stereo ? 2 : 1));
    for (std::size_t i = 0; i < t.size(); ++i) {
        out.push_back(static_cast<float>(t.left[i] * k));
        if (t.stereo) out.push_back(static_cast<float>(t.right[i] * k));
    }
    return out;
}

// ------------------------------------------------------------------------------------- music
struct Song {
    double bpm;
    int bars;
    // Used in turn and repeated when there are fewer chords than bars: four chords cover 16 bars
    // four times. The first note of a chord must be its root, since the bass is built on it.
    // Neither this list, a chord nor the scale may be empty, as their sizes are used as divisors.
    std::vector<std::vector<int>> chords; // per bar: root position notes (MIDI)
    std::vector<int> scale;               // melody notes to choose from
    std::uint32_t seed;
    bool driving;                         // the play scene's music is busier
};

// Layers pad, bass, arpeggio, melody and drums bar by bar, in 4/4, into one wrapping stereo track.
std::vector<float> music(const Song& song) {
    const double beat = 60.0 / song.bpm;
    const double bar = 4 * beat;
    const double length = bar * song.bars;
    // Wrapping makes the loop seamless: the last bar's pad rings 0.3 s past the end and is mixed
    // into the first 0.3 s, just as the other bars overlap their successors.
    Track t(length, true, true);
    std::uint32_t rnd = song.seed;
    // Returns 15 bits from the upper half of the state. The melody depends on the exact sequence
    // of calls, so adding or removing a draw changes all later notes of the song.
    auto next = [&rnd] {
        rnd = rnd * 1103515245u + 12345u;
        return (rnd >> 16) & 0x7FFF;
    };
    for (int b = 0; b < song.bars; ++b) {
        const auto& chord = song.chords[static_cast<std::size_t>(b) % song.chords.size()];
        const double t0 = b * bar;
        // Pad: the chord, soft and wide.
        for (std::size_t k = 0; k < chord.size(); ++k)
            tone(t, t0, bar + 0.3, midiHz(chord[k]), midiHz(chord[k]), 0.045, Wave::Triangle, 0.25, 1.6,
                 k == 0 ? -0.4 : k == 1 ? 0.4 : 0.0, 0.004);
        // Bass on the beats: root and fifth.
        for (int q = 0; q < 4; ++q) {
            // Two octaves below the chord, with 7 semitones added for the fifth on odd beats: root
            // 60 gives 36, 43, 36, 43.
            const int note = (q % 2 == 0 ? chord[0] : chord[0] + 7) - 24;
            tone(t, t0 + q * beat, beat * 0.9, midiHz(note), midiHz(note), 0.22, Wave::Triangle, 0.004, 0.25);
        }
        // Arpeggio in eighths, a bell-like pluck.
        for (int e = 0; e < 8; ++e) {
            // Cycles through the chord an octave up; a driving song lifts the second half of the
            // bar by another octave. With the chord 65, 69, 72 the first four notes are 77, 81,
            // 84, 77 and the fifth is 93.
            const int note = chord[static_cast<std::size_t>(e) % chord.size()] + 12 + (e >= 4 ? 12 : 0) * (song.driving ? 1 : 0);
            tone(t, t0 + e * beat / 2, beat * 0.5, midiHz(note), midiHz(note), 0.05, Wave::Sine, 0.003, 0.12,
                 e % 2 ? 0.5 : -0.5);
        }
        // Melody: every other bar, a phrase of chord and scale tones.
        if (b % 2 == 0 || song.driving) {
            double pos = 0;
            while (pos < 3.99) {
                // About one note in three lasts a full beat, the rest half a beat. A full beat
                // starting at 3.5 runs over into the next bar.
                const double len = (next() % 3 == 0) ? 1.0 : 0.5;
                const int pick = static_cast<int>(next() % song.scale.size());
                const int note = (next() % 3 == 0) ? chord[next() % chord.size()] + 12 : song.scale[static_cast<std::size_t>(pick)];
                // About one note in five is left out as a rest; the position still advances, so
                // the rhythm keeps its grid.
                if (next() % 5 != 0)
                    tone(t, t0 + pos * beat, len * beat * 0.95, midiHz(note), midiHz(note), 0.085, Wave::Square, 0.01,
                         0.35, 0.1, 0.006);
                pos += len;
            }
        }
        // Drums.
        for (int q = 0; q < 4; ++q) {
            if (q % 2 == 0 || song.driving) kick(t, t0 + q * beat, q % 2 == 0 ? 0.5 : 0.3);
            // The seed mixes bar and beat, so successive snare hits do not repeat the same noise;
            // the hats do likewise.
            if (q % 2 == 1) snare(t, t0 + q * beat, 0.28, static_cast<std::uint32_t>(b * 7 + q));
            hat(t, t0 + q * beat + beat / 2, 0.12, static_cast<std::uint32_t>(b * 13 + q), 0.3);
            if (song.driving) hat(t, t0 + q * beat, 0.07, static_cast<std::uint32_t>(b * 17 + q), -0.3);
        }
    }
    return finish(t, 0.8);
}

// ------------------------------------------------------------------------------------ effects
using Effect = std::function<void(Track&)>;

struct EffectRecipe {
    // Fixes the length of the finished sound; anything drawn later than this is dropped.
    double seconds;
    Effect draw;
};

// A bell with a short, quieter sine an octave above it to sharpen the strike.
void chime(Track& t, double start, int note, double amp) {
    bell(t, start, midiHz(note), 0.6, amp);
    tone(t, start, 0.3, midiHz(note + 12), midiHz(note + 12), amp * 0.3, Wave::Sine, 0.002, 0.08);
}

// Built on the first call and kept for the rest of the program, so references and iterators into
// it stay valid. Keys are bare names without folder or extension. Times inside the recipes are
// seconds from the start of the sound.
const std::map<std::string, EffectRecipe>& effects() {
    static const std::map<std::string, EffectRecipe> table = {
        {"snd_btn", {0.12, [](Track& t) { tone(t, 0, 0.1, 900, 480, 0.6, Wave::Sine, 0.001, 0.03); }}},
        {"snd_skip", {0.1, [](Track& t) {
             tone(t, 0, 0.05, 1500, 1200, 0.45, Wave::Sine, 0.001, 0.015);
             tone(t, 0.035, 0.05, 2000, 1700, 0.3, Wave::Sine, 0.001, 0.015);
         }}},
        {"snd_ding", {0.5, [](Track& t) { bell(t, 0, midiHz(81), 0.5, 0.5); }}},
        {"snd_dong", {1.0, [](Track& t) {
             bell(t, 0, midiHz(74), 1.0, 0.5);
             bell(t, 0, midiHz(81), 0.9, 0.3);
             bell(t, 0, midiHz(86), 0.8, 0.2);
         }}},
        // Loops while time is short: a monitor beep at the start of exactly 0.8 s.
        {"snd_ekg", {0.8, [](Track& t) {
             // A decay of 0 keeps both beeps at a steady level; the second is softer, and silence
             // fills the rest of the loop.
             tone(t, 0, 0.11, 988, 988, 0.5, Wave::Sine, 0.003, 0);
             tone(t, 0.16, 0.08, 988, 988, 0.3, Wave::Sine, 0.003, 0);
         }}},
        {"snd_flash", {0.6, [](Track& t) {
             // The filter opens from 0.02 to 0.5, so the noise brightens as it fades while the
             // bells climb in steps of four semitones.
             noise(t, 0, 0.45, 0.5, 0.02, 0.5, 0.3, 5);
             for (int i = 0; i < 4; ++i) bell(t, 0.18 + i * 0.06, midiHz(84 + i * 4), 0.3, 0.15);
         }}},
        {"snd_gamefinish", {1.6, [](Track& t) {
             const int notes[] = {72, 76, 79, 84};
             for (int i = 0; i < 4; ++i) tone(t, i * 0.12, 0.5, midiHz(notes[i]), midiHz(notes[i]), 0.3, Wave::Square, 0.005, 0.25);
             // The full chord enters at 0.5 s together with the kick, while the last notes of the
             // run still sound.
             for (int n : {72, 76, 79, 84}) tone(t, 0.5, 1.1, midiHz(n), midiHz(n), 0.18, Wave::Triangle, 0.01, 0.6, 0, 0.01);
             kick(t, 0.5, 0.5);
         }}},
        {"snd_gameover", {1.5, [](Track& t) {
             const int notes[] = {67, 66, 65};
             // Notes last 0.32 s but start 0.3 s apart, so each overlaps the next slightly; the
             // final one slides down four semitones.
             for (int i = 0; i < 3; ++i) tone(t, i * 0.3, 0.32, midiHz(notes[i]), midiHz(notes[i]), 0.35, Wave::Square, 0.01, 0.3, 0, 0.01);
             tone(t, 0.9, 0.6, midiHz(64), midiHz(60), 0.35, Wave::Square, 0.01, 0.5, 0, 0.02);
         }}},
        {"snd_got", {0.9, [](Track& t) {
             const int notes[] = {72, 76, 79, 84, 88};
             for (int i = 0; i < 5; ++i) chime(t, i * 0.07, notes[i], 0.25);
             noise(t, 0.35, 0.4, 0.12, 0.9, 0.9, 0.15, 11, 0, true);
         }}},
        {"snd_heart", {0.45, [](Track& t) {
             tone(t, 0, 0.15, 90, 50, 0.7, Wave::Sine, 0.002, 0.05);
             tone(t, 0.18, 0.15, 80, 45, 0.55, Wave::Sine, 0.002, 0.05);
         }}},
        {"snd_lose", {1.0, [](Track& t) {
             const int notes[] = {72, 68, 65};
             // Every note sags by 0.3 of a semitone while it sounds.
             for (int i = 0; i < 3; ++i) tone(t, i * 0.22, 0.35, midiHz(notes[i]), midiHz(notes[i] - 0.3), 0.35, Wave::Triangle, 0.005, 0.25);
         }}},
        {"snd_pause", {0.3, [](Track& t) {
             tone(t, 0, 0.12, midiHz(79), midiHz(79), 0.4, Wave::Sine, 0.002, 0.05);
             tone(t, 0.1, 0.15, midiHz(72), midiHz(72), 0.4, Wave::Sine, 0.002, 0.06);
         }}},
        {"snd_praisement", {1.2, [](Track& t) {
             // Steps of 5 modulo 12 scatter the bells over one octave without repeating a pitch:
             // 84, 89, 94, 87, 92 and so on.
             for (int i = 0; i < 10; ++i) bell(t, i * 0.07, midiHz(84 + (i * 5) % 12), 0.5, 0.16, (i % 3 - 1) * 0.4);
             noise(t, 0, 1.0, 0.08, 0.7, 0.7, 0.4, 23, 0, true);
         }}},
        {"snd_resume", {0.3, [](Track& t) {
             tone(t, 0, 0.12, midiHz(72), midiHz(72), 0.4, Wave::Sine, 0.002, 0.05);
             tone(t, 0.1, 0.15, midiHz(79), midiHz(79), 0.4, Wave::Sine, 0.002, 0.06);
         }}},
        {"snd_right", {0.5, [](Track& t) { chime(t, 0, 79, 0.4); chime(t, 0.08, 84, 0.35); }}},
        {"snd_rise", {1.4, [](Track& t) {
             // Sweep and noise swell for 0.8 s without decay, and the chord starts exactly where
             // they stop.
             tone(t, 0, 0.8, 200, 1600, 0.25, Wave::Saw, 0.05, 0, 0, 0.01);
             noise(t, 0, 0.8, 0.15, 0.05, 0.6, 0, 31);
             for (int n : {72, 76, 79, 84}) tone(t, 0.8, 0.6, midiHz(n), midiHz(n), 0.15, Wave::Square, 0.005, 0.3);
         }}},
        {"snd_stage", {0.9, [](Track& t) {
             kick(t, 0, 0.6);
             snare(t, 0.15, 0.35, 41);
             for (int n : {67, 71, 74, 79}) tone(t, 0.3, 0.55, midiHz(n), midiHz(n), 0.12, Wave::Square, 0.005, 0.3);
         }}},
        {"snd_timebarload", {0.7, [](Track& t) {
             for (int i = 0; i < 8; ++i) tone(t, i * 0.07, 0.05, midiHz(72 + i * 2), midiHz(72 + i * 2), 0.3, Wave::Sine, 0.001, 0.02);
         }}},
        {"snd_timer", {0.15, [](Track& t) {
             noise(t, 0, 0.03, 0.5, 0.8, 0.8, 0.006, 53, 0, true);
             tone(t, 0, 0.05, 2400, 2400, 0.25, Wave::Sine, 0.001, 0.01);
         }}},
        {"snd_timesup", {1.0, [](Track& t) {
             for (int i = 0; i < 8; ++i) tone(t, i * 0.1, 0.09, i % 2 ? 900 : 1200, i % 2 ? 900 : 1200, 0.35, Wave::Square, 0.002, 0.05);
         }}},
        {"snd_tools", {0.5, [](Track& t) {
             tone(t, 0, 0.35, 600, 1800, 0.25, Wave::Sine, 0.005, 0.15);
             for (int i = 0; i < 5; ++i) bell(t, 0.05 + i * 0.05, midiHz(88 + i * 2), 0.25, 0.12);
         }}},
        {"snd_win", {0.8, [](Track& t) {
             const int notes[] = {76, 79, 84};
             for (int i = 0; i < 3; ++i) chime(t, i * 0.1, notes[i], 0.3);
         }}},
        {"Chester_bounce_4", {0.4, [](Track& t) {
             tone(t, 0, 0.35, 320, 120, 0.55, Wave::Triangle, 0.002, 0.12, 0, 0.08);
         }}},
        {"snd_bless_get", {1.0, [](Track& t) {
             const int notes[] = {72, 76, 79, 84, 79, 84};
             for (int i = 0; i < 6; ++i) tone(t, i * 0.08, 0.3, midiHz(notes[i]), midiHz(notes[i]), 0.25, Wave::Square, 0.004, 0.15);
             for (int i = 0; i < 6; ++i) bell(t, 0.5 + i * 0.05, midiHz(88 + i), 0.4, 0.1, (i % 2) ? 0.4 : -0.4);
         }}},
        {"snd_bless_roll", {0.09, [](Track& t) { tone(t, 0, 0.06, 1800, 1400, 0.45, Wave::Square, 0.001, 0.015); }}},
        {"snd_qiqiu", {0.18, [](Track& t) {
             noise(t, 0, 0.15, 0.9, 0.9, 0.3, 0.03, 61);
             tone(t, 0, 0.05, 400, 150, 0.4, Wave::Sine, 0.001, 0.02);
         }}},
        {"snd_qiexigua", {0.3, [](Track& t) { noise(t, 0, 0.26, 0.7, 0.05, 0.7, 0.12, 67); }}},
        {"pond_freeze_2", {0.8, [](Track& t) {
             // Twelve 30 ms bursts start 35 ms apart, each with its own seed, so they are heard as
             // separate crackles.
             for (int i = 0; i < 12; ++i) noise(t, i * 0.035, 0.03, 0.35, 0.8, 0.8, 0.008, static_cast<std::uint32_t>(70 + i), 0, true);
             for (int i = 0; i < 5; ++i) bell(t, 0.2 + i * 0.06, midiHz(91 + (i * 3) % 7), 0.45, 0.12);
         }}},
    };
    return table;
}
} // namespace

namespace {
// Turns "a/b/snd_btn.wav" into "snd_btn". The folder goes first, so that a dot in a folder name is
// not taken for the start of the extension.
std::string stemOf(const std::string& file) {
    std::string stem = file;
    const auto slash = stem.rfind('/');
    if (slash != std::string::npos) stem.erase(0, slash + 1);
    const auto dot = stem.rfind('.');
    if (dot != std::string::npos) stem.erase(dot);
    return stem;
}

// Both the test for a song and the source of its recipe. When it returns false the song is left
// untouched, so callers may read it only after true.
bool songFor(const std::string& stem, Song& song) {
    if (stem == "bg_sound") {
        // The menus: relaxed, C major, 112 bpm, 16 bars.
        song = {112, 16, {{60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}}, {72, 74, 76, 79, 81, 84}, 7, false};
        return true;
    }
    if (stem == "bg_scene") {
        // The round: brighter and busier, F major, 128 bpm, 16 bars.
        song = {128, 16, {{65, 69, 72}, {67, 71, 74}, {64, 67, 71}, {62, 65, 69}}, {72, 74, 77, 79, 81, 84}, 19, true};
        return true;
    }
    return false;
}

// Returns 1 to 5 for "snd_right1" to "snd_right5" and 0 for everything else. Plain "snd_right"
// also gives 0 and is found in the effect table instead.
int findNumber(const std::string& stem) {
    if (stem.rfind("snd_right", 0) == 0 && stem.size() == 10 && stem[9] >= '1' && stem[9] <= '5') return stem[9] - '0';
    return 0;
}

// Shared by frameCount() and make(), so the announced and rendered lengths of a find agree.
constexpr double kFindSeconds = 0.55;
} // namespace

// Works out the length without synthesizing; an unknown name gives 0. Frames are counted per
// channel, so a stereo song holds twice as many samples: "bg_scene" is 4 * 60 / 128 * 16 = 30 s,
// or 1,323,000 frames.
long SoundSynth::frameCount(const std::string& file) {
    const std::string stem = stemOf(file);
    Song song;
    if (songFor(stem, song)) return static_cast<long>(4 * 60.0 / song.bpm * song.bars * kRate);
    if (findNumber(stem)) return static_cast<long>(kFindSeconds * kRate);
    const auto it = effects().find(stem);
    return it == effects().end() ? 0 : static_cast<long>(it->second.seconds * kRate);
}

// Unknown names also give 1, so this cannot tell whether a sound exists.
int SoundSynth::channelsOf(const std::string& file) {
    Song song;
    return songFor(stemOf(file), song) ? 2 : 1;
}

// Returns false for an unknown name; by then the rate is already set, but channels and samples are
// untouched.
bool SoundSynth::make(const std::string& file, Sound& out) {
    const std::string stem = stemOf(file);
    out.rate = kRate;
    Song song;
    if (songFor(stem, song)) {
        out.channels = 2;
        out.pcm = music(song);
        return true;
    }
    if (const int n = findNumber(stem)) {
        // Finds one to five climb a major pentatonic, so the fifth sounds like an arrival.
        const int steps[5] = {72, 74, 76, 79, 84};
        Track t(kFindSeconds);
        chime(t, 0, steps[n - 1], 0.4);
        // A second, softer chime follows 70 ms later a fifth higher; the third find plays 76, then
        // 83.
        chime(t, 0.07, steps[n - 1] + 7, 0.25);
        out.channels = 1;
        out.pcm = finish(t);
        return true;
    }
    const auto it = effects().find(stem);
    if (it == effects().end()) return false;
    // Effects get a mono track without wrapping, unlike the songs.
    Track t(it->second.seconds);
    it->second.draw(t);
    out.channels = 1;
    out.pcm = finish(t);
    return true;
}
