// The API end to end: the real server process over HTTP, on SQLite and on PostgreSQL, with the
// stand-in verifier.
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <set>
#include <thread>

#include "server_process.h"

namespace servertest {
namespace {

class Api : public OnEachDatabase {
  protected:
    // Server arguments for this suite's database.
    std::vector<std::string> With(std::vector<std::string> args) const {
        if (!database_.empty()) args.insert(args.end(), {"--database", database_});
        return args;
    }

    std::unique_ptr<ServerProcess> Start(std::vector<std::string> args,
                                         const std::string& log = "server.log") {
        auto server = std::make_unique<ServerProcess>(folder_.path(), With(args), log);
        // Not an ASSERT, as gtest's fatal checks return no value and this function must return
        // one. The tests therefore ASSERT running() themselves before they use the client.
        EXPECT_TRUE(server->running()) << server->Log();
        return server;
    }

    TestFolder folder_;
};

// Posts a run that should be accepted and returns its id; anything but a 202 is recorded as a
// failure and gives 0. newToken becomes empty when the answer carries no token, as for a name that
// already has an owner.
int64_t Submitted(httplib::Client& client, const std::string& name, const std::string& body,
                  const std::string& token = "", std::string* newToken = nullptr) {
    auto result = Post(client, name, body, token);
    if (!result || result->status != 202) {
        ADD_FAILURE() << "POST for " << name << ": "
                      << (result ? std::to_string(result->status) + " " + result->body
                                 : "no answer");
        return 0;
    }
    json answer = json::parse(result->body);
    if (newToken != nullptr) *newToken = answer.value("token", "");
    EXPECT_EQ(answer["status"], "pending");
    EXPECT_EQ(answer["status_url"], "/api/runs/" + std::to_string(answer["id"].get<int64_t>()));
    return answer["id"].get<int64_t>();
}

TEST_P(Api, RunsAreVerifiedAndRankedBestFirst) {
    auto server = Start({"--workers", "2", "--max-pending", "100", "--submit-burst", "100"});
    ASSERT_TRUE(server->running());
    auto client = server->Client();
    std::string annToken;
    // A slow one first: it is seen pending before it is decided.
    const int64_t slow = Submitted(
        *client, "Ann", Replay("fake sleep 400\n" + Answer(500, Trace(1))), "", &annToken);
    EXPECT_EQ(annToken.size(), 64u);
    EXPECT_EQ(Get(*client, "/api/runs/" + std::to_string(slow))["status"], "pending");
    const int64_t bob = Submitted(*client, "Bob", Replay(Answer(900, Trace(2))));
    const int64_t cid = Submitted(*client, "Cé Ω", Replay(Answer(700, Trace(3))));
    // Ann owns her name by now, so this post needs the token from her first one; without it the
    // answer would be 403. Each run has a trace number of its own, since a repeated trace is
    // rejected as a duplicate.
    const int64_t annBetter = Submitted(*client, "Ann", Replay(Answer(800, Trace(4))), annToken);
    // The highest score of all, but a practice run: it is verified and yet must stay off the
    // board. Were it ranked, Dee would stand first and push Bob to 2.
    const int64_t practice =
        Submitted(*client, "Dee", Replay(Answer(5000, Trace(5), 0, "800x600", true)));
    const int64_t wide = Submitted(*client, "Eve", Replay(Answer(600, Trace(6), 0, "1024x768")));
    const int64_t hard = Submitted(*client, "Fay", Replay(Answer(100, Trace(7), 2)));
    for (const int64_t id : {slow, bob, cid, annBetter, practice, wide, hard}) {
        json run = Decided(*client, id);
        EXPECT_EQ(run["status"], "verified") << run.dump();
    }
    json best = Get(*client, "/api/runs/" + std::to_string(bob));
    EXPECT_EQ(best["name"], "Bob");
    EXPECT_EQ(best["verdict"]["score"], 900);
    EXPECT_EQ(best["verdict"]["trace"], Trace(2));
    EXPECT_EQ(best["ranked"], true);
    EXPECT_EQ(best["rank"], 1);
    EXPECT_TRUE(std::regex_match(best["submitted"].get<std::string>(),
                                 std::regex("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ")));
    json practiced = Get(*client, "/api/runs/" + std::to_string(practice));
    EXPECT_EQ(practiced["ranked"], false);
    EXPECT_FALSE(practiced.contains("rank"));

    // Each player's best, best first: Bob 900, Ann 800 (not her 500), Cé 700, Eve 600.
    json board = Get(*client, "/api/leaderboard?difficulty=0");
    // The total counts players here: five ranked runs at difficulty 0 (500, 900, 700, 800, 600),
    // less Ann's 500, which her 800 replaces. With all=1 below, the same runs count 5.
    EXPECT_EQ(board["total"], 4);
    EXPECT_EQ(board["limit"], 20);
    EXPECT_EQ(board["offset"], 0);
    std::vector<std::pair<std::string, int64_t>> rows;
    for (const json& row : board["runs"]) rows.emplace_back(row["name"], row["score"]);
    const std::vector<std::pair<std::string, int64_t>> expected = {
        {"Bob", 900}, {"Ann", 800}, {"Cé Ω", 700}, {"Eve", 600}};
    EXPECT_EQ(rows, expected) << board.dump();
    EXPECT_EQ(board["runs"][1]["rank"], 2);
    EXPECT_EQ(board["runs"][1]["id"], annBetter);
    EXPECT_EQ(board["runs"][3]["canvas"], "1024x768");
    EXPECT_EQ(Get(*client, "/api/runs/" + std::to_string(cid))["rank"], 3);
    // A page further on, every run, one canvas, another difficulty.
    json page = Get(*client, "/api/leaderboard?difficulty=0&limit=2&offset=2");
    ASSERT_EQ(page["runs"].size(), 2u);
    EXPECT_EQ(page["runs"][0]["rank"], 3);
    EXPECT_EQ(page["runs"][0]["name"], "Cé Ω");
    json all = Get(*client, "/api/leaderboard?difficulty=0&all=1");
    EXPECT_EQ(all["total"], 5);
    json wideBoard = Get(*client, "/api/leaderboard?difficulty=0&canvas=1024x768");
    ASSERT_EQ(wideBoard["runs"].size(), 1u);
    EXPECT_EQ(wideBoard["runs"][0]["id"], wide);
    json hardBoard = Get(*client, "/api/leaderboard?difficulty=2");
    ASSERT_EQ(hardBoard["runs"].size(), 1u);
    EXPECT_EQ(hardBoard["runs"][0]["name"], "Fay");
    // The replay comes back as it was sent.
    auto replay = client->Get(("/api/runs/" + std::to_string(cid) + "/replay").c_str());
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->status, 200);
    EXPECT_EQ(replay->body, Replay(Answer(700, Trace(3))));
    EXPECT_EQ(replay->get_header_value("Content-Type").rfind("text/plain", 0), 0u);
    EXPECT_EQ(Get(*client, "/healthz")["ok"], true);
    // One log line a request and one a verification; no replay or token in the log.
    // (The verification's line follows the verdict's commit.)
    const std::string verifiedLine = "run " + std::to_string(bob) + " verified: score 900";
    while (server->Log().find(verifiedLine) == std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string log = server->Log();
    EXPECT_NE(log.find("127.0.0.1 POST /api/runs 202"), std::string::npos) << log;
    EXPECT_EQ(log.find(annToken), std::string::npos);
    EXPECT_EQ(log.find("fake answer"), std::string::npos);
}

TEST_P(Api, TheSameRunTwiceIsRefused) {
    auto server = Start({"--workers", "1"});
    ASSERT_TRUE(server->running());
    auto client = server->Client();
    const std::string run = Replay(Answer(1234, Trace(42)));
    const int64_t first = Submitted(*client, "Ann", run);
    // The verdict must come first: a repeat of the same bytes is refused at the post only once
    // that run is verified.
    ASSERT_EQ(Decided(*client, first)["status"], "verified");
    // The same bytes: refused at once.
    auto again = Post(*client, "Mallory", run);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 409);
    EXPECT_EQ(json::parse(again->body)["id"], first);
    // With a blank line added: the verifier's trace tells it is the same run.
    const std::string padded = run.substr(0, run.size() - 4) + "\n" + run.substr(run.size() - 4);
    ASSERT_NE(padded, run);
    // Mallory sends no token and is still accepted, so the 409 before did not claim the name. The
    // copy is caught only after its verification, when its trace is compared with the board.
    const int64_t copy = Submitted(*client, "Mallory", padded);
    json copied = Decided(*client, copy);
    EXPECT_EQ(copied["status"], "rejected");
    EXPECT_EQ(copied["reason"],
              "the same run is already on the board (run " + std::to_string(first) + ")");
    json board = Get(*client, "/api/leaderboard?difficulty=0");
    ASSERT_EQ(board["runs"].size(), 1u);
    EXPECT_EQ(board["runs"][0]["name"], "Ann");
}

TEST_P(Api, ANameBelongsToItsFirstSender) {
    auto server = Start({});
    ASSERT_TRUE(server->running());
    auto client = server->Client();
    std::string token;
    Submitted(*client, "  Ann  ", Replay(Answer(1, Trace(1))), "", &token);
    ASSERT_FALSE(token.empty());
    // The refusals come first and the right token last. The second case has the 64 characters of a
    // real token, but the wrong ones; a missing token is refused just like a wrong one.
    const struct {
        std::string token;
        int status;
    } cases[] = {{"", 403}, {std::string(64, 'a'), 403}, {"not a token", 403}, {token, 202}};
    for (const auto& c : cases) {
        auto result = Post(*client, "Ann", Replay(Answer(2, Trace(2))), c.token);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status) << c.token << ": " << result->body;
        EXPECT_EQ(json::parse(result->body).contains("token"), false);
    }
}

