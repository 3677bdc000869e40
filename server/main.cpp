// glowhop-server: the shared leaderboard. Players send replays; worker threads play each one
// with the game's own --verify and rank the score the simulation reaches.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "api.h"
#include "config.h"
#include "http.h"
#include "log.h"
#include "names.h"
#include "queue.h"
#include "rate_limit.h"
#include "store.h"
#include "verifier.h"

namespace {

using namespace server;

// Builds the server's parts, serves until stopped and returns the process's exit code. The locals
// refer to one another and are destroyed in reverse order, so the HTTP server and the workers go
// before the store and verifier they use; keep the declarations in this order.
int Run(const Config& config, Log& log) {
    // Signals are taken by one thread of their own (sigwait); every other thread blocks them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // New threads inherit this mask, so it must be set before the first one is started. A thread
    // that left SIGTERM unblocked could take it, and the process would end without the orderly
    // stop below.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then returns an error instead of killing the
    // process.
    signal(SIGPIPE, SIG_IGN);

    const NameRules names;
    Sandbox sandbox = Sandbox::None;
    std::string note, error;
    if (!ChooseSandbox(config.sandbox, config.tempFolder, sandbox, note, error)) {
        log.Line("glowhop-server: " + error);
        return 1;
    }
    log.Line(note);
    std::string database = config.database;
    if (database.empty()) {
        std::error_code made;
        // A folder that already exists is no error here, so a restart passes through.
        std::filesystem::create_directories(config.dataFolder, made);
        if (made) {
            log.Line("glowhop-server: the data folder " + config.dataFolder +
                     " cannot be made: " + made.message());
            return 1;
        }
        database = config.dataFolder + "/glowhop.db";
    }
    std::unique_ptr<Store> store;
    try {
        store = OpenStore(database);
    } catch (const std::exception& failure) {
        log.Line(std::string("glowhop-server: ") + failure.what());
        return 1;
    }
    log.Line(config.database.empty() ? "database: SQLite " + database : "database: PostgreSQL");
    for (const GameEntry& game : config.games) {
        log.Line("verifier for version " + game.version + ": " + game.path + " (data " +
                 game.dataFolder + ")");
    }
    const Verifier verifier(config, sandbox);
    Workers workers(config, *store, verifier, log);
    RateLimiter limiter(config.submitRatePerMinute, config.submitBurst);
    BoardCache boardCache(config.boardCacheMs);
    Api api{config, *store, names, limiter, boardCache};
    httplib::Server http;
    SetUpHttp(http, api, workers, log);
    // The port is bound before the workers start, so a server that cannot listen exits without
    // having taken a run from the queue.
    const int port = BindServer(http, config.listen, config.port);
    if (port <= 0) {
        log.Line("glowhop-server: cannot listen on " + config.listen + " port " +
                 std::to_string(config.port));
        return 1;
    }
    workers.Start();
    std::atomic<bool> signalled{false};
    std::atomic<bool> done{false};
    std::thread signals([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        signalled = true;
        if (!done)
            log.Line(std::string("stopping (") + (signal == SIGINT ? "SIGINT" : "SIGTERM") + ")");
        // Until the listening loop has seen it: a signal may come before the loop begins.
        while (!done) {
            // Repeated every 10 ms until the main thread sets done, since a single stop could come
            // too early to have an effect.
            http.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    log.Line("listening on http://" + config.listen + ":" + std::to_string(port) + " with " +
             std::to_string(config.workers) + " workers");
    http.listen_after_bind();
    // Must be set before the wake-up below: it ends the signal thread's loop and keeps it from
    // logging a stop signal that nobody sent.
    done = true;
    // Ended without a signal: wake the signal thread so it can be joined.
    if (!signalled) pthread_kill(signals.native_handle(), SIGTERM);
    signals.join();
    // Comes after the listening loop has ended, so no handler is left to submit a run or nudge a
    // worker.
    workers.Stop();
    log.Line("stopped");
    return 0;
}

}  // namespace

// Exit codes: 0 after a normal stop or the help text, 1 when the server cannot start or fails, 2
// for bad arguments or a game that does not tell its version.
int main(int argc, char** argv) {
    Log log;
    Config config;
    std::string error;
    bool help = false;
    if (!ParseConfig(argc, argv, config, error, help)) {
        std::fprintf(stderr, "glowhop-server: %s\n%s", error.c_str(), ServerUsage);
        return 2;
    }
    if (help) {
        std::fputs(ServerUsage, stdout);
        return 0;
    }
    for (GameEntry& game : config.games) {
        // A version given in the configuration is taken as it is, and that game is not run to ask
        // for it.
        if (!game.version.empty()) continue;
        game.version = AskGameVersion(game.path, config.tempFolder);
        if (game.version.empty()) {
            std::fprintf(stderr, "glowhop-server: %s did not tell its version (--version)\n",
                         game.path.c_str());
            return 2;
        }
    }
    try {
        return Run(config, log);
    } catch (const std::exception& failure) {
        log.Line(std::string("glowhop-server: ") + failure.what());
        return 1;
    }
}
