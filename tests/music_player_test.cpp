// The music player on the null audio layer and the virtual clock: phrases, positions, mutes,
// lead-ins, timing, determinism and bad scripts.
#include "audio/music_player.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "audio_test_support.h"

namespace {

using platform::AudioCallKind;

constexpr const char* SmallTune =
    "[DRUMS]\n\"1.3.2.3.\"\n\"3333\"\n\"1..5..6.\"\n"
    "[CHORDS]\n\"qqqqwwww\"\n\"vvbbqqqq\"\n\"nnnn\"\n"
    "[BASS]\n\"q.q.b.i.\"\n\"qq..\"\n"
    "[MELODY]\nStretch = Random+\n\"i.o.t...\"\n\"]..i\"\n\"t.w.q.\"\n"
    "[ACCOMPANY]\n\"q.t.i.t.\"\n\"i...\"\n";

struct Strike {
    int slot;  // the sample table slot struck (0 = an empty one)
    float rate;
    bool operator==(const Strike& other) const { return slot == other.slot && rate == other.rate; }
};

class MusicPlayerTest : public ::testing::Test {
  protected:
    ScratchFolder folder{"music"};
    int frame = 0;

    void SetUp() override {
        ASSERT_FALSE(folder.path.empty());
        ResetAudioWorld();
        ASSERT_EQ(mkdir("music", 0755), 0);
        char name[64];
        for (int kit = 1; kit <= 4; ++kit) {
            for (int n = 1; n <= 8; ++n) {
                std::snprintf(name, sizeof name, "music/d%d-%d.wav", kit, n);
                ASSERT_TRUE(WriteWave(name, 120));
            }
        }
        for (const char* group : {"bass", "lead", "accompany"}) {
            for (int n = 1; n <= 3; ++n) {
                std::snprintf(name, sizeof name, "music/%s%02d.wav", group, n);
                ASSERT_TRUE(WriteWave(name, 1000));
            }
        }
        WriteScript("Small", SmallTune);
        LoadMusicFiles();
    }
    void TearDown() override { ResetAudioWorld(); }

    void WriteScript(const std::string& tune, const std::string& text) {
        std::ofstream("music/" + tune + ".ini") << text;
    }

    // Frames at 60 per second on the virtual clock, each ending with the music's update.
    void RunFrames(int count) {
        for (int i = 0; i < count; ++i, ++frame) {
            platform::SetVirtualTime(frame * 1000 / 60);
            UpdateMusic();
        }
    }

