#include "frontend/engine_test.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/hooks.h"
#include "engine/settings.h"
#include "platform/clock.h"
#include "test_support.h"

namespace {

// Runs the judging of the measurement over the counts 500, 1000, ... 20000 with a machine
// whose frame rate at each count is given, then applies the result.
int Measure(const std::function<int(int)>& rateAt) {
    int best = 0;
    for (int n = 500; n <= 20000; n += 500) {
        if (JudgeSpriteCount(rateAt(n), n, TargetFps, best)) break;
    }
    ApplyEngineTestResult(best);
    return best;
}

TEST(EngineTest, BudgetsFollowTheMeasuredRates) {
    struct Case {
        const char* machine;
        bool slowBefore;
        std::function<int(int)> rateAt;
        int best, main, glow, particles, targetFps, slowAfter;
    };
    const Case cases[] = {
        {"fast everywhere", false, [](int) { return 60; }, 20000, 12000, 8000, 500, 60, 0},
        // Exactly at the threshold the count is taken and the measuring stops at once.
        {"exactly 54 everywhere", false, [](int) { return 54; }, 1000, 1000, 500, 500, 30, 1},
        {"too slow at 1000", false, [](int) { return 40; }, 0, 1000, 500, 500, 30, 1},
        {"slows down past 4000", false, [](int n) { return n <= 4000 ? 60 : 50; }, 4000, 2400, 1600,
         500, 60, 0},
        {"exactly at the threshold", false, [](int n) { return n <= 3000 ? 60 : 54; }, 3500, 2100,
         1400, 500, 60, 0},
        {"slow system aims at 30", true, [](int n) { return n <= 6000 ? 30 : 24; }, 6500, 3900,
         2600, 500, 30, 1},
        {"slow system below 24", true, [](int n) { return n <= 1000 ? 25 : 20; }, 1000, 1000, 500,
         500, 30, 1},
    };
    for (const Case& c : cases) {
        ResetSettings();
        Settings[SettingSlowSystem] = c.slowBefore ? 1 : 0;
        TargetFps = c.slowBefore ? 30 : 60;
        EXPECT_EQ(Measure(c.rateAt), c.best) << c.machine;
        EXPECT_EQ(DrawBudgets[LayerSprites], c.main) << c.machine;
        EXPECT_EQ(DrawBudgets[LayerGlow], c.glow) << c.machine;
        EXPECT_EQ(DrawBudgets[LayerParticles], c.particles) << c.machine;
        EXPECT_EQ(TargetFps, c.targetFps) << c.machine;
        EXPECT_EQ(Settings[SettingSlowSystem], c.slowAfter) << c.machine;
    }
}

TEST(EngineTest, TheFirstCountIsNeverJudged) {
    int best = 0;
    EXPECT_FALSE(JudgeSpriteCount(10, 500, 60, best));
    EXPECT_EQ(best, 0);
    EXPECT_TRUE(JudgeSpriteCount(10, 1000, 60, best));
}

TEST(EngineTest, IntroFadeMovesInWholeSteps) {
    // k / 500 / 15 is whole-number division: 14 steps hidden, 15 at 0.75, the last at full.
    struct Case {
        int k;
        float alpha;
    };
    const Case cases[] = {{500, -0.25f}, {7000, -0.25f}, {7500, 0.75f}, {14500, 0.75f}, {15000, 1}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(IntroFadeAlpha(c.k), c.alpha) << c.k;
}

// The whole engine test on the headless display, on a machine whose every frame takes a tenth of a
// second (the frame end's music step stands in for slow drawing), so it stops at the first
// judged count.
TEST(EngineTest, ARunHidesTheOverlay) {
    UseHeadlessDisplay(800, 600);
    ResetEngineHooks();
    ResetFrameCycle();
    ResetSettings();
    ResetDrawingLayer();
    Hooks.updateMusic = [] { platform::SleepMs(100); };
    OverlayVisible = 1;
    RunEngineTest(60, 0);
    ResetEngineHooks();
    EXPECT_EQ(OverlayVisible, 0);
    // 30 frames of intro, then 10 at each of 500 and 1000 sprites.
    EXPECT_EQ(FrameNumber, 50);
    EXPECT_EQ(DrawBudgets[LayerSprites], 1000);
    EXPECT_EQ(TargetFps, 30);
}

}  // namespace
