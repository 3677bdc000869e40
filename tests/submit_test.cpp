// Sending a run to a shared leaderboard: the address and token-file rules, and `glowhop --submit`
// end to end against a stand-in server on 127.0.0.1 that answers as a leaderboard does.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/submit.h"
#include "test_support.h"

namespace {

// Each address goes through ServerBase, which returns the base that request paths are appended to,
// or an empty string with a reason in why. Trailing slashes are dropped, however many: "/board//"
// becomes "/board". A query, a space or a line break is refused, since the base becomes part of an
// HTTP request.
TEST(SubmitRules, ServerAddresses) {
    struct Case {
        const char* given;
        const char* base;  // empty: refused
    } cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://scores.example.org/", "https://scores.example.org"},
        {"https://scores.example.org/board//", "https://scores.example.org/board"},
        {"ftp://scores.example.org", ""},
        {"file:///etc/passwd", ""},
        {"scores.example.org", ""},
        {"http://", ""},
        {"http:///path", ""},
        {"http://host/a b", ""},
        {"http://host/?x=1", ""},
        {"http://host/\r\nX-Evil: 1", ""},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(ServerBase(c.given, why), c.base) << c.given;
        // The reason must be set exactly when the address is refused, so a caller may test either
        // one.
        EXPECT_EQ(why.empty(), c.base[0] != '\0') << c.given;
    }
}

// A kept line is server, tab, name, tab, token, and a lookup must match server and name whole.
TEST(SubmitRules, TokensAreKeptPerServerAndName) {
    std::vector<std::string> lines = {"http://a\tAnn\tabc", "http://b\tAnn\tdef", ""};
    EXPECT_EQ(FindNameToken(lines, "http://a", "Ann"), "abc");
    EXPECT_EQ(FindNameToken(lines, "http://b", "Ann"), "def");
    // "An" is only the beginning of "Ann", so a plain prefix match would wrongly find a token
    // here.
    EXPECT_EQ(FindNameToken(lines, "http://a", "An"), "");
    // Glued together with tabs, this server and name equal the whole first line, yet no token may
    // come out.
    EXPECT_EQ(FindNameToken(lines, "http://a", "Ann\tabc"), "");
    // The pair's old line goes, the new one is appended last, and the blank line is dropped, so
    // one pair never has two tokens.
    lines = WithNameToken(lines, "http://a", "Ann", "xyz");
    EXPECT_EQ(lines, (std::vector<std::string>{"http://b\tAnn\tdef", "http://a\tAnn\txyz"}));
    // A damaged line (a token with a space or a control character) is never sent.
    EXPECT_EQ(FindNameToken({"http://a\tAnn\tab c"}, "http://a", "Ann"), "");
    EXPECT_EQ(TrimmedName("  Ann Lee  "), "Ann Lee");
    EXPECT_EQ(TrimmedName("   "), "");
}

// One answer of the stand-in server.
struct Answer {
    std::string prefix;  // the request line's start it answers ("POST /api/runs", "GET /api/runs/5")
    int status;
    std::string body;
    std::string extraHeaders;  // whole lines, each ending in \r\n
};

