// The Store itself, with no server around it, on both databases: the board's order and filters,
// who owns a name, the queue's leases and fencing, and (PostgreSQL) the database going away.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <store.h>  // the server's folder is on the include path (quotes mean this folder)

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "server_process.h"

namespace servertest {
namespace {

using server::BoardQuery;
using server::FinishResult;
using server::Job;
using server::RunStatus;
using server::Store;
using server::StoreUnavailable;
using server::Submission;
using server::SubmitResult;
using server::Verdict;

class StoreTest : public OnEachDatabase {
  protected:
    void SetUp() override {
        OnEachDatabase::SetUp();
        if (!Ready()) return;
        if (GetParam() == Database::Sqlite) {
            database_ = folder_.path() + "/runs.db";
        }
        store_ = server::OpenStore(database_);
    }

    // A run under `name` (token "key-NAME"), as the API hands it in.
    Submission Run(const std::string& name, const std::string& body = "") {
        Submission s;
        s.name = name;
        s.address = "127.0.0.1";
        s.gameVersion = "0.1.0";
        s.body = body.empty()
                     ? "glowhop-replay 2\ngame 0.1.0\n---\n# " + std::to_string(next_++) + "\n"
                     : body;
        s.bodyHash = "hash of " + s.body;
        s.tokenHash = "key-" + name;
        s.newTokenHash = "key-" + name;
        s.submitted = "2026-12-16T03:00:00Z";
        s.maxPendingPerAddress = 1000;
        s.maxPending = 1000;
        return s;
    }

    int64_t Submitted(const Submission& s) {
        const SubmitResult result = store_->Submit(s);
        EXPECT_EQ(result.outcome, SubmitResult::Outcome::Accepted) << s.name;
        return result.id;
    }

    // The oldest pending run, taken now with a minute's lease.
    Job Take() {
        auto job = store_->TakeJob(now_, 60000);
        EXPECT_TRUE(job.has_value());
        return job.value_or(Job{});
    }

    // Takes the oldest pending run (which must be `id`) and records the verdict.
    FinishResult Verify(int64_t id, const Verdict& verdict) {
        const Job job = Take();
        EXPECT_EQ(job.runId, id);
        int64_t duplicateOf = 0;
        return store_->FinishVerified(job, verdict, duplicateOf);
    }

    // Runs one statement straight on the test's database, beside the store, and gives the
    // first column of its first row as a number (-1 when it gave none or failed).
    int64_t Count(const std::string& sql) {
        std::string text;
        if (GetParam() == Database::Postgres) {
            std::unique_ptr<PGconn, void (*)(PGconn*)> connection(PQconnectdb(database_.c_str()),
                                                                  PQfinish);
            std::unique_ptr<PGresult, void (*)(PGresult*)> result(
                PQexec(connection.get(), sql.c_str()), PQclear);
            if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) < 1) {
                ADD_FAILURE() << sql << ": " << PQerrorMessage(connection.get());
                return -1;
            }
            text = PQgetvalue(result.get(), 0, 0);
        } else {
            sqlite3* connection = nullptr;
            sqlite3_open(database_.c_str(), &connection);
            std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(connection, sqlite3_close);
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr);
            std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finisher(statement,
                                                                           sqlite3_finalize);
            if (sqlite3_step(statement) != SQLITE_ROW) {
                ADD_FAILURE() << sql << ": " << sqlite3_errmsg(connection);
                return -1;
            }
            text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        return std::stoll(text);
    }

    TestFolder folder_;
    std::unique_ptr<Store> store_;
    int next_ = 0;
    int64_t now_ = 1000000;
};

Verdict Scored(int64_t score, int n, int difficulty = 0, const std::string& canvas = "800x600",
               bool ranked = true) {
    Verdict v;
    v.json = "{\"ok\":true,\"score\":" + std::to_string(score) + "}";
    v.version = "0.1.0";
    v.canvas = canvas;
    v.difficulty = difficulty;
    v.score = score;
    v.levelsCompleted = 4;
    v.completed = true;
    v.frames = 22000 + n;
    v.ranked = ranked;
    v.trace = Trace(n);
    return v;
}

std::string Rows(const server::BoardPage& page) {
    std::string text;
    for (const auto& row : page.rows) {
        text += std::to_string(row.rank) + ":" + row.name + ":" + std::to_string(row.score) + ":" +
                row.canvas + " ";
    }
    return text + "of " + std::to_string(page.total);
}

