// The API as small functions from a parsed, checked request to a response; the HTTP library is
// only in http.cpp, which parses its requests into these.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "config.h"
#include "log.h"
#include "names.h"
#include "rate_limit.h"
#include "store.h"

namespace server {

// An open file sent as an answer's body, read as it goes out; closed with the last answer
// holding it.
struct FileBody {
    FileBody(int fd, int64_t size) : fd(fd), size(size) {}
    ~FileBody();
    FileBody(const FileBody&) = delete;
    FileBody& operator=(const FileBody&) = delete;
    const int fd;
    const int64_t size;
};

struct Response {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::shared_ptr<const FileBody> file;  // when set, the body is this file's bytes
    std::vector<std::pair<std::string, std::string>> headers;
};

Response ErrorResponse(int status, const std::string& message);

// Leaderboard pages served from memory for a moment: a busy board costs the database one query
// a page a moment, not one a request. While one thread makes a page anew, the others asking for
// it are served the page it replaces (or, for a page never made, wait for it): a page going out
// of date never sends every thread to the database at once.
class BoardCache {
  public:
    explicit BoardCache(int milliseconds) : lifetime_(milliseconds) {}
    // The page `key` names, from memory or from `make` (which may throw: the next asking
    // thread then makes it).
    std::string Serve(const std::string& key, const std::function<std::string()>& make);

  private:
    struct Page {
        std::chrono::steady_clock::time_point expires;
        std::string body;
        bool made = false;    // body holds a page
        bool making = false;  // a thread is making it anew
    };
    std::chrono::milliseconds lifetime_;
    std::mutex mutex_;
    std::condition_variable made_;
    std::map<std::string, Page> pages_;
};

struct Api {
    const Config& config;
    Store& store;
    const NameRules& names;
    RateLimiter& limiter;
    BoardCache& boardCache;
};

// A request's query parameters: each known one at most once, none unknown.
using Parameters = std::vector<std::pair<std::string, std::string>>;

struct SubmitRequest {
    std::string name;
    std::string token;  // from "Authorization: Bearer", or empty
    std::string gameVersion;
    std::string address;
    const std::string* body = nullptr;
};

// The player's address: the connection's, or the last one X-Forwarded-For names when the proxy
// in front is trusted.
std::string ClientAddress(const Config& config, const std::string& remote,
                          const std::string& forwardedFor);

std::variant<SubmitRequest, Response> ParseSubmit(Api& api, const Parameters& parameters,
                                                  const std::string& authorization,
                                                  const std::string& address,
                                                  const std::string& body);
Response Submit(Api& api, const SubmitRequest& request);

// A run's id: a positive whole number in plain digits, or nothing.
std::optional<int64_t> ParseRunId(const std::string& text);
Response GetRun(Api& api, int64_t id);
Response GetReplay(Api& api, int64_t id);

std::variant<BoardQuery, Response> ParseBoard(const Parameters& parameters);
Response GetBoard(Api& api, const BoardQuery& query);

Response Health(Api& api);

// Runs a handler, turning a database that cannot be reached into 503 and any other failure
// into 500, with the cause in the log.
template <typename Handler>
Response Guarded(Log& log, Handler&& handler) {
    try {
        return handler();
    } catch (const StoreUnavailable& error) {
        log.Line(std::string("database unavailable: ") + error.what());
        return ErrorResponse(503, "the database is unavailable; try again later");
    } catch (const std::exception& error) {
        log.Line(std::string("internal error: ") + error.what());
        return ErrorResponse(500, "internal error");
    }
}

}  // namespace server
