/*
 * Builds the server's Config from the command line and from what lies around the program on disk.
 * ParseConfig goes through the options left to right and stops at the first bad one with a
 * message. Only after the last option does it fill in the defaults that depend on other options or
 * on the program's folder, because options may come in any order. The games are checked last, so a
 * missing binary or data folder is reported at startup. The helpers resolve paths to absolute ones
 * and probe for folders without throwing.
 */
#include "config.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace server {

namespace fs = std::filesystem;

// The defaults named here are only text. The values in force are the initializers in Config and
// the fallbacks in ParseConfig, and the two must be kept in step by hand.
const char* const ServerUsage =
    "usage: glowhop-server [options]\n"
    "  --data DIR              the server's folder (the SQLite database); default server-data\n"
    "                          beside the program\n"
    "  --database URL          a PostgreSQL database (postgresql://...) instead of SQLite\n"
    "  --listen ADDRESS        the address to listen on (default 127.0.0.1)\n"
    "  --port P                the port (default 8080; 0 picks a free one)\n"
    "  --game [VERSION=]PATH   a game binary that verifies runs (repeatable, one a version; a\n"
    "                          plain PATH is asked its version); default the glowhop beside\n"
    "                          the program\n"
    "  --workers N             verification threads (default the number of cores)\n"
    "  --trust-forwarded-for   take the player's address from X-Forwarded-For (behind a proxy)\n"
    "  --sandbox auto|bwrap|none  run the verifier in bubblewrap (auto: where installed)\n"
    "  --temp DIR              where each verification gets its own folder (default /tmp)\n"
    "  --submit-rate N         submissions a minute one address may make (default 10)\n"
    "  --submit-burst N        and at once (default 10)\n"
    "  --max-pending N         runs one address may have waiting (default 5)\n"
    "  --max-queue N           runs waiting in all (default 1000)\n"
    "  --request-timeout S     seconds to read a request or write an answer (default 10)\n"
    "  --http-threads N        connections served at once (default 64)\n"
    "  --verify-timeout S      wall-clock seconds a verification may take (default 60)\n"
    "  --verify-cpu S          CPU seconds it may use (default 60)\n"
    "  --verify-memory MIB     its data size (default 1024; 0 for no limit)\n"
    "  --lease S               seconds a worker holds a run (default the timeout and 30)\n"
    "  --max-tries N           verifications cut off before a run is rejected (default 3)\n"
    "  --board-cache-ms MS     how long a leaderboard page is served from memory (default 1000)\n"
    "  --site DIR              the leaderboard's page (default site beside the program, else\n"
    "                          ../share/glowhop-server/site)\n"
    "  --play DIR              the browser build, to watch runs in (default ../build-web from\n"
    "                          the program's folder, else ../share/glowhop-server/play)\n"
    "  --help                  this text\n";

namespace {

// Eighteen digits at most always fit in an int64_t, so std::stoll cannot throw. Signs and blanks
// are refused, so "-1" fails as not a number rather than as out of range. `value` may hold an
// out-of-range number when the result is false.
bool ParseNumber(const std::string& text, int64_t low, int64_t high, int64_t& value) {
    if (text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::stoll(text);
    return value >= low && value <= high;
}

// Asks the kernel through /proc for the running binary, so the answer depends neither on the
// working directory nor on how argv[0] was written. It is empty when the link cannot be read.
std::string ExecutableFolder() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

// Relative paths are fixed against the working directory of this moment. The clean-up works on the
// text alone: with /srv as the working directory, "data/../db" becomes "/srv/db" whether or not
// "data" exists or is a link.
std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return (error ? fs::path(path) : absolute).lexically_normal().string();
}

// The run tree a game binary finds beside itself when no --data is given: "run" in a build
// tree, ../share/games/glowhop once installed.
std::string GameDataBeside(const std::string& game) {
    // For /opt/glowhop/bin/glowhop the candidates are /opt/glowhop/bin/run and
    // /opt/glowhop/share/games/glowhop, in that order.
    const fs::path folder = fs::path(game).parent_path();
    for (const fs::path& candidate :
         {folder / "run", folder / ".." / "share" / "games" / "glowhop"}) {
        std::error_code error;
        // The folder counts only with a "Files" folder inside, so an unrelated "run" is passed
        // over. The error_code form makes an unreadable path a plain no instead of an exception.
        if (fs::is_directory(candidate / "Files", error))
            return candidate.lexically_normal().string();
    }
    // ParseConfig takes the empty result as a fatal error.
    return std::string();
}

// The first of `candidates` that is a folder, else the last (a missing folder is no error: its
// routes answer 404 until it is made).
std::string FirstFolder(const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
        std::error_code error;
        if (fs::is_directory(candidate, error)) return AbsolutePath(candidate);
    }
    // Needs at least one candidate, since back() on an empty list is undefined.
    return AbsolutePath(candidates.back());
}

}  // namespace

