#include "engine/frame.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/startup.h"
#include "engine/assets.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/hooks.h"
#include "engine/settings.h"
#include "gameplay/game_state.h"
#include "input/controls.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/input.h"
#include "scores/counters.h"
#include "test_support.h"

namespace {

class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetEngineHooks();
        UseHeadlessDisplay(800, 600);
        ResetFrameCycle();
        ResetSettings();
        ResetDrawingLayer();
        ResetGameState();
        ResetCounters();
        FrameStartTime = Now();
    }
};

TEST_F(FrameTest, PacingHoldsEveryFrameToASixtiethOfASecond) {
    int previous = Now();
    for (int frame = 0; frame < 120; ++frame) {
        // Some frames take a while to draw, most take no time at all.
        if (frame % 7 == 3) platform::SleepMs(9);
        if (frame % 11 == 5) platform::SleepMs(40);
        EndFrame(60, 0, 0);
        const int now = Now();
        EXPECT_GE(now - previous, 14.7) << "frame " << frame;
        previous = now;
    }
    // Frames that take no time settle at 15 ms; the smoothed rate, in whole numbers, settles
    // where (66 + 2 fps) / 3 stops growing.
    for (int frame = 0; frame < 30; ++frame) EndFrame(60, 0, 0);
    EXPECT_EQ(FrameDuration, 15);
    EXPECT_EQ(FramesPerSecond, 64);
    EXPECT_EQ(FrameNumber, 150);
}

TEST_F(FrameTest, OddFrameAlternates) {
    EndFrame(60, 0, 0);
    EXPECT_EQ(OddFrame, 1);
    EndFrame(60, 0, 0);
    EXPECT_EQ(OddFrame, 0);
}

TEST_F(FrameTest, MessagesLiveForThreeSeconds) {
    PostMessage("first", 1);
    for (int i = 0; i < 100; ++i) EndFrame(60, 0, 0);
    PostMessage("second", 2);
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[0].tick, 100);
    EXPECT_EQ(Messages[1].c, 2);
    for (int i = 0; i < 79; ++i) EndFrame(60, 0, 0);
    EXPECT_EQ(Messages.size(), 2u);
    EndFrame(60, 0, 0);  // the first reaches 180 frames
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].txt, "second");
    for (int i = 0; i < 100; ++i) EndFrame(60, 0, 0);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(FrameTest, ScorePopupsAddPointsAndFade) {
    InstallGameHooks();  // the game counts the points
    struct Case {
        int hat, points, shown;
    };
    for (Case c : {Case{0, 10, 10}, Case{7, 10, 20}, Case{3, 250, 250}}) {
        ResetGameState();
        ResetCounters();
        ScorePopups.clear();
        HatId = c.hat;
        AddScorePopup(c.points, 500, 400, 255, 0, 0);
        EXPECT_EQ(Score, c.shown);
        EXPECT_EQ(LevelCounters[29], c.shown);
        EXPECT_EQ(LifetimeCounters[161], c.shown);
        ASSERT_EQ(ScorePopups.size(), 1u);
        EXPECT_EQ(ScorePopups[0].n, c.shown);
        EXPECT_FLOAT_EQ(ScorePopups[0].y, 368);
    }
    for (int i = 0; i < 119; ++i) EndFrame(60, 0, 0);
    ASSERT_EQ(ScorePopups.size(), 1u);
    EXPECT_EQ(ScorePopups[0].t, 1);
    EXPECT_FLOAT_EQ(ScorePopups[0].y, 368 - 119 * 0.25f);
    EndFrame(60, 0, 0);
    EXPECT_TRUE(ScorePopups.empty());
}

