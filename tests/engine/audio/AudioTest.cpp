// The null audio backend records what the game asked for, in order.
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioBackend.h"

#include <gtest/gtest.h>

// A single run through the shared Audio instance drives the null backend, and its recorder's log
// is then compared with a list of expected calls. The comparison starts at entry zero, so the
// order of the calls here must match the list.
TEST(Audio, NullBackendRecordsEveryCall)
{
    ke::Audio& audio = ke::Audio::getInstance();
    audio.useNullBackend();
    ke::NullAudioBackend* rec = audio.recorder();
    ASSERT_NE(rec, nullptr);
    audio.preloadEffect("raw/snd_btn.mp3");
    audio.playBackgroundMusic("raw/bg_sound.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    unsigned a = audio.playEffect("raw/snd_btn.mp3");
    unsigned b = audio.playEffect("raw/snd_ding.mp3", true);
    EXPECT_NE(a, b);
    audio.stopAllEffects();
    audio.stopBackgroundMusic();
    EXPECT_EQ(rec->currentMusic(), "");
    // Each entry holds operation, file and loop flag; calls without a file record an empty name
    // and false. The isBackgroundMusicPlaying() queries add no entry.
    const std::vector<ke::AudioCall> expected = {
        {"preloadEffect", "raw/snd_btn.mp3", false}, {"playMusic", "raw/bg_sound.mp3", true},
        {"pauseMusic", "", false},                  {"resumeMusic", "", false},
        {"playEffect", "raw/snd_btn.mp3", false},    {"playEffect", "raw/snd_ding.mp3", true},
        {"stopAllEffects", "", false},               {"stopMusic", "", false},
    };
    // A length mismatch ends the test here, before the loop could index past the shorter list.
    ASSERT_EQ(rec->calls().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(rec->calls()[i], expected[i]) << "call " << i << ": " << rec->calls()[i].op << " "
                                                << rec->calls()[i].file;
}