// A leaderboard stand-in: answers requests in turn from a list (an answer whose prefix does not
// match the request is a 500), keeping every request it was sent.
class StandInServer {
public:
    explicit StandInServer(std::vector<Answer> answers) : answers_(std::move(answers)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, which getsockname reads back below, so tests
        // running side by side do not collide.
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        ::listen(listener_, 8);
        // The socket already listens here, so a client may connect as soon as the constructor
        // returns; it waits in the queue until Serve accepts it.
        thread_ = std::thread([this] { Serve(); });
    }
    // Shutting down the listener wakes a blocked accept, which then fails and ends Serve. The join
    // must follow that, or it could wait forever, and must finish before the members Serve uses
    // are destroyed.
    ~StandInServer() {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Returns a copy under the lock, as the server thread may still be appending. A request is
    // stored before its answer is sent, so a client that has its answer is already in the list.
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    // Handles one connection at a time and one request on each; the reply's "Connection: close"
    // tells the client not to reuse it.
    void Serve() {
        while (!stop_) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[65536];
            // wanted is the full size of the request, known only once the blank line ending the
            // head has arrived.
            size_t headEnd = std::string::npos, wanted = 0;
            // TCP may deliver a request in pieces, so reading goes on until head and body are
            // complete. If the client closes early, what came is still recorded and answered.
            while (true) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                request.append(buffer, static_cast<size_t>(got));
                if (headEnd == std::string::npos) {
                    headEnd = request.find("\r\n\r\n");
                    if (headEnd != std::string::npos) {
                        const size_t length = request.find("Content-Length: ");
                        // With the head ending at 100 and a Content-Length of 44, wanted is 100 +
                        // 4 + 44 = 148. A missing header gives npos, which is not below headEnd,
                        // so the body counts as empty. 16 is the length of "Content-Length: ".
                        wanted = headEnd + 4 +
                                 (length < headEnd ? std::stoul(request.substr(length + 16)) : 0);
                    }
                }
                if (headEnd != std::string::npos && request.size() >= wanted) break;
            }
            Answer answer{"", 500, "{\"error\":\"unexpected request\"}", ""};
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
                if (next_ < answers_.size() && request.compare(0, answers_[next_].prefix.size(),
                                                               answers_[next_].prefix) == 0) {
                    // Only a matching request uses up an answer; after a mismatch the same answer
                    // stays next in line.
                    answer = answers_[next_++];
                }
            }
            // The length is computed from the body, so cases need not state it. MSG_NOSIGNAL below
            // keeps a client that hung up from ending the test process with SIGPIPE.
            const std::string reply = "HTTP/1.1 " + std::to_string(answer.status) +
                                      " X\r\nContent-Type: application/json\r\nContent-Length: " +
                                      std::to_string(answer.body.size()) +
                                      "\r\nConnection: close\r\n" + answer.extraHeaders + "\r\n" +
                                      answer.body;
            ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    std::vector<Answer> answers_;
    size_t next_ = 0;
    int listener_ = -1;
    int port_ = 0;
    // Written by the destroying thread and read by the server thread, hence atomic.
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

const char* const VerifiedRun =
    R"({"id":5,"name":"Ann Lee","status":"verified","ranked":true,"rank":2,)"
    R"("verdict":{"ok":true,"difficulty":0,"score":12345,"levels_completed":4,"practice":false,)"
    R"("autoplay":false,"from_title":true}})";

class Submit : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = MakeLinkedRunTree("submit");
        replay_ = root_ + "/run.rpl";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // any command reads it.
        std::ofstream(replay_) << "glowhop-replay 2\ngame 0.1.0\n---\n10 end\n";
    }
    void TearDown() override { RemoveTree(root_); }
    // The name is in single quotes so its spaces survive the shell; it must not contain a single
    // quote itself. The server and file are unquoted and must be free of spaces.
    RunResult Send(const std::string& server, const std::string& name = "Ann Lee",
                   const std::string& file = "") {
        return RunCommand(std::string(GLOWHOP_BINARY) + " --data " + root_ + " --submit " +
                          (file.empty() ? replay_ : file) + " --server " + server + " --name '" +
                          name + "' 2>&1");
    }
    // Files/284 is a real folder in the temporary tree, so a file created there is removed with
    // it.
    std::string TokenFile() const { return root_ + "/Files/284/tokens.txt"; }
    std::string root_, replay_;
};

