// The soak's store check (tools/score_check): a store written by the game's own SaveScores,
// checked against a list of played games, whole and in each of the ways it can be damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/folders.h"
#include "engine/identity.h"
#include "scores/counters.h"
#include "scores/score_store.h"
#include "test_support.h"

namespace {

// One game as the test gives it to both sides: WriteStore turns it into a saved record, Check into
// a "difficulty score" line of the played list.
struct Game {
    int difficulty;
    int64_t score;
};

// Sets up a folder tree per test. WriteStore saves a store into it in this process, then Check
// runs the tool on it as a separate command, so the two meet only through the files under root.
class ScoreCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = MakeTempFolder("score_check");
        std::filesystem::create_directories(root + "/Files/" + GameDataFolderName);
    }
    void TearDown() override {
        // The folders, score list and counters are globals, so they are reset here lest the next
        // test start with this one's records.
        ResetFolders();
        ResetScoreStore();
        ResetCounters();
        RemoveTree(root);
    }
    // The store as the game writes it, holding these games (the first the oldest).
    void WriteStore(const std::vector<Game>& held) {
        ResetFolders();
        PlayerGameFolder = root + "/Files/" + GameDataFolderName;
        // A test calls WriteStore once per case; without the resets the list would still hold the
        // records of the case before.
        ResetScoreStore();
        ResetCounters();
        for (size_t i = 0; i < held.size(); ++i) {
            Scores record;
            record.Score = held[i].score;
            record.GameMode = held[i].difficulty;
            // Times rise by one per game and each goes in at the front, so the list is newest
            // first: of three games the last gets 1000002 and heads it.
            record.Timestamp = 1000000 + static_cast<int64_t>(i);
            ScoreList.insert(ScoreList.begin(), record);
        }
        ASSERT_TRUE(SaveScores());
        ResetFolders();
    }
    RunResult Check(const std::vector<Game>& played) {
        const std::string list = root + "/played.txt";
        std::ofstream out(list);
        for (const Game& game : played) out << game.difficulty << " " << game.score << "\n";
        // Closed before the tool starts, or the end of the list could still be in the stream's
        // buffer.
        out.close();
        return RunCommand(std::string(GLOWHOP_SCORE_CHECK) + " " + root + " " + list + " 2>&1");
    }
    std::string root;
};

// Scores 1..n at one difficulty: each newer game scores more, so the newest are also the best.
std::vector<Game> Rising(int difficulty, int first, int last) {
    std::vector<Game> games;
    // Both ends are included: 6 to 55 gives 50 games.
    for (int score = first; score <= last; ++score) games.push_back({difficulty, score});
    return games;
}

TEST_F(ScoreCheckTest, AStoreIsWholeWhenItHoldsWhatThePruningKeeps) {
    std::vector<Game> played = Rising(0, 1, 55);
    // Older than the 50 newest, but among the 15 best of its difficulty: always kept.
    played.insert(played.begin(), {0, 900});
    played.push_back({2, 7});
    struct Case {
        const char* what;
        std::vector<Game> held;
        int exitCode;
        std::vector<std::string> says;
    };
    // Of difficulty 0, scores 6 to 55 are the 50 newest; 1 to 5 are neither among those nor among
    // the 15 best (900 and 55 down to 42). Here 900 is written after 55 and so gets a later time
    // than its place in the played list suggests, yet the store must still count as whole.
    std::vector<Game> kept = Rising(0, 6, 55);
    kept.push_back({0, 900});
    kept.push_back({2, 7});
    std::vector<Game> oneLost = kept;
    oneLost.erase(oneLost.begin() + 10);  // score 16, one of the 50 newest
    // Drops the last two, 900 and 7, then puts 7 back, so that 900 alone is missing.
    std::vector<Game> bestLost(kept.begin(), kept.end() - 2);
    bestLost.push_back({2, 7});
    std::vector<Game> stranger = kept;
    stranger.push_back({1, 4242});
    const Case cases[] = {
        {"the kept records, the pruned ones gone", kept, 0, {"the store is whole"}},
        {"every record played, none pruned yet", played, 0, {"the store is whole"}},
        {"one of the newest lost", oneLost, 1, {"difficulty 0 lost records it keeps, scores: 16"}},
        {"an old best lost", bestLost, 1, {"difficulty 0 lost records it keeps, scores: 900"}},
        {"a record never played",
         stranger,
         1,
         {"difficulty 1 holds records never played, scores: 4242", "THE STORE IS DAMAGED"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteStore(c.held);
        const RunResult run = Check(played);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        for (const std::string& text : c.says) {
            EXPECT_NE(run.output.find(text), std::string::npos) << run.output;
        }
        // The summary stays one line, whatever follows it.
        EXPECT_EQ(run.output.rfind("store: ", 0), 0u) << run.output;
        // Each case holds the single game {2, 7}, so this line is the same for all; the newline in
        // the text proves nothing follows the counts.
        EXPECT_NE(run.output.find("difficulty 2: 1 held, 1 played\n"), std::string::npos)
            << run.output;
    }
}

TEST_F(ScoreCheckTest, DamageAndBadInputAreCaught) {
    const std::vector<Game> played = {{1, 300}, {1, 200}};
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas can capture nothing and get the store's path as
        // their argument.
        void (*damage)(const std::string& store);
        std::string listText;  // empty: the played games above
        int exitCode;
        std::string says;
    };
    const Case cases[] = {
        {"a record line hand-edited",
         [](const std::string& store) { std::ofstream(store, std::ios::app) << "ABCDEF\n"; }, "", 1,
         "3 record lines, 2 read back: damaged lines"},
        {"the store gone", [](const std::string& store) { std::filesystem::remove(store); }, "", 1,
         "is missing"},
        {"every line end doubled (CR CR LF), as some copies leave it",
         [](const std::string& store) {
             // The whole store is read before it is opened for writing, which empties it.
             std::ifstream in(store, std::ios::binary);
             std::string bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
             std::string doubled;
             // Only the LF is replaced, by CR LF, so a line ending in CR LF comes out as CR CR LF.
             for (char c : bytes) doubled += c == '\n' ? std::string("\r\n") : std::string(1, c);
             std::ofstream(store, std::ios::binary) << doubled;
         },
         "", 0, "the store is whole"},
        {"a played list naming difficulty 3", [](const std::string&) {}, "3 100\n", 2,
         "cannot read the played games"},
        {"a played list that is no list", [](const std::string&) {}, "one hundred\n", 2,
         "cannot read the played games"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written afresh for each case, as the one before may have changed or removed the store.
        WriteStore(played);
        c.damage(root + "/Files/" + GameDataFolderName + "nuscores.dat");
        RunResult run;
        if (c.listText.empty()) {
            run = Check(played);
        } else {
            // Check can write only well-formed lines, so a bad list is written here. The unnamed
            // stream closes at the end of the statement, before the tool runs.
            std::ofstream(root + "/played.txt") << c.listText;
            run = RunCommand(std::string(GLOWHOP_SCORE_CHECK) + " " + root + " " + root +
                             "/played.txt 2>&1");
        }
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

}  // namespace
