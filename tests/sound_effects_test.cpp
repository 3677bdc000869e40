// The effect bank and PlaySfx against the null audio layer, which records every call.
#include "audio/sound_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "audio_test_support.h"
#include "engine/debug_log.h"
#include "platform/files.h"

namespace {

using platform::AudioCallKind;

// Gives each test a bank with just two sounds, 1 and 98, so every other number stands for a
// missing file. Tests play effects and then read back the recorded calls of the audio layer to see
// which channel, rate, gain and pan were used.
class SoundEffectsTest : public ::testing::Test {
  protected:
    // As a member it is created before SetUp and destroyed after TearDown, so the wave files exist
    // for as long as the bank may be in use.
    ScratchFolder folder{"sfx"};
    void SetUp() override {
        ASSERT_FALSE(folder.path.empty());
        ResetAudioWorld();
        ASSERT_TRUE(WriteWave("001.wav", 500));
        ASSERT_TRUE(WriteWave("098.wav", 50));
        LoadSoundEffects();
        // A table entry of 0 means no sound. Stopping here keeps later tests from failing for the
        // wrong reason, with every PlaySfx silent.
        ASSERT_NE(SoundTable[1], 0);
        // Drops the calls made while loading, so the counts in the tests start from zero.
        platform::ClearRecordedAudioCalls();
    }
    void TearDown() override { ResetAudioWorld(); }
};

// The ring has 236 places, 20 to 255, and the cursor moves on before it is used. The first play
// therefore lands on 21, the 235th on 255, the 236th on 20 and the 237th on 21 again.
TEST_F(SoundEffectsTest, RingRunsFrom21To255ThenWrapsTo20AndCutsTheOldest) {
    std::vector<int> cursors;
    for (int n = 1; n <= 237; ++n) {
        PlaySfx(1, 1, 1, 0);
        cursors.push_back(SfxChannelCursor);
    }
    EXPECT_EQ(cursors[0], 21);
    EXPECT_EQ(cursors[234], 255);
    EXPECT_EQ(cursors[235], 20);
    EXPECT_EQ(cursors[236], 21);
    // The first effect was still playing when the ring came back to it: cut and replaced.
    const auto releases = CallsOf(AudioCallKind::Release);
    ASSERT_EQ(releases.size(), 1u);
    // One channel per play: the 237th gets a new one as well, in place of the one released from
    // slot 21.
    EXPECT_EQ(CallsOf(AudioCallKind::Allocate).size(), 237u);
    EXPECT_NE(AudioChannels[21], 0);

    // Once every effect has finished, each slot plays on its own channel again.
    platform::SleepMs(600);
    platform::ClearRecordedAudioCalls();
    // Exactly one full round, so each slot is used once more and nothing but a Resume per play is
    // needed.
    for (int n = 0; n < 236; ++n) PlaySfx(1, 1, 1, 0);
    EXPECT_TRUE(CallsOf(AudioCallKind::Allocate).empty());
    EXPECT_TRUE(CallsOf(AudioCallKind::Release).empty());
    EXPECT_EQ(CallsOf(AudioCallKind::Resume).size(), 236u);
}

// Rate is held to 0.25 to 4, volume to 0 to 1 and pan to -1 to 1. Every comparison with
// not-a-number is false, so the order of the tests inside the clamp decides which limit such a
// value gets; a rewritten clamp has to keep giving the lower one.
TEST_F(SoundEffectsTest, ArgumentsAreClampedNotANumberIncluded) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float rate, volume, pan;
        float wantRate, wantGain, wantPan;
    } cases[] = {
        {1, 1.5f, 0, 1, 0.25f, 0},      // volume 1.5 plays as 1: Sound 50 x Master 50 / 10000
        {0.1f, 1, 0, 0.25f, 0.25f, 0},  // too slow
        {8, 1, 0, 4, 0.25f, 0},         // too fast
        {1, 1, -3, 1, 0.25f, -1},       // fully left
        {1, -2, 3, 1, 0, 1},            // negative volume is silence; fully right
        {nan, nan, nan, 0.25f, 0, -1},  // not-a-number takes the lower replacement
        {2, 0.5f, 0.25f, 2, 0.125f, 0.25f},
    };
    for (const Case& c : cases) {
        platform::ClearRecordedAudioCalls();
        PlaySfx(1, c.rate, c.volume, c.pan);
        const auto rates = CallsOf(AudioCallKind::Rate);
        const auto volumes = CallsOf(AudioCallKind::Volume);
        const auto pans = CallsOf(AudioCallKind::Pan);
        // One call of each kind per play is also what makes reading element 0 below valid.
        ASSERT_EQ(rates.size(), 1u);
        ASSERT_EQ(volumes.size(), 1u);
        ASSERT_EQ(pans.size(), 1u);
        EXPECT_FLOAT_EQ(rates[0].value, c.wantRate) << c.rate;
        EXPECT_FLOAT_EQ(volumes[0].value, c.wantGain) << c.volume;
        EXPECT_FLOAT_EQ(pans[0].value, c.wantPan) << c.pan;
    }
}

