// A connection to one of the two databases, as the store's queries need it: the same SQL text
// (with ? for each parameter) runs on both. Errors that mean the database cannot be reached
// throw StoreUnavailable; any other error std::runtime_error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace server {

using SqlValue = std::variant<std::nullptr_t, int64_t, std::string>;
using SqlRow = std::vector<std::optional<std::string>>;  // every column as text, or NULL

class Connection {
  public:
    virtual ~Connection() = default;
    virtual std::vector<SqlRow> Run(const std::string& sql,
                                    const std::vector<SqlValue>& parameters = {}) = 0;
    // A transaction that will write takes the write lock at once (SQLite), so two writers
    // never deadlock upgrading their locks.
    virtual void Begin(bool write) = 0;
    virtual void Commit() = 0;
    virtual void Rollback() noexcept = 0;
    // False once the connection was lost: it is dropped, not reused.
    virtual bool Usable() const = 0;
};

// Where the two databases' SQL differs.
struct Dialect {
    const char* idColumn;    // the runs' id column
    const char* lockRows;    // appended to a SELECT that claims rows for this transaction
    const char* skipLocked;  // appended to the queue's SELECT: other processes' claims skipped
};

std::unique_ptr<Connection> OpenSqlite(const std::string& path);
std::unique_ptr<Connection> OpenPostgres(const std::string& url);
extern const Dialect SqliteDialect;
extern const Dialect PostgresDialect;

}  // namespace server
