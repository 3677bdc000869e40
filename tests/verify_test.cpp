// Verifying replays (--verify): the verdicts on a table of stored replays and edits of them, the
// clock readings a real run can make, the canvas a replay carries, and the files a verification
// leaves alone.
#include "app/verify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/replay.h"
#include "input/controls.h"
#include "test_support.h"

namespace {

// The clock test walks this folder recursively, so a replay added here or under verify/ has its
// readings checked too.
const std::string ReplayFolder = std::string(GLOWHOP_SOURCE_DIR) + "/tests/replays/";
const std::string VerifyFolder = ReplayFolder + "verify/";

// The value of `"key":` in a one-line JSON object, as written (a string with its quotes).
std::string Field(const std::string& json, const std::string& key) {
    // The quotes and the colon are part of the search, so a key matches only as a whole: asking
    // for "frame" does not stop at "frames". No space may stand between the key, the colon and the
    // value.
    const std::string name = "\"" + key + "\":";
    const size_t at = json.find(name);
    if (at == std::string::npos) return "<none>";
    size_t end = at + name.size();
    // A string ends at the next quote, and both quotes are kept, so expected values are written as
    // "\"0.1.0\"". The cut falls at the first inner quote, even an escaped one.
    if (json[end] == '"') {
        end = json.find('"', end + 1) + 1;
    } else {
        // Numbers and booleans run up to the next comma, or up to the closing brace for the last
        // member.
        end = json.find_first_of(",}", end);
    }
    return json.substr(at + name.size(), end - at - name.size());
}

// Gives each test its own run tree, which holds the settings, the log and the edited replays, and
// removes it afterwards. The members are public because the lambdas in the refusals table reach
// them through a VerifyTest&, which protected access from the derived test class would not allow.
class VerifyTest : public ::testing::Test {
  public:
    void SetUp() override {
        root = MakeLinkedRunTree("verify");
        // With an empty root, paths such as root + "/Files/Setup.ini" would point at the top of
        // the file system. A fatal failure here keeps the test body from running.
        ASSERT_FALSE(root.empty());
    }
    void TearDown() override { RemoveTree(root); }

    // The verdict on stdout alone (the log on stderr is dropped).
    RunResult Verify(const std::string& replay, const std::string& before = "") {
        // `before` is pasted in front of the command as it stands, so it must end in a space or a
        // separator. It can change the folder and set variables for this one run.
        return RunCommand(before + std::string(GLOWHOP_BINARY) + " --data " + root + " --verify " +
                          replay + " 2>/dev/null");
    }

    // `name` from the verify folder, edited, written into the run tree.
    std::string Edited(const std::string& name,
                       const std::function<void(std::vector<std::string>&)>& edit) {
        // The stored replay is only read; the edit works on its lines in memory. Each call
        // overwrites the same edited.rpl, so a result must be verified before the next edit is
        // made.
        std::vector<std::string> lines = TextFileLines(VerifyFolder + name);
        edit(lines);
        const std::string path = root + "/edited.rpl";
        WriteTextFileLines(path, lines);
        return path;
    }

