// A stand-in for `glowhop --verify FILE --data DIR` in the server's tests: it does what the
// replay's body tells it to, in lines that start with "fake":
//   fake answer JSON     print JSON as the verdict and exit 0
//   fake unreadable      answer as for a file it cannot read (exit 2)
//   fake sleep MS        wait that long first
//   fake hang            never answer
//   fake crash | kill    die of SIGABRT | SIGKILL
//   fake spew            print far more than an answer
//   fake memory MIB      allocate and touch that much, then answer
//   fake report          refuse the run with a reason that describes its surroundings
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::string Limit(int resource) {
    struct rlimit limit;
    getrlimit(resource, &limit);
    return limit.rlim_cur == RLIM_INFINITY ? "none" : std::to_string(limit.rlim_cur);
}

// How many network interfaces the process sees (only "lo" in a namespace of its own).
int Interfaces() {
    std::ifstream in("/proc/net/dev");
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) ++lines;
    return lines - 2;
}

int Verify(const std::string& file, const std::string& data) {
    std::ifstream in(file);
    if (!in) {
        std::puts("{\"ok\":false,\"reason\":\"the replay cannot be read\",\"frame\":0}");
        return 2;
    }
    std::string line;
    bool body = false;
    while (std::getline(in, line)) {
        if (!body) {
            body = line == "---";
            continue;
        }
        if (line.rfind("fake ", 0) != 0) continue;
        const std::string what = line.substr(5);
        if (what.rfind("answer ", 0) == 0) {
            std::printf("%s\n", what.substr(7).c_str());
            return 0;
        } else if (what == "unreadable") {
            std::puts("{\"ok\":false,\"reason\":\"the replay is truncated\",\"frame\":0}");
            return 2;
        } else if (what.rfind("sleep ", 0) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(what.c_str() + 6)));
        } else if (what == "hang") {
            for (;;) pause();
        } else if (what == "crash") {
            abort();
        } else if (what == "kill") {
            raise(SIGKILL);
        } else if (what == "spew") {
            const std::string block(1 << 16, 'x');
            for (int i = 0; i < 64; ++i) std::fwrite(block.data(), 1, block.size(), stdout);
            return 0;
        } else if (what.rfind("memory ", 0) == 0) {
            const size_t bytes = static_cast<size_t>(std::atoi(what.c_str() + 7)) << 20;
            char* block = static_cast<char*>(std::malloc(bytes));
            if (block == nullptr) {
                std::puts("{\"ok\":false,\"reason\":\"out of memory\",\"frame\":0}");
                return 0;
            }
            std::memset(block, 1, bytes);
            std::printf("{\"ok\":false,\"reason\":\"allocated %d\",\"frame\":0}\n",
                        block[bytes - 1]);
            std::free(block);
            return 0;
        } else if (what == "report") {
            std::string variables;
            for (char** v = environ; *v != nullptr; ++v) {
                variables += (variables.empty() ? "" : ",") +
                             std::string(*v).substr(0, std::string(*v).find('='));
            }
            char folder[4096] = "";
            if (getcwd(folder, sizeof folder) == nullptr) std::strcpy(folder, "?");
            char byte;
            const ssize_t got = read(0, &byte, 1);
            std::printf(
                "{\"ok\":false,\"reason\":\"env %s; cwd %s; stdin %s; cpu %s; data %s; nofile %s; "
                "fsize %s; core %s; file %s; game data %s; interfaces %d\",\"frame\":0}\n",
                variables.c_str(), folder, got == 0 ? "eof" : "open", Limit(RLIMIT_CPU).c_str(),
                Limit(RLIMIT_DATA).c_str(), Limit(RLIMIT_NOFILE).c_str(),
                Limit(RLIMIT_FSIZE).c_str(), Limit(RLIMIT_CORE).c_str(), file.c_str(),
                access(data.c_str(), W_OK) == 0 ? "writable" : "read-only", Interfaces());
            return 0;
        }
    }
    std::puts("{\"ok\":false,\"reason\":\"no finished game\",\"frame\":0}");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") {
        std::puts("glowhop 0.1.0");
        return 0;
    }
    if (args.size() == 4 && args[0] == "--verify" && args[2] == "--data" &&
        access((args[3] + "/Files").c_str(), F_OK) == 0) {
        return Verify(args[1], args[3]);
    }
    std::fputs("fake glowhop: a bad command line\n", stderr);
    return 2;
}