TEST_P(StoreTest, TheBoardRanksEachPlayersBestFirstAndTiesByEarlierSubmission) {
    struct Played {
        const char* name;
        int64_t score;
        const char* canvas;
        int difficulty;
        bool ranked;
    };
    // In order of submission; each is verified in the order of `verifiedOrder` below, so a tie
    // is decided by when the run was sent, not by when it was verified.
    const Played played[] = {
        {"Ann", 500, "800x600", 0, true},    // 1
        {"Dee", 700, "800x600", 0, true},    // 2: ties Bob's, sent first
        {"Bob", 700, "800x600", 0, true},    // 3
        {"Cid", 500, "1920x1080", 0, true},  // 4: ties Ann's 500
        {"Ann", 900, "1920x1080", 0, true},  // 5: Ann's best
        {"Ann", 300, "800x600", 0, true},    // 6
        {"Eve", 9000, "800x600", 0, false},  // 7: practice: never on the board
        {"Fay", 2000, "800x600", 1, true},   // 8: another difficulty
        {"Cid", 500, "1920x1080", 0, true},  // 9: ties Cid's own best: the first stays
    };
    std::vector<int64_t> ids;
    for (const Played& p : played) ids.push_back(Submitted(Run(p.name)));
    const int verifiedOrder[] = {2, 1, 0, 3, 4, 5, 6, 7, 8};
    for (const int i : verifiedOrder) {
        const Played& p = played[i];
        // The queue hands out the oldest first, so release what comes before this one.
        std::vector<Job> held;
        for (;;) {
            auto job = store_->TakeJob(now_, 60000);
            ASSERT_TRUE(job);
            if (job->runId == ids[i]) {
                int64_t duplicateOf = 0;
                EXPECT_EQ(
                    store_->FinishVerified(
                        *job, Scored(p.score, i, p.difficulty, p.canvas, p.ranked), duplicateOf),
                    FinishResult::Verified);
                break;
            }
            held.push_back(*job);
        }
        for (const Job& job : held) store_->ReleaseJob(job);
    }

    struct Case {
        BoardQuery query;
        const char* rows;
    };
    const Case cases[] = {
        {{0, 20, 0, "", false},
         "1:Ann:900:1920x1080 2:Dee:700:800x600 3:Bob:700:800x600 "
         "4:Cid:500:1920x1080 of 4"},
        {{0, 20, 0, "", true},
         "1:Ann:900:1920x1080 2:Dee:700:800x600 3:Bob:700:800x600 4:Ann:500:800x600 "
         "5:Cid:500:1920x1080 6:Cid:500:1920x1080 7:Ann:300:800x600 of 7"},
        // On one canvas each player's best there: Ann's is her 500.
        {{0, 20, 0, "800x600", false},
         "1:Dee:700:800x600 2:Bob:700:800x600 3:Ann:500:800x600 of 3"},
        {{0, 20, 0, "1920x1080", false}, "1:Ann:900:1920x1080 2:Cid:500:1920x1080 of 2"},
        {{0, 20, 0, "1920x1080", true},
         "1:Ann:900:1920x1080 2:Cid:500:1920x1080 3:Cid:500:1920x1080 of 3"},
        {{0, 20, 0, "640x480", false}, "of 0"},
        {{0, 2, 1, "", false}, "2:Dee:700:800x600 3:Bob:700:800x600 of 4"},
        {{0, 1, 3, "", false}, "4:Cid:500:1920x1080 of 4"},
        {{0, 20, 4, "", false}, "of 4"},
        {{0, 20, 1000000, "", true}, "of 7"},
        {{1, 20, 0, "", false}, "1:Fay:2000:800x600 of 1"},
        {{2, 20, 0, "", false}, "of 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rows(store_->Board(c.query)), c.rows)
            << "difficulty " << c.query.difficulty << " limit " << c.query.limit << " offset "
            << c.query.offset << " canvas '" << c.query.canvas << "' all " << c.query.all;
    }
    // The rows name the runs, in their submission order among equals.
    const auto top = store_->Board({0, 20, 0, "", false});
    ASSERT_EQ(top.rows.size(), 4u);
    EXPECT_EQ(top.rows[1].id, ids[1]);
    EXPECT_EQ(top.rows[2].id, ids[2]);
    EXPECT_EQ(top.rows[3].id, ids[3]);

    // A run's rank is its place among the players' best on its difficulty.
    const std::map<int, std::optional<int64_t>> ranks = {
        {4, 1}, {1, 2}, {2, 3}, {3, 4}, {6, std::nullopt}, {7, 1}};
    for (const auto& [index, rank] : ranks) {
        const auto run = store_->FindRun(ids[index]);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->status, RunStatus::Verified);
        EXPECT_EQ(run->rank, rank) << "run " << index + 1;
        EXPECT_EQ(run->ranked, played[index].ranked) << "run " << index + 1;
    }
}