TEST_P(Api, BadSubmissionsAreRefusedAtTheDoor) {
    auto server = Start({"--submit-burst", "100"});
    ASSERT_TRUE(server->running());
    auto client = server->Client();
    const std::string good = Replay(Answer(1, Trace(1)));
    // Each bad name goes with a good body, so only the name can bring the 400. Among them are 25
    // letters against a limit of 24, spaces that trim to nothing, a byte UTF-8 never uses and a
    // slash coded in two bytes instead of one. The U+202E literal is split because the "e" of
    // "evil" would be read as another hex digit. The body with a NUL gives its length, 34, or it
    // would be cut there.
    const struct {
        std::string name;
        std::string body;
        int status;
    } cases[] = {
        {"Ann\x01", good, 400},
        {"An\tn", good, 400},
        {"Ann\xe2\x80\xae"
         "evil",
         good, 400},                           // U+202E
        {"Zero\xe2\x80\x8bwidth", good, 400},  // U+200B
        {std::string(25, 'x'), good, 400},
        {"", good, 400},
        {"   ", good, 400},
        {"bad\xff utf8", good, 400},
        {"over\xc0\xaflong", good, 400},
        {"Ann", "garbage", 422},
        {"Ann", "", 422},
        {"Ann", "glowhop-replay 1\ngame 0.1.0\n---\nend\n", 422},
        {"Ann", "glowhop-replay 2\nset canvas 800x600\n---\nend\n", 422},
        {"Ann", "glowhop-replay 2\ngame 0.1.0\nset canvas 800x600\nend\n", 422},
        {"Ann", "glowhop-replay 2\ngame ../../x\n---\n", 422},
        {"Ann", std::string("glowhop-replay 2\ngame 0.1.0\n---\n\0x", 34), 422},
        {"Ann", std::string(4 * 1024 * 1024 + 1, 'x'), 413},
    };
    for (const auto& c : cases) {
        auto result = Post(*client, c.name, c.body);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, c.status) << "name '" << c.name << "': " << result->body;
        // With exceptions off, text that is not JSON parses to a discarded value, which is no
        // object: a bad answer fails the check below instead of throwing out of the loop.
        json body = json::parse(result->body, nullptr, false);
        EXPECT_TRUE(body.is_object() && body.contains("error")) << result->body;
    }
    // The edges that pass: 24 letters of two bytes each, punctuation, a name with inner spaces.
    std::string longest;
    // The limit counts letters, not bytes: 24 times "é" is 48 bytes and still passes.
    for (int i = 0; i < 24; ++i) longest += "é";
    for (const std::string& name :
         {longest, std::string("O'Brien-Smith!"), std::string("Ann Lee")}) {
        // The names are 48, 14 and 7 bytes long, so their sizes serve as three different trace
        // numbers and no run repeats another.
        auto result = Post(*client, name, Replay(Answer(1, Trace(static_cast<int>(name.size())))));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 202) << name << ": " << result->body;
    }
    // Bad parameters of the board.
    for (const char* query :
         {"", "difficulty=3", "difficulty=-1", "difficulty=0&limit=0", "difficulty=0&limit=101",
          "difficulty=0&offset=-1", "difficulty=0&canvas=big", "difficulty=0&all=yes",
          "difficulty=0&difficulty=1", "difficulty=0&sort=name"}) {
        // The numbers lie just outside their ranges, such as difficulty 3 or limit 101. The empty
        // query lacks the difficulty, which has no default, and a repeated or unknown key is an
        // error rather than being ignored.
        auto result = client->Get((std::string("/api/leaderboard?") + query).c_str());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400) << query;
    }
}

