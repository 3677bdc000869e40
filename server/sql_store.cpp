// The one Store over either database: the schema, its migrations and every query, written once.
#include <condition_variable>
#include <functional>
#include <mutex>

#include "database.h"
#include "log.h"
#include "store.h"

namespace server {

// These are the words the status column holds. The queries spell them out as literals and FindRun
// maps them back, so a changed word must change there too.
const char* RunStatusName(RunStatus status) {
    switch (status) {
        case RunStatus::Pending: return "pending";
        case RunStatus::Verified: return "verified";
        case RunStatus::Rejected: return "rejected";
    }
    return "pending";
}

namespace {

// The schema, one step a migration; a database records the steps it has had and gets the rest
// at start. {ID} is the dialect's id column. Never edit a step once released: add one.
const char* const Migrations[] = {
    // 1: names, runs with their replays, the queue's lease, the verdict and the board's flags,
    // and the traces of verified runs (a run is on the board once).
    "CREATE TABLE names (name TEXT PRIMARY KEY, token_hash TEXT NOT NULL, created TEXT NOT NULL);"
    "CREATE TABLE runs ({ID}, name TEXT NOT NULL, address TEXT NOT NULL,"
    " game_version TEXT NOT NULL, body TEXT NOT NULL, body_hash TEXT NOT NULL,"
    " submitted TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'pending',"
    " lease BIGINT NOT NULL DEFAULT 0, lease_until BIGINT NOT NULL DEFAULT 0,"
    " tries INTEGER NOT NULL DEFAULT 0, verdict TEXT, reason TEXT, trace TEXT,"
    " difficulty INTEGER, score BIGINT, levels_completed INTEGER, completed INTEGER,"
    " frames BIGINT, canvas TEXT, ranked INTEGER NOT NULL DEFAULT 0,"
    " best INTEGER NOT NULL DEFAULT 0, canvas_best INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX runs_pending ON runs (id) WHERE status = 'pending';"
    "CREATE INDEX runs_pending_address ON runs (address) WHERE status = 'pending';"
    "CREATE INDEX runs_body_hash ON runs (body_hash);"
    "CREATE INDEX runs_ranked ON runs (difficulty, score DESC, id) WHERE ranked = 1;"
    "CREATE INDEX runs_ranked_canvas ON runs (difficulty, canvas, score DESC, id) WHERE ranked = 1;"
    "CREATE INDEX runs_best ON runs (difficulty, score DESC, id) WHERE best = 1;"
    "CREATE INDEX runs_canvas_best ON runs (difficulty, canvas, score DESC, id)"
    " WHERE canvas_best = 1;"
    "CREATE INDEX runs_name_best ON runs (name, difficulty) WHERE best = 1;"
    "CREATE INDEX runs_name_canvas_best ON runs (name, difficulty, canvas) WHERE canvas_best = 1;"
    "CREATE TABLE traces (trace TEXT PRIMARY KEY, run_id BIGINT NOT NULL);",
};

// The search resumes after the inserted text, so a `with` that contains `what` is not replaced
// again. `what` must not be empty: it would match at every position and the loop would not end.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

// Cuts at every semicolon, even one inside a quoted string, and drops what follows the last one:
// "a;b;c" gives "a" and "b". So each statement of a migration must end with a semicolon and hold
// no other.
std::vector<std::string> Statements(const std::string& script) {
    std::vector<std::string> statements;
    size_t start = 0;
    for (size_t end = script.find(';'); end != std::string::npos; end = script.find(';', start)) {
        statements.push_back(script.substr(start, end - start));
        start = end + 1;
    }
    return statements;
}

// NULL reads as 0, and text that does not start with a number makes stoll throw.
int64_t Number(const std::optional<std::string>& text) { return text ? std::stoll(*text) : 0; }

// The board's rows for a query: " FROM runs WHERE ...", its parameters added to `parameters`.
// The flag is the code's own choice, never the request's text.
std::string BoardWhere(const BoardQuery& q, std::vector<SqlValue>& parameters) {
    // `all` wins over a canvas: every ranked run is listed, and the canvas only narrows the rows
    // below. Without `all`, a canvas selects the marks kept per canvas, since a player's best
    // there need not be the best overall.
    const std::string flag = q.all ? "ranked" : q.canvas.empty() ? "best" : "canvas_best";
    std::string where = " FROM runs WHERE " + flag + " = 1 AND difficulty = ?";
    // Parameters go in the order of their question marks: difficulty, then canvas. Callers append
    // their own after these.
    parameters.emplace_back(std::in_place_type<int64_t>, q.difficulty);
    if (!q.canvas.empty()) {
        where += " AND canvas = ?";
        parameters.emplace_back(std::in_place_type<std::string>, q.canvas);
    }
    return where;
}

using Factory = std::function<std::unique_ptr<Connection>()>;

// Connections shared by the threads: one is lent for a transaction and comes back after it,
// unless it was lost.
class Pool {
  public:
    // `oneWriter`: this process's writers wait their turn here (SQLite, whose own wait for
    // the lock sleeps in steps of milliseconds); other processes still meet its busy timeout.
    Pool(Factory factory, size_t size, bool oneWriter)
        : factory_(std::move(factory)), size_(size), oneWriter_(oneWriter) {}

