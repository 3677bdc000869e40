// How a level and a game end, frame by frame through the game loop: the results and the next
// level, the last level completed, game over with and without the letters (and the continue
// they buy), and quitting from the pause menu.
#include "gameplay/level_end.h"

#include <gtest/gtest.h>

#include "app/startup.h"
#include "engine/display.h"
#include "engine/hooks.h"
#include "engine/settings.h"
#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "gameplay/object_slots.h"
#include "input/controls.h"
#include "platform/display.h"
#include "platform/input.h"
#include "scores/counters.h"
#include "test_support.h"
#include "world/level_builder.h"
#include "world/tile_map.h"

namespace {

class LevelEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The platform is up but nothing is drawn: these tests read the game state.
        UseHeadlessDisplay(800, 600);
        platform::CloseDisplay();
        InstallGameHooks();
        VirtualWidth = 1280;
        VirtualHeight = 960;
        ResetSettings();
        ResetGameState();
        ResetCounters();
        ResetObjectSlots();
        SetDefaultBindings();
        platform::FlushInput();
        AutoplayControls = 0;
    }
    void TearDown() override {
        AutoplayControls = 0;
        platform::FlushInput();
        Difficulty = 0;
        ResetGameState();
        ResetObjectSlots();
        ResetEngineHooks();
    }

    // A game at `level` with the intro over.
    static void PlayingAt(int level) {
        StartGame(level);
        LevelIntroTimer = -90;
    }
    // One frame of the loop with these controls held; false once the game is over.
    static bool Frame(int held = 0, int endFrameResult = 0) {
        AutoplayControls = held;
        RunGameFrame();
        const bool going = FinishGameFrame(endFrameResult);
        AutoplayControls = 0;
        return going;
    }
    // Frames until the loop would stop (at most `limit`, then limit + 1).
    static int FramesUntilOver(int limit, int held = 0) {
        for (int frames = 1; frames <= limit; ++frames) {
            if (!Frame(held)) return frames;
        }
        return limit + 1;
    }
    // Out of lives in the middle of level 3, with a score and apples to keep.
    static void OutOfLives(int letters) {
        PlayingAt(3);
        Score = 12345;
        ShownScore = 12345;
        Apples = 17;
        LetterBits = letters;
        PlayerX = 2000;
        CameraX = CameraTargetX = 1500;
        Lives = 0;
    }
};

constexpr int Throw = ControlBit(ControlButton1);

TEST_F(LevelEndTest, TheResultsWaitFor180FramesBeforeAPressAndMoveOnAloneAfter460) {
    struct Case {
        int timer;  // of the results, before the frame
        bool throwHeld;
        int lives;
        bool movesOn;
    };
    const Case cases[] = {
        {100, true, 5, false},
        {178, true, 5, false},
        {179, true, 5, true},
        {300, true, 5, true},
        {300, false, 5, false},
        {459, false, 5, false},
        {460, false, 5, true},
        // Out of lives while the results run: the game ends here instead.
        {460, false, 0, false},
        {300, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.timer << (c.throwHeld ? " throw" : "") << " lives " << c.lives);
        PlayingAt(2);
        Lives = c.lives;
        LevelEndTimer = c.timer;
        HatId = 3;
        HatTimer = 900;
        Frame(c.throwHeld ? Throw : 0);
        EXPECT_EQ(HatId, 0) << "no hat survives the level's end";
        EXPECT_EQ(HatTimer, 0);
        if (c.movesOn) {
            EXPECT_EQ(LevelNumber, 3);
            EXPECT_EQ(LevelEndTimer, 0);
            EXPECT_EQ(LevelIntroTimer, 120) << "level 3 is built and opening";
            EXPECT_EQ(GameEnding, 0);
        } else {
            EXPECT_EQ(LevelNumber, 2);
            EXPECT_EQ(LevelEndTimer, c.timer + 1);
            EXPECT_EQ(SafeTimer, 10);
            EXPECT_EQ(GameEnding, c.lives > 0 ? 0 : 1);
        }
    }
}