TEST_P(StoreTest, ABetterRunReplacesThePlayersBestAndAnEqualOneDoesNot) {
    const int64_t first = Submitted(Run("Ann"));
    ASSERT_EQ(Verify(first, Scored(500, 1)), FinishResult::Verified);
    const int64_t equal = Submitted(Run("Ann"));
    ASSERT_EQ(Verify(equal, Scored(500, 2)), FinishResult::Verified);
    EXPECT_EQ(store_->Board({0, 20, 0, "", false}).rows.at(0).id, first);
    const int64_t better = Submitted(Run("Ann"));
    ASSERT_EQ(Verify(better, Scored(501, 3)), FinishResult::Verified);
    const auto page = store_->Board({0, 20, 0, "", false});
    EXPECT_EQ(Rows(page), "1:Ann:501:800x600 of 1");
    EXPECT_EQ(page.rows.at(0).id, better);
    EXPECT_EQ(Rows(store_->Board({0, 20, 0, "", true})),
              "1:Ann:501:800x600 2:Ann:500:800x600 3:Ann:500:800x600 of 3");
}

TEST_P(StoreTest, ANameBelongsToTheTokenItWasFirstSentWith) {
    Submission first = Run("Ann");
    first.tokenHash.clear();  // the first sender has no token yet
    const SubmitResult made = store_->Submit(first);
    ASSERT_EQ(made.outcome, SubmitResult::Outcome::Accepted);
    EXPECT_TRUE(made.nameIsNew);

    struct Case {
        const char* name;
        const char* tokenHash;
        SubmitResult::Outcome outcome;
        bool nameIsNew;
    };
    const Case cases[] = {
        {"Ann", "", SubmitResult::Outcome::NameTaken, false},
        {"Ann", "key-Bob", SubmitResult::Outcome::NameTaken, false},
        {"Ann", "KEY-ANN", SubmitResult::Outcome::NameTaken, false},
        {"Ann", "key-Ann", SubmitResult::Outcome::Accepted, false},
        // Another name is another owner, whatever its spelling's likeness.
        {"ann", "", SubmitResult::Outcome::Accepted, true},
        {"Ann ", "", SubmitResult::Outcome::Accepted, true},
        {"Ånn", "", SubmitResult::Outcome::Accepted, true},
    };
    for (const Case& c : cases) {
        Submission s = Run(c.name);
        s.tokenHash = c.tokenHash;
        s.newTokenHash = "new key";
        const SubmitResult result = store_->Submit(s);
        EXPECT_EQ(result.outcome, c.outcome) << c.name << " with '" << c.tokenHash << "'";
        EXPECT_EQ(result.nameIsNew, c.nameIsNew) << c.name << " with '" << c.tokenHash << "'";
        EXPECT_EQ(result.id > 0, c.outcome == SubmitResult::Outcome::Accepted) << c.name;
    }
    // A refused run leaves nothing behind; the accepted ones wait.
    EXPECT_EQ(store_->PendingCount(), 5);
    // The new names took the token they were sent with.
    Submission again = Run("ann");
    again.tokenHash = "new key";
    EXPECT_EQ(store_->Submit(again).outcome, SubmitResult::Outcome::Accepted);
}

TEST_P(StoreTest, TheSameBytesAfterTheirVerificationAreNamedAndCapsHold) {
    const Submission s = Run("Ann");
    const int64_t first = Submitted(s);
    // Still pending: only the verifier's trace can tell.
    const int64_t pendingCopy = Submitted(s);
    EXPECT_NE(pendingCopy, first);
    ASSERT_EQ(Verify(first, Scored(100, 1)), FinishResult::Verified);
    const SubmitResult same = store_->Submit(Run("Bob", s.body));
    EXPECT_EQ(same.outcome, SubmitResult::Outcome::SameRun);
    EXPECT_EQ(same.id, first);

    // Caps on one address's waiting runs and on the whole queue (1 waits now).
    Submission capped = Run("Cid");
    capped.maxPendingPerAddress = 1;
    EXPECT_EQ(store_->Submit(capped).outcome, SubmitResult::Outcome::TooManyPending);
    capped.address = "127.0.0.2";
    EXPECT_EQ(store_->Submit(capped).outcome, SubmitResult::Outcome::Accepted);
    capped.maxPending = 2;
    capped.address = "127.0.0.3";
    EXPECT_EQ(store_->Submit(capped).outcome, SubmitResult::Outcome::QueueFull);
    EXPECT_EQ(store_->PendingCount(), 2);
}

