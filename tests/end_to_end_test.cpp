// Whole runs of the game binary, headless, checked through the files they leave and the
// pictures they save.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/files.h"
#include "test_support.h"

namespace {

class EndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = MakeTempFolder("e2e");
        ASSERT_FALSE(root.empty());
        std::filesystem::create_directories(root + "/Files/284");
        std::filesystem::create_directory_symlink(RunTreeCommonFolder(), root + "/Files/Common");
    }
    void TearDown() override { RemoveTree(root); }

    std::string WriteScript(const std::string& text) {
        const std::string path = root + "/script.txt";
        std::ofstream(path) << text;
        return path;
    }

    RunResult Run(const std::string& arguments, const std::string& environment = "") {
        return RunCommand(environment + " " + GLOWHOP_BINARY + " " + arguments + " 2>&1");
    }

    RunResult RunHeadless(const std::string& script, const std::string& more = "") {
        return Run("--data " + root + " --headless --script " + WriteScript(script) + " " + more);
    }

    std::vector<std::string> Lines(const std::string& relative) {
        std::vector<std::string> lines;
        platform::ReadTextLines(root + "/" + relative, lines);
        return lines;
    }

    std::string root;
};

TEST_F(EndToEndTest, EscapeOnTheTitleQuitsAndLeavesSettingsAndLog) {
    RunResult run = RunHeadless("20 key Escape down\n", "--no-video --frames 2000");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const std::vector<std::string> log = Lines("Files/Debug.txt");
    const std::vector<std::string> header = {"Quillan's Brisko Engine",
                                             "----------------------------",
                                             "Week #284",
                                             "----------------------------",
                                             "#284 : Glowhop Hats of the Four Worlds",
                                             "----------------------------",
                                             "Game data: " + root + "/ (portable)",
                                             "Player's files: " + root + "/",
                                             "----------------------------",
                                             "",
                                             "Loading"};
    ASSERT_GE(log.size(), header.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + header.size()), header);
    EXPECT_EQ(log.back(), "Play again, soon!!");

    const std::vector<std::string> settings = Lines("Files/Setup.ini");
    ASSERT_FALSE(settings.empty());
    EXPECT_EQ(settings.front(), "[Graphics]");
    for (const char* line : {"Fullscreen = False", "GFX Engine = OpenGL", "Width=800", "Height=600",
                             "Glowy = 70", "Run = 1", "Master = 50", "[Controls]", "Key=11,88"}) {
        EXPECT_NE(std::find(settings.begin(), settings.end(), line), settings.end()) << line;
    }
    // The crash marker is gone once the display step finished.
    EXPECT_EQ(platform::FileType(root + "/Files/284/crash.dat"), platform::FileNone);
}

TEST_F(EndToEndTest, CloseRequestInTheMiddleSavesTheSettings) {
    std::ofstream(root + "/Files/Setup.ini") << "[Nice]\r\nGlowy = 55\r\nRun=2\r\n";
    RunResult run = RunHeadless("30 close\n", "--no-video --frames 2000");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> settings = Lines("Files/Setup.ini");
    EXPECT_NE(std::find(settings.begin(), settings.end(), "Glowy = 55"), settings.end());
    EXPECT_NE(std::find(settings.begin(), settings.end(), "Run = 2"), settings.end());
    EXPECT_NE(std::find(settings.begin(), settings.end(), "Width=800"), settings.end());
    const std::vector<std::string> log = Lines("Files/Debug.txt");
    EXPECT_NE(std::find(log.begin(), log.end(), "Closing Up"), log.end());
}

TEST_F(EndToEndTest, CrashMarkerMovesOffOpenGl) {
    std::ofstream(root + "/Files/284/crash.dat");
    RunResult run = RunHeadless("", "--no-video --frames 3");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> settings = Lines("Files/Setup.ini");
    EXPECT_NE(std::find(settings.begin(), settings.end(), "GFX Engine = DX9"), settings.end());
    const std::vector<std::string> log = Lines("Files/Debug.txt");
    EXPECT_NE(std::find(log.begin(), log.end(), "\tUsing DirectX 9 Driver"), log.end());
    EXPECT_EQ(platform::FileType(root + "/Files/284/crash.dat"), platform::FileNone);
}

