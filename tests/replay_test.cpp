// Replays: the input tap that records every event the game is given, the stored replays of
// tests/replays played back without video, and hand-edited or damaged replays that must be caught.
#include "engine/replay.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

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

int CountWith(const std::vector<std::string>& lines, const std::string& piece) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(piece) != std::string::npos;
    }));
}

// ---- The head's numbers: read as settings are, whatever a hand-edited replay holds.

TEST(ReplayHeadTest, RecordedNumbersReadAsSettingsDo) {
    UseHeadlessDisplay();
    const std::string path = testing::TempDir() + "head.rpl";
    WriteTextFileLines(path, {"glowhop-replay 1", "set run 99999999999999", "set bindings 5,,-3,7",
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

// ---- Reading: what a replay must hold to be played at all, and what the two readers of events
// (input scripts and replays) take alike.

class ReplayReadingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UseHeadlessDisplay();
        folder = MakeTempFolder("replay_reading");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override {
        ResetReplay();
        platform::FlushInput();
        int port = 0;
        bool plugged = false;
        while (platform::NextJoystickChange(port, plugged)) {
        }
        RemoveTree(folder);
    }
    // A replay of the two head lines and `body` (its first line is line 3).
    bool LoadBody(const std::string& body, std::string& error) {
        const std::string path = folder + "/run.rpl";
        std::ofstream(path, std::ios::binary) << "glowhop-replay 1\n---\n" << body;
        return LoadReplay(path, KeyCodeOfName, error);
    }
    bool LoadScript(const std::string& text, std::string& error) {
        const std::string path = folder + "/run.script";
        std::ofstream(path, std::ios::binary) << text;
        return platform::LoadInputScript(path, KeyCodeOfName, error);
    }
    std::string folder;
};

const std::string LongLine(70000, 'x');

TEST_F(ReplayReadingTest, AReplayMustReachItsEndAndHoldSomethingToPlay) {
    struct Case {
        const char* what;
        std::string body;
        const char* problem;  // empty: the replay loads
    };
    const Case cases[] = {
        {"only the head", "", "nothing to play"},
        {"events but no end and no check", "600 key Z down\n", "nothing to play"},
        // A recording cut off keeps its checks: it plays to the last one.
        {"cut off after a check", "600 key Z down\n660 check 0\n", ""},
        {"the end at its last check, as recorded", "600 key Z down\n660 check 0\n660 end\n", ""},
        {"the end one checking interval on", "600 key Z down\n660 check 0\n720 end\n", ""},
        {"the end past its last event", "600 key Z down\n660 end\n", ""},
        {"the end just too far", "600 key Z down\n660 check 0\n721 end\n",
         "run.rpl:5: the end at frame 721"},
        {"the end hours away", "600 key Z down\n660 check 0\n999999999 end\n",
         "run.rpl:5: the end at frame 999999999"},
        {"an end with nothing before it", "999999999 end\n", "run.rpl:3: the end at frame"},
        {"the end at its last clock reading", "60 check 0\n5000 clock 7\n5000 end\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const bool loaded = LoadBody(c.body, error);
        if (*c.problem == '\0') {
            EXPECT_TRUE(loaded) << error;
        } else {
            EXPECT_FALSE(loaded);
            EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        }
        ResetReplay();
    }
}

// Watching a replay at its own speed: each frame lasts what the recorded clock says, the frames
// between two readings sharing the time between them; the frames no reading brackets (the title,
// the loading) take the game's own 1/60 s.
TEST_F(ReplayReadingTest, FramesLastWhatTheRecordedClockSays) {
    const struct {
        const char* body;
        int frame;
        double ms;
    } cases[] = {
        {"100 clock 5000\n100 clock 5009\n101 clock 5015\n102 clock 5050\n110 clock 5290\n"
         "140 clock 20000\n200 end\n",
         0, 1000.0 / 60},  // before the first reading
        {nullptr, 99, 1000.0 / 60},
        {nullptr, 100, 15},  // from the frame's first reading to the next frame's
        {nullptr, 101, 35},
        {nullptr, 102, 30},  // 240 ms over the eight frames to the next reading
        {nullptr, 109, 30},
        {nullptr, 110, 250},          // a long stall is cut short
        {nullptr, 140, 1000.0 / 60},  // after the last reading
        // Across the clock's wrap (readings run from 0 to 2^31 - 1).
        {"140 clock 2147483640\n141 clock 5\n200 end\n", 140, 13},
        {"60 check 0\n120 end\n", 100, 1000.0 / 60},  // no readings at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        if (c.body) {
            ResetReplay();
            std::string error;
            ASSERT_TRUE(LoadBody(c.body, error)) << error;
        }
        EXPECT_DOUBLE_EQ(RecordedFrameMs(c.frame), c.ms);
    }
    ResetReplay();
    EXPECT_DOUBLE_EQ(RecordedFrameMs(100), 1000.0 / 60);
}

// While watching, frames that take input are always drawn (one may open the pause menu, which
// shows what its frame drew): an event, or the reads of a wait, marks its frame.
TEST_F(ReplayReadingTest, FramesThatTakeInputAreKnownAhead) {
    std::string error;
    ASSERT_TRUE(LoadBody("60 check 0\n130 key Z down\n150+4 key Z up\n200 end\n", error)) << error;
    EXPECT_EQ(ReplayEndFrame(), 200);
    for (const int frame : {130, 150}) EXPECT_TRUE(ReplayEventAt(frame)) << frame;
    for (const int frame : {60, 129, 131, 149, 200}) EXPECT_FALSE(ReplayEventAt(frame)) << frame;
    ResetReplay();
    EXPECT_EQ(ReplayEndFrame(), -1);
    EXPECT_FALSE(ReplayEventAt(130));
}

// Each line is read as a script line and as a replay's body line: both readers take it or both
// refuse it for the same reason, on the same line, and quote at most a short piece of it.
TEST_F(ReplayReadingTest, ScriptsAndReplaysReadEventsAlike) {
    struct Case {
        const char* what;
        std::string line;
        const char* problem;  // empty: the line reads
    };
    const Case cases[] = {
        {"a key by its number", "600 key #96 down", ""},
        {"the key named #", "600 key # down", ""},
        {"a comment after the complete event", "600 key #96 down # the keypad's 0", ""},
        {"a comment line", "# nothing happens here", ""},
        {"an indented comment line", "   # nor here", ""},
        {"a comment after a mouse position", "600 mouse 10 20 #left top", ""},
        {"a pad's name holds #", "600 joy 1 plug Pad #2 of 4", ""},
        {"a comment where the name would be", "600 joy 1 plug   # no name",
         "missing words: expected FRAME joy SLOT plug NAME"},
        {"# inside the event's last word", "600 key X down#held", "expected down or up"},
        {"a comment in the middle of an event", "600 key # X down", "expected down or up, not 'X'"},
        {"a NUL between the frame's digits", std::string("5") + '\0' + "00 key Z down",
         "control character"},
        {"a NUL at the end", std::string("500 key Z down") + '\0', "control character"},
        {"an escape character", "500 key Z\x1b down", "control character"},
        {"a line longer than any", "500 key " + LongLine + " down", "longer than 65536"},
        {"a long unknown key name", "500 key " + std::string(3000, 'Q') + " down",
         "unknown key name 'QQQQ"},
        {"a long extra word", "500 close " + std::string(3000, 'W'), "extra word 'WWWW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string scriptError, replayError;
        // The line under test is line 2 of the script and line 4 of the replay.
        const bool script = LoadScript("0 key Z up\n" + c.line + "\n", scriptError);
        const bool replay =
            LoadBody("0 key Z up\n" + c.line + "\n660 check 0\n660 end\n", replayError);
        ResetReplay();
        if (*c.problem == '\0') {
            EXPECT_TRUE(script) << scriptError;
            EXPECT_TRUE(replay) << replayError;
            continue;
        }
        EXPECT_FALSE(script);
        EXPECT_FALSE(replay);
        EXPECT_NE(scriptError.find("run.script:2: "), std::string::npos) << scriptError;
        EXPECT_NE(replayError.find("run.rpl:4: "), std::string::npos) << replayError;
        for (const std::string* error : {&scriptError, &replayError}) {
            EXPECT_NE(error->find(c.problem), std::string::npos) << *error;
            EXPECT_LT(error->size(), folder.size() + 200) << *error;
        }
    }
    // The name runs to the end of the line, # and all.
    std::string error;
    ASSERT_TRUE(LoadScript("5 joy 2 plug Pad #2  (left)\n", error)) << error;
    platform::PollInput(5);
    EXPECT_EQ(platform::JoystickName(1), "Pad #2  (left)");
}

// A replay's own lines: its head and its checks, the clock readings and the end.
TEST_F(ReplayReadingTest, AReplaysOwnLinesAreReadLikeItsEvents) {
    struct Case {
        const char* what;
        std::string text;  // the whole file
        const char* problem;
    };
    const std::string head = "glowhop-replay 1\n";
    const Case cases[] = {
        {"comments in the head and after a check, a clock reading and the end",
         head + "# recorded by hand\nset run 1\n---\n# the body\n600 clock 5 # ms\n"
                "660 check 00ff # first\n660 end # there\n",
         ""},
        {"a NUL in the head", head + "set run 1" + '\0' + "2\n---\n660 check 0\n", "run.rpl:2: "},
        {"a NUL in a check", head + "---\n660 check 0" + '\0' + "1\n", "run.rpl:3: "},
        {"a head line longer than any", head + "set run " + LongLine + "\n---\n660 check 0\n",
         "run.rpl:2: "},
        {"a long unknown head line", head + "bogus " + std::string(3000, 'B') + "\n---\n",
         "run.rpl:2: unknown line in the head: 'bogus BBB"},
        {"a long line without a frame", head + "---\n" + std::string(3000, 'F') + " key Z down\n",
         "run.rpl:3: expected FRAME[+READ] and an event, not 'FFFF"},
        {"a pad's bindings", head + "---\n500 bindings 2 20,370 31,380 # plain\n560 end\n", ""},
        {"bindings for slot 5", head + "---\n500 bindings 5 20,370\n",
         "run.rpl:3: expected \"FRAME bindings SLOT INDEX,CODE ...\" with SLOT 1 to 4"},
        {"bindings without any", head + "---\n500 bindings 1 # none\n",
         "run.rpl:3: expected \"FRAME bindings SLOT INDEX,CODE ...\""},
        {"a binding past the sets", head + "---\n500 bindings 1 20,370 100,3\n",
         "run.rpl:3: a binding must be INDEX,CODE with INDEX 0 to 99, not '100,3'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder + "/run.rpl";
        std::ofstream(path, std::ios::binary) << c.text;
        std::string error;
        const bool loaded = LoadReplay(path, KeyCodeOfName, error);
        ResetReplay();
        if (*c.problem == '\0') {
            EXPECT_TRUE(loaded) << error;
            continue;
        }
        EXPECT_FALSE(loaded);
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        EXPECT_LT(error.size(), folder.size() + 200) << error;
    }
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
        {"joy 4 map Some Pad,a:b1,dpup:h0.1,", "joy 4 map Some Pad,a:b1,dpup:h0.1,"},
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
    const std::vector<std::string> lines = TextFileLines(path);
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
         "the replay is of format version 0; this game plays format versions 1 to 2 only"},
        {"a newer format version", "glowhop-replay 1", "glowhop-replay 3", 2,
         "the replay is of format version 3; this game plays format versions 1 to 2 only"},
        {"an unknown key", "600 key Z down", "600 key Zed down", 2,
         "pause_menu.rpl:63: unknown key name 'Zed'"},
        {"a frame that is no number", "600 key Z down", "6x0 key Z down", 2,
         "pause_menu.rpl:63: expected FRAME[+READ] and an event"},
        // Every check is compared: one the run never reaches fails it.
        {"the end moved before the last check", "1100 end", "1090 end", 1,
         "the recording ends at frame 1090 before its check at frame 1100"},
        {"a check after the end", "1100 end", "1100 end\n1160 check 0", 1,
         "the recording ends at frame 1100 before its check at frame 1160"},
        {"an end hours after the last event", "1100 end", "999999999 end", 2,
         "pause_menu.rpl:660: the end at frame 999999999"},
    };
    const std::vector<std::string> original = TextFileLines(ReplayFolder + "pause_menu.rpl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> edited = original;
        const auto found = std::find_if(edited.begin(), edited.end(), [&](const std::string& line) {
            return line.rfind(c.line, 0) == 0;
        });
        ASSERT_NE(found, edited.end()) << c.line;
        *found = c.replacement;
        const std::string path = root + "/pause_menu.rpl";
        WriteTextFileLines(path, edited);
        const RunResult run = Play(path);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        if (c.exitCode == 1) {
            // Said in the log as well.
            EXPECT_EQ(CountWith(TextFileLines(root + "/Files/Debug.txt"), c.message), 1);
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
    const std::vector<std::string> lines = TextFileLines(recording);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "glowhop-replay 2");
    EXPECT_EQ(lines[1], "game " GLOWHOP_VERSION);
    EXPECT_EQ(CountWith(lines, "set level 0 1"), 1);
    // The canvas of an 800 x 600 screen.
    EXPECT_EQ(CountWith(lines, "set canvas 1280x960"), 1);
    EXPECT_EQ(CountWith(lines, "+4 key Escape up"), 1);
    EXPECT_EQ(CountWith(lines, "780 clock "), 1);
    EXPECT_EQ(lines.back(), "1100 end");

    // The player's settings file, with a line of his own that writing it would drop.
    const std::string settings = root + "/Files/Setup.ini";
    std::vector<std::string> own = TextFileLines(settings);
    ASSERT_FALSE(own.empty());
    own.push_back("; kept by hand");
    WriteTextFileLines(settings, own);

    const RunResult replay = Play(recording);
    EXPECT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_NE(replay.output.find("played to frame 1100, all 19 checksums equal"), std::string::npos)
        << replay.output;
    // A replay plays with the recorded settings and leaves the player's file as it was.
    EXPECT_EQ(TextFileLines(settings), own);
}

// A pad plugged in during a recorded run gets its bindings from the recording machine's mappings;
// playback takes them from the replay. Simulated: the script's map line is edited to another
// layout, as another machine's mappings would give. The pad jumps with its south button and
// walks with its d-pad, which the two layouts put elsewhere.
TEST_F(ReplayRunTest, APadPluggedInMidRunPlaysBackWithTheRecordedBindings) {
    const std::string recorded = "a:b3,b:b1,x:b0,y:b2,start:b9,dpright:h0.2,leftx:a0,lefty:a1";
    const std::string other = "a:b0,b:b1,x:b2,y:b3,start:b7,dpright:b11,leftx:a2,lefty:a3";
    const std::string script = root + "/pad.script";
    std::ofstream(script) << "500 joy 1 map " << recorded
                          << "\n500 joy 1 plug Late Pad\n"
                             "520 joy 1 hat 0.25\n540 joy 1 button 3 down\n560 joy 1 button 3 up\n"
                             "600 joy 1 button 3 down\n620 joy 1 button 3 up\n700 joy 1 hat -1\n";
    const std::string recording = root + "/pad.rpl";
    const RunResult record = RunCommand(std::string(GLOWHOP_BINARY) + " --data " + root +
                                        " --headless --no-video --level 0 1 --script " + script +
                                        " --frames 800 --record " + recording + " 2>&1");
    ASSERT_EQ(record.exitCode, 0) << record.output;
    const std::vector<std::string> lines = TextFileLines(recording);
    EXPECT_EQ(CountWith(lines, "500 joy 1 plug Late Pad"), 1);
    EXPECT_EQ(CountWith(lines,
                        "500 bindings 1 25,325 30,330 31,333 32,331 33,332 34,339 "
                        "40,300 43,302 45,303 48,301"),
              1);
    // None there at start-up: the head's bindings are the keyboard's alone.
    EXPECT_EQ(CountWith(lines, "set bindings 38,0,0,37,0,39,0,0,40,0,90,88,67,86,0,0,0,0,0,0,0,"),
              1);

    struct Case {
        const char* what;
        bool keepBindings;
        int exitCode;
    };
    const Case cases[] = {
        {"another machine's layout, the recorded bindings", true, 0},
        // Without its bindings line the pad gets nothing on playback: the hero stands still.
        {"another machine's layout, no bindings recorded", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> edited;
        for (const std::string& line : lines) {
            if (line.rfind("500 joy 1 map ", 0) == 0) {
                edited.push_back("500 joy 1 map " + other);
            } else if (c.keepBindings || line.find(" bindings 1 ") == std::string::npos) {
                edited.push_back(line);
            }
        }
        ASSERT_EQ(edited.size(), lines.size() - (c.keepBindings ? 0 : 1));
        const std::string path = root + "/edited.rpl";
        WriteTextFileLines(path, edited);
        const RunResult run = Play(path);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        if (c.exitCode == 0) {
            EXPECT_NE(run.output.find("all 14 checksums equal"), std::string::npos) << run.output;
        } else {
            EXPECT_NE(run.output.find("differs from the recording"), std::string::npos)
                << run.output;
        }
    }
}

// However a recording ends, it ends at its last frame end with the state's check there, and
// plays back to that frame with every checksum equal. Some runs end inside a frame rather than
// at a frame end (their state has moved on since: the check must be of the state as it was), and
// a game kept in the player's folder is the recording cut at the frame end after that game.
TEST_F(ReplayRunTest, EveryWayARecordingEndsReplaysToItsLastFrame) {
    struct Case {
        const char* what;
        std::string arguments;
        const char* script;
        bool kept;  // the replay kept of the game, not the --record file
    };
    const char* const quitGame =
        "700 key Escape down\n701 key Escape up\n720 key Down down\n722 key Down up\n"
        "740 key Space down\n742 key Space up\n";
    const Case cases[] = {
        {"quit from the title with Escape", "", "500 key Escape down\n", false},
        {"a whole autoplayed game, then --games 1 ends the run",
         "--level 0 1 --autoplay --games 1 --frames 40000", "", false},
        {"a game's end: the kept replay of a game quit from the pause menu",
         "--level 0 1 --frames 1000", quitGame, true},
        {"the window closed inside a frame, while the pause menu waits for Escape's release",
         "--level 0 1", "700 key Escape down\n705 close\n", false},
        {"--frames N, at a frame end", "--level 0 1 --frames 900", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(root + "/Files/284/replays");
        const std::string script = root + "/run.script", recording = root + "/run.rpl";
        std::ofstream(script) << c.script;
        const RunResult record =
            RunCommand(std::string(GLOWHOP_BINARY) + " --data " + root + " --headless --no-video " +
                       c.arguments + " --script " + script + " --record " + recording + " 2>&1");
        ASSERT_EQ(record.exitCode, 0) << record.output;
        std::string played = recording;
        if (c.kept) {
            std::vector<std::string> kept;
            for (const auto& entry :
                 std::filesystem::directory_iterator(root + "/Files/284/replays")) {
                kept.push_back(entry.path().string());
            }
            ASSERT_EQ(kept.size(), 1u);
            played = kept[0];
        }
        const std::vector<std::string> lines = TextFileLines(played);
        ASSERT_GE(lines.size(), 2u);
        // The last frame end's checksum, then the end at that frame.
        const std::string last = lines.back().substr(0, lines.back().find(' '));
        EXPECT_EQ(lines.back(), last + " end");
        EXPECT_EQ(lines[lines.size() - 2].rfind(last + " check ", 0), 0u)
            << lines[lines.size() - 2];

        const RunResult replay = Play(played);
        EXPECT_EQ(replay.exitCode, 0) << replay.output;
        EXPECT_NE(replay.output.find("played to frame " + last + ", all "), std::string::npos)
            << replay.output;
    }
}

// A recording that cannot be written (a full disk, here a node of the full device made in the
// test's own folder) is said at once, on stderr and in the log; the game plays on to its normal
// end, and the run fails.
TEST_F(ReplayRunTest, ARecordingThatCannotBeWrittenFailsTheRun) {
    const std::string full = root + "/full.rpl";
    if (mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) {
        GTEST_SKIP() << "cannot make a device node here (not root?)";
    }
    const RunResult run =
        RunCommand(std::string(GLOWHOP_BINARY) + " --data " + root +
                   " --headless --no-video --level 0 1 --frames 700 --record " + full + " 2>&1");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const std::string said = "replay " + full + ": cannot write the recording";
    std::istringstream output(run.output);
    int times = 0;
    for (std::string line; std::getline(output, line);) {
        times += line.find(said) != std::string::npos;
    }
    EXPECT_EQ(times, 1) << run.output;
    const std::vector<std::string> log = TextFileLines(root + "/Files/Debug.txt");
    EXPECT_EQ(CountWith(log, said), 1);
    // The game went on to its normal shutdown.
    EXPECT_EQ(CountWith(log, "Play again, soon!!"), 1);
    // The node is still a device node.
    struct stat status {};
    ASSERT_EQ(stat(full.c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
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
