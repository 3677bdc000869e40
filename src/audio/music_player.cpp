#include "audio/music_player.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "audio/sound_effects.h"
#include "engine/debug_log.h"
#include "engine/folders.h"
#include "engine/random_source.h"
#include "engine/replay.h"
#include "engine/settings.h"
#include "platform/clock.h"
#include "platform/files.h"

platform::SoundHandle MusicSamples[MusicSampleSlots] = {};
PitchedGroup MusicGroups[PitchedGroups];
MusicScript SongScript;
int DrumKits[2] = {1, 3};

int MusicSeed = 0;
int StepMs = 0;
int NextStepTime = 0;
int Step = -1;
int Bar = -1;
int BarCount = -1;
bool MusicPlaying = false;

std::string ChordProgression;
std::string VoicePatterns[MusicVoices];
int MuteNow[MuteEntries] = {};
int MuteNext[MuteEntries] = {};
int LeadIn[MuteEntries] = {};
int DrumSteps[2][StepsPerBar] = {};
float NoteSteps[PitchedGroups][StepsPerBar] = {};
float VoiceGains[MusicVoices] = {};
bool LastEighth = false, LastChord = false;

namespace {

constexpr int WrappedClockMs = 123456;
const char* const GroupNames[PitchedGroups] = {"bass", "lead", "accompany"};
const int GroupSlots[PitchedGroups] = {BassSlot, LeadSlot, AccompanySlot};
const int MusicSections[MusicVoices] = {SectionDrums, SectionDrums, SectionBass, SectionMelody,
                                        SectionAccompany};
const int PatternSeeds[MusicVoices] = {3, 7, 13, 19, 29};
const float DecayLow[PitchedGroups] = {0.09f, 0.055f, 0.08f};
const float DecayHigh[PitchedGroups] = {0.14f, 0.08f, 0.11f};
const float VoicePans[MusicVoices] = {StereoSpread, -StereoSpread, -StereoSpread / 2, 0,
                                      StereoSpread / 2};
// Room for the longest line a script may hold, stretched twice, so a phrase never allocates.
constexpr size_t PatternCapacity = MaxScriptLineLength * 4;

// seed × 1024 + more, in the 32 bits the seed always had (it wraps, as the seeds are large).
int32_t SeedSum(int seed, int more) {
    return static_cast<int32_t>(static_cast<uint32_t>(seed) * 1024u + static_cast<uint32_t>(more));
}

// `name` is the sample as the log names it: "music/..." in the game data folder.
void ReplaceSample(int slot, const std::string& name, bool reportMissing = true) {
    platform::FreeSound(MusicSamples[slot]);
    MusicSamples[slot] = LoadSoundFile(GameDataFolder, name, reportMissing);
}

void LoadKit(int kit, int firstSlot) {
    for (int n = 1; n <= 8; ++n) {
        char name[40];
        std::snprintf(name, sizeof name, "music/d%d-%d.wav", kit, n);
        ReplaceSample(firstSlot + n - 1, name);
    }
}

// Voice gain before the fade; the accompaniment sits at half the others.
float VoiceVolume(int voice) {
    // 64 bits: hand-edited volumes may overflow an int's product.
    const float product =
        static_cast<float>(static_cast<int64_t>(Settings[SettingMusic]) * Settings[SettingMaster]);
    return voice == VoiceAccompany ? product / 100 / 200 : product / 100 / 100;
}

void Reseed(int k) {
    SeedRandom(SeedSum(MusicSeed, Bar + BarCount + k));
    const int64_t discards = static_cast<int64_t>(k) + 4 * static_cast<int64_t>(BarCount);
    for (int64_t i = 0; i < discards; ++i) RandomInt(0, 1000);
}

// Copies a picked pattern stretched `times` times into `out` without allocating.
void StretchInto(const std::string& pattern, int times, std::string& out) {
    const size_t length = pattern.size() << times;
    out.assign(length < PatternCapacity ? length : PatternCapacity, ' ');
    const size_t spacing = size_t{1} << times;
    for (size_t i = 0; i < pattern.size() && i * spacing < out.size(); ++i) {
        out[i * spacing] = pattern[i];
    }
}

// A random pattern of a pool after Reseed(k); an empty pool gives an empty (silent) pattern.
const std::string& PickPattern(int section, int k) {
    static const std::string none;
    Reseed(k);
    const std::vector<std::string>& pool = SongScript.pools[section];
    const int pick = RandomInt(1, static_cast<int32_t>(pool.size()));
    if (pick < 1 || pick > static_cast<int>(pool.size())) return none;
    return pool[pick - 1];
}

void BeginPhrase() {
    for (PitchedGroup& group : MusicGroups) {
        group.phraseSample = group.choices[RandomInt(0, 1)];
        group.decayVariant = RandomInt(0, 1);
    }
    Bar = 1;
    StretchInto(PickPattern(SectionChords, 13), 0, ChordProgression);
    for (int k = 0; k < MuteEntries; ++k) {
        MuteNow[k] = MuteNext[k];
        MuteNext[k] = RandomInt(0, 1);
        LeadIn[k] = RandomInt(1, 2);
    }
    if (MuteNow[VoiceDrumA] == 1 && MuteNow[VoiceDrumB] == 1) MuteNow[RandomInt(0, 1)] = 0;
    if (MuteNow[VoiceBass] == 1 && MuteNow[VoiceLead] == 1) MuteNow[RandomInt(2, 3)] = 0;
    for (int voice = 0; voice < MusicVoices; ++voice) {
        const int section = MusicSections[voice];
        const std::string& pattern = PickPattern(section, PatternSeeds[voice]);
        const int s = RandomInt(0, 2);
        StretchInto(pattern, StretchCount(SongScript.stretchModes[section], s),
                    VoicePatterns[voice]);
    }
}

void FillStepTables() {
    for (int drum = 0; drum < 2; ++drum) {
        const std::string& pattern = VoicePatterns[drum];
        for (int s = 0; s < StepsPerBar; ++s) {
            DrumSteps[drum][s] = pattern.empty() ? 0 : DrumSample(pattern[s % pattern.size()]);
        }
    }
    for (int group = 0; group < PitchedGroups; ++group) {
        const std::string& pattern = VoicePatterns[VoiceBass + group];
        for (int s = 0; s < StepsPerBar; ++s) {
            const size_t at = static_cast<size_t>(s + StepsPerBar * (Bar - 1));
            NoteSteps[group][s] = pattern.empty() ? 0 : NoteFactor(pattern[at % pattern.size()]);
        }
    }
}

void Strike(int voice, platform::SoundHandle sound, float rate) {
    // A new strike cuts the voice's previous note.
    ReleaseChannelSlot(voice);
    AudioChannels[voice] = platform::AllocateChannel();
    const platform::ChannelHandle channel = AudioChannels[voice];
    if (channel == 0) return;
    platform::CueSound(sound, channel);
    platform::SetChannelPan(channel, VoicePans[voice]);
    if (rate > 0) platform::SetChannelRate(channel, rate);
    platform::SetChannelVolume(channel, VoiceVolume(voice));
    platform::ResumeChannel(channel);
}

}  // namespace

