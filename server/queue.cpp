/*
 * Runs the worker threads that empty the verification queue. Each thread loops in Work: take a
 * job, verify it, record the verdict, and sleep in Idle when there is no job or something failed.
 * The threads share the stop flag, which also reaches a running verification, and the nudge flag,
 * which is guarded by the mutex.
 */
#include "queue.h"

#include <chrono>
#include <cstdio>

namespace server {

namespace {
// How long an idle worker sleeps before it looks at the queue again: runs may come from other
// server processes, and leases expire.
constexpr auto IdlePoll = std::chrono::milliseconds(500);
}  // namespace

Workers::Workers(const Config& config, Store& store, const Verifier& verifier, Log& log)
    : config_(config), store_(store), verifier_(verifier), log_(log) {}

Workers::~Workers() { Stop(); }

void Workers::Start() {
    // The threads are numbered from 1 for the log.
    for (int i = 0; i < config_.workers; ++i) threads_.emplace_back(&Workers::Work, this, i + 1);
}

void Workers::Nudge() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that a worker about to sleep cannot miss it. It is a flag and not
        // a count: several nudges may wake one worker, which goes on taking jobs until the queue
        // is empty.
        nudged_ = true;
    }
    wake_.notify_one();
}

void Workers::Stop() {
    stop_ = true;
    wake_.notify_all();
    // Waits until each worker has given back or recorded its run. Clearing the list lets the
    // destructor call Stop again after an explicit call; the stop flag is never reset, so the
    // workers cannot be started again.
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
}

void Workers::Idle() {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, IdlePoll, [&] { return nudged_ || stop_.load(); });
    nudged_ = false;
}

void Workers::Work(int number) {
    const std::string who = "worker " + std::to_string(number);
    while (!stop_) {
        std::optional<Job> job;
        try {
            job = store_.TakeJob(NowMs(), config_.leaseMs);
        } catch (const std::exception& error) {
            // The exception must not leave the thread function, which would end the process. The
            // pause keeps a store that is down from being asked in a tight loop.
            log_.Line(who + ": the queue cannot be read: " + error.what());
            Idle();
            continue;
        }
        if (!job) {
            Idle();
            continue;
        }
        const auto started = std::chrono::steady_clock::now();
        VerifyOutcome outcome;
        // The count includes the present take: with maxTries 3, the fourth take has tries 4, skips
        // the verifier and reports 3 cut-offs.
        if (job->tries > config_.maxTries) {
            outcome.reason =
                "the verification was cut off " + std::to_string(job->tries - 1) + " times";
        } else {
            outcome = verifier_.Verify(job->gameVersion, job->body, stop_);
        }
        char seconds[32];
        std::snprintf(
            seconds, sizeof seconds, "%.2f s",
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        const std::string run = "run " + std::to_string(job->runId);
        try {
            if (outcome.kind == VerifyOutcome::Kind::Stopped) {
                // Stopped has two causes. When the server is stopping, the job is released so that
                // it need not wait for its lease to run out.
                if (stop_) {
                    store_.ReleaseJob(*job);
                    log_.Line(who + ": " + run + " given back to the queue (stopping)");
                } else {
                    // The machine's trouble: the lease runs out and the run is tried again.
                    log_.Line(who + ": " + run + " not verified: " + outcome.reason);
                    Idle();
                }
                continue;
            }
            if (outcome.kind == VerifyOutcome::Kind::Verified) {
                int64_t first = 0;
                const Verdict& v = outcome.verdict;
                switch (store_.FinishVerified(*job, v, first)) {
                    case FinishResult::Verified:
                        log_.Line(who + ": " + run + " verified: score " + std::to_string(v.score) +
                                  ", difficulty " + std::to_string(v.difficulty) + ", " +
                                  (v.ranked ? "ranked" : "not ranked") + " (" + seconds + ")");
                        break;
                    case FinishResult::Duplicate:
                        log_.Line(who + ": " + run + " rejected: the same run as run " +
                                  std::to_string(first) + " (" + seconds + ")");
                        break;
                    // The store did not accept the verdict for this job, so the result is only
                    // logged.
                    default:
                        log_.Line(who + ": " + run + " was decided elsewhere; verdict dropped");
                }
            } else if (store_.FinishRejected(*job, outcome.reason) == FinishResult::Rejected) {
                log_.Line(who + ": " + run + " rejected: " + outcome.reason + " (" + seconds + ")");
            } else {
                log_.Line(who + ": " + run + " was decided elsewhere; verdict dropped");
            }
        } catch (const std::exception& error) {
            // The lease runs out and the run is verified again.
            log_.Line(who + ": " + run + ": the verdict could not be recorded: " + error.what());
            Idle();
        }
    }
}

}  // namespace server