    // What was struck, by sample slot: the handles change when kits are reloaded, slots do not.
    std::vector<Strike> Strikes() {
        std::map<platform::SoundHandle, int> slots;
        for (int slot = 0; slot < MusicSampleSlots; ++slot) {
            if (MusicSamples[slot] != 0) slots[MusicSamples[slot]] = slot;
        }
        std::vector<Strike> strikes;
        for (const platform::AudioCall& call : platform::RecordedAudioCalls()) {
            if (call.kind == AudioCallKind::Cue) strikes.push_back({slots[call.sound], 0});
            if (call.kind == AudioCallKind::Rate && !strikes.empty()) {
                strikes.back().rate = call.value;
            }
        }
        return strikes;
    }
};

TEST_F(MusicPlayerTest, SameSeedGivesTheSameNotes) {
    std::vector<Strike> runs[2];
    for (int run = 0; run < 2; ++run) {
        // The game's random state differs between the two starts: only the kits may change.
        SeedRandom(run == 0 ? 5 : 99999);
        platform::ClearRecordedAudioCalls();
        StartSong("Small", 31337, 100);
        ASSERT_TRUE(MusicPlaying);
        RunFrames(2000);
        runs[run] = Strikes();
    }
    EXPECT_GT(runs[0].size(), 300u);
    EXPECT_EQ(runs[0], runs[1]);

    platform::ClearRecordedAudioCalls();
    StartSong("Small", 31338, 100);
    RunFrames(2000);
    EXPECT_NE(Strikes(), runs[0]);
}

// A song started just before the clock's largest reading, or at it (as a replayed
// "clock 2147483647" starts one), plays on across the wrap exactly as one started at 0.
TEST_F(MusicPlayerTest, TheClocksWrapChangesNoNote) {
    constexpr int64_t Wrap = int64_t{1} << 31;
    const int64_t starts[] = {0, Wrap - 10000, Wrap - 1};
    std::vector<Strike> played[3];
    for (int run = 0; run < 3; ++run) {
        SeedRandom(5);  // the same kits every time
        platform::ClearRecordedAudioCalls();
        platform::SetVirtualTime(static_cast<int>(starts[run]));
        StartSong("Small", 31337, 100);
        for (int i = 1; i < 2000; ++i) {
            platform::SetVirtualTime(static_cast<int>((starts[run] + i * 1000 / 60) % Wrap));
            UpdateMusic();
        }
        played[run] = Strikes();
    }
    EXPECT_GT(played[0].size(), 300u);
    EXPECT_EQ(played[1], played[0]);
    EXPECT_EQ(played[2], played[0]);
}

TEST_F(MusicPlayerTest, Tempo105StepsEvery52Ms) {
    StartSong("Small", 1, 105);
    EXPECT_EQ(StepMs, 52);
    std::vector<int> stepTimes;
    int lastStep = Step, barStart = -1, barEnd = -1, startBarCount = BarCount;
    for (int t = 0; t < 8000; ++t) {
        platform::SetVirtualTime(t);
        UpdateMusic();
        if (Step != lastStep) stepTimes.push_back(t);
        if (Step == 0 && lastStep != 0) {
            if (BarCount == startBarCount + 1 && barStart < 0) barStart = t;
            if (BarCount == startBarCount + 2 && barEnd < 0) barEnd = t;
        }
        lastStep = Step;
    }
    ASSERT_GT(stepTimes.size(), 100u);
    EXPECT_EQ(stepTimes[0], 251);  // the first step comes a quarter second after the start
    for (size_t i = 1; i < stepTimes.size(); ++i) EXPECT_EQ(stepTimes[i] - stepTimes[i - 1], 52);
    EXPECT_EQ(barEnd - barStart, 3328);
}

TEST_F(MusicPlayerTest, PhrasesLastAsManyBarsAsTheProgressionHasWholeGroupsOfFour) {
    const struct {
        const char* chords;
        int bars;
    } cases[] = {
        {"qqqqwwwwee", 2}, {"qqqqwwww", 2}, {"qqqq", 1}, {"qq", 1}, {"qqqqwwwwvvvvbbbbn", 4}};
    for (const auto& c : cases) {
        WriteScript("Chords", std::string("[CHORDS]\n\"") + c.chords + "\"\n[BASS]\n\"q\"\n");
        StartSong("Chords", 7, 100);
        ASSERT_EQ(ChordProgression, c.chords);
        // Bar runs 1..bars inside a phrase, then a new phrase begins at 1.
        std::vector<int> bars = {Bar};
        for (int i = 0; i < 2 * c.bars; ++i) {
            NextBar();
            bars.push_back(Bar);
        }
        std::vector<int> expected;
        for (int round = 0; round < 2; ++round) {
            for (int b = 1; b <= c.bars; ++b) expected.push_back(b);
        }
        expected.push_back(1);
        EXPECT_EQ(bars, expected) << c.chords;
    }
}

TEST_F(MusicPlayerTest, PhrasePositionRaisesLastEighthAndLastChord) {
    const struct {
        const char* chords;
        int step, bar;
        bool lastEighth, lastChord;
        float chord;
    } cases[] = {
        {"qqqqwwwe", 56, 2, true, false, 1.26f},  // the phrase's last 8 steps
        {"qqqqwwwe", 63, 2, true, false, 1.26f},
        {"qqqqwwwe", 48, 2, false, true, 1.26f},  // the 8 steps before them
        {"qqqqwwwe", 55, 2, false, true, 1.26f},
        {"qqqqwwwe", 47, 2, false, false, 1.122f},
        {"qqqqwwwe", 63, 1, false, false, 1.0f},
        {"qqqqwwwe", 0, 1, false, false, 1.0f},
        {"qqqqwwwwee", 63, 2, false, false, 1.122f},  // the last two characters never come
        {"", 0, 1, true, false, 0},                   // no progression: nothing to play on
    };
    for (const auto& c : cases) {
        const float chord = PhrasePosition(c.step, c.bar, c.chords);
        EXPECT_EQ(LastEighth, c.lastEighth) << c.chords << " " << c.step << "/" << c.bar;
        EXPECT_EQ(LastChord, c.lastChord) << c.chords << " " << c.step << "/" << c.bar;
        EXPECT_FLOAT_EQ(chord, c.chord) << c.chords << " " << c.step << "/" << c.bar;
    }
}

TEST_F(MusicPlayerTest, MutedVoicesLeadIntoTheNextPhrase) {
    const struct {
        int mute, next, leadIn;
        bool lastChord, lastEighth;
        bool sounds;
    } cases[] = {
        {0, 1, 1, false, false, true},  // unmuted plays
        {1, 1, 1, true, false, false},  // stays muted next phrase: no lead-in
        {1, 0, 1, false, false, false},
        {1, 0, 1, true, false, true},  // lead-in 1 comes in over the last chord
        {1, 0, 2, true, false, false},
        {1, 0, 2, false, true, true},  // either kind over the last eighth
        {1, 0, 1, false, true, true},
    };
    for (const auto& c : cases) {
        MuteNow[VoiceLead] = c.mute;
        MuteNext[VoiceLead] = c.next;
        LeadIn[VoiceLead] = c.leadIn;
        LastChord = c.lastChord;
        LastEighth = c.lastEighth;
        EXPECT_EQ(VoiceSounds(VoiceLead), c.sounds)
            << c.mute << c.next << c.leadIn << c.lastChord << c.lastEighth;
    }
}

TEST_F(MusicPlayerTest, ANewPhraseNeverMutesBothDrumsOrBothBassAndLead) {
    int bothDrumsDrawn = 0, bothBassLeadDrawn = 0;
    for (int seed = 1; seed <= 40; ++seed) {
        StartSong("Small", seed, 100);
        for (int bar = 0; bar < 30; ++bar) {
            // The next mutes become the current ones when this bar begins a phrase.
            const bool drums = MuteNext[VoiceDrumA] == 1 && MuteNext[VoiceDrumB] == 1;
            const bool bassLead = MuteNext[VoiceBass] == 1 && MuteNext[VoiceLead] == 1;
            const int barCount = BarCount;
            NextBar();
            ASSERT_EQ(BarCount, barCount + 1);
            if (Bar != 1) continue;
            // Both drawn muted: exactly one comes back.
            if (drums) {
                EXPECT_EQ(MuteNow[VoiceDrumA] + MuteNow[VoiceDrumB], 1);
            }
            if (bassLead) {
                EXPECT_EQ(MuteNow[VoiceBass] + MuteNow[VoiceLead], 1);
            }
            EXPECT_LT(MuteNow[VoiceDrumA] + MuteNow[VoiceDrumB], 2);
            EXPECT_LT(MuteNow[VoiceBass] + MuteNow[VoiceLead], 2);
            bothDrumsDrawn += drums;
            bothBassLeadDrawn += bassLead;
        }
    }
    EXPECT_GT(bothDrumsDrawn, 0);
    EXPECT_GT(bothBassLeadDrawn, 0);
}

TEST_F(MusicPlayerTest, NotesPlayAtChordTimesNoteAndFadeAtTheirDecay) {
    WriteScript("Octave", "[CHORDS]\n\"qqqq\"\n[BASS]\n\"i\"\n[ACCOMPANY]\n\"q\"\n");
    Settings[SettingMusic] = 80;
    Settings[SettingMaster] = 50;
    StartSong("Octave", 3, 100);
    MuteNow[VoiceBass] = MuteNow[VoiceAccompany] = 0;
    platform::ClearRecordedAudioCalls();
    RunFrames(17);  // the first step, at 251 ms
    const auto rates = CallsOf(AudioCallKind::Rate);
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_FLOAT_EQ(rates[0].value, 2.0f);
    EXPECT_FLOAT_EQ(rates[1].value, 1.0f);
    const auto volumes = CallsOf(AudioCallKind::Volume);
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_FLOAT_EQ(volumes[0].value, 0.4f);  // Music x Master / 100 / 100
    EXPECT_FLOAT_EQ(volumes[1].value, 0.2f);  // accompaniment: / 100 / 200
    const auto pans = CallsOf(AudioCallKind::Pan);
    EXPECT_FLOAT_EQ(pans[0].value, -0.15f);
    EXPECT_FLOAT_EQ(pans[1].value, 0.15f);

    // The next frame fades the bass by its phrase's decay.
    platform::ClearRecordedAudioCalls();
    RunFrames(1);
    const PitchedGroup& bass = MusicGroups[0];
    const float decay = bass.decays[bass.decayVariant];
    EXPECT_GE(decay, 0.09f);
    EXPECT_LT(decay, 0.14f);
    const auto fades = CallsOf(AudioCallKind::Volume);
    ASSERT_GE(fades.size(), 1u);
    EXPECT_FLOAT_EQ(fades[0].value, 0.4f * (1 - decay));

    // Hand-edited volumes whose product overflows an int still give their product.
    Settings[SettingMusic] = Settings[SettingMaster] = 50000;
    StartSong("Octave", 3, 100);
    MuteNow[VoiceBass] = MuteNow[VoiceAccompany] = 0;
    platform::ClearRecordedAudioCalls();
    RunFrames(17);
    // The notes start at full volume (the channels clamp at 1); an overflow would have made them
    // start silent.
    int fullVolume = 0;
    for (const auto& call : CallsOf(AudioCallKind::Volume)) fullVolume += call.value == 1.0f;
    EXPECT_GE(fullVolume, 2);
}

TEST_F(MusicPlayerTest, APlayingSongFollowsTheVolumeSettingsAtOnce) {
    // Drums that ring for seconds, struck once a bar, under a bass note; every voice sounds.
    char name[64];
    for (int kit = 1; kit <= 4; ++kit) {
        for (int n = 1; n <= 8; ++n) {
            std::snprintf(name, sizeof name, "music/d%d-%d.wav", kit, n);
            ASSERT_TRUE(WriteWave(name, 3000));
        }
    }
    WriteScript("Ring", "[DRUMS]\n\"1...............\"\n[CHORDS]\n\"qqqq\"\n[BASS]\n\"q\"\n");
    for (const int setting : {SettingMusic, SettingMaster}) {
        Settings[SettingMusic] = 80;
        Settings[SettingMaster] = 50;
        StartSong("Ring", 3, 100);
        for (int k = 0; k < MuteEntries; ++k) MuteNow[k] = 0;
        RunFrames(17);  // the first step strikes drums and bass
        for (const int voice : {VoiceDrumA, VoiceBass}) {
            ASSERT_TRUE(platform::ChannelPlaying(AudioChannels[voice])) << voice;
        }
        // Turned down between strikes: the very next frame has both voices silent.
        Settings[setting] = 0;
        platform::ClearRecordedAudioCalls();
        RunFrames(1);
        EXPECT_TRUE(CallsOf(AudioCallKind::Cue).empty());
        for (const int voice : {VoiceDrumA, VoiceBass}) {
            bool silenced = false;
            for (const auto& call : CallsOf(AudioCallKind::Volume)) {
                silenced = silenced || (call.channel == AudioChannels[voice] && call.value == 0);
            }
            EXPECT_TRUE(silenced) << "voice " << voice << ", setting " << setting;
        }
    }
}

TEST_F(MusicPlayerTest, StopSongReleasesTheMusicChannels) {
    StartSong("Small", 11, 100);
    RunFrames(300);
    AudioChannels[FirstSfxChannel] = platform::AllocateChannel();
    platform::ClearRecordedAudioCalls();
    StopSong();
    EXPECT_FALSE(MusicPlaying);
    for (int slot = 0; slot <= LastMusicChannel; ++slot) EXPECT_EQ(AudioChannels[slot], 0);
    EXPECT_NE(AudioChannels[FirstSfxChannel], 0);
    EXPECT_FALSE(CallsOf(AudioCallKind::Release).empty());
    platform::ClearRecordedAudioCalls();
    RunFrames(100);
    EXPECT_TRUE(platform::RecordedAudioCalls().empty());
}

TEST_F(MusicPlayerTest, BadScriptsAndSampleSetsPlaySilentlyInsteadOfFailing) {
    const struct {
        const char* what;
        const char* script;
        bool plays;
    } cases[] = {
        {"missing script", nullptr, false},
        {"empty file", "", true},
        {"empty pools", "[DRUMS]\n[CHORDS]\n[BASS]\n", true},
        {"zero-length patterns", "[DRUMS]\n\"\"\n[CHORDS]\n\"\"\n[BASS]\n\"\"\n[MELODY]\n\"\"\n",
         true},
        {"rest chords", "[CHORDS]\n\"zzzz    \"\n[BASS]\n\"qqqq\"\n", true},
        {"binary", "\"\x01\x02\xff\n[DRUMS]\n\"\x80\x81\"\n[CHORDS]\n\"\x90\x00\"\n", true},
    };
    for (const auto& c : cases) {
        if (c.script) WriteScript("Bad", c.script);
        if (!c.script) std::remove("music/Bad.ini");
        StartSong("Bad", 5, 100);
        EXPECT_EQ(MusicPlaying, c.plays) << c.what;
        EXPECT_NE(MusicSamples[KitASlot], 0) << c.what;  // the kits are loaded all the same
        RunFrames(600);
    }

    // Groups of one sample or none: no endless redraw, silent strikes where nothing is.
    for (const char* group : {"bass", "lead"}) {
        for (int n = 2; n <= 3; ++n) {
            char name[64];
            std::snprintf(name, sizeof name, "music/%s%02d.wav", group, n);
            std::remove(name);
        }
    }
    std::remove("music/lead01.wav");
    LoadMusicFiles();
    EXPECT_EQ(MusicGroups[0].count, 1);
    EXPECT_EQ(MusicGroups[1].count, 0);
    StartSong("Small", 8, 100);
    EXPECT_EQ(MusicGroups[0].choices[0], 1);
    EXPECT_EQ(MusicGroups[0].choices[1], 1);
    RunFrames(2000);
    EXPECT_TRUE(MusicPlaying);
}

TEST_F(MusicPlayerTest, TuneNamesCannotLeaveTheMusicFolder) {
    std::ofstream("Escape.ini") << SmallTune;
    StartSong("../Escape", 1, 100);
    EXPECT_FALSE(MusicPlaying);
}

}  // namespace
