// The game binary at the limits its process may meet: a closed output pipe, a file-size limit,
// an address-space limit. None of them ends the game by a signal; each is an error the game
// handles and reports.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/folders.h"
#include "platform/files.h"
#include "scores/counters.h"
#include "scores/score_store.h"
#include "test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define GLOWHOP_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLOWHOP_TEST_SANITIZED 1
#endif
#endif

namespace {

namespace fs = std::filesystem;

std::vector<std::string> LinesOf(const std::string& path) {
    std::vector<std::string> lines;
    platform::ReadTextLines(path, lines);
    return lines;
}

// `command` run by the shell with one resource limited, SIGPIPE and SIGXFSZ as a fresh process
// has them; the exit code, or 128 + the signal that ended it.
int RunLimited(const std::string& command, int resource, rlim_t limit) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        signal(SIGXFSZ, SIG_DFL);
        struct rlimit bounds {};
        getrlimit(resource, &bounds);
        bounds.rlim_cur = limit;
        if (setrlimit(resource, &bounds) != 0) _exit(126);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class ProcessLimitsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = MakeLinkedRunTree("limits");
        ASSERT_FALSE(root.empty());
    }
    void TearDown() override { RemoveTree(root); }

    std::string Game(const std::string& arguments) {
        return std::string(GLOWHOP_BINARY) + " --data " + root + " " + arguments;
    }

    // Names in the game data folder that look like a save's leftovers.
    std::vector<std::string> Leftovers() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root + "/Files/284")) {
            const std::string name = entry.path().filename().string();
            if (name.find("tmp") != std::string::npos) names.push_back(name);
        }
        return names;
    }

    std::string root;
};

// A replay that passes says so on stdout; a reader that went away is no failed replay.
TEST_F(ProcessLimitsTest, AReplayThatPassesPassesWithItsOutputClosed) {
    const std::string status = root + "/status";
    const int shell = RunLimited("(" +
                                     Game("--headless --no-video --replay " GLOWHOP_SOURCE_DIR
                                          "/tests/replays/pause_menu.rpl 2>/dev/null") +
                                     "; echo $? > " + status + ") | head -c 0",
                                 RLIMIT_CORE, 0);
    ASSERT_EQ(shell, 0);
    EXPECT_EQ(ReadBytes(status), "0\n");
}

// A save that runs past the file-size limit (`ulimit -f`) fails like a full disk: the old file
// is kept, the log says so once, and nothing is left beside it.
TEST_F(ProcessLimitsTest, ASavePastTheFileSizeLimitKeepsTheOldFile) {
    // A store of many games, written by the game's own code.
    const std::string store = root + "/Files/284/nuscores.dat";
    PlayerGameFolder = root + "/Files/284/";
    ResetScoreStore();
    ResetCounters();
    for (int game = 0; game < 400; ++game) {
        Scores record;
        record.Score = 1000 + 37 * game;
        record.Timestamp = 63800000000LL + 1000 * game;
        record.GameMode = game % 3;
        for (int n = 1; n <= 30; ++n) record.Best[n] = game + n;
        ScoreList.push_back(record);
    }
    ASSERT_TRUE(SaveScores());
    ResetScoreStore();
    ResetFolders();
    const std::string before = ReadBytes(store);
    const rlim_t limit = before.size() / 2;
    ASSERT_GT(limit, 20000u);

    const int code =
        RunLimited(Game("--headless --no-video --frames 5 > /dev/null 2>&1"), RLIMIT_FSIZE, limit);
    EXPECT_EQ(code, 0);
    const std::vector<std::string> log = LinesOf(root + "/Files/Debug.txt");
    ASSERT_LT(ReadBytes(root + "/Files/Debug.txt").size(), limit) << "the log itself hit the limit";
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Play again, soon!!");
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) {
                                return line.find("could not be saved") != std::string::npos;
                            }),
              1);
    EXPECT_EQ(ReadBytes(store), before);
    EXPECT_TRUE(Leftovers().empty()) << ::testing::PrintToString(Leftovers());
}

