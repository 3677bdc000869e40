// The game loop: the start of a game, frames of play, the ways a game ends.
#include "gameplay/game_loop.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/startup.h"
#include "engine/display.h"
#include "engine/settings.h"
#include "gameplay/game_state.h"
#include "gameplay/object_slots.h"
#include "input/controls.h"
#include "platform/display.h"
#include "platform/input.h"
#include "scores/bit_set.h"
#include "scores/counters.h"
#include "test_support.h"
#include "world/level_builder.h"
#include "world/level_tools.h"
#include "world/tile_map.h"

namespace {

class GameLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The platform is up, but nothing is drawn: these tests read the game state, and the
        // software renderer would spend most of their time on pictures nobody looks at.
        UseHeadlessDisplay(800, 600);
        platform::CloseDisplay();
        VirtualWidth = 1280;
        VirtualHeight = 960;
        ResetSettings();
        ResetGameState();
        ResetCounters();
        ResetObjectSlots();
        SetDefaultBindings();
        platform::FlushInput();
    }
    void TearDown() override {
        platform::FlushInput();
        Difficulty = 0;
        ResetGameState();
        ResetObjectSlots();
    }
    void Hold(const std::string& events) {
        platform::FlushInput();
        const std::string folder = MakeTempFolder("loop");
        std::ofstream(folder + "/input.txt") << events;
        std::string error;
        ASSERT_TRUE(platform::LoadInputScript(folder + "/input.txt", KeyCodeOfName, error))
            << error;
        platform::PollInput(0);
        RemoveTree(folder);
    }
    // One game frame with the frame end's result; false once the game is over.
    bool Frame(int endFrameResult = 0) {
        RunGameFrame();
        return FinishGameFrame(endFrameResult);
    }
    // Frames until the loop would stop (at most `limit`).
    int FramesUntilOver(int limit) {
        for (int frames = 1; frames <= limit; ++frames) {
            if (!Frame()) return frames;
        }
        return limit + 1;
    }
};

TEST_F(GameLoopTest, StartingAtAnyLevelIsAFreshGame) {
    struct Case {
        int difficulty, level;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 3}, Case{2, 4}}) {
        // Leftovers of an earlier game.
        Score = 999;
        Lives = 1;
        Apples = 30;
        LetterBits = 63;
        GameAwardBits = 5;
        GameCounters[5] = 3;
        GameEndState = 2;
        GameEndCounter = 170;
        LivesChangeTimer = 30;  // the last death's "-1" still rising
        Difficulty = c.difficulty;
        StartGame(c.level);
        EXPECT_EQ(LivesChangeTimer, 0);
        EXPECT_EQ(Lives, 5);
        EXPECT_EQ(Score, 0);
        EXPECT_EQ(Apples, 0);
        EXPECT_EQ(LetterBits, 0);
        EXPECT_EQ(GameAwardBits, 0);
        EXPECT_EQ(GameCounters[5], 0);
        EXPECT_EQ(GameEndState, 0);
        EXPECT_EQ(GameEndCounter, 0);
        EXPECT_EQ(LevelNumber, c.level);
        EXPECT_EQ(GameDifficulty, c.difficulty);
        EXPECT_EQ(DifficultyRank, c.difficulty + 1);
        // As if the levels before were completed.
        EXPECT_EQ(GameCounters[CountFurthestLevel], c.level - 1);
        EXPECT_EQ(LevelIntroTimer, 120);
        EXPECT_EQ(PlayerX, 96);
        EXPECT_EQ(PlayerY, MapTop + 768);
    }
}

TEST_F(GameLoopTest, EveryLevelStartsFromTheBuildWithNothingLeftOfTheLastOne) {
    Difficulty = 2;
    StartGame(2);
    struct Case {
        int difficulty, level;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 3}, Case{2, 4}}) {
        SCOPED_TRACE(c.level);
        // Leftovers of the level before.
        HatId = 3;
        HatTimer = 400;
        HeldWeapon = 2;
        SafeTimer = 50;
        BossSeen = BossActive = 1;
        CameraX = CameraTargetX = 5000;
        PlayerX = 7000;
        LevelEndTimer = 30;
        LevelCounters[4] = 12;
        ObjectSlots[17].Kind = 5;
        GameDifficulty = c.difficulty;
        LevelNumber = c.level;
        StartLevel();
        EXPECT_EQ(DifficultyRank, c.difficulty + 1);
        EXPECT_EQ(HatId, 0);
        EXPECT_EQ(HatTimer, 0);
        EXPECT_EQ(HeldWeapon, 0);
        EXPECT_EQ(SafeTimer, 0);
        EXPECT_EQ(BossSeen + BossActive, 0);
        EXPECT_EQ(LevelEndTimer, 0);
        EXPECT_EQ(LevelCounters[4], 0);
        EXPECT_EQ(LiveObjectCount(), 0);
        EXPECT_EQ(CameraX, 0);
        EXPECT_EQ(CameraTargetX, 0);
        EXPECT_EQ(LevelIntroTimer, 120);
        // The banner, the stars and the hero's start are the build's.
        ResetForLevelBuild();
        const LevelStart built = BuildLevel(c.difficulty, c.level);
        EXPECT_EQ(BannerName, "World " + std::to_string(c.level) + "/4");
        EXPECT_EQ(BannerText, built.title);
        EXPECT_EQ(BannerTimer, 180);
        EXPECT_EQ(PlayerX, built.heroX);
        EXPECT_EQ(PlayerY, built.heroY);
        EXPECT_EQ(BackgroundStars[49].x, built.stars[49].x);
        EXPECT_EQ(BackgroundStars[0].red, built.stars[0].red);
    }
}

