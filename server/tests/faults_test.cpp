// Faults: a server killed mid-work, verifiers that hang or die, the child's limits, a database
// the server cannot write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <thread>

#include "server_process.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;

class Faults : public OnEachDatabase {
  protected:
    std::unique_ptr<ServerProcess> Start(std::vector<std::string> args,
                                         const std::string& log = "server.log") {
        if (!database_.empty()) args.insert(args.end(), {"--database", database_});
        auto server = std::make_unique<ServerProcess>(folder_.path(), args, log);
        EXPECT_TRUE(server->running()) << server->Log();
        return server;
    }
    TestFolder folder_;
};

// Sends a run under a name of its own.
int64_t Send(httplib::Client& client, const std::string& name, const std::string& body) {
    // The number makes each name new ("Ann1", then "Ann2"), so no post needs the token of an
    // earlier one. It is static and goes on counting through all tests of the process.
    static int sent = 0;
    auto result = Post(client, name + std::to_string(++sent), body);
    if (!result || result->status != 202) {
        ADD_FAILURE() << (result ? result->body : "no answer");
        return 0;
    }
    return json::parse(result->body)["id"].get<int64_t>();
}

// How many times each run was decided, by the "run N verified|rejected" lines of the logs.
std::map<int64_t, int> Decisions(const std::string& logs) {
    std::map<int64_t, int> count;
    const std::regex line("run ([0-9]+) (verified|rejected)");
    for (auto i = std::sregex_iterator(logs.begin(), logs.end(), line); i != std::sregex_iterator();
         ++i) {
        // Group 1 is the run's id. A run without such a line gets no entry at all, which is why
        // the caller asks count() before at().
        ++count[std::stoll((*i)[1])];
    }
    return count;
}