void ResetMusicPlayer() {
    for (platform::SoundHandle& sample : MusicSamples) {
        platform::FreeSound(sample);
        sample = 0;
    }
    for (PitchedGroup& group : MusicGroups) group = PitchedGroup();
    ClearMusicScript(SongScript);
    DrumKits[0] = 1;
    DrumKits[1] = 3;
    MusicSeed = StepMs = NextStepTime = 0;
    Step = Bar = BarCount = -1;
    MusicPlaying = false;
    ChordProgression.reserve(PatternCapacity);
    ChordProgression.clear();
    for (std::string& pattern : VoicePatterns) {
        pattern.reserve(PatternCapacity);
        pattern.clear();
    }
    for (int k = 0; k < MuteEntries; ++k) MuteNow[k] = MuteNext[k] = LeadIn[k] = 0;
    for (int s = 0; s < StepsPerBar; ++s) {
        DrumSteps[0][s] = DrumSteps[1][s] = 0;
        for (int group = 0; group < PitchedGroups; ++group) NoteSteps[group][s] = 0;
    }
    for (float& gain : VoiceGains) gain = 0;
    LastEighth = LastChord = false;
}

void LoadMusicFiles() {
    DrumKits[0] = 1;
    DrumKits[1] = 3;
    LoadKit(DrumKits[0], KitASlot);
    LoadKit(DrumKits[1], KitBSlot);
    for (int group = 0; group < PitchedGroups; ++group) {
        MusicGroups[group].count = 0;
        char names[8][40];
        for (int n = 1; n <= 8; ++n) {
            char* name = names[n - 1];
            std::snprintf(name, sizeof names[0], "music/%s%02d.wav", GroupNames[group], n);
            // A group may hold fewer than eight samples: only a gap below the last is missed.
            ReplaceSample(GroupSlots[group] + n - 1, name, false);
            // Sample numbers run without gaps: the count is the last file found.
            if (platform::FileType(GameDataFolder + name) == platform::FileRegular) {
                MusicGroups[group].count = n;
            }
        }
        // The count is the last file found: one missing below it, or the first of a group
        // without any, leaves notes silent.
        for (int n = 1; n <= std::max(MusicGroups[group].count, 1); ++n) {
            if (platform::FileType(GameDataFolder + names[n - 1]) != platform::FileRegular) {
                LogMissingFile(names[n - 1]);
            }
        }
    }
}