    std::string root;
};

// The line of `lines` that begins with `start` (the first one), or end().
std::vector<std::string>::iterator LineStarting(std::vector<std::string>& lines,
                                                const std::string& start) {
    // rfind from position 0 can match only at the start, which makes it a prefix test. The edits
    // below use the result without comparing it to end(), so the stored replay must hold the line
    // they ask for. Inserting or erasing makes the iterator invalid.
    return std::find_if(lines.begin(), lines.end(),
                        [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

// The frame of the first check after `frame` in `lines`.
int CheckAfter(const std::vector<std::string>& lines, int frame) {
    // Header lines do not begin with a number, so reading `at` fails and they are passed over. A
    // stamp inside a frame, such as "100+300", reads as 100 and then "+300", so it never counts as
    // a check. A check on `frame` itself does not count either.
    for (const std::string& line : lines) {
        std::istringstream words(line);
        int at = 0;
        std::string kind;
        if (words >> at >> kind && kind == "check" && at > frame) return at;
    }
    return -1;
}

// ---- Verdicts on whole games: every figure is the simulation's.

TEST_F(VerifyTest, FinishedGamesAreReportedAsTheSimulationHasThem) {
    // `fields` lists only what a row cares about; a key left out is not compared. Values are in
    // the form Field returns, strings with their quotes.
    struct Case {
        const char* file;
        std::map<std::string, std::string> fields;
    };
    const Case cases[] = {
        // A whole Easy game from the title, played by the autoplayer (see the README).
        {"completed_easy.rpl",
         {{"ok", "true"},
          {"version", "\"0.1.0\""},
          {"canvas", "\"1280x960\""},
          {"difficulty", "0"},
          {"levels_completed", "4"},
          {"completed", "true"},
          {"practice", "false"},
          {"autoplay", "true"},
          {"from_title", "true"},
          {"games_before", "0"},
          {"continues", "1"},
          {"score", "9860"}}},
        // A game of --level 1 2, quit from the pause menu.
        {"level.rpl",
         {{"ok", "true"},
          {"difficulty", "1"},
          {"levels_completed", "1"},
          {"completed", "false"},
          {"practice", "false"},
          {"autoplay", "false"},
          {"from_title", "false"},
          {"games_before", "0"}}},
        // Two games: --level 0 1 quit at once, then one from the title with F5 and K held.
        {"practice.rpl",
         {{"ok", "true"},
          {"difficulty", "0"},
          {"practice", "true"},
          {"from_title", "true"},
          {"games_before", "1"},
          {"autoplay", "false"},
          {"completed", "false"}}},
        // Every life lost.
        {"game_over.rpl",
         {{"ok", "true"}, {"completed", "false"}, {"practice", "false"}, {"continues", "0"}}},
        // Recorded on a 1920 x 1080 screen (the 1600 x 900 canvas), verified here at 800 x 600.
        {"canvas_1600x900.rpl", {{"ok", "true"}, {"canvas", "\"1600x900\""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const RunResult run = Verify(VerifyFolder + c.file);
        EXPECT_EQ(run.exitCode, 0);
        // One JSON line and nothing else.
        ASSERT_FALSE(run.output.empty());
        // The first newline must be the last character, which rules out both a second line and a
        // missing line end. On empty output size() - 1 would wrap round to npos and the comparison
        // would hold, so the check for emptiness has to come first.
        EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
        EXPECT_EQ(run.output.front(), '{');
        for (const auto& [key, value] : c.fields) EXPECT_EQ(Field(run.output, key), value) << key;
        // Field keeps the quotes, so 18 means a trace of 16 characters.
        EXPECT_EQ(Field(run.output, "trace").size(), 18u) << run.output;
        EXPECT_GT(std::stoi(Field(run.output, "frames")), 0) << run.output;
    }
}

// The game's own frames, from its start (--level starts it as loading ends, at frame 444) to the
// recording's end at its last frame; the score the game itself recorded for it when it was
// played.
TEST_F(VerifyTest, FramesAndScoreAreThoseOfTheReportedGame) {
    const RunResult run = Verify(VerifyFolder + "level.rpl");
    // The same game played from the script that made the replay: the game's own score record.
    const RunResult game = RunCommand(std::string(GLOWHOP_BINARY) + " --data " + root +
                                      " --headless --no-video --level 1 2 --games 1 --script " +
                                      VerifyFolder + "level.script 2>&1");
    ASSERT_EQ(game.exitCode, 0) << game.output;
    const std::vector<std::string> lines = TextFileLines(VerifyFolder + "level.rpl");
    // The last line of the replay is its end, and stoi reads just the leading frame number. Were
    // it "1000 end", the verdict would have to report 1000 - 444 = 556 frames.
    EXPECT_EQ(std::stoi(Field(run.output, "frames")), std::stoi(lines.back()) - 444);
    // The run above writes this log into the run tree, so it can be read only after that command
    // has returned.
    const std::vector<std::string> log = TextFileLines(root + "/Files/Debug.txt");
    const auto record = std::find_if(log.begin(), log.end(), [](const std::string& line) {
        return line.rfind("Score record added", 0) == 0;
    });
    ASSERT_NE(record, log.end());
    // The text around the number makes the whole score match: a reported 98 is not found in ",
    // score 980,".
    EXPECT_NE(record->find(", score " + Field(run.output, "score") + ","), std::string::npos)
        << *record << " / " << run.output;
}

// ---- Refusals: a difference, another version, what cannot be read, no game, a made-up clock.

TEST_F(VerifyTest, RefusalsSayWhyAndWhere) {
    // `make` is called only when its row is reached, because the edited rows share one output
    // file. Besides -1, `frame` can be -2, which accepts any frame above 0.
    struct Case {
        const char* what;
        std::function<std::string(VerifyTest&)> make;
        const char* reason;
        int frame;  // -1: the first check after the dropped input
    };
    // Set by the first row's lambda while `make` runs, and read afterwards in the same turn of the
    // loop to work out the expected frame.
    int droppedAt = 0;
    const Case cases[] = {
        {"an input dropped",
         [&](VerifyTest& test) {
             return test.Edited("level.rpl", [&](std::vector<std::string>& lines) {
                 // A jump after the level's intro: the hero rises from that frame on.
                 const auto found = LineStarting(lines, "600 key Z down");
                 // The frame is taken from the line before the erase, which makes `found` invalid.
                 // For "600 key Z down" stoi gives 600.
                 droppedAt = std::stoi(*found);
                 lines.erase(found);
             });
         },
         "the game state differs from the recording at frame", -1},
        {"another game version",
         [](VerifyTest& test) {
             // The inputs stay those of a replay that verifies, so the version line alone causes
             // the refusal. It concerns no moment of play, hence frame 0.
             return test.Edited("level.rpl", [](std::vector<std::string>& lines) {
                 *LineStarting(lines, "game ") = "game 0.0.9";
             });
         },
         "recorded by version 0.0.9; this is 0.1.0", 0},
        {"no game version",
         [](VerifyTest& test) {
             return test.Edited("level.rpl", [](std::vector<std::string>& lines) {
                 lines.erase(LineStarting(lines, "game "));
             });
         },
         "names no game version", 0},
        {"a version 1 replay (no canvas)",
         [](VerifyTest&) { return ReplayFolder + "pause_menu.rpl"; },
         "format version 1 holds no canvas", 0},
        {"a canvas the game never makes",
         [](VerifyTest& test) {
             return test.Edited("level.rpl", [](std::vector<std::string>& lines) {
                 *LineStarting(lines, "set canvas ") = "set canvas 320x200";
             });
         },
         "unreadable content: line ", 0},
        {"a screen size out of bounds",
         [](VerifyTest& test) {
             return test.Edited("level.rpl", [](std::vector<std::string>& lines) {
                 lines.insert(LineStarting(lines, "set canvas ") + 1, "set screen 100000x900");
             });
         },
         "unreadable content: line 6: expected", 0},
        {"clock readings going backwards",
         [](VerifyTest& test) {
             return test.Edited("level.rpl", [](std::vector<std::string>& lines) {
                 auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
                     return l.find(" clock ") != std::string::npos;
                 });
                 // The search starts one past the first reading, otherwise it would find the same
                 // line again.
                 auto second = std::find_if(first + 1, lines.end(), [](const std::string& l) {
                     return l.find(" clock ") != std::string::npos;
                 });
                 // The second reading keeps its own stamp, so the lines stay in frame order and
                 // only the clock value is wrong. With "100 clock 5000" first, a following "101
                 // clock 5016" becomes "101 clock 4999", the smallest possible step back.
                 const std::string stamp = second->substr(0, second->find(' '));
                 const long value = std::stol(first->substr(first->rfind(' ') + 1));
                 *second = stamp + " clock " + std::to_string(value - 1);
             });
         },
         "clock readings refused: the clock readings go backwards at frame", -2},
        {"truncated",
         [](VerifyTest& test) {
             return test.Edited("level.rpl", [](std::vector<std::string>& lines) {
                 // Dropping the second half takes the closing "end" line with it, and its absence
                 // is what marks the replay as cut short.
                 lines.resize(lines.size() / 2);
             });
         },
         "truncated", 0},
        {"empty",
         [](VerifyTest& test) {
             const std::string path = test.root + "/empty.rpl";
             // The temporary stream creates the file and closes it within this statement. The
             // braces matter: with parentheses the line would declare a second variable called
             // `path`.
             std::ofstream{path};
             return path;
         },
         "unreadable content: line 0: empty: not a replay", 0},
        {"no finished game (the title only)",
         [](VerifyTest& test) {
             return test.Edited("practice.rpl", [](std::vector<std::string>& lines) {
                 // Only lines after the "---" are filtered, because stoi would throw on header
                 // text.
                 const auto body = LineStarting(lines, "---") + 1;
                 lines.erase(
                     std::remove_if(body, lines.end(),
                                    [](const std::string& line) { return std::stoi(line) > 420; }),
                     lines.end());
                 // The recording's own end line went with the later frames, so a new one closes
                 // the file. Frame 420 lies before the end of loading at 444, where the first game
                 // starts, so no game is left in it.
                 lines.push_back("420 end");
             });
         },
         "the replay holds no finished game", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.make(*this);
        const RunResult run = Verify(path);
        // A refusal is a verdict like any other and exits with 0. The exit code 2 belongs to a
        // file that cannot be read and to wrong options, so a caller must look at "ok" and not at
        // the exit code.
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output.rfind("{\"ok\":false,\"reason\":\"", 0), 0u) << run.output;
        EXPECT_NE(Field(run.output, "reason").find(c.reason), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
        const int frame = std::stoi(Field(run.output, "frame"));
        if (c.frame == -1) {
            // Dropping a line moves no other stamp, so the checks can be looked up in the stored
            // replay. The state is compared only at checks, so the difference shows at the first
            // one after the lost input, not on the input's own frame.
            EXPECT_EQ(frame, CheckAfter(TextFileLines(VerifyFolder + "level.rpl"), droppedAt));
        } else if (c.frame == -2) {
            EXPECT_GT(frame, 0);
        } else {
            EXPECT_EQ(frame, c.frame);
        }
    }
}

TEST_F(VerifyTest, AFileThatCannotBeReadIsNoVerdict) {
    // One path does not exist and the other is a folder; both must end as unreadable, not as an
    // empty replay.
    for (const std::string& path : {root + "/missing.rpl", root + "/Files"}) {
        SCOPED_TRACE(path);
        const RunResult run = Verify(path);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.output.rfind("{\"ok\":false,\"reason\":\"the file cannot be read", 0), 0u)
            << run.output;
    }
    // Run directly and not through Verify, which drops stderr, since the message about options is
    // looked for in both streams.
    const RunResult bad = RunCommand(std::string(GLOWHOP_BINARY) + " --verify " + VerifyFolder +
                                     "level.rpl --level 0 1 2>&1");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("--verify goes with no other option"), std::string::npos);
}

// The trace tells runs apart by their inputs, not by their bytes.
TEST_F(VerifyTest, TheTraceFollowsTheInputsNotTheText) {
    const std::string original = Field(Verify(VerifyFolder + "level.rpl").output, "trace");
    ASSERT_EQ(original.size(), 18u);
    struct Case {
        const char* what;
        std::function<void(std::vector<std::string>&)> edit;
        bool same;
    };
    const Case cases[] = {
        {"a blank line, a comment and spaces added",
         [](std::vector<std::string>& lines) {
             // An insert makes older iterators invalid, so `body` is taken anew from its return
             // value. The key and check lines are searched for only after both inserts for the
             // same reason.
             auto body = LineStarting(lines, "---") + 1;
             body = lines.insert(body, "");
             lines.insert(body, "# sent again");
             auto event = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
                 return line.find(" key ") != std::string::npos;
             });
             *event = "  " + *event + "   # pressed";
             auto check = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
                 return line.find(" check ") != std::string::npos;
             });
             *check += " # checked";
         },
         true},
        {"a key let go that was never held (play is the same)",
         [](std::vector<std::string>& lines) {
             // Letting go of a key that is up changes nothing in play, so every check still agrees
             // and "ok" stays true. The event is still an input, so the trace must differ.
             auto first = LineStarting(lines, "---") + 1;
             lines.insert(first, "0 key Q up");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult run = Verify(Edited("level.rpl", c.edit));
        EXPECT_EQ(Field(run.output, "ok"), "true") << run.output;
        EXPECT_EQ(Field(run.output, "trace") == original, c.same) << run.output;
    }
}

// ---- The canvas: play runs on the recorded one, whatever the machine's settings say.

TEST_F(VerifyTest, AReplayPlaysOnItsRecordedCanvas) {
    const std::string replay = VerifyFolder + "canvas_1600x900.rpl";
    const std::vector<std::string> lines = TextFileLines(replay);
    ASSERT_NE(std::find(lines.begin(), lines.end(), "set canvas 1600x900"), lines.end());
    // Uses --replay on the run tree, so the Setup.ini written there before each run is the one in
    // force.
    auto play = [&](const std::string& path) {
        return RunCommand(std::string(GLOWHOP_BINARY) + " --data " + root +
                          " --headless --no-video --replay " + path + " 2>&1");
    };
    // Each entry completes "Width=" and brings the Height line along, so "800\nHeight=600" gives
    // two settings.
    for (const char* size : {"800\nHeight=600", "1920\nHeight=1080", "1280\nHeight=800"}) {
        SCOPED_TRACE(size);
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the game starts, and each turn replaces the one before.
        std::ofstream(root + "/Files/Setup.ini") << "[Graphics]\nWidth=" << size << "\n";
        const RunResult run = play(replay);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("checksums equal"), std::string::npos) << run.output;
    }
    // Without the canvas (as version 1 had it) the same run on an 800 x 600 screen goes its own
    // way.
    std::ofstream(root + "/Files/Setup.ini") << "[Graphics]\nWidth=800\nHeight=600\n";
    // The counter-proof: with the canvas line gone and the format line set to version 1, the same
    // inputs must diverge. Without it, the runs above could agree merely because the canvas made
    // no difference.
    std::vector<std::string> old = lines;
    old[0] = "glowhop-replay 1";
    old.erase(LineStarting(old, "set canvas "));
    WriteTextFileLines(root + "/old.rpl", old);
    const RunResult run = play(root + "/old.rpl");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("differs from the recording at frame"), std::string::npos)
        << run.output;
}

