// The music script reader, the note alphabet and pattern stretching.
#include "audio/music_script.h"

#include <gtest/gtest.h>

#include "audio_test_support.h"

namespace {

// Clears the script before feeding it the lines one at a time, in order, so a header read early
// still decides where the later patterns and stretch modes go. Working on strings in memory keeps
// these cases independent of file reading.
MusicScript Read(const std::vector<std::string>& lines) {
    MusicScript script;
    ClearMusicScript(script);
    for (const std::string& line : lines) ReadMusicScriptLine(line, script);
    return script;
}

TEST(MusicScriptTest, LinesFillTheRightPools) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int section;
        std::vector<std::string> pool;
        int mode;
    } cases[] = {
        {"lower-case header", {"[drums]", "\"1\""}, SectionDrums, {"1"}, StretchOnce},
        {"header with trailing text opens nothing",
         {"[BASS]", "[DRUMS] loud", "\"q\""},
         SectionBass,
         {"q"},
         StretchOnce},
        {"every ] removed", {"[Melody]]", "\"q\""}, SectionMelody, {"q"}, StretchOnce},
        {"trimmed header", {"   [ACCOMPANY]  ", "\"i\""}, SectionAccompany, {"i"}, StretchOnce},
        {"patterns before any header are ignored",
         {"\"1\"", "[DRUMS]"},
         SectionDrums,
         {},
         StretchOnce},
        {"STRETCH before a header is ignored",
         {"Stretch = Double", "[DRUMS]"},
         SectionDrums,
         {},
         StretchOnce},
        {"quotes removed, spaces kept",
         {"[DRUMS]", "\"1 1 \""},
         SectionDrums,
         {"1 1 "},
         StretchOnce},
        {"every quote removed, case kept",
         {"[CHORDS]", "  \"qQ\"w\"  ; x"},
         SectionChords,
         {"qQw  ; x"},
         StretchOnce},
        {"Stretch = Random+", {"[BASS]", "Stretch = Random+"}, SectionBass, {}, StretchRandomPlus},
        {"STRETCH RANDOM+", {"[BASS]", "STRETCH RANDOM+"}, SectionBass, {}, StretchRandomPlus},
        {"stretch:random", {"[BASS]", "stretch:random"}, SectionBass, {}, StretchRandom},
        {"STRETCH FALSE", {"[BASS]", "STRETCH FALSE"}, SectionBass, {}, StretchNever},
        {"Stretch=double", {"[BASS]", "Stretch=double"}, SectionBass, {}, StretchDouble},
        {"an unknown ending keeps the mode",
         {"[BASS]", "STRETCH DOUBLE", "STRETCH maybe"},
         SectionBass,
         {},
         StretchDouble},
        {"comments and blank lines",
         {"[BASS]", "; a comment", "", "q"},
         SectionBass,
         {},
         StretchOnce},
    };
    for (const Case& c : cases) {
        const MusicScript script = Read(c.lines);
        EXPECT_EQ(script.pools[c.section], c.pool) << c.what;
        EXPECT_EQ(script.stretchModes[c.section], c.mode) << c.what;
        // The other pools have to stay empty as well, which catches a pattern filed under two
        // sections or under the wrong one, even when the expected pool happens to match.
        for (int other = 0; other < MusicSectionCount; ++other) {
            if (other != c.section) {
                EXPECT_TRUE(script.pools[other].empty()) << c.what;
            }
        }
    }
}

TEST(MusicScriptTest, PoolsKeepAtMost998Patterns) {
    std::vector<std::string> lines = {"[MELODY]"};
    // The patterns are the numbers 0 to 1199 in order, so the last one kept shows which end is
    // dropped. With room for 998 it is "997": once the pool is full, later patterns are ignored
    // and earlier ones stay.
    for (int i = 0; i < 1200; ++i) lines.push_back("\"" + std::to_string(i) + "\"");
    const MusicScript script = Read(lines);
    ASSERT_EQ(script.pools[SectionMelody].size(), 998u);
    EXPECT_EQ(script.pools[SectionMelody].back(), "997");
}

