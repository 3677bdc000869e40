/*
 * Sends one HTTP request through libcurl and blocks until the answer is whole or has failed.
 * SendHttp builds the header list, sets the options and runs the transfer, during which libcurl
 * calls TakeBody and TakeHeader to fill the answer. On failure `reached` stays false and `error`
 * holds the reason. In the browser build every request fails that way at once. UrlEscape stands
 * apart and keeps no state.
 */
#include "platform/http.h"

#include <cctype>
#include <cstdio>
#include <memory>

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif

namespace platform {

// Works on bytes, not characters: a space becomes %20, and a UTF-8 "é" (bytes C3 A9) becomes
// %C3%A9.
std::string UrlEscape(const std::string& text) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a negative char would make `c >> 4` a negative index into Hex.
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 15];
        }
    }
    return out;
}

#ifdef __EMSCRIPTEN__

bool HttpAvailable() { return false; }

HttpAnswer SendHttp(const HttpRequest&) {
    HttpAnswer answer;
    answer.error = "this build cannot reach a server";
    return answer;
}

#else

namespace {

// Borrows the answer's body, so it must not outlive the HttpAnswer it points into.
struct Reading {
    std::string* body;
    size_t limit;
    bool tooLong = false;
};

// libcurl calls this once per piece of the body, perhaps many times for one answer.
size_t TakeBody(char* data, size_t size, size_t count, void* user) {
    auto* reading = static_cast<Reading*>(user);
    const size_t bytes = size * count;
    // A body of exactly `limit` bytes still passes: with a limit of 10 and 8 held, 2 more are
    // taken but 3 are refused whole.
    if (reading->body->size() + bytes > reading->limit) {
        reading->tooLong = true;
        return 0;  // stops the transfer
    }
    reading->body->append(data, bytes);
    return bytes;
}

// Keeps the Retry-After header of the last answer (a redirect is never followed, so there is one).
size_t TakeHeader(char* data, size_t size, size_t count, void* user) {
    const size_t bytes = size * count;
    // The data has no terminating zero, so the length must be given.
    std::string line(data, bytes);
    const std::string name = "retry-after:";
    if (line.size() > name.size()) {
        std::string start = line.substr(0, name.size());
        for (char& c : start) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // "Retry-After: 120" and its line end leave "120" here; the value stays text, since the
        // header may also carry a date.
        if (start == name) {
            std::string value = line.substr(name.size());
            const size_t first = value.find_first_not_of(" \t");
            const size_t last = value.find_last_not_of(" \t\r\n");
            *static_cast<std::string*>(user) =
                first == std::string::npos ? "" : value.substr(first, last - first + 1);
        }
    }
    return bytes;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

bool HttpAvailable() { return true; }

HttpAnswer SendHttp(const HttpRequest& request) {
    HttpAnswer answer;
    // Once per process; a program that asks once more gets the same library back.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == 0;
    if (!ready) {
        answer.error = "the network library could not start";
        return answer;
    }
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle) {
        answer.error = "the network library could not start";
        return answer;
    }
    CURL* curl = handle.get();
    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const auto& header : request.headers) {
        const std::string line = header.first + ": " + header.second;
        curl_slist* longer = curl_slist_append(headers.get(), line.c_str());
        if (!longer) {
            answer.error = "out of memory";
            return answer;
        }
        // The append returns the head of the same list, so ownership is let go first; a plain
        // reset would free the nodes `longer` still points to.
        headers.release();
        headers.reset(longer);
    }
    // "Expect: 100-continue" would hold a large body back for a second on servers that never
    // answer it.
    {
        // A name with nothing after the colon tells libcurl to leave out its own header. If the
        // append fails, the request goes out regardless, only with that delay possible.
        curl_slist* longer = curl_slist_append(headers.get(), "Expect:");
        if (longer) {
            headers.release();
            headers.reset(longer);
        }
    }
    Reading reading{&answer.body, request.maxAnswerBytes};
    char errorText[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // Only the web's own schemes: a URL must never make the game read a file or speak another
    // protocol, nor be sent on to one by a redirect (which is not followed at all).
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // libcurl reads this argument as a long, hence the cast; 0 would mean no time limit.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(request.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    // libcurl keeps only the pointer, so `headers` must live until the transfer is over.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, TakeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reading);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, TakeHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer.retryAfter);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "glowhop/" GLOWHOP_VERSION);
    // Any other method goes out as a GET, and its body is ignored.
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The body is not copied either; its size is given below so that zero bytes inside it do
        // not end it early.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    }
    const CURLcode result = curl_easy_perform(curl);
    // Tested before `result`, because stopping in TakeBody also makes libcurl report a write
    // error, which would hide the real reason.
    if (reading.tooLong) {
        answer.error = "the server's answer was too long";
        return answer;
    }
    if (result != CURLE_OK) {
        // The buffer can stay empty on some failures; the general text for the code then serves.
        answer.error = errorText[0] ? errorText : curl_easy_strerror(result);
        return answer;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // A 404 or 500 counts as reached too, so callers must look at `status` as well.
    answer.reached = true;
    answer.status = static_cast<int>(status);
    return answer;
}

#endif

}  // namespace platform
