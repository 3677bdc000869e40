/*
 * Starts and drives a server as a child process, and builds the replays, requests and databases
 * the tests use. The ServerProcess constructor forks, sends the child's stderr to a log file and
 * polls that file until it names the port or the child ends; Client then connects to that port.
 * Replay wraps the instructions Answer builds, Post submits the result, and Decided polls through
 * Get for the outcome. pid_ and port_ carry the process's state: Wait resets both, after which
 * Signal does nothing.
 */
#include "server_process.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace servertest {

namespace fs = std::filesystem;

TestFolder::TestFolder() {
    std::string pattern = (fs::temp_directory_path() / "glowhop-server-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    // mkdtemp creates the folder with mode 0700; a server started as another user must be able to
    // enter it.
    chmod(path_.c_str(), 0755);
}

TestFolder::~TestFolder() {
    // With an error_code, remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code error;
    if (!path_.empty()) fs::remove_all(path_, error);
}

ServerProcess::ServerProcess(const std::string& folder, const std::vector<std::string>& args,
                             const std::string& logName, uid_t user)
    : logPath_(folder + "/" + logName) {
    std::vector<std::string> all = {GLOWHOP_SERVER_BINARY, "--data", folder + "/data", "--port",
                                    "0"};
    bool gameGiven = false, tempGiven = false;
    for (const std::string& arg : args) {
        gameGiven = gameGiven || arg == "--game";
        tempGiven = tempGiven || arg == "--temp";
    }
    if (!gameGiven) all.insert(all.end(), {"--game", std::string("0.1.0=") + GLOWHOP_FAKE_GAME});
    if (!tempGiven) {
        // The folders a killed server leaves behind go with the test's.
        fs::create_directories(folder + "/temp");
        // Set explicitly because the umask trims the mode create_directories gives; a server under
        // another user must be able to write here.
        chmod((folder + "/temp").c_str(), 01777);
        all.insert(all.end(), {"--temp", folder + "/temp"});
    }
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of `all`, which must not change from here until execv.
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Opened for appending and never truncated, so a second server in the same folder needs its
    // own log name: the search below takes the first listening line it finds. The copy dup2 makes
    // on descriptor 2 stays open across execv, while this one closes.
    const int log = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    pid_ = fork();
    if (pid_ == 0) {
        // A test that dies leaves no server behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(log, 2);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        // The group goes first, since after setuid the process may no longer have the right to
        // change it.
        if (user != 0 && (setgid(user) != 0 || setuid(user) != 0)) _exit(120);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output copied
        // from the test process; the parent sees the child end and leaves port_ at 0.
        _exit(127);
    }
    close(log);
    // Started once it says where it listens, failed once it has ended.
    const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)");
    for (;;) {
        std::smatch match;
        const std::string text = Log();
        if (std::regex_search(text, match, listening)) {
            port_ = std::stoi(match[1]);
            return;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child is reaped here, so its pid may be reused; -1 keeps the destructor and
            // Signal away from it.
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        Wait();
    }
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ServerProcess::Log() const { return FileText(logPath_); }

std::unique_ptr<httplib::Client> ServerProcess::Client() const {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client->set_read_timeout(120, 0);
    return client;
}

void ServerProcess::Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

int ServerProcess::Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    // A signal arriving in the test process can interrupt the wait, which is then simply repeated.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    port_ = 0;
    // SIGKILL is 9, so a killed server gives 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

std::string Replay(const std::string& instructions, const std::string& version) {
    return "glowhop-replay 2\ngame " + version + "\nset canvas 800x600\n---\n" + instructions +
           "\nend\n";
}

std::string Answer(int64_t score, const std::string& trace, int difficulty,
                   const std::string& canvas, bool practice) {
    // dump() without an indent writes the JSON on one line, so the answer stays a single
    // instruction line.
    return "fake answer " + json{{"ok", true},        {"version", "0.1.0"},
                                 {"canvas", canvas},  {"difficulty", difficulty},
                                 {"score", score},    {"levels_completed", 4},
                                 {"completed", true}, {"frames", 22000},
                                 {"continues", 0},    {"practice", practice},
                                 {"autoplay", false}, {"from_title", true},
                                 {"games_before", 0}, {"trace", trace}}
                                .dump();
}

std::string Trace(int n) {
    // Sixteen digits and the terminating NUL: Trace(26) gives 000000000000001a.
    char text[17];
    std::snprintf(text, sizeof text, "%016x", n);
    return text;
}

std::string Encode(const std::string& text) {
    std::string out;
    char hex[4];
    // Unsigned, because isalnum is undefined for negative values and %02X would print a
    // sign-extended byte. "Player 1" becomes Player%201.
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

httplib::Result Post(httplib::Client& client, const std::string& name, const std::string& body,
                     const std::string& token) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    return client.Post(("/api/runs?name=" + Encode(name)).c_str(), headers, body, "text/plain");
}

// Failures come back as JSON objects without the expected keys, so a caller's comparison fails
// instead of the helper. A body that is not JSON gives a discarded value.
json Get(httplib::Client& client, const std::string& path, int expectStatus) {
    auto result = client.Get(path.c_str());
    if (!result) return json{{"transport", httplib::to_string(result.error())}};
    json body = json::parse(result->body, nullptr, false);
    if (result->status != expectStatus) {
        return json{{"unexpected_status", result->status}, {"body", result->body}};
    }
    return body;
}

json Decided(httplib::Client& client, int64_t id) {
    for (;;) {
        json run = Get(client, "/api/runs/" + std::to_string(id));
        // A reply without a status, such as Get's error objects, also ends the polling, so a
        // failed request cannot loop forever.
        if (!run.contains("status") || run["status"] != "pending") return run;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

std::string PostgresAdminUrl() {
    const char* url = std::getenv("GLOWHOP_TEST_POSTGRES");
    return url ? url : "";
}

std::string NewPostgresDatabase() {
    // The pid separates test processes running at once, the counter the databases made within one:
    // glowhop_test_42_0, then glowhop_test_42_1.
    static std::atomic<int> made{0};
    const std::string admin = PostgresAdminUrl();
    const std::string name =
        "glowhop_test_" + std::to_string(getpid()) + "_" + std::to_string(made++);
    PGconn* connection = PQconnectdb(admin.c_str());
    PGresult* result = PQexec(connection, ("CREATE DATABASE " + name).c_str());
    // A failed connection needs no check of its own: PQexec then yields no successful result, and
    // ok is false.
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    PQfinish(connection);
    if (!ok) return std::string();
    // The admin URL names the cluster's postgres database: the new one replaces it.
    const size_t query = admin.find('?');
    // Searches backwards from the query, so slashes inside it are not taken for the path's:
    // /postgres?host=/tmp becomes /glowhop_test_42_0?host=/tmp.
    const size_t slash = admin.rfind('/', query == std::string::npos ? admin.size() : query);
    return admin.substr(0, slash + 1) + name +
           (query == std::string::npos ? std::string() : admin.substr(query));
}

}  // namespace servertest
