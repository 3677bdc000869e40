// Per-address token buckets for submissions.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimiter {
  public:
    RateLimiter(double perMinute, int burst) : perSecond_(perMinute / 60.0), burst_(burst) {}
    // Takes one token from the address's bucket: true, or false with the whole seconds until
    // one is there again.
    bool Take(const std::string& address, int& retryAfterSeconds);

  private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point filled;
    };
    double perSecond_;
    double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace server
