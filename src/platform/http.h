// Talking to a web server (the shared leaderboard): one request at a time, answered whole. Over
// libcurl, so https works with the system's certificates; the browser build has none of it.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct HttpRequest {
    std::string method = "GET";  // GET or POST
    std::string url;             // http:// or https:// only
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;              // sent with a POST
    int timeoutSeconds = 30;       // the whole exchange
    size_t maxAnswerBytes = 1 << 20;  // a longer answer is an error, not read on
};

struct HttpAnswer {
    bool reached = false;  // an answer came back (whatever its status)
    int status = 0;
    std::string body;
    std::string retryAfter;  // the Retry-After header, when there is one
    std::string error;       // why nothing came back (or the answer was too long)
};

// Whether this build can make requests at all.
bool HttpAvailable();
HttpAnswer SendHttp(const HttpRequest& request);
// `text` escaped for a URL's query (everything but letters, digits and -._~ as %XX of its bytes).
std::string UrlEscape(const std::string& text);

}  // namespace platform