TEST_P(Api, UnknownAndMalformedIdsFindNothingAndChangeNothing) {
    auto server = Start({});
    ASSERT_TRUE(server->running());
    auto client = server->Client();
    const int64_t id = Submitted(*client, "Ann", Replay(Answer(77, Trace(9))));
    ASSERT_EQ(Decided(*client, id)["status"], "verified");
    json before = Get(*client, "/api/leaderboard?difficulty=0&all=1");
    for (const std::string path :
         {"/api/runs/0", "/api/runs/2", "/api/runs/-1", "/api/runs/01", "/api/runs/abc",
          "/api/runs/1.0", "/api/runs/1%20OR%201=1", "/api/runs/1;DROP%20TABLE%20runs",
          "/api/runs/1'%20OR%20'1'='1", "/api/runs/../../etc/passwd", "/api/runs/%2e%2e%2fdata",
          "/api/runs/99999999999999999999", "/api/runs/2/replay", "/api/runs/x/replay",
          "/api/runs/1/replay/..", "/api/runs/", "/api/runs/%00"}) {
        // An id counts only in its plain decimal form: "01" and "1.0" do not find run 1, and a
        // number too large for an int64_t is a 404 like the rest, not a server error.
        auto result = client->Get(path.c_str());
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 404) << path << ": " << result->body;
        json body = json::parse(result->body, nullptr, false);
        EXPECT_TRUE(body.is_object() && body.contains("error")) << path << ": " << result->body;
    }
    EXPECT_EQ(Get(*client, "/api/leaderboard?difficulty=0&all=1"), before);
    json run = Get(*client, "/api/runs/" + std::to_string(id));
    EXPECT_EQ(run["status"], "verified");
    EXPECT_EQ(Get(*client, "/healthz")["ok"], true);
}

