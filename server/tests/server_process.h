// The server's tests run the real server process on 127.0.0.1 and talk to it over HTTP.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/types.h>

#include <memory>
#include <ostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace servertest {

using nlohmann::json;

// A file's whole contents (empty when it cannot be read).
std::string FileText(const std::string& path);

// A folder of the test's own, removed afterwards.
class TestFolder {
  public:
    TestFolder();
    ~TestFolder();
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// One glowhop-server process, started on a free port with the stand-in verifier, killed at
// the end if still running.
class ServerProcess {
  public:
    // `args` come after --data, --port 0 and the game; `user` runs it as another user (root
    // only).
    ServerProcess(const std::string& folder, const std::vector<std::string>& args,
                  const std::string& logName = "server.log", uid_t user = 0);
    ~ServerProcess();

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    std::string Log() const;
    std::unique_ptr<httplib::Client> Client() const;
    void Signal(int signal);
    int Wait();  // the exit status (128 + signal when killed)

  private:
    std::string logPath_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// A version-2 replay whose body tells the stand-in verifier what to do.
std::string Replay(const std::string& instructions, const std::string& version = "0.1.0");
// The stand-in's answer for a verified run.
std::string Answer(int64_t score, const std::string& trace, int difficulty = 0,
                   const std::string& canvas = "800x600", bool practice = false);
std::string Trace(int n);  // 16 hex digits

// POST /api/runs?name=NAME (the name percent-encoded).
httplib::Result Post(httplib::Client& client, const std::string& name, const std::string& body,
                     const std::string& token = "");
json Get(httplib::Client& client, const std::string& path, int expectStatus = 200);
// Polls a run until it is no longer pending.
json Decided(httplib::Client& client, int64_t id);
std::string Encode(const std::string& text);

// The database a suite runs on: SQLite in the test's folder, or a fresh database in the
// PostgreSQL cluster the test script started (GLOWHOP_TEST_POSTGRES: its admin URL).
enum class Database { Sqlite, Postgres };
inline void PrintTo(Database database, std::ostream* out) {
    *out << (database == Database::Sqlite ? "SQLite" : "PostgreSQL");
}
std::string PostgresAdminUrl();
// Creates a new empty database in the cluster and gives its URL.
std::string NewPostgresDatabase();

// A suite run once on each database. On PostgreSQL `database_` is a fresh database of its own
// (the suite is skipped without a cluster); on SQLite it stays empty for the suite to choose.
class OnEachDatabase : public ::testing::TestWithParam<Database> {
  protected:
    void SetUp() override {
        if (GetParam() != Database::Postgres) return;
        if (PostgresAdminUrl().empty()) {
            GTEST_SKIP() << "no PostgreSQL cluster (server/tests/with-postgres starts one)";
        }
        database_ = NewPostgresDatabase();
        ASSERT_FALSE(database_.empty()) << "the test database could not be made";
    }
    // Whether the suite's own set-up should go on.
    bool Ready() const { return !IsSkipped() && !HasFatalFailure(); }
    std::string database_;
};

}  // namespace servertest