// Frames 0 to 429 are the engine test, 430 to 443 the loading screen, then the title.
TEST_F(EndToEndTest, LoadingScreenTitleAndScreenshot) {
    const std::string loading = root + "/loading.png", title = root + "/title.png";
    RunResult run = RunHeadless("470 key F11 down\n471 key F11 up\n",
                                "--frames 501 --shot 440:" + loading + " --shot 500:" + title);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The progress bar: dark blue from a fifth of the width, at half the height.
    platform::Pixmap picture;
    ASSERT_TRUE(platform::LoadPng(loading, picture));
    const Rgb bar = PixelAt(picture, 180, 300);
    EXPECT_GT(bar.b, 60);
    EXPECT_LT(bar.r, 20);
    EXPECT_LT(PixelAt(picture, 150, 300).b, 20);  // left of the bar
    EXPECT_LT(PixelAt(picture, 180, 320).b, 20);  // below it

    ASSERT_TRUE(platform::LoadPng(title, picture));
    EXPECT_EQ(picture.width, 800);
    EXPECT_EQ(picture.height, 600);
    // The stripes are tinted, never black, and brighten toward the bottom right (sampled left
    // of the score panel, below the chooser).
    const Rgb left = PixelAt(picture, 40, 520);
    const Rgb right = PixelAt(picture, 480, 520);
    EXPECT_GT(left.b, 0);
    EXPECT_GT(right.b, left.b);
    EXPECT_GT(right.g, left.g);
    // The bands run diagonally: along a 45 degree line the colour holds.
    EXPECT_EQ(PixelAt(picture, 200, 500).b, PixelAt(picture, 203, 497).b);
    // The chooser's white text stands left of the middle: the teal stripes carry no red, it does.
    int whitePixels = 0;
    for (int y = 280; y < 460; ++y) {
        for (int x = 150; x < 420; ++x) {
            const Rgb p = PixelAt(picture, x, y);
            whitePixels += p.r > 150 && p.g > 150;
        }
    }
    EXPECT_GT(whitePixels, 500);

    // F11 saved the screen at the display's size beside the game data folder.
    std::string saved;
    for (const auto& entry : std::filesystem::directory_iterator(root + "/Files")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Glowhop Hats of the Four Worlds (Screenshot_", 0) == 0)
            saved = entry.path();
    }
    ASSERT_FALSE(saved.empty());
    ASSERT_TRUE(platform::LoadPng(saved, picture));
    EXPECT_EQ(picture.width, 800);
    EXPECT_EQ(picture.height, 600);
    EXPECT_EQ(picture.rgba[3], 255);
    const std::vector<std::string> log = Lines("Files/Debug.txt");
    EXPECT_NE(std::find(log.begin(), log.end(), "\tSaved Screenshot 1"), log.end());
}

TEST_F(EndToEndTest, MissingOrDamagedGameFilesDoNotStopTheGame) {
    // A damaged sheet is named once in the log; missing ones say nothing. Of the sounds, which are
    // all missing here, each the game needs is named once.
    // The second enemy sheet and its glow are damaged too, so their loading shows in the log.
    const std::vector<std::string> damaged = {"PlatRaw.png", "NME02Raw.png", "NME02Glow.png"};
    for (const std::string& name : damaged) {
        std::ofstream(root + "/Files/284/" + name) << "\x89PNG\r\n\x1a\n but then nothing sensible";
    }
    RunResult run = RunHeadless("500 key Escape down\n", "--no-video --frames 2000");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> log = Lines("Files/Debug.txt");
    for (const std::string& name : damaged) {
        EXPECT_EQ(std::count(log.begin(), log.end(), "\tCould not read " + name), 1) << name;
    }
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) {
                                return line.find("Could not read") != std::string::npos;
                            }),
              static_cast<long>(damaged.size()));
    std::vector<std::string> missing;
    for (const std::string& line : log) {
        if (line.rfind("\tCould not find ", 0) == 0) missing.push_back(line.substr(16));
    }
    for (const std::string& name : missing) {
        EXPECT_EQ(std::count(missing.begin(), missing.end(), name), 1) << name;
        EXPECT_EQ(name.find(".png"), std::string::npos) << name;
    }
    for (const char* name : {"001.wav", "098.wav", "music/d1-1.wav", "music/bass01.wav"}) {
        EXPECT_NE(std::find(missing.begin(), missing.end(), name), missing.end()) << name;
    }
    EXPECT_NE(std::find(log.begin(), log.end(), "Finished Loading"), log.end());

    // Without the whole game data folder the tree is no run tree: the game says so and stops
    // rather than run on without its art.
    std::filesystem::remove_all(root + "/Files/284");
    run = RunHeadless("500 key Escape down\n", "--no-video --frames 2000");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(run.output, "glowhop: the game's data was not found: looked in " + root + "\n");
}