TEST_P(Api, SubmissionsAreLimited) {
    // Two at once, then one a minute; an address may have two waiting, the queue three.
    auto server = Start(
        {"--submit-burst", "2", "--submit-rate", "1", "--workers", "1", "--verify-timeout", "60"});
    ASSERT_TRUE(server->running());
    auto client = server->Client();
    // A hanging replay stays pending, also while a worker holds it, so it goes on counting against
    // the caps; the timeout of 60 seconds keeps its verdict away while the test runs.
    Submitted(*client, "Ann", Replay("fake hang"));
    auto second = Post(*client, "Bob", Replay("fake hang\n#2"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 202);
    auto third = Post(*client, "Cy", Replay("fake hang\n#3"));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->status, 429);
    const std::string retry = third->get_header_value("Retry-After");
    ASSERT_FALSE(retry.empty());
    EXPECT_GE(std::stoi(retry), 1);
    EXPECT_LE(std::stoi(retry), 60);
    server->Signal(SIGTERM);
    EXPECT_EQ(server->Wait(), 0);

    // The cap on one address's waiting runs (429) and on the queue (503).
    server =
        Start({"--submit-burst", "100", "--max-pending", "3", "--max-queue", "4", "--workers", "1"},
              "server2.log");
    ASSERT_TRUE(server->running());
    client = server->Client();
    // Ann's and Bob's runs are still waiting in the database, so Dee's is the third and just fits
    // the cap of 3. Dan's would be the fourth: the queue of 4 still has room, so the 429 comes
    // from the cap per address.
    auto capped = Post(*client, "Dee", Replay("fake hang\n#4"));
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->status, 202) << capped->body;
    capped = Post(*client, "Dan", Replay("fake hang\n#5"));
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->status, 429) << capped->body;
    EXPECT_FALSE(capped->get_header_value("Retry-After").empty());
    server->Signal(SIGTERM);
    EXPECT_EQ(server->Wait(), 0);

    // Behind a trusted proxy each player's address counts on its own: the queue fills.
    server = Start({"--submit-burst", "100", "--max-pending", "3", "--max-queue", "3", "--workers",
                    "1", "--trust-forwarded-for"},
                   "server3.log");
    ASSERT_TRUE(server->running());
    client = server->Client();
    // The last entry is the one the nearest proxy adds, and the server counts and logs that one.
    // It has no runs waiting, so its own cap is not met; the three left from before fill the queue
    // of 3, hence the 503.
    client->set_default_headers({{"X-Forwarded-For", "10.0.0.1, 192.0.2.7"}});
    auto own = Post(*client, "Eve", Replay("fake hang\n#6"));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->status, 503) << own->body;
    // The request's log line is written once the answer has gone.
    while (server->Log().find("192.0.2.7 POST /api/runs 503") == std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST_P(Api, ARunOfAnotherVersionIsRejectedWithItsReason) {
    auto server = Start({});
    ASSERT_TRUE(server->running());
    auto client = server->Client();
    const int64_t id = Submitted(*client, "Ann", Replay(Answer(1, Trace(1)), "9.9.9"));
    json run = Decided(*client, id);
    EXPECT_EQ(run["status"], "rejected");
    EXPECT_EQ(run["reason"], "no verifier for game version 9.9.9 (this server keeps 0.1.0)");
    EXPECT_FALSE(run.contains("verdict"));
    EXPECT_EQ(run["ranked"], false);
}

// Without these lines no TEST_P of the suite would run. Each test goes through once per database,
// so both stores must give the same answers.
INSTANTIATE_TEST_SUITE_P(SQLite, Api, ::testing::Values(Database::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgres, Api, ::testing::Values(Database::Postgres));

}  // namespace
}  // namespace servertest