    // The default-constructed lock owns no mutex, so without `oneWriter` nobody waits here.
    std::unique_lock<std::mutex> WriterTurn() {
        return oneWriter_ ? std::unique_lock<std::mutex>(writer_) : std::unique_lock<std::mutex>();
    }

    // Waits until a connection is idle or a new one may be opened. The one given back last is lent
    // first.
    std::unique_ptr<Connection> Take() {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return !idle_.empty() || open_ < size_; });
        if (!idle_.empty()) {
            auto connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
        // The slot is counted before the lock is released, so other threads cannot open too many
        // while the factory runs. Opening happens unlocked, so a slow one does not hold up Take or
        // Give elsewhere; if it throws, Drop frees the slot and wakes a waiter.
        ++open_;
        lock.unlock();
        try {
            return factory_();
        } catch (...) {
            Drop();
            throw;
        }
    }

    void Give(std::unique_ptr<Connection> connection) {
        // An unusable connection is destroyed on return and only its slot is freed. Drop locks
        // mutex_ itself, so this must come before the lock below.
        if (!connection->Usable()) return Drop();
        std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(std::move(connection));
        ready_.notify_one();
    }

    // Only adjusts the count; the connection itself must already be gone or be on its way out with
    // the caller.
    void Drop() {
        std::lock_guard<std::mutex> lock(mutex_);
        --open_;
        ready_.notify_one();
    }

    // Closes every idle connection: after one was found lost, the others kept as long are too.
    void DropIdle() {
        // Declared before the lock, so it is destroyed after it: the connections close once mutex_
        // is free again.
        std::vector<std::unique_ptr<Connection>> lost;
        std::lock_guard<std::mutex> lock(mutex_);
        // Must precede the swap, which leaves idle_ empty.
        open_ -= idle_.size();
        lost.swap(idle_);
        ready_.notify_all();
    }