TEST(MusicScriptTest, NotesAndDrumsReadTheirAlphabets) {
    // A zero factor means the character is no note and a zero drum means it is no drum. The two
    // alphabets overlap: '2' is both a note of factor 1.059 and drum 2, while '1' is a drum
    // without a note and '9' a note without a drum.
    const struct {
        char c;
        float factor;
        int drum;
    } cases[] = {{'q', 1.0f, 0},    {'Q', 1.0f, 0},    {'i', 2.0f, 0},   {'m', 0.944f, 0},
                 {'s', 0.5295f, 0}, {'S', 0.5295f, 0}, {']', 2.996f, 0}, {'=', 2.828f, 0},
                 {'z', 0, 0},       {' ', 0, 0},       {'.', 0, 0},      {'1', 0, 1},
                 {'8', 0, 8},       {'2', 1.059f, 2},  {'9', 2.118f, 0}, {'0', 2.378f, 0},
                 {'a', 0, 0},       {'\0', 0, 0}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(NoteFactor(c.c), c.factor) << c.c;
        EXPECT_EQ(DrumSample(c.c), c.drum) << c.c;
    }
}

TEST(MusicScriptTest, StretchingInsertsSpaces) {
    // StretchRandom holds its count at 1 when s is 2, StretchRandomPlus passes s through, and the
    // other three modes ignore it.
    const struct {
        int mode;
        int counts[3];  // for s = 0, 1, 2
    } modes[] = {{StretchOnce, {1, 1, 1}},
                 {StretchNever, {0, 0, 0}},
                 {StretchRandom, {0, 1, 1}},
                 {StretchRandomPlus, {0, 1, 2}},
                 {StretchDouble, {2, 2, 2}}};
    for (const auto& m : modes) {
        for (int s = 0; s < 3; ++s) EXPECT_EQ(StretchCount(m.mode, s), m.counts[s]) << m.mode;
    }
    // Each step doubles the length by putting a space after every character, earlier spaces
    // included: "12" grows from 2 to 4 to 8 characters, so a count of 2 leaves three spaces after
    // each note, not two.
    EXPECT_EQ(StretchPattern("12", 0), "12");
    EXPECT_EQ(StretchPattern("12", 1), "1 2 ");
    EXPECT_EQ(StretchPattern("12", 2), "1   2   ");
    EXPECT_EQ(StretchPattern("", 2), "");
}

TEST(MusicScriptTest, FilesAreReadSafely) {
    ScratchFolder folder("script");
    MusicScript script;
    EXPECT_FALSE(ReadMusicScript("missing.ini", script));

    // A line far beyond 4 KB is cut there; a binary file gives nothing it should not.
    std::string longPattern = "\"" + std::string(10000, 'q') + "\"";
    ASSERT_TRUE(WriteBytes("long.ini", std::vector<uint8_t>({'[', 'B', 'A', 'S', 'S', ']', '\n'})));
    {
        // Appending in binary mode keeps the header already written and stores each newline as a
        // single byte on every platform.
        FILE* file = std::fopen("long.ini", "ab");
        std::fputs((longPattern + "\n\"q\"\n").c_str(), file);
        std::fclose(file);
    }
    ASSERT_TRUE(ReadMusicScript("long.ini", script));
    ASSERT_EQ(script.pools[SectionBass].size(), 2u);
    // The cut falls inside the pattern, so the closing quote is lost and removing the opening one
    // leaves one character less than the limit. The rest of the long line must not become a
    // pattern of its own, hence exactly two in the pool.
    EXPECT_EQ(script.pools[SectionBass][0].size(), MaxScriptLineLength - 1);
    EXPECT_EQ(script.pools[SectionBass][1], "q");

    std::vector<uint8_t> binary;
    uint32_t state = 99;
    for (int i = 0; i < 20000; ++i) {
        // Unsigned arithmetic wraps at 32 bits, so the fixed start value gives the same bytes on
        // every run. The top byte is used because the low bits of such a generator repeat after
        // short periods.
        state = state * 1103515245u + 12345u;
        binary.push_back(static_cast<uint8_t>(state >> 24));
    }
    ASSERT_TRUE(WriteBytes("binary.ini", binary));
    EXPECT_TRUE(ReadMusicScript("binary.ini", script));
    for (const auto& pool : script.pools) EXPECT_LE(pool.size(), 998u);
}

}  // namespace
