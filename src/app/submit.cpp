/*
 * Sends a replay file to a score server over HTTP, then asks for the server's verdict until it
 * comes or the wait runs out. SubmitRun drives it: the address, name and file are checked before
 * anything is sent, the POST's answer supplies the run's id, and that id is polled. A name's token
 * is kept in a text file in the player's game folder, keyed by server and name, and goes out as a
 * Bearer header with later runs. Answers pass through tolerant JSON readers, so a malformed body
 * reads as one with no fields.
 */
#include "app/submit.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/folders.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/places.h"

namespace {

using Json = nlohmann::json;

const char* const DifficultyNames[3] = {"Easy", "Medium", "Hard"};
// Octal, the owner's rights only: the folder holds the tokens that prove a name is the player's.
constexpr unsigned PrivateFolder = 0700;
const char* const TokenFileName = "tokens.txt";

// A field that may be missing or of another type.
std::string Text(const Json& object, const char* key) {
    if (!object.is_object()) return std::string();
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// An integer field, or the fallback when it is missing or of another type. The default of -1 lets
// callers test ids and ranks with a plain "> 0".
long long Number(const Json& object, const char* key, long long fallback = -1) {
    if (!object.is_object()) return fallback;
    const auto found = object.find(key);
    return found != object.end() && found->is_number_integer() ? found->get<long long>()
                                                                : fallback;
}

// Only a real JSON true counts: a missing field, 1 or "true" all read as false.
bool Flag(const Json& object, const char* key) {
    if (!object.is_object()) return false;
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

// The false turns off the parser's exceptions. A body that is not JSON becomes null, which Text,
// Number and Flag answer with their empty values.
Json Parse(const std::string& body) {
    Json parsed = Json::parse(body, nullptr, false);
    return parsed.is_discarded() ? Json() : parsed;
}

// Text from the server, made safe for the terminal: no control characters (an escape sequence
// could redraw the player's screen) and not endless.
std::string Printable(const std::string& text) {
    std::string out;
    // Unsigned matters: with a signed char, bytes from 0x80 up would compare below 0x20 and UTF-8
    // text would turn into spaces.
    for (unsigned char c : text) {
        // The limit counts bytes, not characters; the dots come on top of the 300.
        if (out.size() >= 300) {
            out += "...";
            break;
        }
        out += c < 0x20 || c == 0x7f ? ' ' : static_cast<char>(c);
    }
    return out;
}

// What the server said in an error's body, or its status when the body says nothing.
std::string ServerMessage(const platform::HttpAnswer& answer) {
    const std::string message = Printable(Text(Parse(answer.body), "error"));
    return message.empty() ? "status " + std::to_string(answer.status) : message;
}

std::string Grouped(long long number) {
    std::string digits = std::to_string(number < 0 ? -number : number), out;
    // A comma goes in wherever a multiple of three digits is left: 1234567 gets one at i = 1 (6
    // left) and one at i = 4 (3 left), giving 1,234,567. The test on i keeps 123456 from starting
    // with a comma.
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return (number < 0 ? "-" : "") + out;
}

void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void Complain(const std::string& line) {
    // Flushed first, so that earlier progress text comes before the error when both streams go to
    // the same place.
    std::fflush(stdout);
    std::fputs(("glowhop: " + line + "\n").c_str(), stderr);
}

// The path means something only while PlayerGameFolder is not empty; KeptToken and KeepToken both
// test that before they use it.
std::string TokenFile() { return PlayerGameFolder + TokenFileName; }

std::string KeptToken(const std::string& server, const std::string& name) {
    if (PlayerGameFolder.empty()) return std::string();
    std::vector<std::string> lines;
    // No token file is the normal state before a first run: the empty result makes SubmitRun send
    // without an Authorization header.
    if (platform::FileType(TokenFile()) != platform::FileRegular ||
        !platform::ReadTextLines(TokenFile(), lines)) {
        return std::string();
    }
    return FindNameToken(lines, server, name);
}

// Keeps a new name's token; false when it cannot be kept (no player's folder, or it cannot be
// written).
bool KeepToken(const std::string& server, const std::string& name, const std::string& token) {
    if (PlayerGameFolder.empty() || !platform::MakeFolders(PlayerGameFolder, PrivateFolder)) {
        return false;
    }
    std::vector<std::string> lines;
    if (platform::FileType(TokenFile()) == platform::FileRegular) {
        platform::ReadTextLines(TokenFile(), lines);
    }
    // The whole list is written back, the lines of other servers and names included.
    return platform::WritePrivateTextFileAtomic(TokenFile(),
                                                WithNameToken(lines, server, name, token));
}

// A token is what the server made it: letters, digits and a few URL-safe marks. Anything else is
// not kept (it would break the file's lines) nor sent back.
bool PlainToken(const std::string& token) {
    if (token.empty() || token.size() > 200) return false;
    for (unsigned char c : token) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
        if (!plain) return false;
    }
    return true;
}

// Why the server would not take the run, in the player's words.
std::string Refusal(const platform::HttpAnswer& answer, const std::string& name) {
    const std::string message = ServerMessage(answer);
    switch (answer.status) {
        case 400:
            return "the server refused the run: " + message;
        case 403:
            return "the name '" + Printable(name) +
                   "' belongs to another player on this server (a run under it needs the token "
                   "its first run was given): choose another name";
        case 409: {
            // Without an id in the answer this is -1, and the bracket naming the earlier run is
            // left out.
            const long long first = Number(Parse(answer.body), "id");
            return "this run is already on the board" +
                   (first > 0 ? " (run " + std::to_string(first) + ")" : std::string()) +
                   ": the first sender keeps it";
        }
        case 413:
            return "the replay is larger than the server takes: " + message;
        case 422:
            return "the server does not take this file as a replay: " + message;
        case 429:
            return "the server takes no more runs from this address for now: try again in " +
                   (answer.retryAfter.empty() ? std::string("a while")
                                              : Printable(answer.retryAfter) + " seconds");
        case 503:
            return "the server cannot take runs right now (" + message + "): try again later";
        default:
            return "the server answered " + std::to_string(answer.status) + ": " + message;
    }
}

// The verdict of a verified run, as the player reads it.
std::string VerifiedLine(const Json& run) {
    // Asking a const object for a missing key with [] is undefined in this JSON library, so
    // contains comes first. The reference keeps the resulting temporary alive to the end of the
    // function.
    const Json& verdict = run.is_object() && run.contains("verdict") ? run["verdict"] : Json();
    const long long difficulty = Number(verdict, "difficulty");
    std::string line = "Verified: score " + Grouped(Number(verdict, "score", 0));
    // The range test guards the three-entry name table; a missing difficulty is -1 and is simply
    // not mentioned.
    if (difficulty >= 0 && difficulty <= 2) line += std::string(" on ") + DifficultyNames[difficulty];
    line += ", " + std::to_string(Number(verdict, "levels_completed", 0)) + " levels completed";
    const long long rank = Number(run, "rank");
    if (Flag(run, "ranked") && rank > 0) {
        line += ", rank " + std::to_string(rank);
    } else {
        std::string why;
        // Only the first reason that applies is named. A missing from_title reads as false, so it
        // counts as not started from the title.
        if (Flag(verdict, "practice")) why = "a practice game";
        else if (Flag(verdict, "autoplay")) why = "the game played itself";
        else if (!Flag(verdict, "from_title")) why = "not started from the title";
        line += why.empty() ? ", not ranked" : ", not ranked (" + why + ")";
    }
    return line;
}

}  // namespace

// Gives the address without its trailing slashes, or an empty string with the reason in `why`.
// Paths are appended to the result, and it is also the server part of the token file's key, so an
// address typed with and without a final slash finds the same token.
std::string ServerBase(const std::string& url, std::string& why) {
    std::string base = url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    // The length of the scheme, which is also the index of the host's first character; 0 means
    // neither scheme matched.
    size_t scheme = 0;
    if (base.compare(0, 7, "http://") == 0) scheme = 7;
    else if (base.compare(0, 8, "https://") == 0) scheme = 8;
    if (scheme == 0) {
        why = "--server must be an http:// or https:// address, not '" + Printable(url) + "'";
        return std::string();
    }
    // A slash straight after the scheme means an empty host. A bare scheme has already lost its
    // slashes above and fails the scheme test instead.
    if (base.size() == scheme || base[scheme] == '/') {
        why = "--server names no host: '" + Printable(url) + "'";
        return std::string();
    }
    for (unsigned char c : base) {
        // A path appended after a query or fragment would become part of it, and a tab would break
        // the fields of the token file.
        if (c <= 0x20 || c == 0x7f || c == '?' || c == '#') {
            why = "--server must be a plain address without spaces, a query or a fragment";
            return std::string();
        }
    }
    return base;
}

std::string TrimmedName(const std::string& name) {
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    // Only the outer spaces go: for "  a b " first is 2 and the last is 4, so 3 characters are
    // kept, "a b". Tabs stay, for SubmitRun to refuse.
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

std::string FindNameToken(const std::vector<std::string>& lines, const std::string& server,
                          const std::string& name) {
    // A line is server, tab, name, tab, token. The tab that ends the key keeps the name "Al" from
    // matching a line for "Alan".
    const std::string key = server + "\t" + name + "\t";
    for (const std::string& line : lines) {
        if (line.compare(0, key.size(), key) == 0) {
            const std::string token = line.substr(key.size());
            // A damaged token is passed over and the search goes on, so it never reaches a request
            // header.
            if (PlainToken(token)) return token;
        }
    }
    return std::string();
}

std::vector<std::string> WithNameToken(const std::vector<std::string>& lines,
                                       const std::string& server, const std::string& name,
                                       const std::string& token) {
    const std::string key = server + "\t" + name + "\t";
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        // Drops blank lines and every earlier line for this server and name, so the key ends up
        // with exactly one line, the last. The token is not checked here: SubmitRun has done that.
        if (!line.empty() && line.compare(0, key.size(), key) != 0) out.push_back(line);
    }
    out.push_back(key + token);
    return out;
}

// Returns 0 only for a verified run. 2 means the address, the name or the reading of the file
// failed; 1 covers the rest: a file over the size limit, a build without HTTP, a failed or refused
// sending, a rejected run and a wait that ran out.
int SubmitRun(const SubmitRequest& request) {
    std::string why;
    const std::string server = ServerBase(request.server, why);
    if (server.empty()) {
        Complain(why);
        return 2;
    }
    const std::string name = TrimmedName(request.name);
    // A name the server would refuse is refused here; the server checks it fully.
    if (name.empty() || name.find_first_of("\t\r\n") != std::string::npos) {
        Complain("--name must hold at least one character that is not a space, and no tab or line "
                 "break");
        return 2;
    }
    std::string body;
    bool tooLong = false;
    if (!platform::ReadFileBytes(request.file, MaxSubmittedReplayBytes, body, tooLong, why)) {
        if (tooLong) {
            // The size is written out in the text and does not follow MaxSubmittedReplayBytes:
            // change both together.
            Complain(request.file + " is larger than a server takes (4 MiB)");
            return 1;
        }
        Complain("cannot read " + request.file + ": " + why);
        return 2;
    }
    if (!platform::HttpAvailable()) {
        Complain("this build cannot send runs");
        return 1;
    }

    platform::HttpRequest post;
    post.method = "POST";
    // The name may hold spaces or marks such as &, so it is escaped; the server part was already
    // checked by ServerBase.
    post.url = server + "/api/runs?name=" + platform::UrlEscape(name);
    post.headers = {{"Content-Type", "text/plain; charset=utf-8"}, {"Accept", "application/json"}};
    const std::string token = KeptToken(server, name);
    if (!token.empty()) post.headers.emplace_back("Authorization", "Bearer " + token);
    post.body = body;
    post.timeoutSeconds = 120;
    Say("Sending " + request.file + " to " + server + " as '" + Printable(name) + "'...");
    const platform::HttpAnswer sent = platform::SendHttp(post);
    if (!sent.reached) {
        Complain("could not reach the server at " + server + ": " + Printable(sent.error));
        return 1;
    }
    if (sent.status != 202 && sent.status != 200 && sent.status != 201) {
        Complain(Refusal(sent, name));
        return 1;
    }
    const Json accepted = Parse(sent.body);
    const long long id = Number(accepted, "id");
    // Without an id there is nothing to ask a verdict for. The answer's start is shown instead,
    // cut before it is cleaned.
    if (id <= 0) {
        Complain("the server's answer names no run: " + Printable(sent.body.substr(0, 200)));
        return 1;
    }
    // With no token in the answer the token file is left alone. Whatever happens to a token here,
    // the run is already taken, so the polling below still follows and decides the exit code.
    const std::string newToken = Text(accepted, "token");
    if (!newToken.empty()) {
        if (!PlainToken(newToken)) {
            Complain("the server sent a token that cannot be kept; runs under this name will be "
                     "refused");
        } else if (KeepToken(server, name, newToken)) {
            Say("The name '" + Printable(name) + "' is now yours on this server; its token is kept in " +
                TokenFile() + " (keep that file: runs under the name need it).");
        } else {
            // Shown once, to the player alone, so the name is not lost with it.
            Say("The name '" + Printable(name) +
                "' is now yours on this server, but its token could not be kept in the player's "
                "folder. Keep it yourself: " + newToken);
        }
    }
    Say("Run " + std::to_string(id) + " was taken; the server plays it back to check it.");

    // The verdict: asked for once a second, with a progress line.
    const bool terminal = platform::StandardOutputIsTerminal();
    const int started = platform::NowMs();
    // -1 makes the first pass print at 0 s, as 0 / 10 differs from it. After that, output that is
    // not a terminal gets a line only when the tens change: 9 s is still 0, 10 s is 1.
    int lastSaid = -1;
    for (;;) {
        platform::HttpRequest get;
        get.url = server + "/api/runs/" + std::to_string(id);
        get.headers = {{"Accept", "application/json"}};
        get.timeoutSeconds = 30;
        const platform::HttpAnswer answer = platform::SendHttp(get);
        const int waited = platform::ClockDiff(platform::NowMs(), started) / 1000;
        // A run still without a verdict, an unreached server, 503 and 429 all fall through to the
        // wait below, since the run itself is already taken. Another status ends the polling.
        if (answer.reached && answer.status == 200) {
            const Json run = Parse(answer.body);
            const std::string status = Text(run, "status");
            if (status == "verified" || status == "rejected") {
                // The progress line has no line break and is redrawn in place, so it is wiped
                // before the result is printed over it.
                if (terminal) std::fputs("\r\033[K", stdout);
                if (status == "verified") {
                    Say(VerifiedLine(run));
                    return 0;
                }
                std::string reason = Printable(Text(run, "reason"));
                if (reason.empty()) reason = "no reason given";
                Say("Rejected: " + reason);
                return 1;
            }
        } else if (answer.reached && answer.status != 503 && answer.status != 429) {
            Complain("asking for the verdict: " + Refusal(answer, name));
            return 1;
        }
        // Tested after the request, so the server is asked at least once even with a wait of 0. A
        // slow answer can carry the wait past the limit, which is why the message gives the time
        // really waited.
        if (waited >= request.waitSeconds) {
            if (terminal) std::fputs("\r\033[K", stdout);
            Complain("no verdict after " + std::to_string(waited) + " s; run " +
                     std::to_string(id) + " stays sent: see " + server + "/api/runs/" +
                     std::to_string(id));
            return 1;
        }
        if (terminal) {
            std::printf("\rWaiting for the verdict on run %lld... %d s", id, waited);
            std::fflush(stdout);
        } else if (waited / 10 != lastSaid) {
            lastSaid = waited / 10;
            Say("Waiting for the verdict on run " + std::to_string(id) + "... " +
                std::to_string(waited) + " s");
        }
        // The pause comes on top of the time the request itself took.
        platform::SleepMs(request.pollMs);
    }
}
