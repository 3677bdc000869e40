// What only PostgreSQL does: recover from the database going away, and share one queue among
// several server processes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <thread>

#include "server_process.h"

namespace servertest {
namespace {

// Runs real server processes against PostgreSQL and checks what clients see over HTTP. SetUp skips
// the test when there is no admin URL, and otherwise keeps a new database's URL in database_ for
// the tests to pass as --database. One test stops and restarts the cluster under a single server;
// the other points two servers at one database and counts verdicts in their logs. The fixture is
// built anew for each test, so the two share neither folder nor database.
class Postgres : public ::testing::Test {
  protected:
    void SetUp() override {
        if (PostgresAdminUrl().empty()) {
            GTEST_SKIP() << "no PostgreSQL cluster (server/tests/with-postgres starts one)";
        }
        database_ = NewPostgresDatabase();
        ASSERT_FALSE(database_.empty());
    }
    TestFolder folder_;
    std::string database_;
};

// Gives 0 when no HTTP response came back, so a transport failure shows up as a failed comparison.
int Status(httplib::Client& client, const std::string& path) {
    auto result = client.Get(path.c_str());
    return result ? result->status : 0;
}

TEST_F(Postgres, ADatabaseThatGoesAwayMeans503UntilItIsBack) {
    ServerProcess server(folder_.path(), {"--database", database_, "--board-cache-ms", "0"});
    ASSERT_TRUE(server.running()) << server.Log();
    auto client = server.Client();
    auto sent = Post(*client, "Ann", Replay(Answer(10, Trace(1))));
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->status, 202);
    // Waiting for the verdict means this run is settled before the database stops; it is the first
    // of the 2 counted at the end.
    ASSERT_EQ(Decided(*client, json::parse(sent->body)["id"])["status"], "verified");

    // system() returns once the command has ended, so the requests below come after the stop. With
    // the variable unset it would get a null pointer and only report whether a shell exists,
    // nonzero if so, which fails the assertion.
    ASSERT_EQ(std::system(std::getenv("GLOWHOP_TEST_POSTGRES_STOP")), 0);
    EXPECT_EQ(Status(*client, "/healthz"), 503);
    EXPECT_EQ(Status(*client, "/api/leaderboard?difficulty=0"), 503);
    EXPECT_EQ(Status(*client, "/api/runs/1"), 503);
    auto refused = Post(*client, "Bob", Replay(Answer(20, Trace(2))));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    EXPECT_EQ(json::parse(refused->body)["error"], "the database is unavailable; try again later");

    ASSERT_EQ(std::system(std::getenv("GLOWHOP_TEST_POSTGRES_START")), 0);
    // The server may need a moment to reach the database again after the start command returns, so
    // only a 200 ends the wait.
    while (Status(*client, "/healthz") != 200) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    auto later = Post(*client, "Bob", Replay(Answer(20, Trace(2))));
    ASSERT_TRUE(later);
    ASSERT_EQ(later->status, 202) << later->body;
    EXPECT_EQ(Decided(*client, json::parse(later->body)["id"])["status"], "verified");
    EXPECT_EQ(Get(*client, "/api/leaderboard?difficulty=0")["total"], 2);
}

TEST_F(Postgres, TwoServersShareOneQueueAndVerifyEachRunOnce) {
    // Without the sandbox: the queue is what this tests, and bubblewrap's start-up would make
    // up most of its time.
    const std::vector<std::string> args = {"--database",    database_, "--workers",      "2",
                                           "--sandbox",     "none",    "--submit-burst", "1000",
                                           "--max-pending", "1000"};
    // Both servers share the folder but not the log: the constructor reads the port from the log,
    // and in a common file the second could pick up the first one's port.
    ServerProcess one(folder_.path(), args, "one.log");
    ServerProcess two(folder_.path(), args, "two.log");
    ASSERT_TRUE(one.running()) << one.Log();
    ASSERT_TRUE(two.running()) << two.Log();
    auto first = one.Client();
    auto second = two.Client();
    std::vector<int64_t> ids;
    for (int i = 0; i < 200; ++i) {
        auto& client = i % 2 == 0 ? *first : *second;
        auto sent = Post(client, "Player " + std::to_string(i),
                         Replay("fake sleep 5\n" + Answer(i, Trace(1000 + i))));
        ASSERT_TRUE(sent);
        ASSERT_EQ(sent->status, 202) << sent->body;
        ids.push_back(json::parse(sent->body)["id"]);
    }
    // Each run is asked of the server that did not receive it: run 0 was posted to `one` and is
    // read through `two`.
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(Decided(i % 2 == 0 ? *second : *first, ids[i])["status"], "verified");
    }
    // Each run decided once, by one worker of one of the two (a verification's line follows
    // its commit: wait for all of them).
    const std::regex line("run ([0-9]+) (verified|rejected|was decided elsewhere)");
    std::map<int64_t, int> decided;
    // Counts lines, not distinct runs, from the full logs on each pass. If one run were logged
    // twice and another not yet, 200 lines would still end the loop, and the check below would see
    // a 2 and a 0.
    for (size_t lines = 0; lines < ids.size();) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string logs = one.Log() + two.Log();
        decided.clear();
        lines = 0;
        for (auto m = std::sregex_iterator(logs.begin(), logs.end(), line);
             m != std::sregex_iterator(); ++m, ++lines) {
            ++decided[std::stoll((*m)[1])];
        }
    }
    for (const int64_t id : ids) EXPECT_EQ(decided[id], 1) << "run " << id;
    EXPECT_EQ(Get(*first, "/api/leaderboard?difficulty=0&limit=1")["total"], 200);
}

}  // namespace
}  // namespace servertest
