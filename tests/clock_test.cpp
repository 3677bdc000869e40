// The millisecond clock over its wrap: a machine left on for weeks reads past 2^31 ms, and the
// frame pacing, the start-up wait and the music must carry on as if nothing happened.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/hooks.h"
#include "engine/settings.h"
#include "gameplay/game_state.h"
#include "scores/counters.h"
#include "test_support.h"

namespace {

constexpr int64_t Wrap = int64_t{1} << 31;
constexpr int Largest = 2147483647;

TEST(ClockArithmetic, DifferencesAndSumsGoTheShortWayRoundTheWrap) {
    const struct {
        int later, earlier, difference;
    } differences[] = {
        {15, 0, 15},
        {0, 15, -15},
        {5, Largest - 9, 15},      // across the wrap
        {Largest - 9, 5, -15},     // back across it
        {-1, Largest, 0},          // a replayed reading out of range counts as its wrapped value
        {1 << 30, 0, -(1 << 30)},  // half way round is as far back as ahead
    };
    for (const auto& c : differences) {
        EXPECT_EQ(platform::ClockDiff(c.later, c.earlier), c.difference)
            << c.later << " - " << c.earlier;
    }
    const struct {
        int reading, ms, sum;
    } sums[] = {
        {100, 250, 350},
        {Largest, 250, 249},
        {Largest - 100, 52, Largest - 48},
        {10, -20, Largest - 9},
    };
    for (const auto& c : sums) {
        EXPECT_EQ(platform::ClockAdd(c.reading, c.ms), c.sum) << c.reading << " + " << c.ms;
    }
}

// The frame end on the virtual clock, started just before the largest reading.
class ClockWrapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetEngineHooks();
        UseHeadlessDisplay(800, 600);
        ResetFrameCycle();
        ResetSettings();
        ResetDrawingLayer();
        ResetGameState();
        ResetCounters();
    }
    void TearDown() override { platform::SetVirtualTime(0); }
};

TEST_F(ClockWrapTest, FramesArePacedAcrossTheWrap) {
    platform::SetVirtualTime(Largest - 1000);
    FrameStartTime = Now();
    int previous = Now();
    bool wrapped = false;
    for (int frame = 0; frame < 150; ++frame) {
        EndFrame(60, 0, 0);
        const int now = Now();
        ASSERT_GE(now, 0) << "frame " << frame;
        wrapped = wrapped || now < previous;
        // The time the frame took, the way round the wrap.
        EXPECT_EQ((now - int64_t{previous} + Wrap) % Wrap, 15) << "frame " << frame;
        previous = now;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(FrameDuration, 15);
    EXPECT_EQ(FramesPerSecond, 64);
}

// A level played by the binary with its clock started 12 s before the wrap, recorded: the same
// game as with the clock started at 0, frame for frame, with every clock reading the start later.
TEST(ClockWrapEndToEnd, ALevelPlaysTheSameAcrossTheWrap) {
    const std::string root = MakeLinkedRunTree("clock_wrap");
    ASSERT_FALSE(root.empty());
    const int64_t start = Wrap - 12000;
    std::vector<std::string> recordings[2];
    for (int run = 0; run < 2; ++run) {
        const std::string replay = root + "/run" + std::to_string(run) + ".rpl";
        const RunResult result = RunCommand(
            "GLOWHOP_CLOCK_START=" + std::to_string(run == 0 ? 0 : start) + " " + GLOWHOP_BINARY +
            " --data " + root + " --headless --no-video --level 0 1 --autoplay --frames 1300" +
            " --record " + replay + " 2>&1");
        ASSERT_EQ(result.exitCode, 0) << result.output;
        std::ifstream in(replay);
        for (std::string line; std::getline(in, line);) recordings[run].push_back(line);
    }
    ASSERT_EQ(recordings[0].size(), recordings[1].size());
    int clocks = 0, afterTheWrap = 0;
    for (size_t i = 0; i < recordings[0].size(); ++i) {
        const std::string& line = recordings[0][i];
        const std::string& shifted = recordings[1][i];
        const size_t at = line.find(" clock ");
        if (at == std::string::npos) {
            EXPECT_EQ(shifted, line);  // checksums, frame rates, the end
            continue;
        }
        ASSERT_EQ(shifted.substr(0, at + 7), line.substr(0, at + 7));
        const int64_t reading = std::stoll(line.substr(at + 7));
        const int64_t later = std::stoll(shifted.substr(at + 7));
        EXPECT_EQ(later, (reading + start) % Wrap) << line;
        ++clocks;
        if (later < start) ++afterTheWrap;
    }
    // The music reads the clock every frame of the level, on both sides of the wrap.
    EXPECT_GT(clocks, 300);
    EXPECT_GT(afterTheWrap, 100);
    RemoveTree(root);
}

TEST(ClockWrapEndToEnd, AClockStartThatIsNoNumberIsRefused) {
    const std::string root = MakeTempFolder("clock_start");
    ASSERT_FALSE(root.empty());
    std::filesystem::create_directories(root + "/Files/Common");
    std::filesystem::create_directories(root + "/Files/284");
    for (const char* start : {"-5", "2147483648", "12ms", " 7"}) {
        const RunResult run =
            RunCommand(std::string("GLOWHOP_CLOCK_START='") + start + "' " + GLOWHOP_BINARY +
                       " --data " + root + " --headless --no-video --frames 1 2>&1");
        EXPECT_EQ(run.exitCode, 1) << start;
        EXPECT_NE(run.output.find("GLOWHOP_CLOCK_START"), std::string::npos) << run.output;
    }
    RemoveTree(root);
}

}  // namespace
