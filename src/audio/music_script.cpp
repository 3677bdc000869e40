/*
 * Turns the text of a music script into five pools of pattern strings with a stretch mode each,
 * and gives meaning to the characters in them. ReadMusicScript clears the script, then feeds it
 * line by line to ReadMusicScriptLine. The current section kept in the script carries from one
 * line to the next, so the order of lines matters. NoteFactor and DrumSample decode single
 * characters, and ScriptHasNotes uses both to tell whether anything would sound. StretchCount and
 * StretchPattern work on values passed in and keep no state.
 */
#include "audio/music_script.h"

#include <cctype>

#include "platform/files.h"

namespace {

// Keys are held in lower case because NoteFactor lowers its argument before comparing. A factor of
// 0 means silence, so 'z' cannot be told from an unknown character.
struct NoteEntry {
    char c;
    float factor;
};
// The two rows of a computer keyboard as a piano: s x d c v ... is one semitone each,
// "q" the sample's own pitch, "i" the octave above.
constexpr NoteEntry NoteTable[] = {
    {'z', 0},      {'s', 0.5295f}, {'x', 0.561f},  {'d', 0.5945f}, {'c', 0.63f},  {'v', 0.6675f},
    {'g', 0.707f}, {'b', 0.749f},  {'h', 0.7935f}, {'n', 0.841f},  {'j', 0.891f}, {'m', 0.944f},
    {'q', 1.0f},   {'2', 1.059f},  {'w', 1.122f},  {'3', 1.189f},  {'e', 1.26f},  {'r', 1.335f},
    {'5', 1.414f}, {'t', 1.498f},  {'6', 1.587f},  {'y', 1.682f},  {'7', 1.782f}, {'u', 1.888f},
    {'i', 2.0f},   {'9', 2.118f},  {'o', 2.244f},  {'0', 2.378f},  {'p', 2.52f},  {'[', 2.67f},
    {'=', 2.828f}, {']', 2.996f}};
static_assert(sizeof(NoteTable) / sizeof(NoteTable[0]) == 32, "32 note characters");

std::string Trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    return text.substr(begin, end - begin);
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The size test must come first: the sizes are unsigned, so with a tail longer than the text the
// subtraction would wrap.
bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void ClearMusicScript(MusicScript& script) {
    for (int i = 0; i < MusicSectionCount; ++i) {
        script.pools[i].clear();
        script.stretchModes[i] = StretchOnce;
    }
    script.currentSection = -1;
}

void ReadMusicScriptLine(const std::string& rawLine, MusicScript& script) {
    const std::string line = Trim(rawLine);
    if (line.empty()) return;
    if (line[0] == '[') {
        std::string header;
        // Every closing bracket is dropped, so "[bass]" and "[Bass" both become "[BASS" and match
        // the same entry.
        for (char c : Upper(line)) {
            if (c != ']') header += c;
        }
        static const char* const Headers[MusicSectionCount] = {"[DRUMS", "[CHORDS", "[BASS",
                                                               "[MELODY", "[ACCOMPANY"};
        // Headers stand in the order of the Section constants, as the index found becomes the
        // section. An unknown header changes nothing, so lines after it still go to the section
        // before.
        for (int i = 0; i < MusicSectionCount; ++i) {
            if (header == Headers[i]) script.currentSection = i;
        }
        return;
    }
    if (script.currentSection < 0) return;
    if (Upper(line.substr(0, 7)) == "STRETCH") {
        const std::string upper = Upper(line);
        int& mode = script.stretchModes[script.currentSection];
        // Only the end of the line decides, whatever stands between the keyword and the value. An
        // ending not listed here leaves the mode as it was.
        if (EndsWith(upper, "FALSE")) {
            mode = StretchNever;
        } else if (EndsWith(upper, "RANDOM+")) {
            mode = StretchRandomPlus;
        } else if (EndsWith(upper, "RANDOM")) {
            mode = StretchRandom;
        } else if (EndsWith(upper, "DOUBLE")) {
            mode = StretchDouble;
        }
        return;
    }
    if (line[0] == '"') {
        std::vector<std::string>& pool = script.pools[script.currentSection];
        // Patterns past the limit are dropped without a word; the first 998 stay.
        if (pool.size() >= static_cast<size_t>(MaxPoolPatterns)) return;
        std::string pattern;
        // Quotes go wherever they stand, but spaces between them stay, since each one takes up a
        // step of the pattern as a rest.
        for (char c : line) {
            if (c != '"') pattern += c;
        }
        pool.push_back(pattern);
    }
}

bool ReadMusicScript(const std::string& path, MusicScript& script) {
    // Cleared before the read, so a file that cannot be opened leaves an empty script and not the
    // previous one.
    ClearMusicScript(script);
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(path, lines, MaxScriptLineLength)) return false;
    for (const std::string& line : lines) ReadMusicScriptLine(line, script);
    return true;
}

bool ScriptHasNotes(const MusicScript& script) {
    auto anyIn = [&script](int section, auto sounds) {
        for (const std::string& pattern : script.pools[section]) {
            for (char c : pattern) {
                if (sounds(c)) return true;
            }
        }
        return false;
    };
    const auto strikes = [](char c) { return DrumSample(c) != 0; };
    const auto pitched = [](char c) { return NoteFactor(c) != 0; };
    if (anyIn(SectionDrums, strikes)) return true;
    // Chords alone do not count: one pitched chord and one pitched note in another section are
    // both needed.
    return anyIn(SectionChords, pitched) &&
           (anyIn(SectionBass, pitched) || anyIn(SectionMelody, pitched) ||
            anyIn(SectionAccompany, pitched));
}

float NoteFactor(char c) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const NoteEntry& entry : NoteTable) {
        if (entry.c == lower) return entry.factor;
    }
    return 0;
}

int DrumSample(char c) { return (c >= '1' && c <= '8') ? c - '0' : 0; }

int StretchCount(int mode, int s) {
    switch (mode) {
        case StretchOnce: return 1;
        case StretchNever: return 0;
        // With s from 0 to 2, this gives no stretch for 0 and one for 1 or 2, while the next mode
        // uses s itself as the count.
        case StretchRandom: return s >= 1 ? 1 : 0;
        case StretchRandomPlus: return s;
        case StretchDouble: return 2;
        default: return 0;
    }
}

// Each round doubles the length, earlier padding included: "qt" becomes "q t " after one round,
// and after two each note is followed by three spaces. With times at 0 or below the pattern comes
// back unchanged.
std::string StretchPattern(const std::string& pattern, int times) {
    std::string result = pattern;
    for (int t = 0; t < times; ++t) {
        std::string wider;
        wider.reserve(result.size() * 2);
        for (char c : result) {
            wider += c;
            wider += ' ';
        }
        result = wider;
    }
    return result;
}
