// Replays: the input tap that records every event the game is given, the stored replays of
// tests/replays played back without video, and hand-edited or damaged replays that must be caught.
#include "engine/replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "input/controls.h"
#include "platform/input.h"
#include "test_support.h"

namespace {

const std::string ReplayFolder = std::string(GLOWHOP_SOURCE_DIR) + "/tests/replays/";

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream file(path);
    for (const std::string& line : lines) file << line << "\n";
}

int CountWith(const std::vector<std::string>& lines, const std::string& piece) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(piece) != std::string::npos;
    }));
}

// ---- The head's numbers: read as settings are, whatever a hand-edited replay holds.

TEST(ReplayHeadTest, RecordedNumbersReadAsSettingsDo) {
    UseHeadlessDisplay();
    const std::string path = testing::TempDir() + "head.rpl";
    WriteLines(path, {"glowhop-replay 1", "set run 99999999999999", "set bindings 5,,-3,7",
                      "set level 2  4", "set autoplay", "---", "60 end"});
    std::string error;
    ASSERT_TRUE(LoadReplay(path, KeyCodeOfName, error)) << error;
    struct Case {
        const char* name;
        char separator;
        std::vector<int> before, after;
    };
    const Case cases[] = {
        {"run", ',', {1}, {2147483647}},  // stops at the largest, no overflow
        {"bindings",
         ',',
         {1, 1, 1, 1, 1},
         {5, 0, 3, 7, 1}},               // an empty field is 0, a sign is ignored
        {"level", ' ', {0, 0}, {2, 0}},  // a second space is an empty field
        {"autoplay", ',', {1}, {1}},     // nothing recorded: kept
        {"slow-system", ',', {9}, {9}},  // not in the replay: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> values = c.before;
        ReplayNumbers(c.name, values.data(), static_cast<int>(values.size()), c.separator);
        EXPECT_EQ(values, c.after);
    }
    ResetReplay();
}

// ---- The tap: what it hands on reads back as the very same event.

std::vector<std::string> tapped;
void Collect(const std::string& event) { tapped.push_back(event); }

TEST(InputTapTest, EveryEventKindIsHandedOnAsTheScriptLineThatGivesItBack) {
    UseHeadlessDisplay();
    struct Case {
        const char* given;
        const char* handedOn;
    };
    const Case cases[] = {
        {"key X down", "key X down"},
        {"key Page Up up", "key Page Up up"},
        // The keypad's 0 shows as "0", which reads back as the main row's: kept by number.
        {"key #96 down", "key #96 down"},
        {"key #96 up", "key #96 up"},
        {"mouse 10.5 -3", "mouse 10.5 -3"},
        {"mouse 0.1 799.9", "mouse 0.100000001 799.900024"},
        {"button 2 down", "button 2 down"},
        {"button 2 up", "button 2 up"},
        {"joy 4 plug A Pad  With Spaces", "joy 4 plug A Pad  With Spaces"},
        {"joy 4 axis Y -0.25", "joy 4 axis Y -0.25"},
        {"joy 4 hat 0.125", "joy 4 hat 0.125"},
        {"joy 4 button 31 down", "joy 4 button 31 down"},
        {"joy 4 unplug", "joy 4 unplug"},
        {"focus lost", "focus lost"},
    };
    platform::SetInputTap(Collect, KeyName, KeyCodeOfName);
    tapped.clear();
    for (const Case& c : cases) {
        std::string error;
        ASSERT_TRUE(platform::ApplyInputLine(c.given, KeyCodeOfName, error)) << c.given << error;
        ASSERT_FALSE(tapped.empty()) << c.given;
        EXPECT_EQ(tapped.back(), c.handedOn);
        // And what was handed on gives the game the same event again.
        const std::string again = tapped.back();
        ASSERT_TRUE(platform::ApplyInputLine(again, KeyCodeOfName, error)) << again << error;
        EXPECT_EQ(tapped.back(), again);
    }
    // A line only checked is no event.
    const size_t before = tapped.size();
    std::string error;
    EXPECT_TRUE(platform::ApplyInputLine("key X down", KeyCodeOfName, error, false));
    EXPECT_FALSE(platform::ApplyInputLine("key Nothing down", KeyCodeOfName, error, false));
    EXPECT_NE(error.find("unknown key name 'Nothing'"), std::string::npos) << error;
    EXPECT_EQ(tapped.size(), before);
    platform::SetInputTap(nullptr, nullptr, nullptr);
    platform::TakeFocusLoss();
    platform::FlushInput();
    int port = 0;
    bool plugged = false;
    while (platform::NextJoystickChange(port, plugged)) {
    }
}

