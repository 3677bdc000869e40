// The leaderboard's page and the browser build served as static files by the real server
// process: each file with its type and headers, and every path that must find nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "server_process.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;

void Write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class Site : public ::testing::Test {
  protected:
    void SetUp() override {
        site_ = folder_.path() + "/site";
        play_ = folder_.path() + "/play";
        fs::create_directories(site_ + "/sub");
        fs::create_directories(site_ + "/folder.css");
        fs::create_directories(play_);
        Write(site_ + "/index.html", "<!doctype html><title>board</title>");
        Write(site_ + "/site.css", "body { color: cyan }");
        Write(site_ + "/site.js", "'use strict';");
        Write(site_ + "/icon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
        Write(site_ + "/.hidden", "secret: a dot file");
        Write(site_ + "/sub/deep.css", "secret: one folder down");
        Write(folder_.path() + "/outside.txt", "secret: beside the folder");
        // Links: one to a file of the folder, others leading out of it.
        EXPECT_EQ(symlink("site.css", (site_ + "/alias.css").c_str()), 0);
        EXPECT_EQ(symlink("../outside.txt", (site_ + "/out.css").c_str()), 0);
        EXPECT_EQ(symlink("/etc/passwd", (site_ + "/passwd.txt").c_str()), 0);
        EXPECT_EQ(symlink("sub/deep.css", (site_ + "/down.css").c_str()), 0);
        EXPECT_EQ(symlink(folder_.path().c_str(), (site_ + "/up").c_str()), 0);
        // A FIFO holds whoever opens it for reading until someone writes.
        EXPECT_EQ(mkfifo((site_ + "/fifo.css").c_str(), 0644), 0);
        Write(play_ + "/glowhop.html", "<!doctype html><title>game</title>");
        Write(play_ + "/glowhop.js", "var Module = {};");
        Write(play_ + "/glowhop.wasm", std::string("\0asm\1\0\0\0", 8));
        // Larger than any one read of the server's: it goes out in pieces.
        std::string data(3 * 1024 * 1024 + 17, '\0');
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7919) >> 5);
        Write(play_ + "/glowhop.data", data);
    }

    std::unique_ptr<ServerProcess> Start(std::vector<std::string> args,
                                         const std::string& log = "server.log") {
        auto server = std::make_unique<ServerProcess>(folder_.path(), args, log);
        EXPECT_TRUE(server->running()) << server->Log();
        return server;
    }

    TestFolder folder_;
    std::string site_, play_;
};

constexpr const char* SitePage = "<!doctype html><title>board</title>";

TEST_F(Site, PagesAndFilesComeWithTheirTypesAndHeaders) {
    auto server = Start({"--site", site_, "--play", play_});
    ASSERT_TRUE(server->running());
    auto client = server->Client();
    const struct {
        std::string path;
        std::string body;  // the file it serves
        std::string type;
        bool game;  // the game's page policy rather than the site's
    } cases[] = {
        {"/", SitePage, "text/html; charset=utf-8", false},
        {"/runs/17", SitePage, "text/html; charset=utf-8", false},
        {"/runs/999999999999999999", SitePage, "text/html; charset=utf-8", false},
        {"/site/index.html", SitePage, "text/html; charset=utf-8", false},
        {"/site/site.css", "body { color: cyan }", "text/css; charset=utf-8", false},
        {"/site/alias.css", "body { color: cyan }", "text/css; charset=utf-8", false},
        {"/site/site.js", "'use strict';", "text/javascript; charset=utf-8", false},
        {"/site/icon.svg", FileText(site_ + "/icon.svg"), "image/svg+xml", false},
        {"/play/glowhop.html", FileText(play_ + "/glowhop.html"), "text/html; charset=utf-8", true},
        {"/play/glowhop.js", FileText(play_ + "/glowhop.js"), "text/javascript; charset=utf-8",
         true},
        {"/play/glowhop.wasm", FileText(play_ + "/glowhop.wasm"), "application/wasm", true},
        {"/play/glowhop.data", FileText(play_ + "/glowhop.data"), "application/octet-stream", true},
    };
    for (const auto& c : cases) {
        auto result = client->Get(c.path.c_str());
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->status, 200) << c.path << ": " << result->body.substr(0, 200);
        EXPECT_TRUE(result->body == c.body) << c.path << ": " << result->body.size() << " bytes";
        EXPECT_EQ(result->get_header_value("Content-Type"), c.type) << c.path;
        EXPECT_EQ(result->get_header_value("X-Content-Type-Options"), "nosniff") << c.path;
        const std::string policy = result->get_header_value("Content-Security-Policy");
        EXPECT_NE(policy.find("connect-src 'self'"), std::string::npos) << c.path << ": " << policy;
        EXPECT_NE(policy.find("frame-ancestors"), std::string::npos) << c.path << ": " << policy;
        if (c.game) {
            EXPECT_NE(policy.find("script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval'"),
                      std::string::npos)
                << c.path << ": " << policy;
        } else {
            EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << policy;
            EXPECT_NE(policy.find("script-src 'self';"), std::string::npos) << policy;
            EXPECT_NE(policy.find("style-src 'self';"), std::string::npos) << policy;
            EXPECT_EQ(policy.find("unsafe"), std::string::npos) << policy;
        }
    }
    // The API keeps its own answers.
    EXPECT_EQ(Get(*client, "/healthz")["ok"], true);
    // One log line a file, with the size sent.
    const std::string log = server->Log();
    EXPECT_NE(log.find("GET /play/glowhop.data 200 " +
                       std::to_string(FileText(play_ + "/glowhop.data").size())),
              std::string::npos)
        << log;
}

