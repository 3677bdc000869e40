/*
 * Turns parsed requests into JSON or plain-text answers, with the store, rate limiter, name rules
 * and page cache reached through Api. Submissions and board queries go in two steps: a parser
 * checks the raw input and gives either a typed request or a finished error Response, and the
 * handler then works on the typed one. Failures the caller can mend come back as Responses with a
 * 4xx status, while exceptions from the store pass through to the caller, where Guarded can turn
 * them into 503 or 500. BoardCache is the state the serving threads share here, and it runs its
 * page makers with its mutex released.
 */
#include "api.h"

#include <arpa/inet.h>

#include <nlohmann/json.hpp>

#include "log.h"
#include "replay_head.h"
#include "secrets.h"

namespace server {

using nlohmann::json;

namespace {

// Not a hard cap: a new key arriving at this size clears the finished pages, but pages being made
// stay.
constexpr size_t MaxCachedPages = 1000;
// ParseBoard's refusal text spells this number out, so the two must change together.
constexpr int MaxBoardLimit = 100;
constexpr int DefaultBoardLimit = 20;

Response JsonResponse(int status, const json& body) {
    Response response;
    response.status = status;
    response.body = body.dump();
    return response;
}

// The parameters by name, when each is known and given once.
bool ReadParameters(const Parameters& parameters, const std::vector<std::string>& known,
                    std::map<std::string, std::string>& values, std::string& problem) {
    for (const auto& [key, value] : parameters) {
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            // The unknown name is the sender's own text, so at most 40 bytes of it are echoed.
            problem = "unknown parameter '" + key.substr(0, 40) + "'";
            return false;
        }
        // emplace leaves the first value in place and reports false for a second one, so a repeat
        // is refused rather than one of the two being picked silently.
        if (!values.emplace(key, value).second) {
            problem = "the parameter '" + key + "' is given twice";
            return false;
        }
    }
    return true;
}

// Twelve digits at most keep std::stoll from overflowing. Signs, spaces and an empty text are
// refused, but leading zeros pass: "007" gives 7. `value` is written even when the range check
// then fails, so only a true result makes it usable.
bool SmallNumber(const std::string& text, int64_t low, int64_t high, int64_t& value) {
    if (text.empty() || text.size() > 12 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::stoll(text);
    return value >= low && value <= high;
}

// Sixteen bytes hold an IPv6 address, the larger of the two forms; the parsed bytes are dropped,
// as only the verdict matters.
bool IsAddress(const std::string& text) {
    unsigned char bytes[16];
    return inet_pton(AF_INET, text.c_str(), bytes) == 1 ||
           inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

// Lower case only: the token is hashed as text, so another spelling of the same digits would give
// another hash.
bool IsToken(const std::string& token) {
    return token.size() == 64 && token.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

Response ErrorResponse(int status, const std::string& message) {
    return JsonResponse(status, json{{"error", message}});
}

std::string BoardCache::Serve(const std::string& key, const std::function<std::string()>& make) {
    // A lifetime of 0 turns the cache off, without even taking the lock.
    if (lifetime_.count() == 0) return make();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Only a key not yet held can grow the map, so a known page never triggers the clearing.
        if (pages_.size() >= MaxCachedPages && pages_.count(key) == 0) {
            // Forget the pages no thread is making.
            for (auto page = pages_.begin(); page != pages_.end();) {
                // A page being made must stay: its maker will come back to it, and without the
                // `making` mark a second thread would start the same work.
                page = page->second.making ? std::next(page) : pages_.erase(page);
            }
        }
        Page& page = pages_[key];
        // An out-of-date page is still served while another thread renews it, so only the renewing
        // thread waits for the database.
        if (page.made && (page.making || std::chrono::steady_clock::now() < page.expires)) {
            return page.body;
        }
        // The first thread to find the page missing or expired claims it under the lock and leaves
        // the loop to make it.
        if (!page.making) {
            page.making = true;
            break;
        }
        // After waking, the loop looks the page up again: it may be made now, or its maker may
        // have failed, in which case this thread takes over.
        made_.wait(lock);  // never made yet, and another thread is making it
    }
    // `make` runs unlocked so that other pages can be served meanwhile, and because it may call
    // Serve itself, as GetBoard's does; the mutex is not recursive.
    lock.unlock();
    std::string body;
    try {
        body = make();
    } catch (...) {
        lock.lock();
        // Without clearing the mark and waking the waiters, a failed first attempt would leave
        // them waiting for good. An older body, if there was one, stays until the next caller
        // replaces it.
        pages_[key].making = false;
        made_.notify_all();
        throw;
    }
    lock.lock();
    Page& page = pages_[key];
    page.body = body;
    page.made = true;
    page.making = false;
    // The lifetime starts once the page is finished, so a slow query does not use it up.
    page.expires = std::chrono::steady_clock::now() + lifetime_;
    made_.notify_all();
    return body;
}

std::string ClientAddress(const Config& config, const std::string& remote,
                          const std::string& forwardedFor) {
    if (!config.trustForwardedFor || forwardedFor.empty()) return remote;
    // The proxy adds the address it saw last; what comes before it the player could have sent.
    const size_t comma = forwardedFor.rfind(',');
    // For "A, B" this leaves " B", and the blanks around it are trimmed next.
    std::string last = comma == std::string::npos ? forwardedFor : forwardedFor.substr(comma + 1);
    const size_t first = last.find_first_not_of(" \t");
    const size_t end = last.find_last_not_of(" \t");
    last = first == std::string::npos ? std::string() : last.substr(first, end - first + 1);
    // An entry that is blank or no plain IP address falls back to the connection's address, so the
    // limits keyed on it never see free text.
    return IsAddress(last) ? last : remote;
}

std::variant<SubmitRequest, Response> ParseSubmit(Api& api, const Parameters& parameters,
                                                  const std::string& authorization,
                                                  const std::string& address,
                                                  const std::string& body) {
    int retryAfter = 0;
    // The limiter comes before any parsing, so malformed submissions are held to the rate as well.
    if (!api.limiter.Take(address, retryAfter)) {
        Response response = ErrorResponse(
            429, "too many runs sent; try again in " + std::to_string(retryAfter) + " seconds");
        response.headers.emplace_back("Retry-After", std::to_string(retryAfter));
        return response;
    }
    std::map<std::string, std::string> values;
    std::string problem;
    if (!ReadParameters(parameters, {"name"}, values, problem)) return ErrorResponse(400, problem);
    if (values.count("name") == 0) return ErrorResponse(400, "the name is missing (?name=NAME)");
    SubmitRequest request;
    if (!api.names.Check(values["name"], request.name, problem)) return ErrorResponse(400, problem);
    // The size is checked before the body is decoded and its head read, so an oversized one costs
    // neither.
    if (static_cast<int64_t>(body.size()) > api.config.maxBody) {
        return ErrorResponse(413, "the replay is larger than 4 MiB");
    }
    std::vector<char32_t> ignored;
    if (!DecodeUtf8(body, ignored)) return ErrorResponse(422, "not a replay: not UTF-8 text");
    if (!ReadReplayHead(body, request.gameVersion, problem)) return ErrorResponse(422, problem);
    const std::string bearer = "Bearer ";
    // The scheme must match exactly, case included. Anything else leaves the token empty, and the
    // run goes on as one sent without a token.
    if (authorization.rfind(bearer, 0) == 0) request.token = authorization.substr(bearer.size());
    request.address = address;
    // Only a pointer is kept: the caller's body must outlive the request, until Submit has copied
    // it.
    request.body = &body;
    return request;
}

Response Submit(Api& api, const SubmitRequest& request) {
    Submission submission;
    submission.name = request.name;
    submission.address = request.address;
    submission.gameVersion = request.gameVersion;
    submission.body = *request.body;
    submission.bodyHash = Sha256Hex(*request.body);
    // A token of the wrong shape is no token; only a hash of one is ever compared or kept.
    submission.tokenHash = IsToken(request.token) ? Sha256Hex(request.token) : std::string();
    // A token is drawn for each submission because only the store can tell whether the name is
    // new. It is handed out just in that case, and otherwise dropped.
    const std::string token = NewToken();
    submission.newTokenHash = Sha256Hex(token);
    submission.submitted = UtcStamp();
    submission.maxPendingPerAddress = api.config.maxPendingPerAddress;
    submission.maxPending = api.config.maxQueue;
    const SubmitResult result = api.store.Submit(submission);
    switch (result.outcome) {
        case SubmitResult::Outcome::NameTaken:
            return ErrorResponse(403, "the name is taken: send its token (Authorization: Bearer)");
        case SubmitResult::Outcome::TooManyPending: {
            Response response = ErrorResponse(
                429, "too many of your runs are waiting to be verified; try again later");
            response.headers.emplace_back("Retry-After", "10");
            return response;
        }
        case SubmitResult::Outcome::QueueFull:
            return ErrorResponse(503, "too many runs are waiting to be verified; try again later");
        case SubmitResult::Outcome::SameRun:
            // The id goes out as its own field too, so a client can reach the existing run without
            // reading the message.
            return JsonResponse(409, json{{"error", "the same run is already on the board (run " +
                                                        std::to_string(result.id) + ")"},
                                          {"id", result.id}});
        case SubmitResult::Outcome::Accepted: break;
    }
    json answer = {{"id", result.id},
                   {"status", "pending"},
                   {"status_url", "/api/runs/" + std::to_string(result.id)}};
    // The store was given only the hash, so this answer is the one place the plain token appears.
    if (result.nameIsNew) answer["token"] = token;
    return JsonResponse(202, answer);
}

std::optional<int64_t> ParseRunId(const std::string& text) {
    // Eighteen digits always fit in an int64_t. Refusing a leading zero rules out 0 itself and
    // leaves each id a single spelling.
    if (text.empty() || text.size() > 18 || text[0] == '0' ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return std::stoll(text);
}

Response GetRun(Api& api, int64_t id) {
    const std::optional<RunRecord> run = api.store.FindRun(id);
    if (!run) return ErrorResponse(404, "no such run");
    json answer = {{"id", run->id},
                   {"name", run->name},
                   {"status", RunStatusName(run->status)},
                   {"submitted", run->submitted},
                   {"ranked", run->ranked}};
    if (run->status == RunStatus::Verified) {
        // The verdict is kept as JSON text, so it is parsed here to nest in the answer rather than
        // go out as a quoted string.
        answer["verdict"] = json::parse(run->verdictJson, nullptr, false);
    }
    if (run->status == RunStatus::Rejected) answer["reason"] = run->reason;
    if (run->rank) answer["rank"] = *run->rank;
    return JsonResponse(200, answer);
}

Response GetReplay(Api& api, int64_t id) {
    const std::optional<std::string> body = api.store.ReplayBody(id);
    if (!body) return ErrorResponse(404, "no such run");
    Response response;
    // The charset holds because ParseSubmit refuses a body that is not UTF-8.
    response.contentType = "text/plain; charset=utf-8";
    response.body = *body;
    return response;
}

std::variant<BoardQuery, Response> ParseBoard(const Parameters& parameters) {
    std::map<std::string, std::string> values;
    std::string problem;
    if (!ReadParameters(parameters, {"difficulty", "limit", "offset", "canvas", "all"}, values,
                        problem)) {
        return ErrorResponse(400, problem);
    }
    BoardQuery query;
    int64_t number = 0;
    if (values.count("difficulty") == 0) return ErrorResponse(400, "difficulty is missing (0-2)");
    if (!SmallNumber(values["difficulty"], 0, 2, number)) {
        return ErrorResponse(400, "difficulty must be 0, 1 or 2");
    }
    query.difficulty = static_cast<int>(number);
    query.limit = DefaultBoardLimit;
    if (values.count("limit")) {
        if (!SmallNumber(values["limit"], 1, MaxBoardLimit, number)) {
            return ErrorResponse(400, "limit must be from 1 to 100");
        }
        query.limit = static_cast<int>(number);
    }
    if (values.count("offset")) {
        if (!SmallNumber(values["offset"], 0, 1000000000, number)) {
            return ErrorResponse(400, "offset must be a whole number from 0");
        }
        query.offset = number;
    }
    if (values.count("canvas")) {
        const std::string& canvas = values["canvas"];
        const size_t x = canvas.find('x');
        int64_t width = 0, height = 0;
        // The split is at the first 'x', so "800x600x2" leaves "600x2", which is no number and is
        // refused.
        if (x == std::string::npos || !SmallNumber(canvas.substr(0, x), 1, 100000, width) ||
            !SmallNumber(canvas.substr(x + 1), 1, 100000, height)) {
            return ErrorResponse(400, "canvas must be WIDTHxHEIGHT");
        }
        // Rebuilt from the numbers so that one size has one spelling: "0800x600" becomes
        // "800x600", and both share a cache key.
        query.canvas = std::to_string(width) + "x" + std::to_string(height);
    }
    if (values.count("all")) {
        if (values["all"] != "0" && values["all"] != "1")
            return ErrorResponse(400, "all must be 0 or 1");
        query.all = values["all"] == "1";
    }
    return query;
}

Response GetBoard(Api& api, const BoardQuery& query) {
    // Every page of one board shares its count.
    const std::string board = std::to_string(query.difficulty) + "/" + query.canvas + "/" +
                              (query.all ? "1" : "0");
    // Difficulty 1 with no canvas, all off, limit 20 and offset 40 gives "1//0/20/40", and its
    // count is kept under "total 1//0".
    const std::string key =
        board + "/" + std::to_string(query.limit) + "/" + std::to_string(query.offset);
    Response response;
    response.body = api.boardCache.Serve(key, [&] {
        // A nested Serve on a different key: the count's maker calls only the store, so the two
        // cannot wait on each other. The count is cached on its own and may be slightly older than
        // the rows.
        const int64_t total = std::stoll(api.boardCache.Serve(
            "total " + board, [&] { return std::to_string(api.store.BoardTotal(query)); }));
        json runs = json::array();
        for (const BoardRow& row : api.store.BoardRows(query)) {
            runs.push_back({{"rank", row.rank},
                            {"id", row.id},
                            {"name", row.name},
                            {"score", row.score},
                            {"levels_completed", row.levelsCompleted},
                            {"completed", row.completed},
                            {"frames", row.frames},
                            {"canvas", row.canvas},
                            {"submitted", row.submitted}});
        }
        json answer = {{"difficulty", query.difficulty},
                       {"offset", query.offset},
                       {"limit", query.limit},
                       {"total", total},
                       {"runs", runs}};
        if (!query.canvas.empty()) answer["canvas"] = query.canvas;
        if (query.all) answer["all"] = true;
        // Only the text is cached; the status and content type of the outer response are the
        // defaults, which match.
        return JsonResponse(200, answer).body;
    });
    return response;
}

Response Health(Api& api) {
    // The store is asked, so a running server that has lost its database reports 503.
    if (!api.store.Healthy()) return ErrorResponse(503, "the database is unavailable");
    return JsonResponse(200, json{{"ok", true}});
}

}  // namespace server
