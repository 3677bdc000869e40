// The server's whole configuration, parsed once from the command line and passed down.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace server {

// One game binary that verifies the runs of one game version.
struct GameEntry {
    std::string version;     // empty until asked of the binary (a plain --game PATH)
    std::string path;        // absolute
    std::string dataFolder;  // the run tree it is given with --data
};

enum class SandboxChoice { Auto, Bubblewrap, None };

struct Config {
    std::string dataFolder;  // the server's own files (the SQLite database)
    std::string database;    // a postgresql:// URL, or empty for SQLite in dataFolder
    std::string listen = "127.0.0.1";
    int port = 8080;
    std::vector<GameEntry> games;
    int workers = 1;
    bool trustForwardedFor = false;
    SandboxChoice sandbox = SandboxChoice::Auto;
    std::string tempFolder = "/tmp";  // where each verification gets a fresh folder
    std::string siteFolder;           // the leaderboard's page and its files (/, /site/)
    std::string playFolder;           // the browser build (/play/), for watching runs

    // Limits.
    int64_t maxBody = 4 * 1024 * 1024;
    double submitRatePerMinute = 10;  // the token bucket's refill
    int submitBurst = 10;             // and its size
    int64_t maxPendingPerAddress = 5;
    int64_t maxQueue = 1000;
    int requestTimeoutSeconds = 10;
    int httpThreads = 64;
    int verifyTimeoutSeconds = 60;  // wall clock
    int verifyCpuSeconds = 60;
    int64_t verifyMemoryMiB = 1024;  // RLIMIT_DATA; 0 for none
    int verifyOpenFiles = 64;
    int64_t verifyFileSizeMiB = 16;
    int64_t verifyOutputBytes = 64 * 1024;
    int maxTries = 3;     // a run whose verification was cut off this often is rejected
    int64_t leaseMs = 0;  // 0: the wall-clock timeout and a margin
    int boardCacheMs = 1000;
};

// Parses the command line (argv[0] is the program). Returns false with `error` set for a bad
// line; `help` is set for --help. Finds the default game and data folders beside the program.
bool ParseConfig(int argc, const char* const* argv, Config& config, std::string& error, bool& help);

extern const char* const ServerUsage;

// A version as the replay's `game` line may carry it: 1-32 of [0-9A-Za-z.+~-].
bool ValidVersion(const std::string& version);

}  // namespace server