void StartSong(const std::string& tune, int seed, int tempo) {
    ClearMusicScript(SongScript);
    // Phrases refill these in place, so the frames that follow never allocate.
    ChordProgression.reserve(PatternCapacity);
    for (std::string& pattern : VoicePatterns) pattern.reserve(PatternCapacity);
    do {
        DrumKits[0] = RandomInt(1, 4);
        DrumKits[1] = RandomInt(1, 4);
    } while (DrumKits[0] == DrumKits[1]);
    LoadKit(DrumKits[0], KitASlot);
    LoadKit(DrumKits[1], KitBSlot);

    // The tune is a bare name: no path character may lead out of the music folder.
    std::string name;
    for (char c : tune) {
        if (c != '/' && c != '\\' && c != ':') name += c;
    }
    const std::string file = "music/" + name + ".ini";
    const std::string path = GameDataFolder + file;
    const bool there = !name.empty() && platform::FileType(path) == platform::FileRegular;
    if (!there || !ReadMusicScript(path, SongScript)) {
        if (there) LogLine("\tCould not read " + file);
        MusicPlaying = false;
        return;
    }
    // A script with nothing to play still runs, silent, as it always has: the song draws from the
    // shared generator, and the game after it must draw the same numbers as before.
    if (!ScriptHasNotes(SongScript)) LogLine("\tCould not read " + file);

    // The clock seeds a song of seed -1 and times every bar, and each bar re-seeds the shared
    // generator: play depends on it.
    const int now = PlayClock();
    SeedRandom(SeedSum(seed, 0));
    MusicSeed = seed;
    if (seed == -1) {
        SeedRandom(SeedSum(now, 0));
        MusicSeed = now;
    }
    ChordProgression.clear();
    Step = Bar = BarCount = -1;
    NextStepTime = now;
    StepMs = tempo / 2;
    for (int k = 0; k < MuteEntries; ++k) MuteNext[k] = RandomInt(0, 1);
    for (PitchedGroup& group : MusicGroups) {
        group.choices[0] = RandomInt(1, group.count);
        group.choices[1] = RandomInt(1, group.count);
        // Two different samples need two to choose from; a smaller group keeps its draw.
        while (group.count >= 2 && group.choices[0] == group.choices[1]) {
            group.choices[0] = RandomInt(1, group.count);
            group.choices[1] = RandomInt(1, group.count);
        }
    }
    for (int variant = 0; variant < 2; ++variant) {
        for (int group = 0; group < PitchedGroups; ++group) {
            MusicGroups[group].decays[variant] =
                static_cast<float>(RandomRange(DecayLow[group], DecayHigh[group]));
        }
    }
    NextBar();
    NextStepTime = platform::ClockAdd(now, 250);
    MusicPlaying = true;
}