// ---- Nothing outside its own temporary folder changes.

std::map<std::string, std::string> Snapshot(const std::string& folder) {
    // Maps each path to its kind and, for a plain file, its bytes. Comparing two maps therefore
    // shows anything added, removed, rewritten or changed in kind, but not a change of times or
    // permissions.
    std::map<std::string, std::string> seen;
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
         entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        const auto& path = entry->path();
        // The link test comes first because is_directory and is_regular_file look through a link
        // at its target. A link is recorded as such, without the target's contents.
        std::string what = entry->is_symlink() ? "link" : entry->is_directory() ? "folder" : "file";
        if (entry->is_regular_file() && !entry->is_symlink())
            what += ":" + ReadBytes(path.string());
        seen[path.string()] = what;
    }
    return seen;
}

TEST_F(VerifyTest, ItWritesNothingOutsideItsOwnTemporaryFolder) {
    const std::string outside = MakeTempFolder("verify_outside");
    for (const char* folder : {"/start", "/home", "/tmp"}) {
        std::filesystem::create_directories(outside + folder);
    }
    // The player's own files, which the verification must neither read into play nor change.
    std::ofstream(root + "/Files/Setup.ini") << "[Graphics]\nWidth=1920\nHeight=1080\n";
    // Taken after Setup.ini is written, so the test's own change is not counted as one made by the
    // verification.
    const auto before = Snapshot(root);
    const auto homeBefore = Snapshot(outside);
    // The working folder, home and temporary folder all lie under `outside`, so a write by a
    // relative path or through one of these variables shows up in its snapshot. Whatever is
    // created under TMPDIR must be gone again when the command ends.
    const RunResult run =
        Verify(VerifyFolder + "level.rpl", "cd " + outside + "/start && HOME=" + outside +
                                               "/home TMPDIR=" + outside + "/tmp XDG_DATA_HOME= ");
    // Shows that a full verification took place; a run that gave up early would leave both trees
    // unchanged as well.
    EXPECT_EQ(Field(run.output, "ok"), "true") << run.output;
    EXPECT_EQ(Snapshot(root), before);
    EXPECT_EQ(Snapshot(outside), homeBefore);
    RemoveTree(outside);
}

