// A replay depends on nothing but itself. A game is recorded from the title on a run tree full of
// a player's own state (scores, kept replays, settings, pads bound by the machine's mappings,
// another machine's display sizes), with the pointer lingering over every score row and the
// history graph; the replay the game keeps must then verify and play back on an empty tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/folders.h"
#include "engine/identity.h"
#include "scores/counters.h"
#include "scores/score_store.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// The store as the game writes it, holding `perDifficulty` games of each difficulty that reached
// every level and met every enemy, so the title's card shows each level's title and roster.
void WriteStore(const std::string& root, int perDifficulty) {
    ResetFolders();
    PlayerGameFolder = root + "/Files/" + GameDataFolderName;
    ResetScoreStore();
    ResetCounters();
    for (int i = 0; i < 3 * perDifficulty; ++i) {
        Scores record;
        record.GameMode = i % 3;
        record.Score = 1000 + 37 * i;
        record.Timestamp = 1000000 + i;
        record.Best[1] = 3;       // the furthest level
        record.Best[2] = 10 + i;  // coins
        // Each level's six enemies met (Best[11] to Best[14]).
        for (int level = 1; level <= 4; ++level) record.Best[10 + level] = 63;
        ScoreList.insert(ScoreList.begin(), record);
    }
    ASSERT_TRUE(SaveScores());
    ResetFolders();
    ResetScoreStore();
    ResetCounters();
}

void WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

struct LocalState {
    const char* what;
    std::function<void(const std::string& root)> prepare;
    std::string environment;        // set for the recording only
    std::string extraScript;        // script lines of this case's own
    int startFrame;                 // Return pressed on the title
    int canvasWidth, canvasHeight;  // the canvas on the title
    int difficulty;                 // the game's, in the verdict
    const char* finalCanvas;        // the canvas the game was played on
};

void PrintTo(const LocalState& state, std::ostream* out) { *out << state.what; }

const char* const PadMapping =
    "a:b3,b:b1,x:b0,y:b2,start:b9,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,leftx:a0,lefty:a1";

const LocalState States[] = {
    {"nothing at all, as on a first start", [](const std::string&) {}, "", "", 700, 1280, 960, 0,
     "1280x960"},
    {"a game of each difficulty in the store", [](const std::string& root) { WriteStore(root, 1); },
     "", "", 700, 1280, 960, 0, "1280x960"},
    {"300 games in the store", [](const std::string& root) { WriteStore(root, 100); }, "", "", 700,
     1280, 960, 0, "1280x960"},
    {"kept replays beside the store",
     [](const std::string& root) {
         WriteStore(root, 2);
         const std::string kept = root + "/Files/284/replays/";
         const std::string text =
             ReadBytes(std::string(GLOWHOP_SOURCE_DIR) + "/tests/replays/jumps.rpl");
         for (const char* name :
              {"2026-01-02_03-04-05_easy_120.rpl", "2026-01-02_03-09-05_medium_4500.rpl",
               "2026-02-02_03-04-05_easy_9000.rpl"}) {
             WriteFile(kept + name, text);
         }
     },
     "", "", 700, 1280, 960, 0, "1280x960"},
    // A wider screen lays the title out otherwise: the click lands on Medium here only.
    {"Setup.ini with another size, glow, run, volumes and audio driver",
     [](const std::string& root) {
         WriteStore(root, 1);
         WriteFile(root + "/Files/Setup.ini",
                   "[Graphics]\nFullscreen = False\nGFX Engine = DX7\nWidth=1920\n"
                   "Height=1080\n[Audio]\nAudioDriver = Nothing\nMaster = 0\nSound = 0\nMusic = 7\n"
                   "[Nice]\nGlowy = 5\nRun = 0\n");
     },
     "", "", 700, 1600, 900, 1, "1600x900"},
    // Headless runs take no mapping file; a script's map stands in for this machine's mappings.
    {"a pad mapping file, and pads bound by the machine's mappings",
     [](const std::string& root) {
         WriteStore(root, 1);
         WriteFile(root + "/Files/gamecontrollerdb.txt",
                   "03000000aaaa0000bbbb000000000000,Test Pad,a:b0,b:b1,platform:Linux,\n");
     },
     "",
     std::string("5 joy 1 map ") + PadMapping + "\n5 joy 1 plug Test Pad\n" + "640 joy 2 map " +
         PadMapping + "\n640 joy 2 plug Second Pad\n" +
         "900 joy 2 button 3 down\n960 joy 2 button 3 up\n1000 joy 1 hat 0.25\n" +
         "1040 joy 1 hat -1\n",
     700, 1280, 960, 0, "1280x960"},
    // The options bar steps to the machine's next size (here 16:9) and applies it mid-run.
    {"another machine's display sizes, one taken in the options bar",
     [](const std::string& root) { WriteStore(root, 1); },
     "GLOWHOP_HEADLESS_MODES=800x600,1920x1080",
     "620 key Tab down\n621 key Tab up\n640 mouse 100 100\n645 button 1 down\n646 button 1 up\n"
     "660 mouse 30 388\n665 button 1 down\n666 button 1 up\n",
     1500, 1280, 960, 0, "1600x900"},
};