  private:
    Factory factory_;
    size_t size_;
    bool oneWriter_;
    // Held for a whole write transaction, whereas mutex_ guards idle_ and open_ for a moment at a
    // time.
    std::mutex writer_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<std::unique_ptr<Connection>> idle_;
    // Idle and lent connections together, plus those being opened; Take keeps it at size_ or
    // below.
    size_t open_ = 0;
};

// One transaction on a lent connection: rolled back unless committed, the connection given
// back either way.
class Transaction {
  public:
    // Members are initialized in declaration order, so a writer waits for its turn before it takes
    // a connection; waiting writers thus leave the pool to readers. If this constructor throws,
    // the destructor does not run, which is why each failing path below gives the connection back
    // itself.
    Transaction(Pool& pool, bool write)
        : pool_(pool),
          writerTurn_(write ? pool.WriterTurn() : std::unique_lock<std::mutex>()),
          connection_(pool.Take()) {
        try {
            connection_->Begin(write);
        } catch (const StoreUnavailable&) {
            // A connection kept from before the database went away (and so every idle one):
            // one try on a fresh connection.
            const bool stale = !connection_->Usable();
            pool_.Give(std::move(connection_));
            if (!stale) throw;
            pool_.DropIdle();
            connection_ = pool_.Take();
            // An exception thrown inside a handler does not reach the catch (...) beside it, so
            // this retry needs its own.
            try {
                connection_->Begin(write);
            } catch (...) {
                pool_.Give(std::move(connection_));
                throw;
            }
        } catch (...) {
            pool_.Give(std::move(connection_));
            throw;
        }
    }
    // Any return or exception before Commit ends here and undoes the transaction's work. The
    // methods below rely on it for their early returns.
    ~Transaction() {
        if (!committed_) connection_->Rollback();
        pool_.Give(std::move(connection_));
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    std::vector<SqlRow> Run(const std::string& sql, const std::vector<SqlValue>& parameters = {}) {
        return connection_->Run(sql, parameters);
    }
    void Commit() {
        connection_->Commit();
        // Set only after the database accepted the commit; if that throws, the destructor still
        // rolls back.
        committed_ = true;
    }

  private:
    Pool& pool_;
    std::unique_lock<std::mutex> writerTurn_;  // held until the connection is back
    std::unique_ptr<Connection> connection_;
    bool committed_ = false;
};

// Each public method does its work in one Transaction. A run is stored as pending by Submit and
// leased by TakeJob; FinishVerified or FinishRejected then settles it, or ReleaseJob puts it back.
// Those three act only while the job's lease number is still the row's.
class SqlStore : public Store {
  public:
    // Migrating here means that a constructed store has the full schema; if it fails, no store
    // comes into being.
    SqlStore(Factory factory, size_t connections, const Dialect& dialect, bool postgres)
        : pool_(std::move(factory), connections, !postgres), dialect_(dialect), postgres_(postgres) {
        Migrate();
    }

    // The order of the checks decides the answer when several apply: an already verified body is
    // reported as SameRun even if the name belongs to someone else or the queue is full.
    SubmitResult Submit(const Submission& s) override {
        Transaction t(pool_, true);
        SubmitResult result;
        auto same = t.Run(
            "SELECT id FROM runs WHERE body_hash = ? AND status = 'verified' "
            "ORDER BY id LIMIT 1",
            {s.bodyHash});
        if (!same.empty()) {
            result.outcome = SubmitResult::Outcome::SameRun;
            result.id = Number(same[0][0]);
            return result;
        }
        auto owner = t.Run("SELECT token_hash FROM names WHERE name = ?", {s.name});
        // A taken name needs the matching token hash; an empty one, meaning no token was sent, is
        // refused outright.
        if (!owner.empty() && (s.tokenHash.empty() || owner[0][0] != s.tokenHash)) {
            result.outcome = SubmitResult::Outcome::NameTaken;
            return result;
        }
        auto mine = t.Run("SELECT COUNT(*) FROM runs WHERE status = 'pending' AND address = ?",
                          {s.address});
        // With a limit of 3, an address with 2 pending runs may add one, and with 3 it is turned
        // away. Leased runs count too, since they stay pending until finished.
        if (Number(mine[0][0]) >= s.maxPendingPerAddress) {
            result.outcome = SubmitResult::Outcome::TooManyPending;
            return result;
        }
        auto all = t.Run("SELECT COUNT(*) FROM runs WHERE status = 'pending'");
        if (Number(all[0][0]) >= s.maxPending) {
            result.outcome = SubmitResult::Outcome::QueueFull;
            return result;
        }
        if (owner.empty()) {
            // The SELECT above may have missed a claim made at the same moment. DO NOTHING turns
            // that conflict into an empty result instead of an error.
            auto claimed = t.Run(
                "INSERT INTO names (name, token_hash, created) VALUES (?, ?, ?) "
                "ON CONFLICT (name) DO NOTHING RETURNING name",
                {s.name, s.newTokenHash, s.submitted});
            if (claimed.empty()) {  // taken by another sender a moment ago
                result.outcome = SubmitResult::Outcome::NameTaken;
                return result;
            }
            result.nameIsNew = true;
        }
        // Status, lease and tries take their defaults, so TakeJob can pick the run up at once. The
        // name is claimed in the same transaction: if this insert fails, the claim is undone as
        // well.
        auto id = t.Run(
            "INSERT INTO runs (name, address, game_version, body, body_hash, submitted) "
            "VALUES (?, ?, ?, ?, ?, ?) RETURNING id",
            {s.name, s.address, s.gameVersion, s.body, s.bodyHash, s.submitted});
        t.Commit();
        result.id = Number(id[0][0]);
        return result;
    }