TEST_P(StoreTest, ALeaseHoldsItsJobUntilItExpiresAndOnlyTheLatestHolderDecides) {
    const Submission ann = Run("Ann");
    const int64_t a = Submitted(ann);
    const int64_t b = Submitted(Run("Bob"));

    auto first = store_->TakeJob(now_, 1000);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->runId, a);
    EXPECT_EQ(first->tries, 1);
    EXPECT_EQ(first->gameVersion, "0.1.0");
    EXPECT_EQ(first->body, ann.body);
    // Held: the next taker gets the next run, and then nothing until a lease passes.
    auto other = store_->TakeJob(now_ + 999, 1000);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->runId, b);
    EXPECT_FALSE(store_->TakeJob(now_ + 999, 1000));

    // The first holder died: after its lease the run is taken again under a new lease.
    auto again = store_->TakeJob(now_ + 1001, 1000);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->runId, a);
    EXPECT_EQ(again->tries, 2);
    EXPECT_NE(again->lease, first->lease);

    // The late first holder is fenced off, whatever it found.
    int64_t duplicateOf = 0;
    EXPECT_EQ(store_->FinishVerified(*first, Scored(900, 1), duplicateOf), FinishResult::Lost);
    EXPECT_EQ(store_->FinishRejected(*first, "too late"), FinishResult::Lost);
    store_->ReleaseJob(*first);  // gives back nothing it no longer holds
    EXPECT_FALSE(store_->TakeJob(now_ + 1500, 1000));
    EXPECT_EQ(store_->FindRun(a)->status, RunStatus::Pending);

    // The holder of the lease decides, once.
    EXPECT_EQ(store_->FinishVerified(*again, Scored(800, 1), duplicateOf), FinishResult::Verified);
    EXPECT_EQ(store_->FinishVerified(*again, Scored(800, 1), duplicateOf), FinishResult::Lost);
    EXPECT_EQ(store_->FinishRejected(*again, "twice"), FinishResult::Lost);
    const auto decided = store_->FindRun(a);
    EXPECT_EQ(decided->status, RunStatus::Verified);
    EXPECT_EQ(decided->verdictJson, Scored(800, 1).json);
    EXPECT_EQ(Rows(store_->Board({0, 20, 0, "", false})), "1:Ann:800:800x600 of 1");

    // A decided run is never handed out again, even after its lease would have passed.
    EXPECT_FALSE(store_->TakeJob(now_ + 1500, 1000));
    EXPECT_EQ(store_->FinishRejected(*other, "differs at frame 7"), FinishResult::Rejected);
    EXPECT_FALSE(store_->TakeJob(now_ + 100000, 1000));
    const auto rejected = store_->FindRun(b);
    EXPECT_EQ(rejected->status, RunStatus::Rejected);
    EXPECT_EQ(rejected->reason, "differs at frame 7");
    EXPECT_FALSE(rejected->rank);
    EXPECT_EQ(store_->PendingCount(), 0);
}

TEST_P(StoreTest, AReleasedJobIsFreeAtOnceAndItsTryNotCounted) {
    const int64_t a = Submitted(Run("Ann"));
    const Job held = Take();
    store_->ReleaseJob(held);
    const Job again = Take();
    EXPECT_EQ(again.runId, a);
    EXPECT_EQ(again.tries, 1);
    int64_t duplicateOf = 0;
    EXPECT_EQ(store_->FinishVerified(held, Scored(1, 1), duplicateOf), FinishResult::Lost);
    EXPECT_EQ(store_->FinishVerified(again, Scored(1, 1), duplicateOf), FinishResult::Verified);
}

