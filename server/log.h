// One line per event on stderr, with the time; lines from several threads never interleave.
#pragma once

#include <mutex>
#include <string>

namespace server {

class Log {
  public:
    void Line(const std::string& text);

  private:
    std::mutex mutex_;
};

// The current UTC time as "2026-12-16T03:00:00Z".
std::string UtcStamp();
int64_t NowMs();

}  // namespace server
