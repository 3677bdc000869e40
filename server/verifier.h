// Runs the game's --verify on a replay in a child process with limits, inside bubblewrap where
// it is installed, and turns its answer into a verdict or a reason.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>
#include <vector>

#include "config.h"
#include "store.h"

namespace server {

enum class Sandbox { Bubblewrap, None };

struct ChildLimits {
    int timeoutSeconds = 60;
    int cpuSeconds = 60;
    int64_t dataBytes = 0;  // 0: none
    int openFiles = 64;
    int64_t fileBytes = 16 << 20;
    int64_t outputBytes = 64 * 1024;
};

struct ChildOutcome {
    enum class Kind { Exited, Signalled, TimedOut, OutputTooLong, StartFailed, Stopped };
    Kind kind = Kind::StartFailed;
    int code = 0;  // the exit status or the signal
    std::string output;
    std::string problem;  // StartFailed
};

// Runs `argv` (argv[0] an absolute path) in `folder` with an empty environment, stdin and stderr
// on /dev/null, and the limits; stops early (Stopped) once `stop` is set.
ChildOutcome RunLimited(const std::vector<std::string>& argv, const std::string& folder,
                        const ChildLimits& limits, const std::atomic<bool>& stop);

// Decides the sandbox at start: bubblewrap where it is installed and works (or where it is
// asked for), else none; `note` says which and why, `error` is set when bwrap was asked for and
// cannot be used.
bool ChooseSandbox(SandboxChoice choice, const std::string& tempFolder, Sandbox& sandbox,
                   std::string& note, std::string& error);

// Asks a game binary its version ("glowhop 0.1.0" -> "0.1.0"); empty when it does not say.
std::string AskGameVersion(const std::string& path, const std::string& tempFolder);

struct VerifyOutcome {
    enum class Kind { Verified, Rejected, Stopped };
    Kind kind = Kind::Rejected;
    Verdict verdict;
    std::string reason;
};

// Reads the verifier's one JSON line into a verdict, or a reason for rejecting the run.
VerifyOutcome ReadVerdict(const std::string& output);

class Verifier {
  public:
    Verifier(const Config& config, Sandbox sandbox) : config_(config), sandbox_(sandbox) {}
    VerifyOutcome Verify(const std::string& gameVersion, const std::string& body,
                         const std::atomic<bool>& stop) const;

  private:
    const Config& config_;
    Sandbox sandbox_;
};

}  // namespace server