TEST_P(StoreTest, TheSameTraceTwiceKeepsTheFirstVerifiedRun) {
    const int64_t first = Submitted(Run("Ann"));
    const int64_t stolen = Submitted(Run("Bob"));
    ASSERT_EQ(Verify(first, Scored(700, 5)), FinishResult::Verified);
    const Job job = Take();
    ASSERT_EQ(job.runId, stolen);
    int64_t duplicateOf = 0;
    EXPECT_EQ(store_->FinishVerified(job, Scored(700, 5), duplicateOf), FinishResult::Duplicate);
    EXPECT_EQ(duplicateOf, first);
    const auto run = store_->FindRun(stolen);
    EXPECT_EQ(run->status, RunStatus::Rejected);
    EXPECT_EQ(run->reason,
              "the same run is already on the board (run " + std::to_string(first) + ")");
    EXPECT_EQ(Rows(store_->Board({0, 20, 0, "", true})), "1:Ann:700:800x600 of 1");
}

// Four workers, leases short enough to run out under them now and then: every run ends decided
// exactly once and every result that counted came from the lease that held the run.
TEST_P(StoreTest, WorkersSharingTheQueueDecideEachRunExactlyOnce) {
    constexpr int Runs = 60;
    std::map<int64_t, int> index;
    for (int i = 0; i < Runs; ++i) index[Submitted(Run("Player " + std::to_string(i)))] = i;
    std::atomic<int64_t> clock{now_};
    std::mutex mutex;
    std::map<int64_t, int> counted;
    std::atomic<int> lost{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            for (;;) {
                // Each take moves the clock on; a lease lasts for about 10 takes.
                auto job = store_->TakeJob(clock.fetch_add(1), 10);
                if (!job) {
                    if (store_->PendingCount() == 0) return;
                    clock.fetch_add(5);
                    continue;
                }
                int64_t duplicateOf = 0;
                const int i = index.at(job->runId);
                const FinishResult result =
                    (i + w) % 3 == 0 ? store_->FinishRejected(*job, "no finished game")
                                     : store_->FinishVerified(*job, Scored(i, i), duplicateOf);
                if (result == FinishResult::Lost) {
                    ++lost;
                } else {
                    std::lock_guard<std::mutex> lock(mutex);
                    ++counted[job->runId];
                }
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(counted.size(), static_cast<size_t>(Runs));
    for (const auto& [id, times] : counted) EXPECT_EQ(times, 1) << "run " << id;
    int64_t verified = 0;
    for (const auto& [id, i] : index) {
        const auto run = store_->FindRun(id);
        ASSERT_TRUE(run);
        EXPECT_NE(run->status, RunStatus::Pending) << "run " << id;
        if (run->status == RunStatus::Verified) ++verified;
    }
    EXPECT_EQ(store_->Board({0, 100, 0, "", true}).total, verified);
}

// Servers started together on a new database: the one migrating makes the others wait, and
// each gets a working store.
TEST_P(StoreTest, StoresOpenedAtOnceOnANewDatabaseAllWork) {
    store_.reset();
    database_ =
        GetParam() == Database::Postgres ? NewPostgresDatabase() : folder_.path() + "/fresh.db";
    ASSERT_FALSE(database_.empty());
    std::vector<std::unique_ptr<Store>> stores(4);
    std::vector<std::string> errors(stores.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < stores.size(); ++i) {
        threads.emplace_back([&, i] {
            try {
                stores[i] = server::OpenStore(database_);
            } catch (const std::exception& error) {
                errors[i] = error.what();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (size_t i = 0; i < stores.size(); ++i) {
        ASSERT_TRUE(stores[i]) << "store " << i << ": " << errors[i];
        EXPECT_EQ(stores[i]->Submit(Run("Player " + std::to_string(i))).outcome,
                  SubmitResult::Outcome::Accepted)
            << i;
    }
    EXPECT_EQ(stores[0]->PendingCount(), 4);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM schema_migrations"), Count("SELECT MAX(version) FROM "
                                                                     "schema_migrations"));
}

TEST_P(StoreTest, ASchemaNewerThanTheServerKnowsStopsItAtStart) {
    const int64_t known = Count("SELECT MAX(version) FROM schema_migrations");
    ASSERT_GE(known, 1);
    Count("INSERT INTO schema_migrations (version, applied) VALUES (" + std::to_string(known + 1) +
          ", 'later') RETURNING version");
    try {
        server::OpenStore(database_);
        ADD_FAILURE() << "a store opened a newer schema";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "the database has schema version " + std::to_string(known + 1) +
                      ", newer than this server's " + std::to_string(known));
    }
}

// PostgreSQL only: the database stops and starts under a running store.
class PostgresStore : public StoreTest {
  protected:
    static void Cluster(const char* what) {
        const char* command = std::getenv(what);
        ASSERT_NE(command, nullptr) << what;
        ASSERT_EQ(std::system(command), 0) << what;
    }

    // How many connections the store holds open to its database.
    int64_t Connections() const {
        std::unique_ptr<PGconn, void (*)(PGconn*)> admin(PQconnectdb(PostgresAdminUrl().c_str()),
                                                         PQfinish);
        const std::string name = database_.substr(database_.rfind('/') + 1);
        const char* parameters[] = {name.c_str()};
        std::unique_ptr<PGresult, void (*)(PGresult*)> result(
            PQexecParams(admin.get(), "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = $1", 1,
                         nullptr, parameters, nullptr, nullptr, 0),
            PQclear);
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) return -1;
        return std::stoll(PQgetvalue(result.get(), 0, 0));
    }

    // Several threads at once make the store open several connections.
    void UseFromThreads() {
        std::vector<std::thread> threads;
        for (int t = 0; t < 6; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 40; ++i) store_->Board({0, 20, 0, "", true});
            });
        }
        for (std::thread& thread : threads) thread.join();
    }
};