// Every path under `top` (symbolic links not followed), relative to it, but those under `skip`.
std::set<std::string> PathsUnder(const std::string& top, const std::string& skip) {
    std::set<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
        const std::string path = entry.path().string();
        if (path.compare(0, skip.size(), skip) != 0) paths.insert(path.substr(top.size()));
    }
    return paths;
}

bool AnyCrashMarker(const std::string& top) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
        if (entry.path().filename() == "crash.dat") return true;
    }
    return false;
}

// The start folder sits three levels down in the test's folder, so a write that climbs out of it
// (as far as three folders up) lands where the test sees it. A tree without Common/ or 284/ is
// no run tree: the game says so and writes nothing, rather than run on without its art.
TEST_F(EndToEndTest, BrokenFolderTreesKeepEveryFileInsideTheStartFolder) {
    const struct {
        const char* what;
        bool files, common, game;
    } cases[] = {
        {"all present", true, true, true},
        {"no Common/", true, false, true},
        {"no 284/", true, true, false},
        {"no Files/", false, false, false},
    };
    const std::string gameSource = RunTreeFolder() + "/Files/284";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool whole = c.files && c.common && c.game;
        const std::string start = root + "/one/two/start";
        std::filesystem::remove_all(root + "/one");
        std::filesystem::create_directories(start);
        if (c.files) std::filesystem::create_directory(start + "/Files");
        if (c.common) {
            std::filesystem::create_directory_symlink(RunTreeCommonFolder(),
                                                      start + "/Files/Common");
        }
        if (c.game) {
            // The game's files one by one, so that what the run writes stays in this tree.
            std::filesystem::create_directory(start + "/Files/284");
            for (const auto& entry : std::filesystem::directory_iterator(gameSource)) {
                std::filesystem::create_symlink(
                    entry.path(), start + "/Files/284/" + entry.path().filename().string());
            }
        }
        const std::string script = WriteScript("");
        const std::set<std::string> outside = PathsUnder(root, start);
        const std::set<std::string> inside = PathsUnder(root, root + "/none");

        const RunResult run =
            Run("--data " + start + " --headless --no-video --script " + script + " --frames 460");
        ASSERT_EQ(run.exitCode, whole ? 0 : 1) << run.output;

        EXPECT_EQ(PathsUnder(root, start), outside);
        EXPECT_FALSE(AnyCrashMarker(root));
        if (!whole) {
            EXPECT_EQ(run.output, "glowhop: the game's data was not found: looked in " + start + "\n");
            EXPECT_EQ(PathsUnder(root, root + "/none"), inside);
            continue;
        }
        const std::string files = start + "/Files";
        EXPECT_EQ(platform::FileType(files + "/Setup.ini"), platform::FileRegular);
        std::vector<std::string> log;
        ASSERT_TRUE(platform::ReadTextLines(files + "/Debug.txt", log));
        EXPECT_EQ(log.back(), "Play again, soon!!");
        EXPECT_NE(std::find(log.begin(), log.end(), "\tSFX(1)"), log.end());
        EXPECT_NE(std::find(log.begin(), log.end(), "\tUsing OpenGL Driver"), log.end());
    }
}

