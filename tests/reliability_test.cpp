// Runs of the game binary with the player's settings file in odd states, and runs stopped from
// outside: nothing the player keeps is lost, and the log says what happened.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> LogOf(const std::string& files) {
    std::vector<std::string> lines;
    platform::ReadTextLines(files + "/Debug.txt", lines);
    return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The settings file in the states a player's machine leaves it in. The game runs as an ordinary
// user (root reads and writes every file, so as root the test drops to "nobody"), from a copy of
// the binary in a folder that user may enter.
TEST(SettingsFileStates, NothingThePlayerKeepsIsLost) {
    const bool root = geteuid() == 0;
    if (root && !fs::exists("/usr/bin/setpriv") && !fs::exists("/bin/setpriv")) {
        GTEST_SKIP() << "setpriv is missing: cannot run the game as an ordinary user";
    }
    const std::string sandbox = MakeTempFolder("settings_states");
    ASSERT_FALSE(sandbox.empty());
    fs::permissions(sandbox, fs::perms(0755));
    const std::string binary = sandbox + "/glowhop";
    fs::copy_file(GLOWHOP_BINARY, binary);
    fs::permissions(binary, fs::perms(0755));
    const std::string asUser = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";

    const std::string settings = "Width=1024\r\nHeight=768\r\nGlowy = 33\r\n";
    const std::string readLine = "\tRequested Resolution : 1024x768";
    enum class State { Unreadable, ReadOnly, Link, Folder, CarriageReturnsOnly, StaleTemporary };
    const struct {
        const char* what;
        State state;
        const char* logLine;  // the one line that says what became of the file, or ""
        bool read;            // its settings were read
        bool kept;            // its bytes are as they were; else it was written anew
    } cases[] = {
        {"unreadable", State::Unreadable,
         "\tSetup.ini could not be read: running on the defaults, the file is left as it is", false,
         true},
        {"read-only", State::ReadOnly, "\tSetup.ini is read-only: changes will not be saved", true,
         true},
        {"symbolic link", State::Link, "", true, false},
        {"folder", State::Folder, "\tSetup.ini is a folder: the settings will not be saved", false,
         true},
        {"carriage returns only", State::CarriageReturnsOnly, "", true, false},
        {"stale temporary file", State::StaleTemporary, "", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string start = sandbox + "/start", files = start + "/Files";
        fs::remove_all(start);
        fs::create_directories(files + "/Common");
        fs::create_directories(files + "/284");
        fs::permissions(start, fs::perms(0755));
        fs::permissions(files, fs::perms(0777));
        fs::permissions(files + "/284", fs::perms(0777));
        std::string file = files + "/Setup.ini";  // where the settings' bytes are
        std::string bytes = settings;
        switch (c.state) {
            case State::Unreadable:
                WriteBytes(file, bytes);
                fs::permissions(file, fs::perms::none);
                break;
            case State::ReadOnly:
                WriteBytes(file, bytes);
                fs::permissions(file, fs::perms(0444));
                break;
            case State::Link:
                fs::create_directory(files + "/keep");
                fs::permissions(files + "/keep", fs::perms(0777));
                file = files + "/keep/real.ini";
                WriteBytes(file, bytes);
                fs::create_symlink("keep/real.ini", files + "/Setup.ini");
                break;
            case State::Folder:
                fs::create_directory(file);
                bytes.clear();
                break;
            case State::CarriageReturnsOnly:
                bytes = "Width=1024\rHeight=768\rGlowy = 33\r";
                WriteBytes(file, bytes);
                break;
            case State::StaleTemporary:
                WriteBytes(file, bytes);
                WriteBytes(files + "/.Setup.ini.glowhop-tmp", "[Graphics]\r\nWid");
                fs::permissions(files + "/.Setup.ini.glowhop-tmp", fs::perms(0666));
                break;
        }
        if (c.state != State::Unreadable && c.state != State::ReadOnly &&
            c.state != State::Folder) {
            fs::permissions(file, fs::perms(0666));
        }
        const fs::perms modeBefore = fs::status(file).permissions();

        const RunResult run = RunCommand(asUser + binary + " --data " + start +
                                         " --headless --no-video --frames 5 2>&1");
        ASSERT_EQ(run.exitCode, 0) << run.output;

        const std::vector<std::string> log = LogOf(files);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "Play again, soon!!");
        for (const std::string& line :
             {std::string(cases[0].logLine), std::string(cases[1].logLine),
              std::string(cases[3].logLine)}) {
            EXPECT_EQ(Has(log, line), line == c.logLine) << line;
        }
        EXPECT_EQ(Has(log, readLine), c.read);
        EXPECT_EQ(fs::status(file).permissions(), modeBefore);
        EXPECT_FALSE(fs::exists(files + "/.Setup.ini.glowhop-tmp"));
        if (c.state == State::Folder) {
            EXPECT_TRUE(fs::is_directory(file));
        } else if (c.kept) {
            fs::permissions(file, fs::perms(0644));  // to look at it
            EXPECT_EQ(ReadBytes(file), bytes);
        } else {
            const std::string written = ReadBytes(file);
            EXPECT_EQ(written.rfind("[Graphics]\r\n", 0), 0u) << written;
            EXPECT_NE(written.find("\r\nGlowy = 33\r\n"), std::string::npos) << written;
        }
        if (c.state == State::Link) {
            EXPECT_TRUE(fs::is_symlink(files + "/Setup.ini"));
        }
    }
    RemoveTree(sandbox);
}

