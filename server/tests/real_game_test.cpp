// The server with the real game as its verifier: a stored replay of format version 2 sent over
// HTTP comes out with the verdict the game gives it on the command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "server_process.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;

// The game's stdout for a command line (its stderr dropped).
std::string GameSays(const std::string& arguments) {
    std::string output;
    FILE* pipe =
        popen((std::string(GLOWHOP_GAME_BINARY) + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return output;
    std::array<char, 4096> buffer;
    size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), got);
    pclose(pipe);
    return output;
}

class RealGame : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access(GLOWHOP_GAME_BINARY, X_OK) != 0) GTEST_SKIP() << "the game is not built";
        // A game without --verify answers with its usage on stderr and nothing on stdout.
        if (GameSays("--verify /nonexistent.rpl").rfind("{", 0) != 0) {
            GTEST_SKIP() << "this game has no --verify yet: the real-game cases are skipped";
        }
        const fs::path replays = fs::path(GLOWHOP_SOURCE_DIR) / "tests" / "replays";
        for (const auto& entry : fs::recursive_directory_iterator(replays)) {
            if (entry.path().extension() != ".rpl") continue;
            const std::string text = FileText(entry.path().string());
            if (text.rfind("glowhop-replay 2\n", 0) == 0) stored_.push_back(entry.path());
        }
        std::sort(stored_.begin(), stored_.end());
        if (stored_.empty()) GTEST_SKIP() << "no stored replay of format version 2 yet";
    }
    std::vector<fs::path> stored_;
};

TEST_F(RealGame, AStoredReplayGetsTheGamesOwnVerdict) {
    TestFolder folder;
    ServerProcess server(
        folder.path(), {"--game", GLOWHOP_GAME_BINARY, "--workers", "2", "--verify-timeout", "600",
                        "--verify-cpu", "600", "--submit-burst", "100", "--max-pending", "100"});
    ASSERT_TRUE(server.running()) << server.Log();
    auto client = server.Client();
    int n = 0;
    for (const fs::path& replay : stored_) {
        const std::string body = FileText(replay.string());
        const json direct = json::parse(GameSays("--verify " + replay.string()), nullptr, false);
        auto sent = Post(*client, "Player " + std::to_string(++n), body);
        ASSERT_TRUE(sent);
        ASSERT_EQ(sent->status, 202) << replay << ": " << sent->body;
        json run = Decided(*client, json::parse(sent->body)["id"].get<int64_t>());
        if (direct.value("ok", false)) {
            EXPECT_EQ(run["status"], "verified") << replay << ": " << run.dump();
            EXPECT_EQ(run["verdict"], direct) << replay;
        } else {
            EXPECT_EQ(run["status"], "rejected") << replay;
            EXPECT_EQ(run["reason"].get<std::string>().rfind(direct.value("reason", "?"), 0), 0u)
                << replay << ": " << run.dump();
        }
    }
    // A head that parses with a body that is not a game.
    const std::string version = GameSays("--version").substr(8);
    auto broken = Post(*client, "Broken",
                       "glowhop-replay 2\ngame " + version.substr(0, version.find('\n')) +
                           "\nset canvas 800x600\n---\nnot a replay line\n");
    ASSERT_TRUE(broken);
    ASSERT_EQ(broken->status, 202) << broken->body;
    json run = Decided(*client, json::parse(broken->body)["id"].get<int64_t>());
    EXPECT_EQ(run["status"], "rejected");
    EXPECT_FALSE(run.value("reason", "").empty());
}

}  // namespace
}  // namespace servertest
