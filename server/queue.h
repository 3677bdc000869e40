// The verification workers: each takes the oldest free pending run under a lease, verifies it
// and records the verdict, until the server stops.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "config.h"
#include "log.h"
#include "store.h"
#include "verifier.h"

namespace server {

class Workers {
  public:
    Workers(const Config& config, Store& store, const Verifier& verifier, Log& log);
    ~Workers();  // stops them
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    void Start();
    // Wakes an idle worker (a run was just submitted).
    void Nudge();
    // Stops: the running verifications are cut off and their runs given back to the queue.
    void Stop();

  private:
    void Work(int number);
    void Idle();

    const Config& config_;
    Store& store_;
    const Verifier& verifier_;
    Log& log_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool nudged_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace server