// The pointer is never rationed with the sprites, and it is drawn where the pointer is now, not
// where the last frame end captured it.
TEST_F(FrameTest, PointerIsDrawnOutsideTheBudgetWhereThePointerIsNow) {
    PointerIcons = LoadPicture(RunTreeCommonFolder() + "/", "icons.png", 16, 16, 64);
    ASSERT_NE(PointerIcons, 0);
    const std::string folder = MakeTempFolder("pointer");
    struct Case {
        int x, y;
        int budget;
    };
    // Pixels of the 24-pixel icon (16 at scale 1.5) lit in the box it covers when the pointer is
    // at (x, y).
    auto litAround = [](const platform::Pixmap& picture, int x, int y) {
        int lit = 0;
        for (int row = y; row < y + 24; ++row) {
            for (int column = x; column < x + 24; ++column) {
                const Rgb pixel = PixelAt(picture, column, row);
                if (pixel.r + pixel.g + pixel.b > 300) ++lit;
            }
        }
        return lit;
    };
    for (const Case& c : {Case{300, 200, 0}, Case{620, 410, 50000}}) {
        SCOPED_TRACE(c.x);
        DrawBudgets[LayerSprites] = c.budget;
        const int capturedX = MouseX, capturedY = MouseY;
        platform::MoveMouse(c.x, c.y);
        BeginFrame(1);
        const std::string shot = folder + "/pointer.png";
        ShotRequests = {{FrameNumber, shot}};
        EndFrame(60, 0, 1);
        ShotRequests.clear();
        EXPECT_EQ(DrawCounts[LayerSprites], 0);
        platform::Pixmap picture;
        ASSERT_TRUE(platform::LoadPng(shot, picture));
        EXPECT_GT(litAround(picture, c.x, c.y), 20);
        EXPECT_EQ(litAround(picture, capturedX, capturedY), 0);
    }
    platform::FreeAllGraphics();
    PointerIcons = 0;
    RemoveTree(folder);
}

// What the frame end asks of the game goes through the hooks: the music and the options bar every
// frame, the pause menu only while Escape is held in a game, and its result comes back.
int MusicSteps = 0, BarRuns = 0, PauseRuns = 0, PhaseInPause = -1;
void CountMusic() { ++MusicSteps; }
void CountBar() { ++BarRuns; }
int Pause() {
    ++PauseRuns;
    PhaseInPause = GamePhase;
    return 99;
}

TEST_F(FrameTest, FrameEndCallsTheGameOnlyThroughItsHooks) {
    Hooks.updateMusic = CountMusic;
    Hooks.runOptionsBar = CountBar;
    Hooks.runPauseMenu = Pause;
    const std::string folder = MakeTempFolder("hooks");
    std::ofstream(folder + "/input.txt") << "2 key Escape down\n4 key Escape up\n";
    std::string error;
    ASSERT_TRUE(platform::LoadInputScript(folder + "/input.txt", KeyCodeOfName, error)) << error;
    platform::PollInput(0);
    struct Step {
        int phase;
        int result;  // what EndFrame returns: the pause menu's result, or 0
    };
    // Frames 0 and 1 without Escape, 2 and 3 with it (in the front end, then in a game), then in
    // a game without it.
    const Step steps[] = {{0, 0}, {1, 0}, {0, 0}, {1, 99}, {1, 0}};
    int pauses = 0;
    for (const Step& step : steps) {
        GamePhase = step.phase;
        EXPECT_EQ(EndFrame(60, 0, 0), step.result) << FrameNumber;
        EXPECT_EQ(GamePhase, step.phase);
        pauses += step.result != 0;
    }
    EXPECT_EQ(MusicSteps, 5);
    EXPECT_EQ(BarRuns, 5);
    EXPECT_EQ(PauseRuns, pauses);
    EXPECT_EQ(PhaseInPause, 2);
    platform::FlushInput();
    RemoveTree(folder);
}

TEST_F(FrameTest, GlowStrengthFollowsTheSetting) {
    Settings[SettingGlowy] = 35;
    EndFrame(60, 0, 0);
    EXPECT_FLOAT_EQ(GlowAlpha, 0.35f);
}

TEST(FrontEnd, EscapeLatchNeedsARelease) {
    ResetStartUpState();
    EXPECT_FALSE(FrontEndShouldQuit(false));
    EXPECT_TRUE(FrontEndShouldQuit(true));

    // A game returns with Escape still held: the front end stays until it is let go.
    EscapeLatch = true;
    EXPECT_FALSE(FrontEndShouldQuit(true));
    EXPECT_FALSE(FrontEndShouldQuit(true));
    EXPECT_FALSE(FrontEndShouldQuit(false));
    EXPECT_FALSE(EscapeLatch);
    EXPECT_TRUE(FrontEndShouldQuit(true));
}

TEST(FrontEnd, WindowTitleNamesTheGame) {
    ResetStartUpState();
    EXPECT_EQ(WindowTitle, "#284 : Glowhop Hats of the Four Worlds");
}

}  // namespace