TEST_F(Submit, AFirstRunKeepsItsTokenAndTheNextOneSendsIt) {
    // The first three answers serve the first run (sent, still pending, verified), the last two
    // the second. The space ending each prefix pins the end of the request target, so "/api/runs/5
    // " cannot match run 50.
    StandInServer server({
        {"POST /api/runs?name=Ann%20Lee ", 202,
         R"({"id":5,"status":"pending","status_url":"/api/runs/5","token":"tok-1_x"})", ""},
        {"GET /api/runs/5 ", 200, R"({"id":5,"status":"pending"})", ""},
        {"GET /api/runs/5 ", 200, VerifiedRun, ""},
        {"POST /api/runs?name=Ann%20Lee ", 202, R"({"id":6,"status":"pending"})", ""},
        {"GET /api/runs/6 ", 200,
         R"({"id":6,"status":"rejected","reason":"it differs at frame 480"})", ""},
    });
    RunResult first = Send(server.Url(), "  Ann Lee ");
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("Verified: score 12,345 on Easy, 4 levels completed, rank 2"),
              std::string::npos)
        << first.output;
    // The name is stored trimmed, although it was given with spaces around it.
    EXPECT_EQ(ReadBytes(TokenFile()), server.Url() + "\tAnn Lee\ttok-1_x\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(TokenFile().c_str(), &info), 0);
    // Only the owner may read or write the file, because it holds a credential.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(first.output.find("tok-1_x"), std::string::npos) << "a kept token is never shown";

    RunResult second = Send(server.Url());
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.output.find("Rejected: it differs at frame 480"), std::string::npos)
        << second.output;

    const std::vector<std::string> requests = server.Requests();
    // Must stop the test on failure, since requests[3] is read below.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].find("Authorization"), std::string::npos);
    // The blank line in the searched text ties the file to the very start of the body.
    EXPECT_NE(requests[0].find("\r\n\r\nglowhop-replay 2\ngame 0.1.0\n---\n10 end\n"),
              std::string::npos)
        << "the file is sent byte for byte";
    // Requests 1 and 2 are the first run's status polls, so 3 is the second run's POST.
    EXPECT_NE(requests[3].find("Authorization: Bearer tok-1_x\r\n"), std::string::npos);
}

TEST_F(Submit, RefusalsAreSaidPlainly) {
    struct Case {
        Answer answer;
        const char* said;
    } cases[] = {
        {{"POST", 403, R"({"error":"the name is taken"})", ""}, "belongs to another player"},
        {{"POST", 409, R"({"error":"same run","id":3})", ""},
         "already on the board (run 3): the first sender keeps it"},
        {{"POST", 429, R"({"error":"slow down"})", "Retry-After: 30\r\n"},
         "try again in 30 seconds"},
        {{"POST", 422, R"({"error":"the first line is no replay's"})", ""},
         "does not take this file as a replay: the first line is no replay's"},
        {{"POST", 503, "", ""}, "cannot take runs right now (status 503)"},
        // A message meant to redraw the terminal reaches it without its escape character.
        {{"POST", 400, "{\"error\":\"bad \\u001b[2Jname\"}", ""}, "refused the run: bad  [2Jname"},
    };
    for (const Case& c : cases) {
        // A fresh server for each case, so its single answer and its request count belong to that
        // case alone.
        StandInServer server({c.answer});
        const RunResult result = Send(server.Url());
        EXPECT_EQ(result.exitCode, 1) << c.said;
        EXPECT_NE(result.output.find(c.said), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find('\x1b'), std::string::npos);
        // One request means the client does not retry by itself, not even after 429 or 503.
        EXPECT_EQ(server.Requests().size(), 1u) << c.said;
    }
    EXPECT_FALSE(std::ifstream(TokenFile()).good()) << "no token comes with a refusal";
}

TEST_F(Submit, WhatNeverReachesAServer) {
    // A port nobody listens on: taken and closed again.
    std::string closed;
    {
        StandInServer gone({});
        closed = gone.Url();
    }
    RunResult unreachable = Send(closed);
    EXPECT_EQ(unreachable.exitCode, 1);
    EXPECT_NE(unreachable.output.find("could not reach the server at " + closed),
              std::string::npos)
        << unreachable.output;

    // With no answers listed, any request would get a 500 but still be recorded, which the last
    // check relies on.
    StandInServer server({});
    RunResult missing = Send(server.Url(), "Ann", root_ + "/no-such.rpl");
    EXPECT_EQ(missing.exitCode, 2) << missing.output;
    EXPECT_NE(missing.output.find("cannot read"), std::string::npos) << missing.output;

    const std::string big = root_ + "/big.rpl";
    // One byte over the limit, the smallest size that must be refused.
    std::ofstream(big) << std::string(MaxSubmittedReplayBytes + 1, 'x');
    RunResult tooBig = Send(server.Url(), "Ann", big);
    EXPECT_EQ(tooBig.exitCode, 1);
    EXPECT_NE(tooBig.output.find("larger than a server takes"), std::string::npos);

    // A bad address and a blank name exit with 2, as the unreadable file does; the oversized file
    // and the unreachable server exit with 1.
    EXPECT_EQ(Send("file:///etc/passwd").exitCode, 2);
    EXPECT_EQ(Send(server.Url(), "   ").exitCode, 2);
    EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