    std::optional<RunRecord> FindRun(int64_t id) override {
        Transaction t(pool_, false);
        auto rows = t.Run(
            "SELECT id, name, status, submitted, verdict, reason, ranked, difficulty, "
            "score, best FROM runs WHERE id = ?",
            {id});
        if (rows.empty()) return std::nullopt;
        const SqlRow& row = rows[0];
        RunRecord run;
        run.id = Number(row[0]);
        run.name = row[1].value_or("");
        const std::string status = row[2].value_or("");
        // Any other text counts as pending, as in RunStatusName.
        run.status = status == "verified"   ? RunStatus::Verified
                     : status == "rejected" ? RunStatus::Rejected
                                            : RunStatus::Pending;
        run.submitted = row[3].value_or("");
        run.verdictJson = row[4].value_or("");
        run.reason = row[5].value_or("");
        run.ranked = Number(row[6]) == 1;
        if (run.status == RunStatus::Verified && run.ranked) {
            // Its place among the players' best runs on its difficulty.
            const int64_t score = Number(row[8]);
            // Counts the best runs ahead of this one, with the lower id first on equal scores.
            // With best runs 4 (900), 5 (700) and 9 (700), run 9 has two above it and ranks third.
            // A ranked run not marked best gets the place it would have among them, and its
            // player's own best can be one of those ahead.
            auto above = t.Run(
                "SELECT COUNT(*) FROM runs WHERE best = 1 AND difficulty = ? AND "
                "(score > ? OR (score = ? AND id < ?))",
                {Number(row[7]), score, score, run.id});
            run.rank = Number(above[0][0]) + 1;
        }
        t.Commit();
        return run;
    }

    std::optional<std::string> ReplayBody(int64_t id) override {
        Transaction t(pool_, false);
        auto rows = t.Run("SELECT body FROM runs WHERE id = ?", {id});
        t.Commit();
        if (rows.empty()) return std::nullopt;
        return rows[0][0].value_or("");
    }

    std::vector<BoardRow> BoardRows(const BoardQuery& q) override {
        std::vector<SqlValue> parameters;
        const std::string where = BoardWhere(q, parameters);
        // Limit and offset come last in the query, so they are added after BoardWhere's
        // parameters.
        parameters.emplace_back(std::in_place_type<int64_t>, q.limit);
        parameters.emplace_back(std::in_place_type<int64_t>, q.offset);
        Transaction t(pool_, false);
        auto rows = t.Run(
            "SELECT id, name, score, levels_completed, completed, frames, canvas, "
            "submitted" +
                where + " ORDER BY score DESC, id ASC LIMIT ? OFFSET ?",
            parameters);
        t.Commit();
        std::vector<BoardRow> page;
        // Ranks continue across pages: with an offset of 20 the first row is 21. They follow from
        // the sort order alone, which is the one FindRun counts by.
        int64_t rank = q.offset;
        for (const SqlRow& row : rows) {
            BoardRow out;
            out.rank = ++rank;
            out.id = Number(row[0]);
            out.name = row[1].value_or("");
            out.score = Number(row[2]);
            out.levelsCompleted = static_cast<int>(Number(row[3]));
            out.completed = Number(row[4]) == 1;
            out.frames = Number(row[5]);
            out.canvas = row[6].value_or("");
            out.submitted = row[7].value_or("");
            page.push_back(std::move(out));
        }
        return page;
    }

    int64_t BoardTotal(const BoardQuery& q) override {
        std::vector<SqlValue> parameters;
        const std::string where = BoardWhere(q, parameters);
        Transaction t(pool_, false);
        const int64_t total = Number(t.Run("SELECT COUNT(*)" + where, parameters)[0][0]);
        t.Commit();
        return total;
    }

    // Includes the runs a worker holds at the moment, not just those waiting.
    int64_t PendingCount() override {
        Transaction t(pool_, false);
        auto rows = t.Run("SELECT COUNT(*) FROM runs WHERE status = 'pending'");
        t.Commit();
        return Number(rows[0][0]);
    }