bool ValidVersion(const std::string& version) {
    if (version.empty() || version.size() > 32) return false;
    for (const char c : version) {
        // Ranges are spelled out so that the locale plays no part. Neither '=' nor '/' is allowed,
        // which keeps VERSION=PATH unambiguous.
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                           (c >= 'a' && c <= 'z') || c == '.' || c == '+' || c == '~' || c == '-';
        if (!plain) return false;
    }
    return true;
}

// `config` is written as the options are read, so after a false result it is partly filled and not
// to be used. With `help` set the result is true, yet the defaults and game checks have not run,
// so the caller must look at `help` first.
bool ParseConfig(int argc, const char* const* argv, Config& config, std::string& error,
                 bool& help) {
    help = false;
    const std::string beside = ExecutableFolder();
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one worker.
    // A later --workers replaces this.
    config.workers = std::max(1u, std::thread::hardware_concurrency());
#ifdef GLOWHOP_SERVER_SANITIZED
    // The sanitizers' shadow memory counts as data: a game built with them beside this server
    // cannot start under a data limit.
    config.verifyMemoryMiB = 0;
#endif
    // Remembers whether --lease was given, as the default depends on a timeout that may come later
    // on the line.
    bool leaseGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = option + " needs a value";
                return false;
            }
            // Moves the loop's own index on, so the value is not read again as an option.
            out = argv[++i];
            // An empty value is refused because empty means "not given" further down, where the
            // folder defaults are filled in.
            if (out.empty()) {
                error = option + " must not be empty";
                return false;
            }
            return true;
        };
        // Takes any numeric field. The bounds passed below all fit the type of their field, so the
        // cast loses nothing; a new option must keep to that. On failure the field is left as it
        // was.
        auto number = [&](int64_t low, int64_t high, auto& out) {
            std::string text;
            if (!value(text)) return false;
            int64_t parsed = 0;
            if (!ParseNumber(text, low, high, parsed)) {
                error = option + " takes a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high) + ", not '" + text + "'";
                return false;
            }
            out = static_cast<std::remove_reference_t<decltype(out)>>(parsed);
            return true;
        };
        std::string text;
        bool ok = true;
        // Ends the parse at once: options after --help are not looked at, while a bad one before
        // it has already failed.
        if (option == "--help") {
            help = true;
            return true;
        } else if (option == "--data") {
            ok = value(text);
            config.dataFolder = AbsolutePath(text);
        } else if (option == "--database") {
            ok = value(config.database);
            // rfind with position 0 tests the prefix only. Both spellings of the scheme are
            // accepted.
            if (ok && config.database.rfind("postgresql://", 0) != 0 &&
                config.database.rfind("postgres://", 0) != 0) {
                error = "--database takes a postgresql:// URL (SQLite is the default, in --data)";
                ok = false;
            }
        } else if (option == "--listen") {
            ok = value(config.listen);
        } else if (option == "--port") {
            ok = number(0, 65535, config.port);
        } else if (option == "--game") {
            ok = value(text);
            GameEntry entry;
            const size_t equals = text.find('=');
            const size_t slash = text.find('/');
            // An '=' separates a version only when it comes before the first '/'. "1.2=/opt/g"
            // gives version "1.2" and path "/opt/g", while "./a=b/game" is a path as a whole.
            if (ok && equals != std::string::npos &&
                (slash == std::string::npos || equals < slash)) {
                entry.version = text.substr(0, equals);
                text = text.substr(equals + 1);
                // This also refuses "=PATH", whose version part is empty.
                if (!ValidVersion(entry.version)) {
                    error = "--game VERSION=PATH: '" + entry.version + "' is not a version";
                    ok = false;
                }
            }
            // "1.2=" gets past the check for an empty value, as the whole text is not empty, and
            // is caught here.
            if (ok && text.empty()) {
                error = "--game needs a path";
                ok = false;
            }
            entry.path = AbsolutePath(text);
            // Added even when `ok` is false; the check at the end of the loop body then gives up
            // on the whole configuration.
            config.games.push_back(entry);
        } else if (option == "--workers") {
            ok = number(1, 256, config.workers);
        } else if (option == "--trust-forwarded-for") {
            config.trustForwardedFor = true;
        } else if (option == "--sandbox") {
            ok = value(text);
            if (text == "auto") {
                config.sandbox = SandboxChoice::Auto;
            } else if (text == "bwrap") {
                config.sandbox = SandboxChoice::Bubblewrap;
            } else if (text == "none") {
                config.sandbox = SandboxChoice::None;
            } else if (ok) {
                error = "--sandbox takes auto, bwrap or none, not '" + text + "'";
                ok = false;
            }
        } else if (option == "--temp") {
            ok = value(text);
            config.tempFolder = AbsolutePath(text);
        } else if (option == "--submit-rate") {
            int64_t rate = 0;
            ok = number(1, 1000000, rate);
            config.submitRatePerMinute = static_cast<double>(rate);
        } else if (option == "--submit-burst") {
            ok = number(1, 1000000, config.submitBurst);
        } else if (option == "--max-pending") {
            ok = number(1, 1000000, config.maxPendingPerAddress);
        } else if (option == "--max-queue") {
            ok = number(1, 100000000, config.maxQueue);
        } else if (option == "--request-timeout") {
            ok = number(1, 3600, config.requestTimeoutSeconds);
        } else if (option == "--http-threads") {
            ok = number(1, 4096, config.httpThreads);
        } else if (option == "--verify-timeout") {
            ok = number(1, 86400, config.verifyTimeoutSeconds);
        } else if (option == "--verify-cpu") {
            ok = number(1, 86400, config.verifyCpuSeconds);
        } else if (option == "--verify-memory") {
            ok = number(0, 1048576, config.verifyMemoryMiB);
        } else if (option == "--lease") {
            int64_t seconds = 0;
            ok = number(1, 86400, seconds);
            // Given in seconds but kept in milliseconds: 90 becomes 90000.
            config.leaseMs = seconds * 1000;
            leaseGiven = true;
        } else if (option == "--max-tries") {
            ok = number(1, 100, config.maxTries);
        } else if (option == "--board-cache-ms") {
            // 0 is allowed, and BoardCache with a lifetime of 0 makes every page afresh.
            ok = number(0, 600000, config.boardCacheMs);
        } else if (option == "--site") {
            ok = value(text);
            config.siteFolder = AbsolutePath(text);
        } else if (option == "--play") {
            ok = value(text);
            config.playFolder = AbsolutePath(text);
        } else {
            error = "unknown option '" + option + "'";
            ok = false;
        }
        // The one exit for a bad option. The branches above may go on with an empty text after a
        // failure, but what they store is dropped here.
        if (!ok) return false;
    }
    // An empty folder means the option was not given, since an empty value is refused.
    if (config.dataFolder.empty()) config.dataFolder = AbsolutePath(beside + "/server-data");
    if (config.siteFolder.empty()) {
        config.siteFolder =
            FirstFolder({beside + "/site", beside + "/../share/glowhop-server/site"});
    }
    if (config.playFolder.empty()) {
        // A build tree's server serves the source tree's browser build.
        config.playFolder =
            FirstFolder({beside + "/../build-web", beside + "/../share/glowhop-server/play"});
    }
    // The version stays empty, as for a plain --game PATH, until the binary is asked.
    if (config.games.empty()) config.games.push_back({"", AbsolutePath(beside + "/glowhop"), ""});
    for (size_t i = 0; i < config.games.size(); ++i) {
        // A reference, because the data folder found below is written back into the list.
        GameEntry& game = config.games[i];
        // Checked now so that a wrong path stops the start rather than the first verification.
        if (access(game.path.c_str(), X_OK) != 0) {
            error = "the game " + game.path + " cannot be run";
            return false;
        }
        game.dataFolder = GameDataBeside(game.path);
        if (game.dataFolder.empty()) {
            error = "the game's data was not found beside " + game.path +
                    " (looked for run/Files and ../share/games/glowhop/Files)";
            return false;
        }
        for (size_t j = 0; j < i; ++j) {
            // Each game is compared with those before it, so a pair is checked once. Plain paths
            // have no version yet, so only versions named on the command line are compared.
            if (!game.version.empty() && config.games[j].version == game.version) {
                error = "--game " + game.version + " is given twice";
                return false;
            }
        }
    }
    // Longer than the timeout, so that a verification running to its limit ends while the worker
    // still holds the run. With the default 60 seconds this is (60 + 30) * 1000 = 90000 ms.
    if (!leaseGiven) config.leaseMs = (config.verifyTimeoutSeconds + 30) * int64_t{1000};
    return true;
}

}  // namespace server