TEST_F(LevelEndTest, FromTheEndWallWithTheThrowButtonHeldTheNextLevelComesAtFrame180) {
    PlayingAt(1);
    PlayerX = CellSize * (LevelLength + 20) + 1;
    CameraX = CameraTargetX = PlayerX - 300;
    int frames = 0;
    int lastTimer = 0;
    while (LevelNumber == 1 && frames < 1000) {
        lastTimer = LevelEndTimer;
        ASSERT_TRUE(Frame(Throw));
        ++frames;
    }
    EXPECT_EQ(LevelNumber, 2);
    EXPECT_EQ(lastTimer, ResultsSkippableFrom - 1);
    EXPECT_EQ(frames, ResultsSkippableFrom - 1) << "the wall's frame is the results' first";
    EXPECT_EQ(GameCounters[CountFurthestLevel], 1);
}

TEST_F(LevelEndTest, AfterTheFourthLevelTheGameIsCompleted) {
    struct Case {
        int level;
        bool completes;
    };
    for (const Case& c : {Case{1, false}, Case{3, false}, Case{4, true}}) {
        SCOPED_TRACE(c.level);
        PlayingAt(c.level);
        LevelEndTimer = ResultsLastFrame;
        ASSERT_TRUE(Frame());
        EXPECT_EQ(LevelNumber, c.completes ? 4 : c.level + 1);
        EXPECT_EQ(GameCounters[CountCompleted], c.completes ? 1 : 0);
        EXPECT_EQ(GameEndState, c.completes ? 1 : 0);
        EXPECT_EQ(GameEnding, c.completes ? 1 : 0);
        if (!c.completes) continue;
        EXPECT_EQ(GameCounters[CountFurthestLevel], 5);
        EXPECT_GT(LevelEndTimer, 0) << "the results never start over";
        // The closing screen, whatever is pressed, then the game is over.
        EXPECT_EQ(FramesUntilOver(500, Throw), 160);
        EXPECT_EQ(LevelNumber, 4);
        EXPECT_EQ(GameEndState, 1);
        EXPECT_EQ(Lives, 5);
    }
}

TEST_F(LevelEndTest, OutOfLivesOnlyAllSixLettersHoldTheGameOverScreenOpen) {
    struct Case {
        int letters;
        int held;       // from frame 100 on
        int lastFrame;  // the frame after which the loop stops
    };
    // The game over shows for 160 frames, and the loop stops at the one after.
    const Case cases[] = {
        {0, 0, 161},
        {31, 0, 161},
        {62, ControlBit(ControlRight), 161},  // five letters buy no continue
        {62, ControlBit(ControlLeft), 161},
        {63, 0, 601},                        // held at 130 for as long as no choice is made
        {63, ControlBit(ControlLeft), 100},  // back to the title at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.letters << " held " << c.held);
        OutOfLives(c.letters);
        int frames = 1;
        for (; frames <= 600; ++frames) {
            if (!Frame(frames >= 100 ? c.held : 0)) break;
            if (c.letters == 63 && frames > 121) {
                ASSERT_EQ(GameEndCounter, 131) << frames;
            }
        }
        EXPECT_EQ(frames, c.lastFrame);
        EXPECT_EQ(GameEndState, 2);
        EXPECT_EQ(Lives, 0);
        EXPECT_EQ(ContinuesUsed, 0);
    }
}

TEST_F(LevelEndTest, AContinueRebuildsTheSameLevelWithFiveLivesAndNoLetters) {
    OutOfLives(63);
    for (int i = 0; i < 250; ++i) ASSERT_TRUE(Frame());
    ASSERT_EQ(GameEnding, 1);
    ASSERT_TRUE(Frame(ControlBit(ControlRight)));
    EXPECT_EQ(LevelNumber, 3);
    EXPECT_EQ(LevelIntroTimer, 120) << "the level is built again";
    EXPECT_EQ(PlayerX, 96);
    EXPECT_EQ(CameraTargetX, 0);
    EXPECT_EQ(Lives, 5);
    EXPECT_EQ(LetterBits, 0);
    EXPECT_EQ(GameEnding, 0);
    EXPECT_EQ(GameEndState, 0);
    EXPECT_EQ(GameEndCounter, 0);
    EXPECT_EQ(ContinuesUsed, 1);
    EXPECT_EQ(GameCounters[CountContinues], 1);
    EXPECT_EQ(Score, 12345);
    EXPECT_EQ(Apples, 17);
    // The letters went on the continue: the next loss of every life is a plain game over.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Frame());
    Lives = 0;
    EXPECT_EQ(FramesUntilOver(500), 161);
    EXPECT_EQ(ContinuesUsed, 1);
}