    bool Healthy() override {
        try {
            // Built inside the try, so failing to open a connection or to begin counts as
            // unhealthy too.
            Transaction t(pool_, false);
            t.Run("SELECT 1");
            t.Commit();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    // Leases the oldest free run to the caller, or returns nothing when none is free. A worker
    // that dies needs no cleanup: its lease runs out and the run is free again.
    std::optional<Job> TakeJob(int64_t nowMs, int64_t leaseMs) override {
        Transaction t(pool_, true);
        // lease_until is 0 for new and released runs, so they match at once. The comparison is
        // strict: a lease taken at 100000 for 60000 ms ends at 160000, and the run can be taken
        // again from 160001.
        auto free = t.Run(std::string("SELECT id FROM runs WHERE status = 'pending' AND "
                                      "lease_until < ? ORDER BY id LIMIT 1") +
                              dialect_.skipLocked,
                          {nowMs});
        if (free.empty()) return std::nullopt;
        // Raising the lease number makes any earlier holder's number stale. RETURNING gives the
        // values after the update, so the first take reports one try.
        auto rows = t.Run(
            "UPDATE runs SET lease = lease + 1, lease_until = ?, tries = tries + 1 "
            "WHERE id = ? RETURNING id, lease, tries, game_version, body",
            {nowMs + leaseMs, Number(free[0][0])});
        t.Commit();
        Job job;
        job.runId = Number(rows[0][0]);
        job.lease = Number(rows[0][1]);
        job.tries = static_cast<int>(Number(rows[0][2]));
        job.gameVersion = rows[0][3].value_or("");
        job.body = rows[0][4].value_or("");
        return job;
    }

    FinishResult FinishVerified(const Job& job, const Verdict& v, int64_t& duplicateOf) override {
        Transaction t(pool_, true);
        // Matches only while the run is pending under this job's lease. If a worker's lease 1
        // expired and another took the run with lease 2, the first one's verdict finds no row and
        // is reported as Lost.
        auto taken = t.Run(
            "UPDATE runs SET status = 'verified', verdict = ?, trace = ?, "
            "difficulty = ?, score = ?, levels_completed = ?, completed = ?, "
            "frames = ?, canvas = ?, lease_until = 0 "
            "WHERE id = ? AND status = 'pending' AND lease = ? RETURNING name",
            {v.json, v.trace, int64_t{v.difficulty}, v.score, int64_t{v.levelsCompleted},
             int64_t{v.completed ? 1 : 0}, v.frames, v.canvas, job.runId, job.lease});
        if (taken.empty()) return FinishResult::Lost;
        const std::string name = taken[0][0].value_or("");
        // The trace is the table's primary key, so the first run to record it keeps it. Reading
        // the row back then tells whether that was this run or an earlier one.
        t.Run("INSERT INTO traces (trace, run_id) VALUES (?, ?) ON CONFLICT (trace) DO NOTHING",
              {v.trace, job.runId});
        const int64_t first =
            Number(t.Run("SELECT run_id FROM traces WHERE trace = ?", {v.trace})[0][0]);
        if (first != job.runId) {
            duplicateOf = first;
            // The run was set to verified above, but in this same uncommitted transaction, so it
            // becomes visible only as rejected. Its ranked and best flags were never set, which
            // keeps it off the board.
            t.Run("UPDATE runs SET status = 'rejected', verdict = NULL, reason = ? WHERE id = ?",
                  {"the same run is already on the board (run " + std::to_string(first) + ")",
                   job.runId});
            t.Commit();
            return FinishResult::Duplicate;
        }
        if (v.ranked) {
            // One player's runs are decided one at a time (PostgreSQL: the name's row locked).
            t.Run(std::string("SELECT name FROM names WHERE name = ?") + dialect_.lockRows, {name});
            t.Run("UPDATE runs SET ranked = 1 WHERE id = ?", {job.runId});
            // The marks are independent: a run can be the player's best on its canvas without
            // being the best on its difficulty.
            MarkBest(t, "best", "", name, v, job.runId);
            MarkBest(t, "canvas_best", " AND canvas = ?", name, v, job.runId);
        }
        t.Commit();
        return FinishResult::Verified;
    }

    FinishResult FinishRejected(const Job& job, const std::string& reason) override {
        Transaction t(pool_, true);
        auto rows = t.Run(
            "UPDATE runs SET status = 'rejected', reason = ?, lease_until = 0 "
            "WHERE id = ? AND status = 'pending' AND lease = ? RETURNING id",
            {reason, job.runId, job.lease});
        // Committed even when no row matched, in which case nothing was changed.
        t.Commit();
        return rows.empty() ? FinishResult::Lost : FinishResult::Rejected;
    }

    // Makes the run free at once and takes back the try that TakeJob counted. The lease number
    // stays as it is; the next TakeJob raises it.
    void ReleaseJob(const Job& job) override {
        Transaction t(pool_, true);
        t.Run(
            "UPDATE runs SET lease_until = 0, tries = tries - 1 "
            "WHERE id = ? AND status = 'pending' AND lease = ?",
            {job.runId, job.lease});
        t.Commit();
    }

  private:
    // The run becomes the player's best on its difficulty (and canvas) when it beats the one
    // marked; a tie leaves the earlier run in place.
    void MarkBest(Transaction& t, const std::string& flag, const std::string& canvasClause,
                  const std::string& name, const Verdict& v, int64_t id) {
        // Name, difficulty and, where the clause asks for it, canvas: the order of the question
        // marks below.
        std::vector<SqlValue> parameters = {name, int64_t{v.difficulty}};
        if (!canvasClause.empty()) parameters.push_back(v.canvas);
        auto current = t.Run("SELECT id, score FROM runs WHERE " + flag +
                                 " = 1 AND name = ? AND difficulty = ?" + canvasClause,
                             parameters);
        if (!current.empty() && Number(current[0][1]) >= v.score) return;
        if (!current.empty()) {
            // The old mark goes before the new one is set, so a player keeps a single marked run
            // for each difficulty, or difficulty and canvas.
            t.Run("UPDATE runs SET " + flag + " = 0 WHERE id = ?", {Number(current[0][0])});
        }
        t.Run("UPDATE runs SET " + flag + " = 1 WHERE id = ?", {id});
    }

    // All outstanding steps share one transaction with their version records, so a failure leaves
    // the schema as it was and the next start tries again.
    void Migrate() {
        Transaction t(pool_, true);
        if (postgres_) {
            // Two servers starting at once migrate one after the other.
            t.Run("SELECT pg_advisory_xact_lock(7261903)");
        }
        t.Run(
            "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
            "applied TEXT NOT NULL)");
        // An empty table gives 0, so a new database starts with step 1.
        const int64_t done =
            Number(t.Run("SELECT COALESCE(MAX(version), 0) FROM schema_migrations")[0][0]);
        const int64_t known = static_cast<int64_t>(std::size(Migrations));
        if (done > known) {
            throw std::runtime_error("the database has schema version " + std::to_string(done) +
                                     ", newer than this server's " + std::to_string(known));
        }
        // Versions count from 1 and the array from 0: with nothing done and one step known, the
        // loop runs once, for Migrations[0].
        for (int64_t version = done + 1; version <= known; ++version) {
            const std::string script = Replace(Migrations[version - 1], "{ID}", dialect_.idColumn);
            for (const std::string& statement : Statements(script)) t.Run(statement);
            t.Run("INSERT INTO schema_migrations (version, applied) VALUES (?, ?)",
                  {version, UtcStamp()});
        }
        t.Commit();
    }

    Pool pool_;
    // A reference, so the dialect must outlive the store; OpenStore passes namespace-scope
    // constants.
    const Dialect& dialect_;
    bool postgres_;
};

}  // namespace

// Any text without a PostgreSQL prefix is taken as a SQLite path. The lambdas copy the string
// because the pool calls them again whenever it grows, long after this call. The first connection
// is opened during construction, by Migrate, so a bad address or path throws here.
std::unique_ptr<Store> OpenStore(const std::string& database) {
    if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0) {
        return std::make_unique<SqlStore>([database] { return OpenPostgres(database); }, 16,
                                          PostgresDialect, true);
    }
    return std::make_unique<SqlStore>([database] { return OpenSqlite(database); }, 8, SqliteDialect,
                                      false);
}

}  // namespace server