TEST_F(EndToEndTest, UnwritableFilesFolderDoesNotStopTheGame) {
    // Folders where the log and the settings would go: neither file can be written.
    std::filesystem::create_directory(root + "/Files/Debug.txt");
    std::filesystem::create_directory(root + "/Files/Setup.ini");
    RunResult run = RunHeadless("5 key Tab down\n6 key Tab up\n", "--no-video --frames 20");
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(EndToEndTest, BadCommandLinesAndScriptsAreRejected) {
    // ROOT stands for the run's folder, SCRIPT for a script holding `script`; a bad command line
    // prints one message line holding every word of `mentions`.
    struct Case {
        std::string arguments;
        std::string script;
        int exitCode;
        std::vector<std::string> mentions;
    };
    const std::string headless = "--headless --no-video --frames 3 ";
    const std::string scripted = headless + "--script SCRIPT";
    const Case cases[] = {
        {"--frobnicate", "", 2, {"unknown option", "'--frobnicate'"}},
        {"--frames", "", 2, {"--frames", "needs a value"}},
        {"--frames ten", "", 2, {"--frames", "whole number", "'ten'"}},
        // Numbers are plain digits: no sign, no blanks.
        {"--frames +600", "", 2, {"--frames", "whole number", "'+600'"}},
        {"--frames ' 600'", "", 2, {"--frames", "whole number", "' 600'"}},
        {"--shot ' 5:ROOT/a.png'", "", 2, {"--shot FRAME", "' 5'"}},
        {"--level 0 +1", "", 2, {"--level L", "'+1'"}},
        {"--play-tune BossBattle +1 120 5 ROOT/t.wav", "", 2, {"--play-tune SEED", "'+1'"}},
        // An empty folder or file is no value.
        {"--data ''", "", 2, {"--data", "must not be empty"}},
        {headless + "--script ''", "", 2, {"--script", "must not be empty"}},
        {headless + "--record ''", "", 2, {"--record", "must not be empty"}},
        {headless + "--replay ''", "", 2, {"--replay", "must not be empty"}},
        {"--games 0", "", 2, {"--games", "whole number", "'0'"}},
        {"--shot 5", "", 2, {"FRAME:FILE", "'5'"}},
        {"--no-video", "", 2, {"--no-video", "--headless"}},
        {headless + "--shot 2:ROOT/shot.png", "", 2, {"--shot", "--no-video"}},
        {"--level 0", "", 2, {"--level", "two values", "difficulty", "a value for L"}},
        {"--dump-level", "", 2, {"--dump-level", "two values", "difficulty", "a value for D"}},
        {"--render-level 0 1", "", 2, {"--render-level", "three values", "a value for FILE"}},
        {"--dump-level 3 1", "", 2, {"--dump-level D", "difficulty 0 to 2", "'3'"}},
        {"--dump-level 1 x", "", 2, {"--dump-level L", "level 1 to 4", "'x'"}},
        {"--play-tune BossBattle 1 120", "", 2, {"--play-tune", "five values", "for SECONDS"}},
        {"--play-tune BossBattle x 120 5 ROOT/t.wav", "", 2, {"--play-tune SEED", "'x'"}},
        {"--play-tune BossBattle 1 1 5 ROOT/t.wav", "", 2, {"--play-tune TEMPO", "'1'"}},
        {"--play-tune BossBattle 1 120 0 ROOT/t.wav", "", 2, {"--play-tune SECONDS", "'0'"}},
        {headless + "--script ROOT/Files", "", 2, {"ROOT/Files", "folder"}},
        {headless + "--script ROOT/none.txt", "", 2, {"ROOT/none.txt", "cannot open"}},
        {scripted,
         "10 key Left down\n11 key Nowhere down\n",
         2,
         {"script.txt:2", "unknown key name 'Nowhere'"}},
        {scripted, "x key Left down\n", 2, {"script.txt:1", "'x'"}},
        {scripted, "5 joy 9 hat 0.5\n", 2, {"script.txt:1", "1 to 4"}},
        {scripted, "5 key Left sideways\n", 2, {"script.txt:1", "down or up", "'sideways'"}},
        {scripted, "5 key Right\n", 2, {"script.txt:1", "key NAME down|up"}},
        // Extra words are named as such on every kind of line, after one-word and spaced key
        // names alike; the spaced names themselves still read.
        {scripted, "1 key Page Up down\n2 key Volume Up up\n", 0, {}},
        {scripted, "10 key Right down extra\n", 2, {"script.txt:1", "extra word 'extra'"}},
        {scripted,
         "1 key Page Up down\n2 key Page Up up at once\n",
         2,
         {"script.txt:2", "extra words 'at once'"}},
        {scripted, "10 close now\n", 2, {"script.txt:1", "extra word 'now'"}},
        {scripted, "10 mouse 5 6 7\n", 2, {"script.txt:1", "extra word '7'"}},
        {scripted, "10 button 1 down 2\n", 2, {"script.txt:1", "extra word '2'"}},
        {scripted, "5 joy 1 axis X 0.5 0.2\n", 2, {"script.txt:1", "extra word '0.2'"}},
        {scripted, "5 joy 1 hat 0.5 0.25\n", 2, {"script.txt:1", "extra word '0.25'"}},
        {scripted, "5 joy 1 button 3 down up\n", 2, {"script.txt:1", "extra word 'up'"}},
        {scripted,
         "5 joy 1 unplug\n6 joy 1 unplug\n",
         2,
         {"script.txt:2", "joystick slot 1 at frame 6 holds no pad"}},
    };
    auto expand = [&](std::string text) {
        for (size_t at; (at = text.find("ROOT")) != std::string::npos;) text.replace(at, 4, root);
        return text;
    };
    for (const Case& c : cases) {
        std::string arguments = "--data " + root + " " + expand(c.arguments);
        const size_t at = arguments.find("SCRIPT");
        if (at != std::string::npos) arguments.replace(at, 6, WriteScript(c.script));
        RunResult run = Run(arguments);
        SCOPED_TRACE(c.arguments + "\n" + c.script + run.output);
        EXPECT_EQ(run.exitCode, c.exitCode);
        std::vector<std::string> messages;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("glowhop: ", 0) == 0) messages.push_back(line);
        }
        EXPECT_EQ(messages.size(), c.mentions.empty() ? 0u : 1u);
        for (const std::string& mention : c.mentions) {
            EXPECT_TRUE(!messages.empty() && messages[0].find(expand(mention)) != std::string::npos)
                << "no '" << mention << "'";
        }
    }
    RunResult help = Run("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos);
}