// ---- Whole runs.

class ReplayRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = MakeLinkedRunTree("replay");
        ASSERT_FALSE(root.empty());
    }
    void TearDown() override { RemoveTree(root); }

    RunResult Play(const std::string& replay, const std::string& more = "") {
        return RunCommand(std::string(GLOWHOP_BINARY) + " --data " + root +
                          " --headless --no-video --replay " + replay + " " + more + " 2>&1");
    }

    std::string root;
};

// Every stored replay plays through with every checksum equal: any change in play shows here.
class StoredReplayTest : public ReplayRunTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(StoredReplayTest, PlaysThroughWithEveryChecksumEqual) {
    const std::string path = ReplayFolder + GetParam();
    const std::vector<std::string> lines = ReadLines(path);
    const int checks = CountWith(lines, " check ");
    ASSERT_GT(checks, 10);
    const RunResult run = Play(path);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("all " + std::to_string(checks) + " checksums equal"),
              std::string::npos)
        << run.output;
}

std::vector<std::string> StoredReplays() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ReplayFolder)) {
        if (entry.path().extension() == ".rpl") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Replays, StoredReplayTest, ::testing::ValuesIn(StoredReplays()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The pause-menu replay, edited by hand: a change in play must be caught at the first checkpoint
// after it, and a replay this game cannot play is refused before anything runs.
TEST_F(ReplayRunTest, AnEditedReplayIsCaughtWhereItChangesPlay) {
    struct Case {
        const char* what;
        const char* line;         // as recorded
        const char* replacement;  // as edited
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"a jump pressed one frame late", "600 key Z down", "601 key Z down", 1,
         "differs from the recording at frame 660"},
        {"the pause menu's re-seed from the clock as it closes", "780 clock 11936",
         "780 clock 11937", 1, "differs from the recording at frame 840"},
        {"a recorded checksum changed", "840 check ", "840 check 0", 1,
         "differs from the recording at frame 840 (checksum"},
        {"an older format version", "glowhop-replay 1", "glowhop-replay 0", 2,
         "the replay is of format version 0; this game plays format version 1 only"},
        {"an unknown key", "600 key Z down", "600 key Zed down", 2,
         "pause_menu.rpl:63: unknown key name 'Zed'"},
        {"a frame that is no number", "600 key Z down", "6x0 key Z down", 2,
         "pause_menu.rpl:63: expected FRAME[+READ] and an event"},
    };
    const std::vector<std::string> original = ReadLines(ReplayFolder + "pause_menu.rpl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> edited = original;
        const auto found = std::find_if(edited.begin(), edited.end(), [&](const std::string& line) {
            return line.rfind(c.line, 0) == 0;
        });
        ASSERT_NE(found, edited.end()) << c.line;
        *found = c.replacement;
        const std::string path = root + "/pause_menu.rpl";
        WriteLines(path, edited);
        const RunResult run = Play(path);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        if (c.exitCode == 1) {
            // Said in the log as well.
            EXPECT_EQ(CountWith(ReadLines(root + "/Files/Debug.txt"), c.message), 1);
        }
    }
}

// Recorded with video, played back without: drawing never feeds play. The run holds a pause:
// the menu's two re-seeds from the clock are recorded, and the Escape let go inside the menu's
// wait keeps that wait's read.
TEST_F(ReplayRunTest, ARunRecordedWithVideoReplaysWithout) {
    const std::string recording = root + "/run.rpl";
    const RunResult record = RunCommand(
        std::string(GLOWHOP_BINARY) + " --data " + root + " --headless --level 0 1 --script " +
        ReplayFolder + "pause_menu.script --frames 1100 --record " + recording + " 2>&1");
    ASSERT_EQ(record.exitCode, 0) << record.output;
    const std::vector<std::string> lines = ReadLines(recording);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "glowhop-replay 1");
    EXPECT_EQ(CountWith(lines, "set level 0 1"), 1);
    EXPECT_EQ(CountWith(lines, "+4 key Escape up"), 1);
    EXPECT_EQ(CountWith(lines, "780 clock "), 1);
    EXPECT_EQ(lines.back(), "1100 end");

    // The player's settings file, with a line of his own that writing it would drop.
    const std::string settings = root + "/Files/Setup.ini";
    std::vector<std::string> own = ReadLines(settings);
    ASSERT_FALSE(own.empty());
    own.push_back("; kept by hand");
    WriteLines(settings, own);

    const RunResult replay = Play(recording);
    EXPECT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_NE(replay.output.find("played to frame 1100, all 19 checksums equal"), std::string::npos)
        << replay.output;
    // A replay plays with the recorded settings and leaves the player's file as it was.
    EXPECT_EQ(ReadLines(settings), own);
}

