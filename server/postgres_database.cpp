/*
 * Runs the store's SQL on PostgreSQL through libpq. Run rewrites the placeholders, sends the
 * parameters as text, and turns the result into rows or the failure into one of two exceptions:
 * StoreUnavailable for trouble that may pass, runtime_error for the rest. A lost connection sets
 * broken_, after which Usable stays false.
 */
#include <libpq-fe.h>

#include <stdexcept>

#include "database.h"
#include "store.h"

namespace server {

// The two locking clauses begin with a space because they are appended directly to a SELECT.
const Dialect PostgresDialect = {"id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY",
                                 " FOR UPDATE", " FOR UPDATE SKIP LOCKED"};

namespace {

struct FinishConnection {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct ClearResult {
    void operator()(PGresult* result) const { PQclear(result); }
};
using ResultHandle = std::unique_ptr<PGresult, ClearResult>;

// The store's SQL numbers its parameters with ?; PostgreSQL wants $1, $2...
std::string Numbered(const std::string& sql) {
    // "a = ? AND b = ?" becomes "a = $1 AND b = $2". Quotes are not looked at, so the store's SQL
    // must not contain a literal question mark.
    std::string out;
    int next = 1;
    for (const char c : sql) {
        if (c == '?') {
            out += "$" + std::to_string(next++);
        } else {
            out += c;
        }
    }
    return out;
}

class PostgresConnection : public Connection {
  public:
    // libpq returns a connection object even when connecting fails. The member already owns it
    // when this throws, so PQfinish still runs.
    explicit PostgresConnection(const std::string& url) : connection_(PQconnectdb(url.c_str())) {
        if (!connection_ || PQstatus(connection_.get()) != CONNECTION_OK) {
            std::string message = connection_ ? PQerrorMessage(connection_.get()) : "out of memory";
            while (!message.empty() && message.back() == '\n') message.pop_back();
            throw StoreUnavailable("PostgreSQL cannot be reached: " + message);
        }
        // Keeps libpq from printing notices to stderr. The empty list is spelled out because the
        // default argument belongs to the base class's declaration.
        Run("SET client_min_messages TO WARNING", {});
    }

    std::vector<SqlRow> Run(const std::string& sql,
                            const std::vector<SqlValue>& parameters) override {
        // Sized in advance and never grown: values points into these strings, and a reallocation
        // would leave the pointers dangling. An entry that stays null is sent as SQL NULL.
        std::vector<std::string> texts(parameters.size());
        std::vector<const char*> values(parameters.size(), nullptr);
        for (size_t i = 0; i < parameters.size(); ++i) {
            if (const auto* number = std::get_if<int64_t>(&parameters[i])) {
                texts[i] = std::to_string(*number);
                values[i] = texts[i].c_str();
            } else if (const auto* text = std::get_if<std::string>(&parameters[i])) {
                values[i] = text->c_str();
            }
        }
        // No parameter types are given, so the server infers them from the query. The final 0 asks
        // for the results as text, which is what SqlRow holds.
        ResultHandle result(PQexecParams(connection_.get(), Numbered(sql).c_str(),
                                         static_cast<int>(values.size()), nullptr, values.data(),
                                         nullptr, nullptr, 0));
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const char* state =
                result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
            // Copied at once, since libpq's message buffer is overwritten by later calls on the
            // connection.
            std::string message = PQerrorMessage(connection_.get());
            while (!message.empty() && message.back() == '\n') message.pop_back();
            const std::string code = state ? state : "";
            // Class 08: the connection; 57P: the server shutting down or starting; 53: out of
            // resources; 40: a serialization failure or deadlock worth trying again.
            if (PQstatus(connection_.get()) != CONNECTION_OK || code.empty() ||
                code.rfind("08", 0) == 0 || code.rfind("57P", 0) == 0 || code.rfind("53", 0) == 0 ||
                code.rfind("40", 0) == 0) {
                // An error without an SQLSTATE came from libpq and not from the server, so the
                // connection counts as lost. A deadlock (class 40) also throws StoreUnavailable
                // but leaves the connection usable.
                if (PQstatus(connection_.get()) != CONNECTION_OK || code.empty()) broken_ = true;
                throw StoreUnavailable("PostgreSQL: " + message);
            }
            throw std::runtime_error("PostgreSQL: " + message);
        }
        std::vector<SqlRow> rows;
        const int count = PQntuples(result.get());
        const int columns = PQnfields(result.get());
        rows.reserve(count);
        for (int r = 0; r < count; ++r) {
            SqlRow row(columns);
            for (int c = 0; c < columns; ++c) {
                // Columns start out empty, so a NULL stays distinct from an empty string.
                if (!PQgetisnull(result.get(), r, c)) {
                    row[c] = std::string(PQgetvalue(result.get(), r, c),
                                         PQgetlength(result.get(), r, c));
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // The write flag is not needed here: rows are locked by the FOR UPDATE clauses of the dialect.
    void Begin(bool) override { Run("BEGIN", {}); }
    void Commit() override { Run("COMMIT", {}); }
    void Rollback() noexcept override {
        if (broken_ || PQstatus(connection_.get()) != CONNECTION_OK) return;
        // With no transaction open there is nothing to undo, and the server would answer with a
        // warning.
        if (PQtransactionStatus(connection_.get()) == PQTRANS_IDLE) return;
        // Uses PQexec and not Run, because Run throws and an exception leaving a noexcept function
        // ends the process.
        ResultHandle result(PQexec(connection_.get(), "ROLLBACK"));
    }
    bool Usable() const override {
        return !broken_ && PQstatus(connection_.get()) == CONNECTION_OK;
    }

  private:
    std::unique_ptr<PGconn, FinishConnection> connection_;
    bool broken_ = false;
};

}  // namespace

std::unique_ptr<Connection> OpenPostgres(const std::string& url) {
    return std::make_unique<PostgresConnection>(url);
}

}  // namespace server