TEST_F(Site, HostilePathsFindNothing) {
    auto server = Start({"--site", site_, "--play", play_});
    ASSERT_TRUE(server->running());
    auto client = server->Client();
    client->set_url_encode(false);  // each path goes out exactly as written
    const std::string tooLong = "/site/" + std::string(101, 'a');
    Write(site_ + "/" + std::string(101, 'a'), "secret: a name too long");
    const std::vector<std::string> paths = {
        "/site/../outside.txt",
        "/site/%2e%2e/outside.txt",
        "/site/%2E%2E%2Foutside.txt",
        "/site/..%2foutside.txt",
        "/site/..",
        "/site/.",
        "/site/",
        "/site/.hidden",
        "/site/%2ehidden",
        "/site/out.css",           // a link out of the folder
        "/site/passwd.txt",        // a link to elsewhere on the machine
        "/site/down.css",          // a link into a folder below
        "/site/up",                // a link to the folder above
        "/site/up%2foutside.txt",  //   and through it
        "/site/folder.css",        // a folder
        "/site/sub",
        "/site/sub/deep.css",  // two components
        "/site/sub%2fdeep.css",
        "/site/fifo.css",  // not a regular file
        "/site/missing.css",
        "/site/site.css/",
        "/site/site.css%00.txt",  // a NUL
        "/site/SITE.CSS",
        "/site//etc/passwd",
        "/site/%2fetc%2fpasswd",
        "/site/~",
        "/site/a%20b.css",
        "/site/%C3%A9.css",
        "/site/site.css%3fx",
        tooLong,
        "/play/../site/site.css",
        "/play/%2e%2e%2fsite%2fsite.css",
        "/play/.hidden",
        "/runs/0",
        "/runs/01",
        "/runs/-1",
        "/runs/abc",
        "/runs/1/replay",
        "/runs/",
        "/runs/9999999999999999999",  // over 18 digits
        "/index.html",                // the page only at / and /runs/ID
        "/favicon.ico",
        "/site.css",
    };
    for (const std::string& path : paths) {
        auto result = client->Get(path.c_str());
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 404) << path << ": " << result->body.substr(0, 200);
        EXPECT_EQ(result->body.find("secret"), std::string::npos) << path;
        EXPECT_EQ(result->body.find("root:"), std::string::npos) << path;
        const json body = json::parse(result->body, nullptr, false);
        EXPECT_TRUE(body.is_object() && body.contains("error")) << path << ": " << result->body;
    }
    // Still answering after all of them.
    EXPECT_EQ(Get(*client, "/healthz")["ok"], true);
    auto css = client->Get("/site/site.css");
    ASSERT_TRUE(css);
    EXPECT_EQ(css->status, 200);
}

TEST_F(Site, AMissingFolderIsNoErrorButFindsNothing) {
    // No browser build: the page is served, /play/ answers 404 with a message and the headers.
    auto server = Start({"--site", site_, "--play", folder_.path() + "/no-such-build"});
    ASSERT_TRUE(server->running());
    auto client = server->Client();
    auto page = client->Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    for (const char* path : {"/play/glowhop.html", "/play/glowhop.wasm"}) {
        auto game = client->Get(path);
        ASSERT_TRUE(game);
        EXPECT_EQ(game->status, 404) << path;
        EXPECT_EQ(game->get_header_value("Content-Type"), "application/json");
        EXPECT_EQ(game->get_header_value("X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(json::parse(game->body, nullptr, false), json({{"error", "no such file"}}))
            << game->body;
    }
    // A build made while the server runs is served from then on.
    fs::create_directories(folder_.path() + "/no-such-build");
    Write(folder_.path() + "/no-such-build/glowhop.html", "late");
    auto late = client->Get("/play/glowhop.html");
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 200);
    EXPECT_EQ(late->body, "late");

    // No site folder: the page is 404 too, the API is not affected.
    server.reset();
    server = Start({"--site", folder_.path() + "/no-such-site", "--play", play_}, "server2.log");
    ASSERT_TRUE(server->running());
    client = server->Client();
    for (const char* path : {"/", "/runs/1", "/site/site.css"}) {
        auto result = client->Get(path);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 404) << path;
        EXPECT_TRUE(json::parse(result->body, nullptr, false).contains("error")) << result->body;
    }
    EXPECT_EQ(Get(*client, "/healthz")["ok"], true);
}

TEST_F(Site, TheBuildsCopyOfThePageIsTheDefault) {
    // The build copies web/site/ beside the server, where it looks first.
    auto server = Start({});
    ASSERT_TRUE(server->running());
    auto client = server->Client();
    const fs::path source = fs::path(GLOWHOP_SOURCE_DIR) / "web" / "site";
    for (const auto& [path, file] : {std::pair<std::string, std::string>{"/", "index.html"},
                                     {"/site/index.html", "index.html"},
                                     {"/site/site.css", "site.css"},
                                     {"/site/site.js", "site.js"}}) {
        auto result = client->Get(path.c_str());
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 200) << path;
        EXPECT_TRUE(result->body == FileText((source / file).string())) << path;
    }
}

}  // namespace
}  // namespace servertest
