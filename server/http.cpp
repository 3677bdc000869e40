/*
 * Turns HTTP requests into calls on the API and writes the results back. SetUpHttp sets the limits
 * and registers the routes; a handler parses what it needs from the request, runs the API call
 * inside Guarded and passes the Response to Answer. The library's refusals and escaped exceptions
 * end in Answer too, so errors have one form. BindServer takes the port, and the caller then
 * starts the loop with listen_after_bind.
 */
#include "http.h"

#include <unistd.h>

#include <algorithm>

#include "site.h"

namespace server {

namespace {

// Copies an API response into the library's. Without a file the body is complete and is set at
// once; with one, a provider is registered that the library calls later, while it sends.
void Answer(httplib::Response& res, const Response& response) {
    res.status = response.status;
    for (const auto& [name, value] : response.headers) res.set_header(name, value);
    if (!response.file) {
        res.set_content(response.body, response.contentType.c_str());
        return;
    }
    // A file goes out as it is read, a piece at a time, whatever its size.
    const std::shared_ptr<const FileBody> file = response.file;
    // The provider runs after Answer has returned, so it holds its own shared pointer: without it
    // the FileBody could be gone before the last piece is read.
    res.set_content_provider(static_cast<size_t>(file->size), response.contentType.c_str(),
                             [file](size_t offset, size_t length, httplib::DataSink& sink) {
                                 char buffer[64 * 1024];
                                 // The library asks again from the new offset until the size is
                                 // reached: 150,000 bytes go out as 65,536, 65,536 and 18,928.
                                 // pread takes the offset as an argument, so no file position is
                                 // shared between requests.
                                 const ssize_t got =
                                     pread(file->fd, buffer, std::min(length, sizeof buffer),
                                           static_cast<off_t>(offset));
                                 // A file cut short since it was opened ends the connection.
                                 return got > 0 && sink.write(buffer, static_cast<size_t>(got));
                             });
}

Parameters ParametersOf(const httplib::Request& req) {
    return Parameters(req.params.begin(), req.params.end());
}

// What of a request may go into the log: its path with anything unprintable replaced, cut short.
std::string Printable(const std::string& text) {
    std::string out;
    for (const char c : text.substr(0, 200)) {
        out += c >= 0x21 && c <= 0x7E ? c : '?';
    }
    return out;
}

// For a parse result that is either a Response (the error) or the parsed value: sends the error
// and returns true, so the handler must return at once.
template <typename Parsed>
bool Failed(const Parsed& parsed, httplib::Response& res) {
    if (const Response* error = std::get_if<Response>(&parsed)) {
        Answer(res, *error);
        return true;
    }
    return false;
}

}  // namespace

// The handlers keep references to the config, api, workers and log, so these must outlive the
// server. Call this before the server listens.
void SetUpHttp(httplib::Server& http, Api& api, Workers& workers, Log& log) {
    const Config& config = api.config;
    // This helper is a local, so the lambdas that use it capture it by value; a reference to it
    // would dangle once SetUpHttp returns.
    auto address = [&config](const httplib::Request& req) {
        return ClientAddress(config, req.remote_addr, req.get_header_value("X-Forwarded-For"));
    };
    http.set_payload_max_length(static_cast<size_t>(config.maxBody));
    http.set_read_timeout(config.requestTimeoutSeconds, 0);
    http.set_write_timeout(config.requestTimeoutSeconds, 0);
    http.set_tcp_nodelay(true);  // an answer goes out at once, not after the last one's ack
    // A kept-alive connection occupies a pool thread while it waits for its next request, so an
    // idle one is closed after 5 seconds.
    http.set_keep_alive_timeout(5);
    http.set_keep_alive_max_count(1000);
    const int threads = config.httpThreads;
    // The library calls this when it begins to listen and owns the pool it gets back. The thread
    // count is copied because the local is gone by then.
    http.new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<size_t>(threads));
    };

    http.Post("/api/runs", [&, address](const httplib::Request& req, httplib::Response& res) {
        Answer(res, Guarded(log, [&] {
                   const auto parsed =
                       ParseSubmit(api, ParametersOf(req), req.get_header_value("Authorization"),
                                   address(req), req.body);
                   if (const Response* error = std::get_if<Response>(&parsed)) return *error;
                   Response response = Submit(api, std::get<SubmitRequest>(parsed));
                   // Without the nudge an idle worker would find the new run only at its next
                   // poll, up to half a second later.
                   if (response.status == 202) workers.Nudge();
                   return response;
               }));
    });
    // The pattern has to match the whole path and its id part excludes slashes, so
    // /api/runs/7/replay does not land here. It does accept an empty id, which is left to
    // ParseRunId to judge.
    http.Get(R"(/api/runs/([^/]*))", [&](const httplib::Request& req, httplib::Response& res) {
        const std::optional<int64_t> id = ParseRunId(req.matches[1]);
        if (!id) return Answer(res, ErrorResponse(404, "no such run"));
        Answer(res, Guarded(log, [&] { return GetRun(api, *id); }));
    });
    http.Get(R"(/api/runs/([^/]*)/replay)",
             [&](const httplib::Request& req, httplib::Response& res) {
                 const std::optional<int64_t> id = ParseRunId(req.matches[1]);
                 if (!id) return Answer(res, ErrorResponse(404, "no such run"));
                 Answer(res, Guarded(log, [&] { return GetReplay(api, *id); }));
             });
    http.Get("/api/leaderboard", [&](const httplib::Request& req, httplib::Response& res) {
        const auto parsed = ParseBoard(ParametersOf(req));
        if (Failed(parsed, res)) return;
        Answer(res, Guarded(log, [&] { return GetBoard(api, std::get<BoardQuery>(parsed)); }));
    });
    http.Get("/healthz", [&](const httplib::Request&, httplib::Response& res) {
        Answer(res, Guarded(log, [&] { return Health(api); }));
    });
    // The page (which reads its address to know which view to show) and the static files.
    http.Get("/", [&config](const httplib::Request&, httplib::Response& res) {
        Answer(res, SitePage(config));
    });
    http.Get(R"(/runs/([^/]*))", [&config](const httplib::Request& req, httplib::Response& res) {
        // Checks the form of the id and does not look the run up: a well-formed id gets the page
        // whether or not such a run exists.
        if (!ParseRunId(req.matches[1])) return Answer(res, ErrorResponse(404, "no such run"));
        Answer(res, SitePage(config));
    });
    http.Get(R"(/site/(.*))", [&config](const httplib::Request& req, httplib::Response& res) {
        Answer(res, StaticFile(config.siteFolder, req.matches[1], StaticFolder::Site));
    });
    http.Get(R"(/play/(.*))", [&config](const httplib::Request& req, httplib::Response& res) {
        Answer(res, StaticFile(config.playFolder, req.matches[1], StaticFolder::Play));
    });
    // The library's own refusals (no such path, a body over the limit, a bad request) get a
    // JSON message like every other error.
    http.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // The library calls this for error answers from the handlers too; those already have a
        // body, which must stay as it is.
        if (!res.body.empty()) return;
        std::string message;
        switch (res.status) {
            case 404:
                // A path such as /api/runs/7/other matches no route but still gets the run
                // message, because the prefix decides.
                message = req.path.rfind("/api/runs/", 0) == 0 ? "no such run" : "no such page";
                break;
            case 413: message = "the replay is larger than 4 MiB"; break;
            case 405: message = "method not allowed"; break;
            default: message = "bad request"; break;
        }
        Answer(res, ErrorResponse(res.status, message));
    });
    http.set_exception_handler(
        [&log](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            // Reached by exceptions thrown outside Guarded, such as while a query is parsed or a
            // page is read.
            log.Line("internal error in a handler");
            Answer(res, ErrorResponse(500, "internal error"));
        });
    http.set_logger([&log, address](const httplib::Request& req, const httplib::Response& res) {
        // A file sent through a provider leaves the body empty, so its size is taken from the
        // content length.
        const size_t size = res.body.empty() ? res.content_length_ : res.body.size();
        log.Line(address(req) + " " + Printable(req.method) + " " + Printable(req.path) + " " +
                 std::to_string(res.status) + " " + std::to_string(size));
    });
}

int BindServer(httplib::Server& http, const std::string& host, int port) {
    // The library listens with a queue of five waiting connections: many players connecting at
    // once would be dropped and try again a second later. The socket is widened after binding.
    socket_t listening = INVALID_SOCKET;
    http.set_socket_options([&listening](socket_t sock) {
        // Setting a callback replaces the library's default options, so they are applied here by
        // hand.
        httplib::default_socket_options(sock);
        listening = sock;
    });
    const int bound = port == 0 ? http.bind_to_any_port(host)
                                : (http.bind_to_port(host, port) ? port : -1);
    // The callback above refers to a local of this function, so it must be replaced before
    // returning.
    http.set_socket_options(httplib::default_socket_options);
    // Calling listen again on a socket that already listens changes its queue length and keeps the
    // binding.
    if (bound > 0 && listening != INVALID_SOCKET) ::listen(listening, SOMAXCONN);
    return bound;
}

}  // namespace server
