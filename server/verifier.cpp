/*
 * Judges a submitted run by replaying it with the game binary of its version and reading the one
 * line that prints. Verify writes the replay into a temporary folder, builds the command, with
 * bwrap in front when a sandbox was chosen, and hands it to RunLimited, which forks, applies the
 * limits and gathers the output. What comes back is turned into a verdict by ReadVerdict, or into
 * a reason when the child ended badly. ChooseSandbox and AskGameVersion use the same RunLimited
 * for short trial runs. Folders, descriptors and the child are cleaned up by destructors, so every
 * early return leaves nothing running or open.
 */
#include "verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

namespace server {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// FindBubblewrap takes the first of these it may execute. They are full paths because execve does
// not search PATH.
const char* const BubblewrapPaths[] = {"/usr/bin/bwrap", "/bin/bwrap"};

// A fresh folder of its own for one child, removed with everything in it afterwards.
class TempFolder {
  public:
    // The folder may fail to be made; path() is then empty, and callers have to test it before
    // use.
    explicit TempFolder(const std::string& parent) {
        // mkdtemp writes the final name over the six X's in place, so the pattern has to be a
        // writable string.
        std::string pattern = parent + "/glowhop-verify-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempFolder() {
        if (path_.empty()) return;
        // The error_code form does not throw on a file that cannot be removed, which matters
        // inside a destructor.
        std::error_code error;
        fs::remove_all(path_, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    // Empty when no folder was made, and then the destructor removes nothing.
    std::string path_;
};

// A file descriptor closed when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // May be called before the destructor. Setting -1 makes the second call do nothing, where
    // closing the old number again could hit a descriptor opened since.
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

  private:
    // Below 0 means there is nothing to close.
    int fd_;
};

// The child: waited for when it goes, killed first (its whole process group) if still running.
class ChildProcess {
  public:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    // Does nothing after a successful Wait. Otherwise it kills and then blocks until the child is
    // reaped, so no zombie stays behind; a signal that interrupts waitpid only repeats the call.
    ~ChildProcess() {
        if (pid_ <= 0) return;
        Kill();
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void Kill() {
        if (pid_ > 0) {
            // The negative number addresses the child's process group, which takes in what the
            // child started. The second kill covers the moment before the child has reached
            // setpgid and has no group of its own.
            kill(-pid_, SIGKILL);
            kill(pid_, SIGKILL);
        }
    }
    // The status once it has ended, waiting until `deadline`; false if it is still running.
    bool Wait(Clock::time_point deadline, const std::atomic<bool>& stop, int& status) {
        for (;;) {
            // WNOHANG makes waitpid return 0 at once while the child runs, so the deadline and
            // `stop` can be looked at between tries.
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                // The number may be given to another process once the child is reaped; -1 keeps
                // Kill and the destructor from signalling it.
                pid_ = -1;
                return true;
            }
            if (done < 0 && errno != EINTR) {
                pid_ = -1;
                status = 0;
                return true;
            }
            // Checked after waitpid, so a child that has already ended is still reported as ended
            // when the deadline has just passed.
            if (Clock::now() >= deadline || stop) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

  private:
    // The child to kill and reap, or -1 when none is left.
    pid_t pid_;
};

// Sets the soft and the hard limit alike, so an unprivileged child cannot raise its own limit
// again. Limits survive execve and pass to further children, so they also reach a game started
// through bwrap.
void SetLimit(int resource, rlim_t value) {
    struct rlimit limit = {value, value};
    setrlimit(resource, &limit);
}

}  // namespace

// Reads the child's output until it ends, then collects its status, both under one deadline. Each
// return after the fork passes through ChildProcess, which kills and reaps a child still running.
// `outcome.kind` stays StartFailed on the returns before that.
ChildOutcome RunLimited(const std::vector<std::string>& argv, const std::string& folder,
                        const ChildLimits& limits, const std::atomic<bool>& stop) {
    ChildOutcome outcome;
    // Everything the child needs is made before the fork: between fork and exec it may only
    // make system calls.
    std::vector<char*> args;
    // The pointers lead into the strings of `argv`, which has to stay unchanged until execve. The
    // cast is there for execve's signature only.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    char* environment[] = {nullptr};
    int pipeFds[2];
    // O_CLOEXEC keeps a child forked by another thread from inheriting the write end, which would
    // hold back the end of output here.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        outcome.problem = "no pipe for the verifier's answer";
        return outcome;
    }
    Descriptor readEnd(pipeFds[0]);
    Descriptor writeEnd(pipeFds[1]);
    Descriptor nullFd(open("/dev/null", O_RDWR | O_CLOEXEC));
    // Taken before the fork, so that the child can compare it with getppid().
    const pid_t server = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        outcome.problem = "the verifier could not be started (fork failed)";
        return outcome;
    }
    if (pid == 0) {
        // The child dies with the server: a verification outlives no server killed mid-way
        // (the run's lease passes, and another server verifies it again).
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != server) _exit(125);  // it died before the line above
        // A group of its own lets Kill reach the child and its descendants without touching the
        // server's group.
        setpgid(0, 0);
        if (chdir(folder.c_str()) != 0) _exit(126);
        // The copies made by dup2 do not carry O_CLOEXEC, so 0, 1 and 2 stay open across execve
        // while the originals go.
        dup2(nullFd.get(), 0);
        dup2(writeEnd.get(), 1);
        dup2(nullFd.get(), 2);
        // Closes whatever else the server had open, such as files without O_CLOEXEC. It has to
        // follow the dup2 calls, which still need the originals.
        close_range(3, ~0U, 0);
        SetLimit(RLIMIT_CPU, static_cast<rlim_t>(limits.cpuSeconds));
        // A `dataBytes` of 0 means no limit; passed on as it is, it would allow no data at all.
        if (limits.dataBytes > 0) SetLimit(RLIMIT_DATA, static_cast<rlim_t>(limits.dataBytes));
        SetLimit(RLIMIT_NOFILE, static_cast<rlim_t>(limits.openFiles));
        SetLimit(RLIMIT_FSIZE, static_cast<rlim_t>(limits.fileBytes));
        SetLimit(RLIMIT_CORE, 0);
        execve(args[0], args.data(), environment);
        // Reached only when execve fails. _exit leaves out the exit handlers and the buffered
        // output copied from the server; 125, 126 and 127 tell the three failing steps apart.
        _exit(127);
    }
    ChildProcess child(pid);
    // While the server held its own copy of the write end, read would not report the end of output
    // after the child is gone.
    writeEnd.Close();
    // Counted on the steady clock, so a change of the system time neither shortens nor stretches
    // it.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits.timeoutSeconds);
    char buffer[4096];
    for (;;) {
        if (stop) {
            outcome.kind = ChildOutcome::Kind::Stopped;
            return outcome;  // the child is killed on the way out
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Whole milliseconds, rounded towards zero: with 0.4 ms left this is already a timeout.
        if (left.count() <= 0) {
            outcome.kind = ChildOutcome::Kind::TimedOut;
            return outcome;
        }
        pollfd wait = {readEnd.get(), POLLIN, 0};
        // Waits at most 100 ms at a time so that `stop` is noticed soon: with 5000 ms left it
        // polls for 100, with 37 left for 37.
        const int ready = poll(&wait, 1, static_cast<int>(std::min<int64_t>(left.count(), 100)));
        if (ready < 0 && errno != EINTR) break;
        // Nothing to read yet, or a signal came in; the top of the loop looks at `stop` and the
        // deadline again.
        if (ready <= 0) continue;
        const ssize_t got = read(readEnd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // the end of its output
        outcome.output.append(buffer, static_cast<size_t>(got));
        // Exactly `outputBytes` is still accepted: with the default of 65536, byte 65537 is the
        // one too many. The test follows each read, so memory use goes past the limit by less than
        // one buffer.
        if (static_cast<int64_t>(outcome.output.size()) > limits.outputBytes) {
            outcome.kind = ChildOutcome::Kind::OutputTooLong;
            return outcome;
        }
    }
    // The output can end before the process does, for a child may close its stdout and run on. The
    // same deadline therefore covers this wait too.
    int status = 0;
    if (!child.Wait(deadline, stop, status)) {
        // Wait gives false for both causes, so `stop` is asked again to tell them apart.
        outcome.kind = stop ? ChildOutcome::Kind::Stopped : ChildOutcome::Kind::TimedOut;
        return outcome;
    }
    if (WIFSIGNALED(status)) {
        outcome.kind = ChildOutcome::Kind::Signalled;
        outcome.code = WTERMSIG(status);
    } else {
        outcome.kind = ChildOutcome::Kind::Exited;
        outcome.code = WEXITSTATUS(status);
    }
    return outcome;
}

namespace {

// Returns an empty string when neither path can be executed.
std::string FindBubblewrap() {
    for (const char* path : BubblewrapPaths) {
        if (access(path, X_OK) == 0) return path;
    }
    return std::string();
}

// The system's programs and libraries, read-only; merged-/usr links kept as links.
void SystemMounts(std::vector<std::string>& args) {
    // Bubblewrap carries out its mount options in the order given.
    args.insert(args.end(), {"--ro-bind", "/usr", "/usr"});
    for (const char* top : {"/bin", "/sbin", "/lib", "/lib64", "/lib32", "/libx32"}) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(top, error);
        if (error || !fs::exists(status)) continue;
        if (fs::is_symlink(status)) {
            // Where /bin is a link to usr/bin, this adds `--symlink usr/bin /bin`; the link then
            // resolves to the /usr bound above. A top folder that does not exist is left out, as
            // --ro-bind would fail on it.
            args.insert(args.end(), {"--symlink", fs::read_symlink(top, error).string(), top});
        } else {
            args.insert(args.end(), {"--ro-bind", top, top});
        }
    }
    for (const char* file : {"/etc/ld.so.cache", "/etc/ld.so.conf", "/etc/ld.so.conf.d"}) {
        // The -try form skips a source that is missing, so these need no test beforehand.
        args.insert(args.end(), {"--ro-bind-try", file, file});
    }
}

// bwrap and its arguments up to the program it runs: nothing shared (no network), the program
// and its data read-only, a private /tmp, and the job's folder the only one it can write.
std::vector<std::string> BubblewrapArgs(const std::string& bwrap, const std::string& program,
                                        const std::string& data, const std::string& work) {
    std::vector<std::string> args = {bwrap, "--unshare-all", "--die-with-parent", "--new-session"};
    SystemMounts(args);
    // The empty /tmp has to come before the binds below: mounted later, it would hide a work
    // folder that lies under /tmp.
    args.insert(args.end(), {"--proc", "/proc", "--dev", "/dev", "--tmpfs", "/tmp"});
    args.insert(args.end(), {"--ro-bind", program, program});
    if (!data.empty()) args.insert(args.end(), {"--ro-bind", data, data});
    // Each folder appears inside under its outside path, so the same arguments work with and
    // without the sandbox. The `--` ends bwrap's own options; the caller appends the program and
    // its arguments after it.
    args.insert(args.end(), {"--bind", work, work, "--chdir", work, "--"});
    return args;
}

}  // namespace

// Returns false only when bubblewrap was demanded and cannot be used. With any other choice, a
// missing or failing bwrap leads to running without it, and `note` tells why.
bool ChooseSandbox(SandboxChoice choice, const std::string& tempFolder, Sandbox& sandbox,
                   std::string& note, std::string& error) {
    sandbox = Sandbox::None;
    if (choice == SandboxChoice::None) {
        note = "verifying without a sandbox (--sandbox none)";
        return true;
    }
    const std::string bwrap = FindBubblewrap();
    std::string why;
    if (bwrap.empty()) {
        why = "bwrap is not installed";
    } else {
        // One trial run: bubblewrap needs user namespaces, which a container may not allow.
        TempFolder work(tempFolder);
        std::vector<std::string> args = BubblewrapArgs(bwrap, "/usr/bin/true", "", work.path());
        args.push_back("/usr/bin/true");
        const std::atomic<bool> never{false};
        // Without a work folder the default outcome, StartFailed, stands in for the trial and
        // counts as a failure. The trial runs under the default ChildLimits.
        const ChildOutcome trial =
            work.path().empty() ? ChildOutcome{} : RunLimited(args, work.path(), {}, never);
        if (trial.kind == ChildOutcome::Kind::Exited && trial.code == 0) {
            sandbox = Sandbox::Bubblewrap;
            note = "verifying inside bubblewrap (" + bwrap + ")";
            return true;
        }
        why = "bwrap does not work here";
    }
    if (choice == SandboxChoice::Bubblewrap) {
        error = "--sandbox bwrap: " + why;
        return false;
    }
    note = "verifying without a sandbox: " + why;
    return true;
}

// Runs the binary without a sandbox and under a 20 second limit. Failure to start, a timeout, a
// nonzero exit and an unexpected line all give the same empty string.
std::string AskGameVersion(const std::string& path, const std::string& tempFolder) {
    TempFolder work(tempFolder);
    if (work.path().empty()) return std::string();
    ChildLimits limits;
    limits.timeoutSeconds = 20;
    const std::atomic<bool> never{false};
    const ChildOutcome outcome = RunLimited({path, "--version"}, work.path(), limits, never);
    if (outcome.kind != ChildOutcome::Kind::Exited || outcome.code != 0) return std::string();
    // With no newline, find gives npos and the whole output is the line. "glowhop 0.1.0\n" becomes
    // "glowhop 0.1.0", and without the prefix of 8 characters "0.1.0".
    std::string line = outcome.output.substr(0, outcome.output.find('\n'));
    const std::string prefix = "glowhop ";
    if (line.rfind(prefix, 0) != 0) return std::string();
    const std::string version = line.substr(prefix.size());
    return ValidVersion(version) ? version : std::string();
}

// Starts from Rejected and turns to Verified only at the very end, so each early return is a
// refusal and only has to set its reason.
VerifyOutcome ReadVerdict(const std::string& output) {
    VerifyOutcome outcome;
    outcome.kind = VerifyOutcome::Kind::Rejected;
    const size_t end = output.find('\n');
    const std::string line = output.substr(0, end);
    // Blanks and newlines after the first line are allowed; any other character there makes it
    // more than one line.
    if (end != std::string::npos && output.find_first_not_of(" \r\n\t", end) != std::string::npos) {
        outcome.reason = "the verifier's answer was more than one line";
        return outcome;
    }
    nlohmann::json answer;
    try {
        answer = nlohmann::json::parse(line);
    } catch (const nlohmann::json::exception&) {
        outcome.reason = "the verifier's answer was not JSON";
        return outcome;
    }
    // The type is tested before the value is read, because get<bool>() throws on a number or a
    // string.
    if (!answer.is_object() || !answer.contains("ok") || !answer["ok"].is_boolean()) {
        outcome.reason = "the verifier's answer had no \"ok\"";
        return outcome;
    }
    if (!answer["ok"].get<bool>()) {
        const auto reason = answer.find("reason");
        outcome.reason =
            reason != answer.end() && reason->is_string() && !reason->get<std::string>().empty()
                ? reason->get<std::string>()
                : "the verifier refused the run without a reason";
        const auto frame = answer.find("frame");
        // The frame is added only if the reason does not speak of one already: "input differs"
        // with frame 120 becomes "input differs (frame 120)".
        if (frame != answer.end() && frame->is_number_integer() && frame->get<int64_t>() > 0 &&
            outcome.reason.find("frame") == std::string::npos) {
            outcome.reason += " (frame " + std::to_string(frame->get<int64_t>()) + ")";
        }
        return outcome;
    }
    auto text = [&](const char* key, std::string& out) {
        const auto found = answer.find(key);
        if (found == answer.end() || !found->is_string()) return false;
        out = found->get<std::string>();
        return true;
    };
    // The JSON may hold an unsigned number above INT64_MAX, which turns negative on conversion. As
    // each `low` passed below is 0, such a number is refused: 18446744073709551615 arrives as -1.
    auto whole = [&](const char* key, int64_t low, int64_t high, int64_t& out) {
        const auto found = answer.find(key);
        if (found == answer.end() || !found->is_number_integer()) return false;
        out = found->get<int64_t>();
        return out >= low && out <= high;
    };
    auto flag = [&](const char* key, bool& out) {
        const auto found = answer.find(key);
        if (found == answer.end() || !found->is_boolean()) return false;
        out = found->get<bool>();
        return true;
    };
    Verdict& v = outcome.verdict;
    int64_t difficulty = 0, levels = 0, continues = 0, gamesBefore = 0;
    bool practice = false, autoplay = false, fromTitle = false;
    // The chain stops at the first member that is missing, mistyped or out of range. What follows
    // it keeps its default, and the test of `complete` below refuses the whole answer.
    const bool complete =
        text("version", v.version) && text("canvas", v.canvas) &&
        whole("difficulty", 0, 2, difficulty) && whole("score", 0, INT64_MAX, v.score) &&
        whole("levels_completed", 0, 1000, levels) && flag("completed", v.completed) &&
        whole("frames", 0, INT64_MAX, v.frames) && whole("continues", 0, INT64_MAX, continues) &&
        flag("practice", practice) && flag("autoplay", autoplay) && flag("from_title", fromTitle) &&
        whole("games_before", 0, INT64_MAX, gamesBefore) && text("trace", v.trace);
    // Exactly 16 lower-case hex digits; upper case is refused.
    const bool traceShape =
        v.trace.size() == 16 && v.trace.find_first_not_of("0123456789abcdef") == std::string::npos;
    // Digits, one x, digits, at most 11 characters in all. "1280x720" passes with x at 4; "x720",
    // "1280x" and "640x480x2" do not.
    const size_t x = v.canvas.find('x');
    const bool canvasShape = x != std::string::npos && x > 0 && x + 1 < v.canvas.size() &&
                             v.canvas.size() <= 11 &&
                             v.canvas.find_first_not_of("0123456789x") == std::string::npos &&
                             v.canvas.find('x', x + 1) == std::string::npos;
    if (!complete || !traceShape || !canvasShape || !ValidVersion(v.version)) {
        outcome.reason = "the verifier's answer was incomplete";
        return outcome;
    }
    // The range checks above, up to 2 and up to 1000, make the narrowing to int lossless.
    v.difficulty = static_cast<int>(difficulty);
    v.levelsCompleted = static_cast<int>(levels);
    // A run counts as ranked only when it was neither practice nor autoplay and began at the
    // title.
    v.ranked = !practice && !autoplay && fromTitle;
    // Written out again from the parsed answer, not copied from the output. It keeps members
    // without a field here, such as "continues" and "games_before".
    v.json = answer.dump();
    outcome.kind = VerifyOutcome::Kind::Verified;
    return outcome;
}

// Rejected means the run failed; Stopped means that it was not judged, because the server is
// ending or the machine could not start the job. The outcome starts as Rejected, so the failing
// cases below set a kind only for Stopped.
VerifyOutcome Verifier::Verify(const std::string& gameVersion, const std::string& body,
                               const std::atomic<bool>& stop) const {
    VerifyOutcome outcome;
    const GameEntry* game = nullptr;
    // The loop does not stop at a match, so of two entries with the same version the later one is
    // used.
    for (const GameEntry& entry : config_.games) {
        if (entry.version == gameVersion) game = &entry;
    }
    if (game == nullptr) {
        std::string kept;
        for (const GameEntry& entry : config_.games)
            kept += (kept.empty() ? "" : ", ") + entry.version;
        outcome.reason =
            "no verifier for game version " + gameVersion + " (this server keeps " + kept + ")";
        return outcome;
    }
    TempFolder work(config_.tempFolder);
    if (work.path().empty()) {
        outcome.kind = VerifyOutcome::Kind::Stopped;  // the machine's trouble, not the run's
        outcome.reason = "no temporary folder for the verifier";
        return outcome;
    }
    // Inside the work folder, which the sandbox binds under the same path, so the game finds the
    // file by this name either way.
    const std::string replay = work.path() + "/run.rpl";
    {
        // The inner block closes the stream, and so writes out its buffer, before the child opens
        // the file.
        std::ofstream out(replay, std::ios::binary);
        out.write(body.data(), static_cast<std::streamsize>(body.size()));
        if (!out) {
            outcome.kind = VerifyOutcome::Kind::Stopped;
            outcome.reason = "the replay could not be written for the verifier";
            return outcome;
        }
    }
    std::vector<std::string> args;
    if (sandbox_ == Sandbox::Bubblewrap) {
        args = BubblewrapArgs(FindBubblewrap(), game->path, game->dataFolder, work.path());
    }
    // With a sandbox this follows bwrap's closing `--`; without one, game->path is argv[0] itself.
    args.insert(args.end(), {game->path, "--verify", replay, "--data", game->dataFolder});
    ChildLimits limits;
    limits.timeoutSeconds = config_.verifyTimeoutSeconds;
    limits.cpuSeconds = config_.verifyCpuSeconds;
    // The settings are in MiB and the limits in bytes: 512 becomes 536870912. A setting of 0 stays
    // 0 and means no memory limit.
    limits.dataBytes = config_.verifyMemoryMiB * 1024 * 1024;
    limits.openFiles = config_.verifyOpenFiles;
    limits.fileBytes = config_.verifyFileSizeMiB * 1024 * 1024;
    limits.outputBytes = config_.verifyOutputBytes;
    ChildOutcome child = RunLimited(args, work.path(), limits, stop);
    // Looks at sandboxed runs only, since without bwrap a death by signal is already reported as
    // Signalled. For example 137 is 128 + 9, SIGKILL.
    if (sandbox_ == Sandbox::Bubblewrap && child.kind == ChildOutcome::Kind::Exited &&
        child.code > 128 && child.code <= 128 + 64) {
        // bwrap passes on its child's death by a signal as 128 + the signal.
        child.kind = ChildOutcome::Kind::Signalled;
        child.code -= 128;
    }
    switch (child.kind) {
        case ChildOutcome::Kind::Stopped:
            outcome.kind = VerifyOutcome::Kind::Stopped;
            outcome.reason = "the server stopped";
            return outcome;
        case ChildOutcome::Kind::StartFailed:
            outcome.kind = VerifyOutcome::Kind::Stopped;
            outcome.reason = child.problem;
            return outcome;
        case ChildOutcome::Kind::TimedOut:
            outcome.reason = "the verification took longer than " +
                             std::to_string(config_.verifyTimeoutSeconds) + " seconds";
            return outcome;
        case ChildOutcome::Kind::OutputTooLong:
            outcome.reason = "the verifier's answer was too long";
            return outcome;
        case ChildOutcome::Kind::Signalled:
            // The CPU limit can end the child with SIGXCPU or SIGKILL, and the kernel also uses
            // SIGKILL when memory runs out, so both are told as time or memory.
            outcome.reason =
                child.code == SIGXCPU || child.code == SIGKILL
                    ? "the verifier was killed (signal " + std::to_string(child.code) +
                          ": out of time or memory)"
                    : "the verifier crashed (signal " + std::to_string(child.code) + ")";
            return outcome;
        case ChildOutcome::Kind::Exited: break;
    }
    // The game's --verify exits with 0 when it has judged the replay and with 2 when it could not
    // read the file. Other codes, 125 to 127 from RunLimited's child included, carry no answer
    // worth parsing.
    if (child.code != 0 && child.code != 2) {
        outcome.reason = "the verifier failed (exit status " + std::to_string(child.code) + ")";
        return outcome;
    }
    outcome = ReadVerdict(child.output);
    // An exit status of 2 outweighs an answer that says ok.
    if (child.code == 2 && outcome.kind == VerifyOutcome::Kind::Verified) {
        outcome.kind = VerifyOutcome::Kind::Rejected;
        outcome.reason = "the verifier could not read the replay";
    } else if (child.code == 2 && outcome.reason.rfind("the verifier's answer", 0) == 0) {
        // ReadVerdict's complaints about the answer's form all begin with these words. They give
        // way to the real cause, while a reason the game gave itself is kept.
        outcome.reason = "the verifier could not read the replay";
    }
    return outcome;
}

}  // namespace server
