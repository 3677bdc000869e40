// Music scripts: pools of one-line patterns per instrument section, the pattern alphabets and
// the stretching of patterns.
#pragma once
#include <string>
#include <vector>

constexpr int MusicSectionCount = 5;
constexpr int SectionDrums = 0, SectionChords = 1, SectionBass = 2, SectionMelody = 3,
              SectionAccompany = 4;
constexpr int MaxPoolPatterns = 998;
// Longer lines are cut here when a script is read: no pattern needs more.
constexpr size_t MaxScriptLineLength = 4096;

// Stretch modes of a section.
constexpr int StretchOnce = -1;  // no STRETCH line
constexpr int StretchNever = 0;
constexpr int StretchRandom = 1;
constexpr int StretchRandomPlus = 2;
constexpr int StretchDouble = -2;

struct MusicScript {
    std::vector<std::string> pools[MusicSectionCount];
    int stretchModes[MusicSectionCount] = {StretchOnce, StretchOnce, StretchOnce, StretchOnce,
                                           StretchOnce};
    int currentSection = -1;  // while reading: -1 before the first valid header
};

// Empty pools, every mode -1, no current section.
void ClearMusicScript(MusicScript& script);
// One line of a script, applied to `script` as the reader would.
void ReadMusicScriptLine(const std::string& rawLine, MusicScript& script);
// Reads a whole script file over a cleared script; false when the file cannot be opened.
bool ReadMusicScript(const std::string& path, MusicScript& script);

// Whether a song of this script can sound at all: a drum pattern that strikes, or a chord with
// a pitch and a bass, melody or accompaniment pattern with a note (notes play at the chord's
// pitch, so over rest chords alone they stay silent).
bool ScriptHasNotes(const MusicScript& script);

// The playback-rate factor of a note character (0 for a rest or an unknown character).
float NoteFactor(char c);
// The drum sample a character strikes (1 to 8), 0 for silence.
int DrumSample(char c);

// How many times a pattern picked with the random value s (0 to 2) is stretched in `mode`.
int StretchCount(int mode, int s);
// A space after every character, `times` times over.
std::string StretchPattern(const std::string& pattern, int times);
