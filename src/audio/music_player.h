// The generative music player: five voices (two drum kits, bass, lead, accompaniment) that
// play a script's patterns phrase by phrase, bar by bar, step by step, on channels 0 to 4.
#pragma once
#include <string>

#include "audio/music_script.h"
#include "platform/audio.h"

constexpr int MusicSampleSlots = 50;
// Slots of the sample table: kit A 1-8, kit B 11-18, bass 21-28, lead 31-38, accompaniment 41-48.
constexpr int KitASlot = 1, KitBSlot = 11, BassSlot = 21, LeadSlot = 31, AccompanySlot = 41;
constexpr int StepsPerBar = 64;
constexpr int MuteEntries = 20;
constexpr int VoiceDrumA = 0, VoiceDrumB = 1, VoiceBass = 2, VoiceLead = 3, VoiceAccompany = 4;
constexpr int MusicVoices = 5;
constexpr int PitchedGroups = 3;  // bass, lead, accompaniment
constexpr float StereoSpread = 0.3f;

struct PitchedGroup {
    int count = 0;             // samples found, 1 to 8 (0 when none)
    int choices[2] = {0, 0};   // the two samples preselected at the tune's start
    int phraseSample = 0;      // the one this phrase plays
    int decayVariant = 0;      // 0 or 1
    float decays[2] = {0, 0};  // gain lost per frame, per variant
};

extern platform::SoundHandle MusicSamples[MusicSampleSlots];
extern PitchedGroup MusicGroups[PitchedGroups];
extern MusicScript SongScript;
extern int DrumKits[2];  // the kits in slots 1-8 and 11-18

extern int MusicSeed;
extern int StepMs;
extern int NextStepTime;
extern int Step;
extern int Bar;
extern int BarCount;
extern bool MusicPlaying;

extern std::string ChordProgression;
extern std::string VoicePatterns[MusicVoices];  // this phrase's patterns, stretched
extern int MuteNow[MuteEntries];
extern int MuteNext[MuteEntries];
extern int LeadIn[MuteEntries];
extern int DrumSteps[2][StepsPerBar];                // sample numbers, 0 = nothing
extern float NoteSteps[PitchedGroups][StepsPerBar];  // rate factors, 0 = nothing
extern float VoiceGains[MusicVoices];
extern bool LastEighth, LastChord;  // the phrase position of the latest step

// Stopped, nothing loaded, every table cleared (loaded samples are freed).
void ResetMusicPlayer();
// The sample files of the game data folder's "music/": kits 1 and 3 and the pitched groups.
// Like every sample load, a file that is there but cannot be decoded is named in the log.
void LoadMusicFiles();

// Starts "music/TUNE.ini" (and loads two kits for it). A missing script stays silent; one that
// is there but cannot be read, or has nothing to play, is named in the log at every start and
// the tune plays silence.
void StartSong(const std::string& tune, int seed, int tempo);
void StopSong();
void UpdateMusic();

// Parts of the above, open to tests.
void NextBar();
// The phrase position of a step: sets LastEighth and LastChord, returns chord factor A.
float PhrasePosition(int step, int bar, const std::string& progression);
// Whether voice v sounds this step, from the mutes, the next mutes and the lead-ins.
bool VoiceSounds(int voice);