TEST_P(Faults, AServerKilledMidWorkLosesNoRunAndDecidesNoneTwice) {
    // The lease of 2 seconds is longer than the 1.5 seconds a run sleeps, so a live worker can
    // finish inside it, and short enough that the runs held by the dead server soon come free.
    auto server =
        Start({"--workers", "2", "--lease", "2", "--submit-burst", "100", "--max-pending", "100"});
    ASSERT_TRUE(server->running());
    auto client = server->Client();
    std::vector<int64_t> ids;
    for (int i = 0; i < 6; ++i) {
        ids.push_back(Send(*client, "P" + std::to_string(i),
                           Replay("fake sleep 1500\n" + Answer(100 + i, Trace(100 + i)))));
    }
    // Two are being verified (leased), four wait; then the server dies without a word.
    while (server->Log().find("POST /api/runs 202") == std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // SIGKILL cannot be caught, so nothing is given back: the new server gets the held runs only
    // when their leases run out. Wait reports the death the way a shell does, 128 + 9 = 137.
    server->Signal(SIGKILL);
    EXPECT_EQ(server->Wait(), 128 + SIGKILL);
    const std::string before = server->Log();
    server = Start({"--workers", "2", "--lease", "2"}, "restarted.log");
    ASSERT_TRUE(server->running());
    client = server->Client();
    for (const int64_t id : ids) {
        json run = Decided(*client, id);
        EXPECT_EQ(run["status"], "verified") << run.dump();
    }
    // Both logs are read together: a run decided before the kill and again after it would count 2,
    // a lost one 0.
    const std::map<int64_t, int> decided = Decisions(before + server->Log());
    for (const int64_t id : ids) EXPECT_EQ(decided.count(id) ? decided.at(id) : 0, 1) << id;
    EXPECT_EQ(Get(*client, "/api/leaderboard?difficulty=0")["total"], 6);
}

TEST_P(Faults, AVerifierThatHangsOrDiesIsRejectedAndTheWorkerGoesOn) {
    auto server = Start({"--workers", "1", "--verify-timeout", "2", "--submit-burst", "100",
                         "--max-pending", "100"});
    ASSERT_TRUE(server->running());
    auto client = server->Client();
    const struct {
        std::string instructions;
        std::string reason;
    } cases[] = {
        {"fake hang", "the verification took longer than 2 seconds"},
        {"fake crash", "the verifier crashed (signal 6)"},
        {"fake kill", "the verifier was killed (signal 9: out of time or memory)"},
        {"fake spew", "the verifier's answer was too long"},
        {"fake unreadable", "the replay is truncated"},
        {"fake answer {\"ok\":true,\"score\":5}", "the verifier's answer was incomplete"},
        {"fake answer not json", "the verifier's answer was not JSON"},
        {"no instructions", "no finished game"},
    };
    std::vector<int64_t> ids;
    for (const auto& c : cases) ids.push_back(Send(*client, "Ann", Replay(c.instructions)));
    // Last in the queue: it is verified only if the worker outlived all eight faults.
    const int64_t good = Send(*client, "Ann", Replay(Answer(10, Trace(1))));
    for (size_t i = 0; i < ids.size(); ++i) {
        json run = Decided(*client, ids[i]);
        EXPECT_EQ(run["status"], "rejected") << cases[i].instructions;
        EXPECT_EQ(run["reason"], cases[i].reason) << cases[i].instructions;
    }
    EXPECT_EQ(Decided(*client, good)["status"], "verified");
}

TEST_P(Faults, AStoppedServerGivesItsRunningJobsBack) {
    // The lease is long: the run is verified after the restart only because it was given back.
    auto server = Start({"--workers", "1", "--lease", "3600"});
    ASSERT_TRUE(server->running());
    auto client = server->Client();
    const int64_t id = Send(*client, "Ann", Replay("fake sleep 2000\n" + Answer(3, Trace(3))));
    while (server->Log().find("POST /api/runs 202") == std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The run sleeps 2000 ms, so 300 ms later the worker should have it in hand and the stop comes
    // in the middle of the verification.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    server->Signal(SIGTERM);
    EXPECT_EQ(server->Wait(), 0);
    EXPECT_NE(server->Log().find("run " + std::to_string(id) + " given back to the queue"),
              std::string::npos)
        << server->Log();
    server = Start({"--workers", "1", "--lease", "3600"}, "restarted.log");
    ASSERT_TRUE(server->running());
    client = server->Client();
    EXPECT_EQ(Decided(*client, id)["status"], "verified");
}

INSTANTIATE_TEST_SUITE_P(SQLite, Faults, ::testing::Values(Database::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgres, Faults, ::testing::Values(Database::Postgres));

// The child's surroundings: an empty environment, a fresh folder removed afterwards, stdin at
// its end, the limits; inside bubblewrap where it works.
TEST(Verifier, RunsTheGameInAFreshLimitedFolder) {
    for (const std::string sandbox : {"none", "bwrap"}) {
        TestFolder folder;
        const std::string temp = folder.path() + "/temp";
        fs::create_directories(temp);
        ServerProcess server(folder.path(), {"--sandbox", sandbox, "--temp", temp, "--workers", "1",
                                             "--verify-memory", "256", "--verify-cpu", "7"});
        // Only this one message skips the case; a start that fails for another reason goes on to
        // the ASSERT below.
        if (!server.running() && sandbox == "bwrap" &&
            server.Log().find("bwrap does not work here") != std::string::npos) {
            std::cout << "bubblewrap does not work on this machine: its case is skipped\n";
            continue;
        }
        ASSERT_TRUE(server.running()) << server.Log();
        EXPECT_NE(server.Log().find(sandbox == "bwrap" ? "verifying inside bubblewrap"
                                                       : "verifying without a sandbox"),
                  std::string::npos);
        auto client = server.Client();
        const int64_t id = Send(*client, "Ann", Replay("fake report"));
        const std::string reason = Decided(*client, id)["reason"];
        // Bubblewrap sets PWD, nothing else; inside it the game's data is read-only and the
        // only network is the loopback of its own.
        const std::string environment = sandbox == "bwrap" ? "PWD" : "";
        const std::string isolation =
            sandbox == "bwrap" ? "game data read-only; interfaces 1" : "game data .*";
        // The \1 repeats the folder caught in cwd, so the replay must lie in the very folder the
        // child runs in. The data limit is the 256 of --verify-memory in bytes: 256 << 20 =
        // 268435456.
        const std::regex expected(
            "env " + environment + "; cwd (" + temp +
            "/glowhop-verify-[A-Za-z0-9]{6}); stdin eof; cpu 7; data " + std::to_string(256 << 20) +
            "; nofile 64; fsize 16777216; core 0; file \\1/run.rpl; " + isolation);
        EXPECT_TRUE(std::regex_match(reason, expected)) << reason;
        EXPECT_TRUE(fs::is_empty(temp)) << "the child's folder was left behind";
        // More memory than the data limit allows.
        const int64_t big = Send(*client, "Ann", Replay("fake memory 512"));
        EXPECT_EQ(Decided(*client, big)["reason"], "out of memory");
    }
}

// A database file the server cannot write stops it at the start with a clear message. Root
// writes any file, so as root the server runs as "nobody".
TEST(Database, AReadOnlyFileIsAClearErrorAtStart) {
    TestFolder folder;
    {
        // The first server creates the database and ends in a block of its own, before the file's
        // mode is changed.
        ServerProcess first(folder.path(), {});
        ASSERT_TRUE(first.running()) << first.Log();
        first.Signal(SIGTERM);
        ASSERT_EQ(first.Wait(), 0);
    }
    const std::string file = folder.path() + "/data/glowhop.db";
    ASSERT_TRUE(fs::exists(file));
    chmod(file.c_str(), 0444);
    // Mode 0755 lets the user "nobody" enter the folder and read the file, yet not create files
    // there.
    chmod((folder.path() + "/data").c_str(), 0755);
    const uid_t nobody = 65534;
    ServerProcess second(folder.path(), {}, "readonly.log", getuid() == 0 ? nobody : 0);
    EXPECT_FALSE(second.running());
    EXPECT_NE(second.Log().find("the database " + file +
                                " is read-only: the server must be able to write it"),
              std::string::npos)
        << second.Log();
}

}  // namespace
}  // namespace servertest