void StopSong() {
    MusicPlaying = false;
    for (int slot = FirstMusicChannel; slot <= LastMusicChannel; ++slot) ReleaseChannelSlot(slot);
}

void NextBar() {
    SeedRandom(SeedSum(MusicSeed, Bar + BarCount));
    BarCount += 1;
    const int old = Bar;
    Bar += 1;
    if (ChordProgression.empty() || static_cast<int>(ChordProgression.size() / 4) < old + 1) {
        BeginPhrase();
    }
    FillStepTables();
}

float PhrasePosition(int step, int bar, const std::string& progression) {
    const int length = static_cast<int>(progression.size());
    const int eighth = step / 8 + 8 * (bar - 1);
    const int quarter = step / 16 + 4 * (bar - 1);
    LastEighth = eighth >= 2 * length - 1;
    LastChord = !LastEighth && quarter >= length - 1;
    if (quarter < 0 || quarter >= length) return 0;
    return NoteFactor(progression[quarter]);
}

bool VoiceSounds(int voice) {
    if (MuteNow[voice] == 0) return true;
    // A voice that comes in next phrase leads in: over the last chord (lead-in 1) or the
    // last eighth (either kind).
    return MuteNext[voice] == 0 && ((LastChord && LeadIn[voice] == 1) || LastEighth);
}

void UpdateMusic() {
    if (!MusicPlaying) return;
    // A drum rings at full gain until the next strike; it still follows the volume sliders.
    for (int voice = VoiceDrumA; voice <= VoiceDrumB; ++voice) {
        const platform::ChannelHandle channel = AudioChannels[voice];
        if (channel == 0 || !platform::ChannelPlaying(channel)) continue;
        platform::SetChannelVolume(channel, VoiceVolume(voice));
    }
    for (int voice = VoiceBass; voice <= VoiceAccompany; ++voice) {
        const platform::ChannelHandle channel = AudioChannels[voice];
        if (channel == 0 || !platform::ChannelPlaying(channel)) continue;
        const PitchedGroup& group = MusicGroups[voice - VoiceBass];
        VoiceGains[voice] -= group.decays[group.decayVariant];
        if (VoiceGains[voice] < 0) VoiceGains[voice] = 0;
        platform::SetChannelVolume(channel, VoiceVolume(voice) * VoiceGains[voice]);
    }

    // A step is due; a step time far ahead means the clock jumped back (a replayed reading may).
    // Readings wrap round, and a replay may hold any number: sums and differences wrap with them.
    const int late = platform::ClockDiff(PlayClock(), NextStepTime);
    if (!(late > 0 || late < -WrappedClockMs)) return;
    NextStepTime = platform::ClockAdd(NextStepTime, StepMs);
    const int previous = Step;
    Step += 1;
    if (previous == StepsPerBar - 1) {
        Step = 0;
        NextBar();
    }

    const float chord = PhrasePosition(Step, Bar, ChordProgression);
    for (int drum = 0; drum < 2; ++drum) {
        const int n = DrumSteps[drum][Step];
        if (n >= 1 && n <= 8 && VoiceSounds(drum)) {
            Strike(drum, MusicSamples[(drum == 0 ? KitASlot : KitBSlot) + n - 1], 0);
        }
    }
    for (int group = 0; group < PitchedGroups; ++group) {
        const int voice = VoiceBass + group;
        const float factor = NoteSteps[group][Step];
        // A note on a rest chord has no pitch to play at: it stays a rest.
        if (factor == 0 || chord == 0 || !VoiceSounds(voice)) continue;
        const int sample = MusicGroups[group].phraseSample;
        const platform::SoundHandle sound =
            (sample >= 1 && sample <= 8) ? MusicSamples[GroupSlots[group] + sample - 1] : 0;
        VoiceGains[voice] = 1;
        Strike(voice, sound, chord * factor);
    }
}