TEST_F(LevelEndTest, NoLevelEndBehindTheContinueOrTheQuitScreen) {
    // The boss is beaten, so the camera creeps on and its left edge pushes the hero along.
    struct Case {
        const char* what;
        bool quit;
        float heroBeforeWall, cameraBehindHero;
    };
    const Case cases[] = {
        // Held at the clamp five cells before the wall; the camera passes the wall meanwhile.
        {"out of lives, all six letters, 600 frames idle", false, 5 * CellSize, 200},
        // The quit screen's 70 frames: the edge right behind him, the wall just ahead.
        {"quit at the wall", true, 30, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutOfLives(63);
        const int furthest = GameCounters[CountFurthestLevel];
        BossActive = 1;
        PlayerX = CellSize * (LevelLength + 20) - c.heroBeforeWall;
        CameraX = CameraTargetX = PlayerX - c.cameraBehindHero;
        if (c.quit) {
            Lives = 5;
            ASSERT_TRUE(Frame(0, 99));
            ASSERT_EQ(GameEnding, 99);
        }
        for (int i = 0; i < 600; ++i) {
            if (!Frame()) break;
            ASSERT_EQ(LevelEndTimer, 0) << "frame " << i;
        }
        EXPECT_GT(CameraTargetX, CellSize * (LevelLength + 20) - c.heroBeforeWall)
            << "the edge did pass where the hero stood";
        EXPECT_EQ(GameCounters[CountFurthestLevel], furthest);
        EXPECT_EQ(LevelNumber, 3);
        if (c.quit) continue;
        // The choice is still there.
        EXPECT_TRUE(Frame(ControlBit(ControlRight)));
        EXPECT_EQ(ContinuesUsed, 1);
    }
}

TEST_F(LevelEndTest, ADirectionHeldAtTheLastDeathChoosesNothingUntilBothAreLetGo) {
    constexpr int Left = ControlBit(ControlLeft), Right = ControlBit(ControlRight);
    struct Case {
        const char* what;
        int heldAtDeath;  // from the last frame of play on, for 150 frames
        bool letGo;       // then a frame with neither held
        int pressed;      // then this
        bool continues, toTheTitle;
    };
    const Case cases[] = {
        {"running right", Right, false, Right, false, false},
        {"running left", Left, false, Left, false, false},
        {"left held, right pressed as well", Left, false, Left | Right, false, false},
        {"right, let go, right again", Right, true, Right, true, false},
        {"left, let go, left again", Left, true, Left, false, true},
        {"left, let go, right", Left, true, Right, true, false},
        {"both, let go, left", Left | Right, true, Left, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutOfLives(63);
        for (int i = 0; i < 150; ++i) ASSERT_TRUE(Frame(c.heldAtDeath)) << i;
        ASSERT_EQ(GameEnding, 1);
        ASSERT_EQ(ContinuesUsed, 0);
        ASSERT_EQ(GameEndCounter, 131) << "held, waiting for a choice";
        if (c.letGo) {
            ASSERT_TRUE(Frame());
        }
        const bool going = Frame(c.pressed);
        EXPECT_EQ(ContinuesUsed, c.continues ? 1 : 0);
        EXPECT_EQ(GameEnding, c.continues ? 0 : 1);
        EXPECT_EQ(going, !c.toTheTitle);
    }
}

TEST_F(LevelEndTest, QuittingShowsTheQuitScreenFor70FramesWhateverWasShowing) {
    struct Case {
        const char* what;
        void (*setUp)();
    };
    const Case cases[] = {
        {"play", [] { PlayingAt(2); }},
        {"the results",
         [] {
             PlayingAt(2);
             LevelEndTimer = 300;
         }},
        {"game over with all letters",
         [] {
             OutOfLives(63);
             for (int i = 0; i < 200; ++i) Frame();
         }},
        {"the game completed",
         [] {
             PlayingAt(4);
             LevelEndTimer = ResultsLastFrame;
             Frame();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        EXPECT_TRUE(Frame(0, 99));
        EXPECT_EQ(GameEndState, 3);
        EXPECT_EQ(GameEnding, 99);
        EXPECT_EQ(GameEndCounter, 90);
        // Pressing on does not leave the quit screen early, nor keep it open.
        EXPECT_EQ(FramesUntilOver(500, Throw | ControlBit(ControlRight)), 71);
        EXPECT_EQ(GameEndState, 3);
        EXPECT_EQ(ContinuesUsed, 0);
    }
}

}  // namespace