// The title with the pointer over every row of the best games, then along the history graph
// (into its scrolling edge), a click where the wider layout has Medium, and a game started and
// quit from the pause menu.
std::string Session(const LocalState& state) {
    const int W = state.canvasWidth, H = state.canvasHeight;
    std::string script;
    int frame = 470;
    const auto at = [&](int f, const std::string& event) {
        script += std::to_string(f) + " " + event + "\n";
    };
    for (int row = 1; row <= 10; ++row, frame += 3) {
        at(frame, "mouse " + std::to_string(W - 150) + " " +
                      std::to_string(H - 364 + 20 * (row - 1) + 10));
    }
    for (int x = W - 12; x > W - 460; x -= 12, frame += 2) {
        at(frame, "mouse " + std::to_string(x) + " " + std::to_string(H - 80));
    }
    at(600, "mouse 720 620");
    at(605, "button 1 down");
    at(607, "button 1 up");
    script += state.extraScript;
    const int s = state.startFrame;
    at(s, "key Return down");
    at(s + 5, "key Return up");
    at(s + 400, "key Escape down");
    at(s + 401, "key Escape up");
    at(s + 420, "key Down down");
    at(s + 422, "key Down up");
    at(s + 440, "key Space down");
    at(s + 442, "key Space up");
    return script;
}

class LocalStateReplayTest : public ::testing::TestWithParam<LocalState> {
  protected:
    void SetUp() override {
        played = MakeLinkedRunTree("local_state");
        empty = MakeLinkedRunTree("empty_tree");
        ASSERT_FALSE(played.empty());
        ASSERT_FALSE(empty.empty());
    }
    void TearDown() override {
        RemoveTree(played);
        RemoveTree(empty);
    }
    std::string played, empty;
};

TEST_P(LocalStateReplayTest, TheKeptGameVerifiesAndPlaysBackOnAnEmptyTree) {
    const LocalState& state = GetParam();
    state.prepare(played);
    if (HasFatalFailure()) return;
    const std::string script = played + "/session.script";
    WriteFile(script, Session(state));
    std::set<std::string> before;
    if (fs::exists(played + "/Files/284/replays")) {
        for (const auto& entry : fs::directory_iterator(played + "/Files/284/replays")) {
            before.insert(entry.path().filename().string());
        }
    }
    const RunResult recorded =
        RunCommand(state.environment + " " + GLOWHOP_BINARY + " --data " + played +
                   " --headless --no-video --games 1 --frames 4000 --script " + script + " 2>&1");
    ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(played + "/Files/284/replays")) {
        if (!before.count(entry.path().filename().string())) kept.push_back(entry.path().string());
    }
    ASSERT_EQ(kept.size(), 1u);

    const RunResult verdict = RunCommand(std::string(GLOWHOP_BINARY) + " --data " + empty +
                                         " --verify " + kept[0] + " 2>/dev/null");
    EXPECT_EQ(verdict.exitCode, 0) << verdict.output;
    EXPECT_EQ(verdict.output.rfind("{\"ok\":true,", 0), 0u) << verdict.output;
    EXPECT_NE(verdict.output.find("\"canvas\":\"" + std::string(state.finalCanvas) + "\""),
              std::string::npos)
        << verdict.output;
    EXPECT_NE(verdict.output.find("\"difficulty\":" + std::to_string(state.difficulty) + ","),
              std::string::npos)
        << verdict.output;

    const RunResult replay = RunCommand(std::string(GLOWHOP_BINARY) + " --data " + empty +
                                        " --headless --no-video --replay " + kept[0] + " 2>&1");
    EXPECT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_NE(replay.output.find(" checksums equal"), std::string::npos) << replay.output;
}

INSTANTIATE_TEST_SUITE_P(PlayersTrees, LocalStateReplayTest, ::testing::ValuesIn(States),
                         [](const ::testing::TestParamInfo<LocalState>& info) {
                             return "State" + std::to_string(info.index);
                         });

}  // namespace