// Sound 0 stops the effect before it takes a channel, while Master 0 lets it run at gain 0 and use
// up a place in the ring. The two must not be merged into one early return.
TEST_F(SoundEffectsTest, SilencedOrMissingEffectsLeaveTheRingAlone) {
    struct Case {
        const char* what;
        int sound, master, id;
        bool plays;
    } cases[] = {
        {"Sound 0", 0, 50, 1, false},       {"Master 0 plays at gain 0", 50, 0, 1, true},
        {"missing file", 50, 50, 2, false}, {"id 0", 50, 50, 0, false},
        {"id 201", 50, 50, 201, false},     {"negative id", 50, 50, -4, false},
    };
    for (const Case& c : cases) {
        Settings[SettingSound] = c.sound;
        Settings[SettingMaster] = c.master;
        const int before = SfxChannelCursor;
        platform::ClearRecordedAudioCalls();
        PlaySfx(c.id, 1, 1, 0);
        EXPECT_EQ(SfxChannelCursor != before, c.plays) << c.what;
        EXPECT_EQ(CallsOf(AudioCallKind::Resume).size(), c.plays ? 1u : 0u) << c.what;
        if (c.plays) {
            // Element 0 exists only if the effect played, hence the check around it.
            EXPECT_FLOAT_EQ(CallsOf(AudioCallKind::Volume)[0].value, 0) << c.what;
        }
    }
}

TEST_F(SoundEffectsTest, VariedPlayDrawsPanThenDetuneFromTheSharedSource) {
    // Draws the expected values first from the same seed that the plays use below, so the order of
    // these four lines fixes the order of the draws inside PlaySfxVaried.
    SeedRandom(777);
    const double pan1 = RandomRange(-0.4, 0.4);
    const double detune1 = RandomRange(-0.001, 0.001);
    const double pan2 = RandomRange(-0.4, 0.4);
    const double detune2 = RandomRange(-0.001, 0.001);
    const int32_t after = RandomState;

    // Back to the same start, so the two plays must come upon the very same four numbers.
    SeedRandom(777);
    PlaySfxVaried(1, 1);
    PlaySfxVaried(1, 2);
    EXPECT_EQ(RandomState, after);  // four values, nothing more
    const auto pans = CallsOf(AudioCallKind::Pan);
    const auto rates = CallsOf(AudioCallKind::Rate);
    ASSERT_EQ(pans.size(), 2u);
    EXPECT_FLOAT_EQ(pans[0].value, static_cast<float>(pan1));
    EXPECT_FLOAT_EQ(pans[1].value, static_cast<float>(pan2));
    EXPECT_FLOAT_EQ(rates[0].value, static_cast<float>(1 + detune1));
    // The detune is added to the rate and not multiplied with it: the second play asks for 2 and
    // gets 2 + detune2.
    EXPECT_FLOAT_EQ(rates[1].value, static_cast<float>(2 + detune2));
    EXPECT_FLOAT_EQ(CallsOf(AudioCallKind::Volume)[0].value, 0.25f);

    // A missing effect still draws its two values: gameplay randomness stays in step.
    SeedRandom(777);
    PlaySfxVaried(2, 1);
    PlaySfxVaried(2, 1);
    EXPECT_EQ(RandomState, after);
}

