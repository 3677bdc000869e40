// Files that are there but cannot be used, and files the game needs that are not there: each one
// is named once in the debug log and the game goes on with an empty handle or a silent tune.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "audio_test_support.h"
#include "engine/assets.h"
#include "engine/debug_log.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/folders.h"
#include "platform/draw.h"
#include "platform/files.h"

namespace {

// The lines of a fresh log, written while `load` runs, that name `file` or say something could
// not be read.
std::vector<std::string> LinesAbout(const std::string& file, const std::function<void()>& load) {
    OpenDebugLog();
    load();
    CloseDebugLog();
    std::vector<std::string> log, about;
    EXPECT_TRUE(platform::ReadTextLines("Debug.txt", log));
    for (const std::string& line : log) {
        if (line.find(file) != std::string::npos ||
            line.find("Could not read") != std::string::npos) {
            about.push_back(line);
        }
    }
    std::remove("Debug.txt");
    return about;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// `bytes` with the little-endian field of `size` bytes at `at` set to `value`.
std::vector<uint8_t> Patched(const std::vector<uint8_t>& bytes, size_t at, uint32_t value,
                             int size) {
    std::vector<uint8_t> patched(bytes.begin(), bytes.begin() + at);
    PutLe(patched, value, size);
    patched.insert(patched.end(), bytes.begin() + at + size, bytes.end());
    return patched;
}

class BrokenFilesTest : public ::testing::Test {
  protected:
    ScratchFolder folder{"broken"};
    void SetUp() override {
        ASSERT_FALSE(folder.path.empty());
        ResetFolders();
        ResetAudioWorld();
        ASSERT_EQ(mkdir("music", 0755), 0);
    }
    void TearDown() override { ResetAudioWorld(); }
};

TEST_F(BrokenFilesTest, EachLoaderNamesABrokenWaveOnceOnEitherAudioLayer) {
    // 2205 frames of 16-bit mono: the fields sit at their canonical offsets, the data at 44.
    const std::vector<uint8_t> good = WaveBytes(2205);
    const uint32_t dataBytes = 2205 * 2;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;  // empty with `missing`: no file at all
        bool missing, broken;
    };
    const Case cases[] = {
        {"missing", {}, true, false},
        {"well-formed", good, false, false},
        {"empty", {}, false, true},
        {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 30), false, true},
        {"truncated data", std::vector<uint8_t>(good.begin(), good.end() - 1000), false, true},
        {"data size one frame past the end", Patched(good, 40, dataBytes + 2, 4), false, true},
        {"zero channels", Patched(good, 22, 0, 2), false, true},
        {"zero rate", Patched(good, 24, 0, 4), false, true},
        {"zero bits", Patched(good, 34, 0, 2), false, true},
    };
    struct Loader {
        const char* file;
        std::function<void()> load;
        const platform::SoundHandle* handle;
        bool needed;  // missing, it is named (the last of a group's samples may be left out)
    };
    const Loader loaders[] = {
        {"007.wav", [] { LoadSoundEffects(); }, &SoundTable[7], true},
        {"badgeget.wav", [] { LoadBadgeJingle(); }, &BadgeJingle, true},
        {"music/bass03.wav", LoadMusicFiles, &MusicSamples[BassSlot + 2], false},
        {"music/d1-2.wav", LoadMusicFiles, &MusicSamples[KitASlot + 1], true},
    };
    // The null layer of headless runs and OpenAL Soft (on its null back end) refuse alike.
    for (const bool device : {false, true}) {
        if (device) {
            setenv("ALSOFT_DRIVERS", "null", 1);
            ASSERT_TRUE(platform::OpenAudioDevice(nullptr));
        }
        for (const Loader& loader : loaders) {
            for (const Case& c : cases) {
                const std::string where =
                    std::string(device ? "OpenAL, " : "null layer, ") + loader.file + ", " + c.what;
                std::remove(loader.file);
                if (!c.missing) {
                    ASSERT_TRUE(WriteBytes(loader.file, c.bytes)) << where;
                }
                const std::vector<std::string> lines = LinesAbout(loader.file, loader.load);
                if (c.broken) {
                    EXPECT_EQ(lines, std::vector<std::string>{"\tCould not read " +
                                                              std::string(loader.file)})
                        << where;
                } else if (c.missing && loader.needed) {
                    EXPECT_EQ(lines, std::vector<std::string>{"\tCould not find " +
                                                              std::string(loader.file)})
                        << where;
                } else {
                    EXPECT_TRUE(lines.empty()) << where << ": " << ::testing::PrintToString(lines);
                }
                EXPECT_EQ(*loader.handle != 0, !c.missing && !c.broken) << where;
            }
            std::remove(loader.file);
        }
    }
}