TEST_F(GameLoopTest, TheHeroWaitsForTheIntro) {
    StartGame(1);
    Hold("0 key Right down\n");
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(Frame());
    }
    EXPECT_EQ(LevelIntroTimer, 20);
    EXPECT_EQ(AnimClock, 400);
    EXPECT_EQ(PlayerX, 96);
    EXPECT_EQ(PlayerY, MapTop + 768 + 8) << "standing on the ground line of row 13";
    EXPECT_EQ(CameraX, 0);
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(Frame());
    }
    EXPECT_GT(PlayerX, 96 + 20) << "off he goes once the curtains are open";
    platform::FlushInput();
    LevelIntroTimer = -88;
    AnimClock = 3590;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Frame());
    EXPECT_EQ(LevelIntroTimer, -90) << "the countdown stops there";
    EXPECT_EQ(AnimClock, 3606 - 3600);
    EXPECT_EQ(GameEndState, 0);
}

TEST_F(GameLoopTest, OutOfLivesEndsTheGameAfter160Frames) {
    StartGame(1);
    Lives = 0;
    RunGameFrame();
    EXPECT_EQ(GameEndState, 2);
    EXPECT_EQ(GameEnding, 1);
    EXPECT_EQ(DeathX, PlayerScreenX);
    EXPECT_EQ(DeathY, PlayerScreenY);
    EXPECT_EQ(GameEndCounter, 1);
    EXPECT_TRUE(FinishGameFrame(0));
    EXPECT_EQ(FramesUntilOver(500), 160);
    EXPECT_EQ(PlayerY, -200) << "the hero is frozen off screen";
}

TEST_F(GameLoopTest, QuittingShowsTheEndFor70Frames) {
    StartGame(2);
    EXPECT_TRUE(Frame(99));
    EXPECT_EQ(GameEndState, 3);
    EXPECT_EQ(GameEnding, 99);
    EXPECT_EQ(FramesUntilOver(500), 71);
}

TEST_F(GameLoopTest, TheEndWallStopsPlay) {
    for (const int weapon : {0, 1}) {
        StartGame(1);
        LevelIntroTimer = 0;
        HeldWeapon = weapon;
        PlayerX = CellSize * (LevelLength + 20) + 1;
        CameraTargetX = CameraX = PlayerX - 300;  // ahead of the lead: only a creep would move it
        PlayerVX = 5;
        Frame();
        EXPECT_GT(LevelEndTimer, 0);
        EXPECT_EQ(PlayerVX, 0);
        EXPECT_EQ(GameCounters[CountFurthestLevel], 1);
        EXPECT_EQ(Lives, 5 + weapon) << "a flower star carried out is a life";
        EXPECT_EQ(BigMessage, weapon == 1 ? "Took a Sign" : "");
        // Held there: no creeping camera, no walking on.
        const float x = PlayerX, target = CameraTargetX;
        for (int i = 0; i < 50; ++i) Frame();
        EXPECT_EQ(PlayerX, x);
        EXPECT_EQ(CameraTargetX, target);
        ResetGameState();
    }
}

TEST_F(GameLoopTest, LivesCheatNeedsBothKeys) {
    struct Case {
        const char* events;
        int lives;
        int practice;
    };
    const Case cases[] = {{"0 key F5 down\n0 key K down\n", 5, 1},
                          {"0 key F5 down\n", 2, 0},
                          {"0 key K down\n", 2, 0}};
    for (const Case& c : cases) {
        Hold(c.events);
        PracticeGame = 0;
        Lives = 2;
        FinishGameFrame(0);
        EXPECT_EQ(Lives, c.lives) << c.events;
        // The refill marks the game as practice; the next game starts unmarked.
        EXPECT_EQ(PracticeGame, c.practice) << c.events;
        Hold("0 key F5 up\n0 key K up\n");
        StartGame(1);
        EXPECT_EQ(PracticeGame, 0);
    }
}

// The practice mark joins the state's checksum only when it is set, so every replay recorded
// before it existed keeps its checksums; it never reaches the score record.
TEST_F(GameLoopTest, PracticeMarkChangesTheChecksumOnlyWhenSet) {
    PracticeGame = 0;
    const uint64_t plain = PlayStateChecksum();
    PracticeGame = 1;
    const uint64_t practice = PlayStateChecksum();
    EXPECT_NE(plain, practice);
    PracticeGame = 0;
    EXPECT_EQ(PlayStateChecksum(), plain);
}

}  // namespace