// ---- Clock readings: what a real run can make.

class ClockReadingTest : public ::testing::Test {
  protected:
    // These tests load replays inside the test process, and the loaded replay is shared state, so
    // it is cleared for the next test.
    void TearDown() override { ResetReplay(); }
    // Puts the smallest header that loads in front of `body`, writes it out and loads it.
    // CheckClockReadings is not handed a replay: it judges the one loaded last, so the load has to
    // come first.
    bool Check(const std::vector<std::string>& body, std::string& reason) {
        std::vector<std::string> lines = {"glowhop-replay 2", "game 0.1.0", "---"};
        lines.insert(lines.end(), body.begin(), body.end());
        const std::string path = testing::TempDir() + "clock.rpl";
        WriteTextFileLines(path, lines);
        std::string error;
        EXPECT_TRUE(LoadReplay(path, KeyCodeOfName, error)) << error;
        int frame = 0;
        return CheckClockReadings(reason, frame);
    }
};

TEST_F(ClockReadingTest, EveryStoredReplayHoldsReadingsARealRunMakes) {
    // Among them the one played in a real window, whose readings the bounds are drawn from.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ReplayFolder)) {
        // The folder also holds other files, such as the input script level.script, which are not
        // replays.
        if (entry.path().extension() != ".rpl") continue;
        SCOPED_TRACE(entry.path().string());
        std::string error, reason;
        // Stops the test on a failed load, as there would be no readings of this file to judge.
        ASSERT_TRUE(LoadReplay(entry.path().string(), KeyCodeOfName, error)) << error;
        int frame = 0;
        EXPECT_TRUE(CheckClockReadings(reason, frame)) << reason;
    }
}

