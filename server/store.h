// Where the server keeps names, runs, their replays and the verification queue. Two
// implementations side by side (SQLite for one process, PostgreSQL for several), the same schema
// and the same queries; every call is one transaction. A call that cannot reach the database
// throws StoreUnavailable (the API answers 503 and the workers wait).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

class StoreUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class RunStatus { Pending, Verified, Rejected };
const char* RunStatusName(RunStatus status);

// A run as it is handed in, checked at the edge.
struct Submission {
    std::string name;          // trimmed and validated
    std::string address;       // the sender's address, for the pending-runs cap
    std::string gameVersion;   // from the replay's head
    std::string body;          // the replay as sent
    std::string bodyHash;      // SHA-256 of the body, hex
    std::string tokenHash;     // SHA-256 of the presented token, or empty when none was sent
    std::string newTokenHash;  // what the name gets if it is new
    std::string submitted;     // "2026-12-16T03:00:00Z"
    int64_t maxPendingPerAddress = 0;
    int64_t maxPending = 0;  // the whole queue
};

struct SubmitResult {
    enum class Outcome {
        Accepted,        // id set; nameIsNew when the new token now owns the name
        NameTaken,       // the token is missing or wrong
        TooManyPending,  // this address has its cap of runs waiting
        QueueFull,
        SameRun,  // the same bytes are already verified: id is that run
    };
    Outcome outcome = Outcome::Accepted;
    int64_t id = 0;
    bool nameIsNew = false;
};

// The verifier's verdict on a run it could play, reduced to what the board needs; `json` is the
// verifier's line as it printed it.
struct Verdict {
    std::string json;
    std::string version;
    std::string canvas;
    int difficulty = 0;
    int64_t score = 0;
    int levelsCompleted = 0;
    bool completed = false;
    int64_t frames = 0;
    bool ranked = false;  // not practice, not autoplay, from the title
    std::string trace;
};

struct RunRecord {
    int64_t id = 0;
    std::string name;
    RunStatus status = RunStatus::Pending;
    std::string submitted;
    std::string verdictJson;  // verified only
    std::string reason;       // rejected only
    bool ranked = false;
    std::optional<int64_t> rank;  // verified and ranked only
};

struct BoardQuery {
    int difficulty = 0;
    int limit = 20;
    int64_t offset = 0;
    std::string canvas;  // empty: every canvas
    bool all = false;    // every ranked run, not only each player's best
};

struct BoardRow {
    int64_t rank = 0;
    int64_t id = 0;
    std::string name;
    int64_t score = 0;
    int levelsCompleted = 0;
    bool completed = false;
    int64_t frames = 0;
    std::string canvas;
    std::string submitted;
};

struct BoardPage {
    int64_t total = 0;
    std::vector<BoardRow> rows;
};

// A pending run held by one worker until `leaseUntil` (milliseconds since the epoch). `lease`
// fences the work: a result is recorded only while the run is still pending under this lease.
struct Job {
    int64_t runId = 0;
    int64_t lease = 0;
    int tries = 0;  // how many times the run has been taken, this one included
    std::string gameVersion;
    std::string body;
};

enum class FinishResult {
    Verified,
    Duplicate,  // rejected: the same trace is on the board already (duplicateOf)
    Rejected,
    Lost,  // the lease had passed to someone else, or the run was already decided
};

class Store {
  public:
    virtual ~Store() = default;

    virtual SubmitResult Submit(const Submission& submission) = 0;
    virtual std::optional<RunRecord> FindRun(int64_t id) = 0;
    virtual std::optional<std::string> ReplayBody(int64_t id) = 0;
    // A page of the board, and how many runs the whole board holds (limit and offset aside):
    // apart, as a busy server keeps the one count for every page.
    virtual std::vector<BoardRow> BoardRows(const BoardQuery& query) = 0;
    virtual int64_t BoardTotal(const BoardQuery& query) = 0;
    BoardPage Board(const BoardQuery& query) { return {BoardTotal(query), BoardRows(query)}; }
    virtual int64_t PendingCount() = 0;
    virtual bool Healthy() = 0;

    // The queue: the oldest pending run whose lease is free or expired, leased until
    // nowMs + leaseMs.
    virtual std::optional<Job> TakeJob(int64_t nowMs, int64_t leaseMs) = 0;
    virtual FinishResult FinishVerified(const Job& job, const Verdict& verdict,
                                        int64_t& duplicateOf) = 0;
    virtual FinishResult FinishRejected(const Job& job, const std::string& reason) = 0;
    // Gives a job back untried (a clean stop): free at once, the try not counted.
    virtual void ReleaseJob(const Job& job) = 0;
};

// Opens (creating and migrating) the store `database` names: a "postgresql://" or
// "postgres://" URL, else the SQLite file path. Throws std::runtime_error with a clear message.
std::unique_ptr<Store> OpenStore(const std::string& database);

}  // namespace server