// A run of the binary in the background, as a player's terminal or session manager sees it.
class SignalledRun : public ::testing::Test {
  protected:
    void SetUp() override {
        root = MakeTempFolder("signals");
        ASSERT_FALSE(root.empty());
        // A run tree without its art: the run is about the signals.
        fs::create_directories(root + "/Files/Common");
        fs::create_directories(root + "/Files/284");
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        RemoveTree(root);
    }

    void Start(bool video) {
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const std::string data = root;
            std::vector<const char*> arguments = {GLOWHOP_BINARY, "--data", data.c_str(),
                                                  "--headless"};
            if (!video) arguments.push_back("--no-video");
            arguments.push_back(nullptr);
            // Never outlive the test, whatever ends it; say nothing into its output. A hang-up
            // ignored by whoever started the tests (nohup) must not be ignored here.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            signal(SIGHUP, SIG_DFL);
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execv(GLOWHOP_BINARY, const_cast<char* const*>(arguments.data()));
            _exit(127);
        }
    }

    // Waits (a generous while, against a hang) until the log says the title is about to run.
    void WaitForTheTitle() {
        for (int tries = 0; tries < 1200; ++tries) {
            if (Has(LogOf(root + "/Files"), "Finished Loading")) {
                // A few title frames, so the signal lands in the middle of the loop.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        FAIL() << "the title never came";
    }

    // The exit status, or -1 when the run has not ended within the while.
    int WaitForTheEnd() {
        for (int tries = 0; tries < 1200; ++tries) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    std::string root;
    pid_t pid = -1;
};

TEST_F(SignalledRun, InterruptTerminateAndHangUpCloseTheGameInOrder) {
    const struct {
        int signal;
        bool video;
    } cases[] = {{SIGINT, true},   {SIGINT, false}, {SIGTERM, true},
                 {SIGTERM, false}, {SIGHUP, true},  {SIGHUP, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.video ? " with video" : " no video"));
        fs::remove(root + "/Files/Setup.ini");
        fs::remove(root + "/Files/Debug.txt");
        Start(c.video);
        WaitForTheTitle();
        ASSERT_EQ(kill(pid, c.signal), 0);
        const int status = WaitForTheEnd();
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        const std::vector<std::string> log = LogOf(root + "/Files");
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "Play again, soon!!");
        EXPECT_EQ(ReadBytes(root + "/Files/Setup.ini").rfind("[Graphics]\r\n", 0), 0u);
    }
}

// The log is the one file that explains a crash: a kill at the title leaves its start-up and
// loading lines in it.
TEST_F(SignalledRun, AKillLeavesTheLogOfStartUpAndLoading) {
    Start(true);
    WaitForTheTitle();
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    const int status = WaitForTheEnd();
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::vector<std::string> log = LogOf(root + "/Files");
    ASSERT_GE(log.size(), 11u);
    EXPECT_EQ(log[0], "Quillan's Brisko Engine");
    EXPECT_EQ(log[10], "Loading");
    for (const char* line :
         {"\tSetup Loaded", "Starting Engine Test", "Engine Test Results", "Finished Loading"}) {
        EXPECT_TRUE(Has(log, line)) << line;
    }
}

}  // namespace
