/*
 * Runs the store's queries through SQLite's C API. OpenSqlite makes a connection whose Run takes a
 * prepared statement from a cache, binds the parameters, collects the rows and resets the
 * statement on the way out; Begin and Commit go through it too. Fail turns error codes into
 * StoreUnavailable or a plain runtime_error. Connections are opened without SQLite's own mutexes,
 * so one must not be used by two threads at once.
 */
#include <sqlite3.h>
#include <unistd.h>

#include <map>
#include <stdexcept>

#include "database.h"
#include "store.h"

namespace server {

// INTEGER PRIMARY KEY makes SQLite assign the id on insert. The row-locking clauses are empty
// because a write transaction locks the whole database.
const Dialect SqliteDialect = {"id INTEGER PRIMARY KEY", "", ""};

namespace {

constexpr int BusyTimeoutMs = 5000;

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, CloseDatabase>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Resets a statement when a step is over, whatever happened.
struct ResetStatement {
    sqlite3_stmt* statement;
    ~ResetStatement() {
        // A cached statement must be reset before it can be bound again, and one left mid-step
        // would keep its read open. Clearing the bindings frees the copied texts, such as whole
        // replay bodies.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

class SqliteConnection : public Connection {
  public:
    explicit SqliteConnection(const std::string& path) : path_(path) {
        sqlite3* raw = nullptr;
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        const int status = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
        // Owned before the status check, since a failed open usually still yields a handle that
        // must be closed.
        db_.reset(raw);
        if (status != SQLITE_OK) {
            throw std::runtime_error("the database " + path + " cannot be opened: " +
                                     (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(status)));
        }
        if (sqlite3_db_readonly(db_.get(), "main") == 1) {
            throw std::runtime_error("the database " + path +
                                     " is read-only: the server must be able to write it");
        }
        sqlite3_busy_timeout(db_.get(), BusyTimeoutMs);
        sqlite3_extended_result_codes(db_.get(), 1);
        Run("PRAGMA journal_mode=WAL", {});
        Run("PRAGMA synchronous=NORMAL", {});
        Run("PRAGMA foreign_keys=ON", {});
    }

    std::vector<SqlRow> Run(const std::string& sql,
                            const std::vector<SqlValue>& parameters) override {
        sqlite3_stmt* statement = Prepare(sql);
        ResetStatement reset{statement};
        for (size_t i = 0; i < parameters.size(); ++i) {
            // SQLite numbers parameters from 1.
            const int index = static_cast<int>(i + 1);
            int status = SQLITE_OK;
            if (const auto* number = std::get_if<int64_t>(&parameters[i])) {
                status = sqlite3_bind_int64(statement, index, *number);
            } else if (const auto* text = std::get_if<std::string>(&parameters[i])) {
                status = sqlite3_bind_text64(statement, index, text->data(), text->size(),
                                             SQLITE_TRANSIENT, SQLITE_UTF8);
            } else {
                status = sqlite3_bind_null(statement, index);
            }
            if (status != SQLITE_OK) Fail("binding a parameter", status);
        }
        std::vector<SqlRow> rows;
        for (;;) {
            const int status = sqlite3_step(statement);
            if (status == SQLITE_DONE) break;
            if (status != SQLITE_ROW) Fail("running a query", status);
            const int columns = sqlite3_column_count(statement);
            SqlRow row(columns);
            for (int c = 0; c < columns; ++c) {
                // A NULL column stays an empty optional. Everything else is read as text, so the
                // integer 42 arrives as "42" and the store parses it back.
                if (sqlite3_column_type(statement, c) == SQLITE_NULL) continue;
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                row[c] = std::string(text, sqlite3_column_bytes(statement, c));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // IMMEDIATE takes the write lock at the start, so a transaction that reads first cannot fail
    // later when it comes to write.
    void Begin(bool write) override { Run(write ? "BEGIN IMMEDIATE" : "BEGIN", {}); }
    void Commit() override { Run("COMMIT", {}); }
    void Rollback() noexcept override {
        // Autocommit is off only inside a transaction. SQLite ends some failed transactions
        // itself, and then there is nothing left to roll back.
        if (!sqlite3_get_autocommit(db_.get()))
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // With this, the pool keeps every SQLite connection and Transaction makes no second try.
    bool Usable() const override { return true; }

  private:
    sqlite3_stmt* Prepare(const std::string& sql) {
        auto found = statements_.find(sql);
        if (found != statements_.end()) return found->second.get();
        sqlite3_stmt* raw = nullptr;
        const int status = sqlite3_prepare_v3(db_.get(), sql.c_str(), static_cast<int>(sql.size()),
                                              SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        StatementHandle statement(raw);
        if (status != SQLITE_OK) Fail("preparing a query", status);
        return statements_.emplace(sql, std::move(statement)).first->second.get();
    }

    [[noreturn]] void Fail(const char* doing, int status) {
        const std::string message =
            "the database " + path_ + ": " + doing + ": " + sqlite3_errmsg(db_.get());
        // Extended codes keep the primary code in their low byte: 261, SQLITE_BUSY_RECOVERY, gives
        // 5, SQLITE_BUSY.
        const int primary = status & 0xFF;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_IOERR ||
            primary == SQLITE_FULL || primary == SQLITE_CANTOPEN) {
            throw StoreUnavailable(message);
        }
        if (primary == SQLITE_READONLY) {
            throw std::runtime_error("the database " + path_ +
                                     " is read-only: the server must be able to write it");
        }
        throw std::runtime_error(message);
    }

    std::string path_;
    DatabaseHandle db_;
    std::map<std::string, StatementHandle> statements_;  // after db_: finalized first
};

}  // namespace

std::unique_ptr<Connection> OpenSqlite(const std::string& path) {
    // A file that does not exist passes, because opening creates it.
    if (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0) {
        throw std::runtime_error("the database " + path +
                                 " is read-only: the server must be able to write it");
    }
    return std::make_unique<SqliteConnection>(path);
}

}  // namespace server