// Memory that runs out ends the program with a word and exit code 1, never an abort. Only a
// build without AddressSanitizer can run under an address-space limit at all.
TEST_F(ProcessLimitsTest, RunningOutOfMemorySaysWhatItWasDoing) {
#ifdef GLOWHOP_TEST_SANITIZED
    GTEST_SKIP() << "AddressSanitizer cannot start under an address-space limit: run this test "
                    "in a build without it (cmake -DCMAKE_BUILD_TYPE=Release)";
#else
    const std::string output = root + "/output", picture = root + "/level.png";
    const std::string files = root + "/Files", store = files + "/284/nuscores.dat";
    // A store of a few games: whatever happens, it is never replaced by one half read.
    PlayerGameFolder = files + "/284/";
    ResetScoreStore();
    ResetCounters();
    for (int game = 0; game < 3; ++game) {
        Scores record;
        record.Score = 5000 + game;
        record.Timestamp = 63800000000LL + game;
        ScoreList.push_back(record);
    }
    ASSERT_TRUE(SaveScores());
    ResetScoreStore();
    ResetFolders();
    const std::string storeBytes = ReadBytes(store);

    // Limits from too small to start at all up to enough: every run ends with exit code 0, or 1
    // and the word; none by a signal. How much each step needs depends on the machine's
    // libraries, so the limits are stepped through until a run fits.
    const struct {
        const char* what;
        std::string arguments;
    } runs[] = {
        {"the level picture", "--render-level 0 1 " + picture},
        {"a run to the title and its picture", "--headless --frames 502 --shot 500:" + picture},
    };
    std::vector<std::string> seen;
    for (const auto& run : runs) {
        bool fitted = false;
        for (rlim_t megabytes = 32; megabytes <= 512 && !fitted; megabytes += 4) {
            const std::string where =
                std::string(run.what) + " in " + std::to_string(megabytes) + " MB";
            SCOPED_TRACE(where);
            fs::remove(picture);
            fs::remove(files + "/Setup.ini");
            fs::remove(files + "/Debug.txt");
            const int code = RunLimited(Game(run.arguments + " > " + output + " 2>&1"), RLIMIT_AS,
                                        megabytes << 20);
            ASSERT_TRUE(code == 0 || code == 1) << code << ": " << ReadBytes(output);
            EXPECT_EQ(ReadBytes(store), storeBytes);
            for (const auto& entry : fs::directory_iterator(root)) {
                EXPECT_EQ(entry.path().string().find("glowhop-tmp"), std::string::npos);
            }
            fitted = code == 0;
            if (fitted) continue;
            const std::vector<std::string> said = LinesOf(output);
            const std::string prefix = "glowhop: out of memory while ";
            ASSERT_FALSE(said.empty());
            ASSERT_EQ(said[0].rfind(prefix, 0), 0u) << said[0];
            const std::string activity = said[0].substr(prefix.size());
            seen.push_back(activity);
            EXPECT_FALSE(fs::exists(picture));
            const std::vector<std::string> log = LinesOf(files + "/Debug.txt");
            if (activity == "building the level") {
                EXPECT_TRUE(log.empty());  // the level tools keep no log
            } else if (activity == "on the title screen") {
                // Through the normal shutdown: the log closed as ever, the settings written.
                EXPECT_NE(std::find(log.begin(), log.end(), "out of memory while " + activity),
                          log.end());
                ASSERT_FALSE(log.empty());
                EXPECT_EQ(log.back(), "Play again, soon!!");
                EXPECT_TRUE(fs::exists(files + "/Setup.ini"));
            } else {
                // Before the game was under way nothing is written back.
                EXPECT_TRUE(activity == "starting up" || activity == "loading") << activity;
                if (!log.empty()) EXPECT_EQ(log.back(), "out of memory while " + activity);
                EXPECT_FALSE(fs::exists(files + "/Setup.ini"));
                EXPECT_FALSE(fs::exists(files + "/284/crash.dat"));
            }
        }
        EXPECT_TRUE(fitted) << run.what << " never fitted";
    }
    for (const char* activity : {"building the level", "loading", "on the title screen"}) {
        EXPECT_NE(std::find(seen.begin(), seen.end(), activity), seen.end()) << activity;
    }
#endif
}

}  // namespace
