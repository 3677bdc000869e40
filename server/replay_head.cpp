/*
 * Scans a replay body line by line up to the "---" line and stops there; beyond it, only the NUL
 * check looks at the text.
 */
#include "replay_head.h"

#include "config.h"

namespace server {

namespace {
constexpr int HeadLines = 64;
}

bool ReadReplayHead(const std::string& body, std::string& gameVersion, std::string& problem) {
    gameVersion.clear();
    if (body.find('\0') != std::string::npos) {
        problem = "not a replay: the body holds a NUL byte";
        return false;
    }
    size_t start = 0;
    for (int line = 1; line <= HeadLines && start < body.size(); ++line) {
        const size_t end = body.find('\n', start);
        if (end == std::string::npos) break;  // the head ends with a whole line
        std::string text = body.substr(start, end - start);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        start = end + 1;
        if (line == 1) {
            if (text != "glowhop-replay 2") {
                // rfind with position 0 is a prefix test: "glowhop-replay 1" gets the first
                // message, "hello" the second.
                problem = text.rfind("glowhop-replay ", 0) == 0
                              ? "not a replay of format version 2 (it holds no canvas)"
                              : "not a replay: the first line is not \"glowhop-replay 2\"";
                return false;
            }
            continue;
        }
        if (text == "---") {
            if (gameVersion.empty()) {
                problem = "not a replay: its head has no game line";
                return false;
            }
            return true;
        }
        if (text.rfind("game ", 0) == 0) {
            const std::string version = text.substr(5);
            if (!ValidVersion(version)) {
                problem = "not a replay: its game line names no version";
                return false;
            }
            // A later game line replaces an earlier one, and each must pass ValidVersion on its
            // own.
            gameVersion = version;
        }
    }
    problem = "not a replay: no \"---\" line ends its head within " + std::to_string(HeadLines) +
              " lines";
    return false;
}

}  // namespace server