TEST_F(BrokenFilesTest, AFontFaceThatCannotBeOpenedIsNamedOnceForAllItsSizes) {
    // FreeType reads the faces whether or not there is a display to draw them on.
    const char* const faces[] = {PrimaryFaceNarrow, PrimaryFaceWide, SecondaryFace, DisplayFace};
    const std::string primary = PrimaryFace(ScreenWidth);
    const std::string wholePrimary = ReadWhole(RunTreeCommonFolder() + "/" + primary);
    ASSERT_GT(wholePrimary.size(), 1000u);
    struct Case {
        const char* what;
        std::string face;  // the face replaced or removed; empty: every face whole
        const char* content;
        bool broken;
    };
    const std::string half = wholePrimary.substr(0, wholePrimary.size() / 2);
    const Case cases[] = {
        {"well-formed", "", nullptr, false},
        {"missing", SecondaryFace, nullptr, false},
        {"garbage", SecondaryFace, "this is no font at all, just words\n", true},
        {"empty", DisplayFace, "", true},
        {"truncated", primary, half.c_str(), true},
    };
    for (const Case& c : cases) {
        for (const char* face : faces) {
            WriteText(face, ReadWhole(RunTreeCommonFolder() + "/" + face));
        }
        if (!c.face.empty()) {
            std::remove(c.face.c_str());
            if (c.content) WriteText(c.face, std::string(c.content, std::strlen(c.content)));
        }
        const std::vector<std::string> lines =
            LinesAbout(c.face.empty() ? primary : c.face, [&] { LoadFonts(folder.path + "/"); });
        if (c.broken) {
            EXPECT_EQ(lines, std::vector<std::string>{"\tCould not read " + c.face}) << c.what;
        } else if (!c.face.empty()) {
            EXPECT_EQ(lines, std::vector<std::string>{"\tCould not find " + c.face}) << c.what;
        } else {
            EXPECT_TRUE(lines.empty()) << c.what << ": " << ::testing::PrintToString(lines);
        }
        // The faces that are there load; the slots of the one that is not stay empty.
        for (int slot = 1; slot <= 13; ++slot) {
            const bool lost = FontSlotChoice(slot, ScreenWidth).face == c.face;
            EXPECT_EQ(FontSlots[slot] == 0, lost) << c.what << ", slot " << slot;
        }
        for (int family = 1; family <= 3; ++family) {
            const bool lost = FontTableChoice(family, 0, ScreenWidth).face == c.face;
            EXPECT_EQ(FontTable[(family - 1) * 10] == 0, lost) << c.what << ", family " << family;
        }
        platform::FreeAllGraphics();
    }
}

