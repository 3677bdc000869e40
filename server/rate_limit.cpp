/*
 * Limits requests per address with token buckets that refill with time, all kept in one map under
 * a mutex.
 */
#include "rate_limit.h"

#include <cmath>

namespace server {

namespace {
// Buckets kept before the full ones are forgotten (a full bucket is the same as none).
constexpr size_t MaxBuckets = 100000;
}  // namespace

bool RateLimiter::Take(const std::string& address, int& retryAfterSeconds) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    if (buckets_.size() >= MaxBuckets) {
        for (auto i = buckets_.begin(); i != buckets_.end();) {
            const double seconds = std::chrono::duration<double>(now - i->second.filled).count();
            i = i->second.tokens + seconds * perSecond_ >= burst_ ? buckets_.erase(i)
                                                                  : std::next(i);
        }
    }
    // An address not seen before starts with a full burst; a known one keeps its bucket.
    auto found = buckets_.try_emplace(address, Bucket{burst_, now}).first;
    Bucket& bucket = found->second;
    const double seconds = std::chrono::duration<double>(now - bucket.filled).count();
    bucket.tokens = std::min(burst_, bucket.tokens + seconds * perSecond_);
    bucket.filled = now;
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return true;
    }
    // The time until one whole token is there, rounded up: with 0.25 tokens and 0.5 a second, 0.75
    // / 0.5 = 1.5 gives 2 seconds. Set only on refusal.
    retryAfterSeconds =
        std::max(1, static_cast<int>(std::ceil((1.0 - bucket.tokens) / perSecond_)));
    return false;
}

}  // namespace server