// The two refusals speak of the clock's pace against the frames. "Slower" means too few
// milliseconds passed: three frames need 3 x 10 = 30, so 20 is refused and 30 is just enough.
// "Faster" means too many: 600 in a single frame without a wait.
TEST_F(ClockReadingTest, ReadingsOutsideWhatPlayAllowsAreRefused) {
    struct Case {
        const char* what;
        std::vector<std::string> body;
        const char* refusal;  // nullptr: allowed
    };
    // A stamp "100+300" stands for read 300 within frame 100. Those reads need at least 300 ms, so
    // 100 ms is refused, while a whole second is allowed. In the wrap row the signed 32-bit value
    // runs over: from 2147483640 to -2147483640 is 4294967296 - 4294967280 = 16 ms forward, an
    // ordinary frame.
    const Case cases[] = {
        {"a frame's worth, and two in one frame",
         {"100 clock 5000", "101 clock 5016", "101 clock 5030", "110 end"},
         nullptr},
        {"backwards by 1 ms", {"100 clock 5000", "101 clock 4999", "110 end"}, "backwards"},
        {"three frames in 20 ms (the pacing needs 30 between)",
         {"100 clock 5000", "103 clock 5020", "110 end"},
         "slower than play allows"},
        {"the pacing's floor exactly", {"100 clock 5000", "103 clock 5030", "110 end"}, nullptr},
        {"a frame of 600 ms",
         {"100 clock 5000", "101 clock 5600", "110 end"},
         "faster than play allows"},
        {"a second spent in a wait of 300 reads",
         {"100 clock 5000", "100+300 key Escape up", "101 clock 6000", "110 end"},
         nullptr},
        {"a wait's reads take at least 1 ms each",
         {"100 clock 5000", "100+300 key Escape up", "100+300 clock 5100", "110 end"},
         "slower than play allows"},
        {"over the clock's wrap",
         {"100 clock 2147483640", "101 clock -2147483640", "110 end"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string reason;
        const bool allowed = Check(c.body, reason);
        // Tests both directions: a row without a refusal text must be allowed, and a row with one
        // must be refused.
        EXPECT_EQ(allowed, c.refusal == nullptr) << reason;
        if (c.refusal) {
            EXPECT_NE(reason.find(c.refusal), std::string::npos) << reason;
        }
    }
}

// ---- The verdict line itself.

TEST(VerdictJsonTest, ReasonsAreEscapedIntoValidJson) {
    EXPECT_EQ(RefusalJson("a \"quoted\" \\ line\twith \xc3\xa9", 7),
              "{\"ok\":false,\"reason\":\"a \\\"quoted\\\" \\\\ line\\u0009with "
              "\\u00c3\\u00a9\",\"frame\":7}");
}

}  // namespace
