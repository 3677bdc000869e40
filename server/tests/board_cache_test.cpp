// The leaderboard's page cache: a page is made once a moment, however many threads ask.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include <api.h>  // the server's folder is on the include path

namespace {

using server::BoardCache;
using namespace std::chrono_literals;

// Checks the page cache by passing makers that count, wait or throw and watching which calls run
// them. A page is made on the first request for its key, then served from memory until its age
// passes the limit given in milliseconds. While one thread makes it, others wait for that result
// if there is no page yet, or get the old page at once.
TEST(BoardCache, APageIsMadeAgainOnlyOnceItsMomentIsOver) {
    BoardCache cache(200);
    int made = 0;
    auto make = [&] { return "page " + std::to_string(++made); };
    EXPECT_EQ(cache.Serve("a", make), "page 1");
    EXPECT_EQ(cache.Serve("a", make), "page 1");
    EXPECT_EQ(cache.Serve("b", make), "page 2");  // each key its own page
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(cache.Serve("a", make), "page 3");

    // An age of 0 turns the keeping off: both calls make a page, and the shared counter goes on to
    // 4 and 5.
    BoardCache none(0);
    EXPECT_EQ(none.Serve("a", make), "page 4");
    EXPECT_EQ(none.Serve("a", make), "page 5");
}

TEST(BoardCache, ThreadsAskingForAPageNeverMadeWaitForOneMaker) {
    BoardCache cache(60000);
    std::atomic<int> made{0};
    std::vector<std::future<std::string>> asked;
    for (int i = 0; i < 8; ++i) {
        asked.push_back(std::async(std::launch::async, [&] {
            return cache.Serve("a", [&] {
                ++made;
                std::this_thread::sleep_for(100ms);
                return std::string("the page");
            });
        }));
    }
    for (auto& answer : asked) EXPECT_EQ(answer.get(), "the page");
    EXPECT_EQ(made, 1);
}

TEST(BoardCache, AnOldPageIsServedWhileItsNewOneIsMade) {
    BoardCache cache(50);
    EXPECT_EQ(cache.Serve("a", [] { return std::string("old"); }), "old");
    std::this_thread::sleep_for(80ms);
    std::promise<void> release;
    std::promise<void> making;
    auto remaker = std::async(std::launch::async, [&] {
        return cache.Serve("a", [&] {
            making.set_value();
            release.get_future().wait();
            return std::string("new");
        });
    });
    // Waits until the other thread is inside its maker; asked sooner, this thread could become the
    // maker itself and throw.
    making.get_future().wait();
    // Another thread is served at once, from memory, not by a second query.
    EXPECT_EQ(cache.Serve("a", []() -> std::string { throw std::logic_error("a second maker"); }),
              "old");
    release.set_value();
    EXPECT_EQ(remaker.get(), "new");
    EXPECT_EQ(cache.Serve("a", [] { return std::string("unused"); }), "new");
}

TEST(BoardCache, AFailedMakeReachesItsCallerAndTheNextOneTriesAgain) {
    BoardCache cache(60000);
    EXPECT_THROW(cache.Serve("a", []() -> std::string { throw std::runtime_error("no database"); }),
                 std::runtime_error);
    // The failure is not kept as a page, nor is the key left waiting for its maker, so this call
    // makes it at once.
    EXPECT_EQ(cache.Serve("a", [] { return std::string("made"); }), "made");
}

}  // namespace