TEST_F(EndToEndTest, ShotThatCannotBeSavedFailsTheRunAfterTheNormalShutdown) {
    const std::string saved = root + "/saved.png", lost = root + "/missing/lost.png";
    RunResult run = RunHeadless("", "--frames 6 --shot 3:" + lost + " --shot 4:" + saved);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_NE(run.output.find("frame 3"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(lost), std::string::npos) << run.output;
    // One lost picture neither stops the later ones nor the shutdown that saves the settings.
    EXPECT_EQ(platform::FileType(saved), platform::FileRegular);
    const std::vector<std::string> settings = Lines("Files/Setup.ini");
    ASSERT_FALSE(settings.empty());
    EXPECT_EQ(settings.front(), "[Graphics]");
    const std::vector<std::string> log = Lines("Files/Debug.txt");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Play again, soon!!");
}

// A picture asked for but never taken fails the run too, naming its frame: the run ended before
// it, or the slow-system setting skipped showing it.
TEST_F(EndToEndTest, ShotsOfFramesNeverShownAreNamed) {
    const struct {
        const char* what;
        const char* settings;
        int frame;
        bool taken;
    } cases[] = {
        {"past the last frame", "", 9, false},
        {"skipped by the slow system setting", "ESS=1\r\n", 3, false},
        {"shown by the slow system setting", "ESS=1\r\n", 4, true},
        {"an ordinary frame", "", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(root + "/Files/Setup.ini") << c.settings;
        const std::string shot = root + "/shot.png";
        std::remove(shot.c_str());
        const RunResult run =
            RunHeadless("", "--frames 6 --shot " + std::to_string(c.frame) + ":" + shot);
        EXPECT_EQ(run.exitCode, c.taken ? 0 : 1) << run.output;
        EXPECT_EQ(platform::FileType(shot), c.taken ? platform::FileRegular : platform::FileNone);
        if (!c.taken) {
            EXPECT_NE(run.output.find("frame " + std::to_string(c.frame) + " was never shown"),
                      std::string::npos)
                << run.output;
            EXPECT_NE(run.output.find(shot), std::string::npos) << run.output;
        }
    }
}

// The frame end hands every pad plugged in or pulled out to the controls, which log it.
TEST_F(EndToEndTest, APadPluggedInOnTheTitleIsLogged) {
    RunResult run =
        RunHeadless("450 joy 2 plug Test Pad\n460 joy 2 unplug\n", "--no-video --frames 470");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> joystickLines;
    for (const std::string& line : Lines("Files/Debug.txt")) {
        if (line.rfind("Joystick", 0) == 0) joystickLines.push_back(line);
    }
    EXPECT_EQ(joystickLines,
              (std::vector<std::string>{"Joystick 2 connected : Test Pad (frame 450)",
                                        "Joystick 2 removed : Test Pad (frame 460)"}));
}

TEST_F(EndToEndTest, NoDesktopWithoutHeadlessSaysSo) {
    RunResult run = Run("--data " + root, "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("--headless"), std::string::npos);
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1);
}

}  // namespace