// Runs that end inside a frame rather than at a frame end: the recording ends at the last frame
// end, with the state as it was there, so that its playback (which stops at a frame end) meets
// the last checksum too.
TEST_F(ReplayRunTest, ARunThatEndsInsideAFrameReplaysToItsLastFrame) {
    struct Case {
        const char* what;
        std::string arguments;
        const char* script;
    };
    const Case cases[] = {
        {"quit from the title with Escape", "", "500 key Escape down\n"},
        {"a whole autoplayed game, then --games 1 ends the run",
         "--level 0 1 --autoplay --games 1 --frames 40000", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string script = root + "/run.script", recording = root + "/run.rpl";
        std::ofstream(script) << c.script;
        const RunResult record =
            RunCommand(std::string(GLOWHOP_BINARY) + " --data " + root + " --headless --no-video " +
                       c.arguments + " --script " + script + " --record " + recording + " 2>&1");
        ASSERT_EQ(record.exitCode, 0) << record.output;
        const std::vector<std::string> lines = ReadLines(recording);
        ASSERT_GE(lines.size(), 2u);
        // The last frame end's checksum, then the end at that frame.
        const std::string last = lines.back().substr(0, lines.back().find(' '));
        EXPECT_EQ(lines.back(), last + " end");
        EXPECT_EQ(lines[lines.size() - 2].rfind(last + " check ", 0), 0u)
            << lines[lines.size() - 2];

        const RunResult replay = Play(recording);
        EXPECT_EQ(replay.exitCode, 0) << replay.output;
        EXPECT_NE(replay.output.find("played to frame " + last + ", all "), std::string::npos)
            << replay.output;
    }
}

TEST_F(ReplayRunTest, TheCommandLineRefusesWhatAReplayDecidesItself) {
    const std::string replay = ReplayFolder + "pause_menu.rpl";
    struct Case {
        std::string arguments, message;
    };
    const Case cases[] = {
        {"--record " + root + "/a.rpl --replay " + replay, "--record cannot go with --replay"},
        {"--replay " + replay + " --script " + replay, "--replay brings its own input"},
        {"--replay " + replay + " --level 0 1", "--replay brings its own start"},
        {"--replay " + root + "/none.rpl", "none.rpl: cannot open the replay"},
        {"--replay " + root, ": is a folder, not a replay"},
        {"--record " + root, ": is a folder, not a replay file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult run = RunCommand(std::string(GLOWHOP_BINARY) + " --data " + root +
                                         " --headless --no-video " + c.arguments + " 2>&1");
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

}  // namespace
