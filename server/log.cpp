/*
 * Supplies the server's clock readings and writes its log, one stamped line at a time.
 */
#include "log.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace server {

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Log::Line(const std::string& text) {
    // The line is put together before the lock is taken, so threads wait for each other only
    // during the write and flush.
    const std::string line = UtcStamp() + " " + text + "\n";
    std::lock_guard<std::mutex> lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace server