TEST_F(SoundEffectsTest, LoadingLogsEveryFileFoundAndSkipsDamagedOnes) {
    // Empties the bank that SetUp loaded, so the first load below has nothing to free and the Free
    // count at the end belongs to the reload alone.
    ResetSoundEffects();
    platform::ClearRecordedAudioCalls();
    const std::vector<uint8_t> good = WaveBytes(2205);
    // Cut short at the end, so the header announces more sound data than the file holds.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 1000);
    // A whole header with no samples after it, which counts as damaged too.
    std::vector<uint8_t> empty = WaveBytes(0);
    std::vector<uint8_t> wrongHeader = good;
    // Breaks the first letter of the tag that a wave file must begin with.
    wrongHeader[0] = 'X';
    ASSERT_TRUE(WriteBytes("005.wav", truncated));
    ASSERT_TRUE(WriteBytes("007.wav", empty));
    ASSERT_TRUE(WriteBytes("200.wav", wrongHeader));
    ASSERT_TRUE(WriteBytes("201.wav", good));  // beyond the bank

    OpenDebugLog();
    LoadSoundEffects();
    CloseDebugLog();
    std::vector<std::string> log;
    ASSERT_TRUE(platform::ReadTextLines("Debug.txt", log));
    // Each damaged file is named once, right after its number; each missing one the game plays
    // in its place (numbers it never plays, like 9 or 199, may be left out).
    const std::vector<std::string> expected = {"Loading Sound effects",
                                               "\tSFX(1)",
                                               "\tCould not find 002.wav",
                                               "\tCould not find 003.wav",
                                               "\tCould not find 004.wav",
                                               "\tSFX(5)",
                                               "\tCould not read 005.wav",
                                               "\tCould not find 006.wav",
                                               "\tSFX(7)",
                                               "\tCould not read 007.wav",
                                               "\tCould not find 008.wav",
                                               "\tCould not find 010.wav",
                                               "\tCould not find 011.wav",
                                               "\tCould not find 012.wav",
                                               "\tCould not find 013.wav",
                                               "\tCould not find 017.wav",
                                               "\tCould not find 019.wav",
                                               "\tCould not find 020.wav",
                                               "\tCould not find 022.wav",
                                               "\tCould not find 023.wav",
                                               "\tCould not find 024.wav",
                                               "\tCould not find 027.wav",
                                               "\tCould not find 028.wav",
                                               "\tCould not find 029.wav",
                                               "\tCould not find 032.wav",
                                               "\tCould not find 033.wav",
                                               "\tCould not find 035.wav",
                                               "\tCould not find 036.wav",
                                               "\tCould not find 037.wav",
                                               "\tCould not find 038.wav",
                                               "\tSFX(98)",
                                               "\tSFX(200)",
                                               "\tCould not read 200.wav",
                                               "Sounds loaded",
                                               ""};
    EXPECT_EQ(log, expected);
    EXPECT_NE(SoundTable[1], 0);
    EXPECT_NE(SoundTable[98], 0);
    EXPECT_EQ(SoundTable[5], 0);
    EXPECT_EQ(SoundTable[7], 0);
    EXPECT_EQ(SoundTable[200], 0);

    // A reload replaces the bank rather than holding it twice.
    const auto loadsBefore = CallsOf(AudioCallKind::Load).size();
    LoadSoundEffects();
    // Only sounds 1 and 98 reach the audio layer. The three damaged files are turned away before a
    // Load call is made for them.
    EXPECT_EQ(CallsOf(AudioCallKind::Load).size() - loadsBefore, 2u);
    // The two sounds of the first load are given back, one Free for each new Load.
    EXPECT_EQ(CallsOf(AudioCallKind::Free).size(), 2u);
}

// The chime has a fixed channel outside the effect ring but shares the volume formula: 80 times 40
// over 10000 is 0.32. It is played as recorded, so no pan or rate is set.
TEST_F(SoundEffectsTest, StartupChimeGetsItsOwnChannelAtTheEffectVolume) {
    ASSERT_TRUE(WriteWave("badgeget.wav", 800));
    Settings[SettingSound] = 80;
    Settings[SettingMaster] = 40;
    LoadBadgeJingle();
    ASSERT_NE(BadgeJingle, 0);
    PlayStartupChime();
    ASSERT_NE(AudioChannels[ChimeChannel], 0);
    EXPECT_TRUE(platform::ChannelPlaying(AudioChannels[ChimeChannel]));
    ASSERT_EQ(CallsOf(AudioCallKind::Volume).size(), 1u);
    EXPECT_FLOAT_EQ(CallsOf(AudioCallKind::Volume)[0].value, 0.32f);
    EXPECT_TRUE(CallsOf(AudioCallKind::Pan).empty());
    EXPECT_TRUE(CallsOf(AudioCallKind::Rate).empty());
    EXPECT_EQ(SfxChannelCursor, FirstSfxChannel);  // the ring is not used
}

// Hand-edited volumes far past 100: their product no longer fits an int, and must still give
// the loudest gain (the channel clamps at 1), not the silence or whisper of an overflow.
TEST_F(SoundEffectsTest, HugeVolumeSettingsGiveTheirProductNotAnOverflow) {
    ASSERT_TRUE(WriteWave("badgeget.wav", 800));
    LoadBadgeJingle();
    const struct {
        int sound, master;
        float gain;
    } cases[] = {
        {50000, 50000, 1.0f},
        {2147483647, 2147483647, 1.0f},
        {150, 50, 0.75f},
        {50000, 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sound);
        Settings[SettingSound] = c.sound;
        Settings[SettingMaster] = c.master;
        platform::ClearRecordedAudioCalls();
        PlaySfx(1, 1, 1, 0);
        PlayStartupChime();
        const auto volumes = CallsOf(AudioCallKind::Volume);
        ASSERT_EQ(volumes.size(), 2u);
        // Recorded in call order: first the effect, then the chime, and both have to follow the
        // same formula.
        EXPECT_FLOAT_EQ(volumes[0].value, c.gain);
        EXPECT_FLOAT_EQ(volumes[1].value, c.gain);
    }
}

}  // namespace