// A file the game needs that is not there is named once, however often it is asked for: a face
// at every size and reload, a drum kit at every tune start. Effects the game never plays, and
// the samples after a group's last, may be left out.
TEST_F(BrokenFilesTest, AMissingFileIsNamedOnceHoweverOftenItIsAskedFor) {
    ASSERT_TRUE(WriteWave("music/bass01.wav", 100));
    ASSERT_TRUE(WriteWave("music/bass03.wav", 100));  // bass02 is a gap
    WriteText("music/Tune.ini", "[DRUMS]\n\"1.3.2.3.\"\n");
    OpenDebugLog();
    for (int reload = 0; reload < 2; ++reload) {
        LoadFonts(folder.path + "/");
        LoadBadgeJingle();
        LoadSoundEffects();
        LoadMusicFiles();
    }
    for (int seed = 1; seed <= 6; ++seed) {
        StartSong("Tune", seed, 100);
        StopSong();
    }
    CloseDebugLog();
    std::vector<std::string> log, named;
    ASSERT_TRUE(platform::ReadTextLines("Debug.txt", log));
    const std::string prefix = "\tCould not find ";
    for (const std::string& line : log) {
        if (line.rfind(prefix, 0) == 0) named.push_back(line.substr(prefix.size()));
    }
    for (const std::string& name : named) {
        EXPECT_EQ(std::count(named.begin(), named.end(), name), 1) << name;
    }
    auto has = [&](const std::string& name) {
        return std::find(named.begin(), named.end(), name) != named.end();
    };
    std::vector<std::string> needed = {
        PrimaryFace(ScreenWidth), SecondaryFace,      DisplayFace,
        "badgeget.wav",           "music/bass02.wav", "music/lead01.wav",
        "music/accompany01.wav"};
    for (int id : PlayedSoundIds) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d.wav", id);
        needed.push_back(name);
    }
    for (int kit : {1, 3, DrumKits[0], DrumKits[1]}) {
        for (int n = 1; n <= 8; ++n) {
            needed.push_back("music/d" + std::to_string(kit) + "-" + std::to_string(n) + ".wav");
        }
    }
    for (const std::string& name : needed) EXPECT_TRUE(has(name)) << name;
    for (const char* name :
         {"009.wav", "199.wav", "music/bass01.wav", "music/bass04.wav", "music/lead02.wav"}) {
        EXPECT_FALSE(has(name)) << name;
    }
    std::remove("Debug.txt");
}

TEST_F(BrokenFilesTest, AScriptWithNothingToPlayIsNamedWhenItsSongStarts) {
    ASSERT_TRUE(WriteWave("music/d1-1.wav", 100));
    LoadMusicFiles();
    struct Case {
        const char* what;
        const char* script;  // nullptr: no file
        bool broken;
    };
    const Case cases[] = {
        {"missing", nullptr, false},
        {"well-formed", "[DRUMS]\n\"1.3.2.3.\"\n[CHORDS]\n\"qqqqwwww\"\n[BASS]\n\"q.q.b.i.\"\n",
         false},
        {"drums alone play", "[DRUMS]\n\"1...\"\n", false},
        {"empty", "", true},
        {"garbage",
         "\x7f"
         "ELF\x02\x01\x01\"\x01\xff\n[DRUMS\n\x80\x81 z\n\xfe\xfd",
         true},
        {"sections without notes", "[DRUMS]\n[CHORDS]\n[BASS]\n[MELODY]\n[ACCOMPANY]\n", true},
        {"only rests and unknown characters",
         "[DRUMS]\n\"....9...\"\n[CHORDS]\n\"zzzz\"\n[BASS]\n\"qqqq\"\n", true},
    };
    for (const Case& c : cases) {
        std::remove("music/Tune.ini");
        if (c.script) WriteText("music/Tune.ini", std::string(c.script));
        const std::vector<std::string> lines =
            LinesAbout("music/Tune.ini", [] { StartSong("Tune", 5, 100); });
        if (c.broken) {
            EXPECT_EQ(lines, std::vector<std::string>{"\tCould not read music/Tune.ini"}) << c.what;
        } else {
            EXPECT_TRUE(lines.empty()) << c.what << ": " << ::testing::PrintToString(lines);
        }
        StopSong();
    }

    // Every tune the game ships has something to play.
    const std::string shipped = RunTreeFolder() + "/Files/284/music/";
    DIR* listing = opendir(shipped.c_str());
    ASSERT_NE(listing, nullptr) << shipped;
    int tunes = 0;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() < 5 || name.compare(name.size() - 4, 4, ".ini") != 0) continue;
        WriteText("music/" + name, ReadWhole(shipped + name));
        const std::string tune = name.substr(0, name.size() - 4);
        EXPECT_TRUE(LinesAbout("music/" + name, [&] { StartSong(tune, 5, 100); }).empty()) << name;
        ++tunes;
    }
    closedir(listing);
    EXPECT_GE(tunes, 2);
}

}  // namespace