TEST_P(PostgresStore, ARestartBetweenCallsIsNoticedByNoCaller) {
    const int64_t id = Submitted(Run("Ann"));
    UseFromThreads();
    ASSERT_GE(Connections(), 3) << "the store kept fewer connections than the test needs";
    Cluster("GLOWHOP_TEST_POSTGRES_STOP");
    Cluster("GLOWHOP_TEST_POSTGRES_START");
    // Every connection the store held is gone; each call still finds a working one.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NO_THROW(EXPECT_TRUE(store_->FindRun(id))) << "call " << i;
    }
    EXPECT_NO_THROW(Submitted(Run("Bob")));
    EXPECT_TRUE(store_->Healthy());
}

TEST_P(PostgresStore, AStoppedDatabaseMeansStoreUnavailableUntilItIsBack) {
    const int64_t id = Submitted(Run("Ann"));
    const Job held = Take();
    UseFromThreads();
    Cluster("GLOWHOP_TEST_POSTGRES_STOP");

    int64_t duplicateOf = 0;
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"Submit", [&] { store_->Submit(Run("Bob")); }},
        {"FindRun", [&] { store_->FindRun(id); }},
        {"ReplayBody", [&] { store_->ReplayBody(id); }},
        {"Board",
         [&] {
             store_->Board({0, 20, 0, "", false});
         }},
        {"PendingCount", [&] { store_->PendingCount(); }},
        {"TakeJob", [&] { store_->TakeJob(now_, 1000); }},
        {"FinishVerified", [&] { store_->FinishVerified(held, Scored(5, 1), duplicateOf); }},
        {"FinishRejected", [&] { store_->FinishRejected(held, "no finished game"); }},
        {"ReleaseJob", [&] { store_->ReleaseJob(held); }},
    };
    for (const auto& [name, call] : calls) EXPECT_THROW(call(), StoreUnavailable) << name;
    EXPECT_FALSE(store_->Healthy());
    // A server starting now says why it cannot.
    try {
        server::OpenStore(database_);
        ADD_FAILURE() << "a store opened on a stopped database";
    } catch (const StoreUnavailable& error) {
        EXPECT_NE(std::string(error.what()).find("PostgreSQL"), std::string::npos) << error.what();
    }

    Cluster("GLOWHOP_TEST_POSTGRES_START");
    // The job held across the outage is still its holder's to finish.
    EXPECT_EQ(store_->FinishVerified(held, Scored(5, 1), duplicateOf), FinishResult::Verified);
    EXPECT_TRUE(store_->Healthy());
    EXPECT_EQ(Rows(store_->Board({0, 20, 0, "", false})), "1:Ann:5:800x600 of 1");
    EXPECT_EQ(store_->Submit(Run("Bob")).outcome, SubmitResult::Outcome::Accepted);
}

INSTANTIATE_TEST_SUITE_P(Postgres, PostgresStore, ::testing::Values(Database::Postgres));

INSTANTIATE_TEST_SUITE_P(SQLite, StoreTest, ::testing::Values(Database::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgres, StoreTest, ::testing::Values(Database::Postgres));

}  // namespace
}  // namespace servertest
