// The autoplayer: its choice for one frame on small hand-built maps, short courses it plays
// through the hero's own movement, the title starting its games, and whole headless runs.
#include "gameplay/autoplayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "engine/display.h"
#include "engine/folders.h"
#include "engine/frame.h"
#include "engine/random_source.h"
#include "engine/settings.h"
#include "frontend/title_screen.h"
#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "gameplay/object_slots.h"
#include "gameplay/player.h"
#include "input/controls.h"
#include "scores/counters.h"
#include "scores/score_store.h"
#include "test_support.h"
#include "world/level_builder.h"
#include "world/tile_map.h"

namespace {

constexpr int Top = 64;  // MapTop of a 960-high canvas

float FloorY(int row) { return 64.0f * row + Top - 56; }
void Put(int row, int column, int code) { MapTiles[MapIndex(row, column)] = code; }
void PutColumn(int column, int top, int bottom, int code) {
    for (int row = top; row <= bottom; ++row) Put(row, column, code);
}
void PutRow(int row, int first, int last, int code) {
    for (int column = first; column <= last; ++column) Put(row, column, code);
}
void Flood() { PutRow(14, 0, 99, TileWater); }
// An enemy standing on the ground line at x.
void Enemy(int kind, float x, int state = 0) {
    ObjectSlot& slot = ObjectSlots[AllocateSlot()];
    slot = ObjectSlot{};
    slot.Kind = static_cast<float>(kind);
    slot.X = x;
    slot.Y = FloorY(13) - 8;
    slot.State = static_cast<float>(state);
}
// The boss standing on the ground line `dx` from the hero, its battle under way.
void Boss(float dx) {
    Enemy(10, PlayerX + dx, StateBoss);
    BossSeen = BossActive = 1;
}
// Out of lives with `letters` of "CREDIT" taken, "Game Over" up for `frames`.
void GameOver(int letters, int frames) {
    Lives = 0;
    GameEnding = 1;
    GameEndState = 2;
    LetterBits = letters;
    GameEndCounter = frames;
}
bool Holds(int controls, int control) { return (controls & ControlBit(control)) != 0; }

class AutoplayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InstallGameHooks();
        VirtualWidth = 1280;
        VirtualHeight = 960;
        ResetSettings();
        Settings[SettingRun] = 0;  // button 3 runs, so button 1 only ever throws
        ResetGameState();
        ResetObjectSlots();
        ResetCounters();
        ResetTileMap();
        ResetLevelBuilder();
        ResetControls();
        ResetAutoplayer();
        BossTriggerColumn = 500;  // far off: weapons are not being kept for the boss yet
        MapTop = Top;
        EnemySpeed = 0.75f;
        SeedRandom(1);
        PutRow(13, 0, 99, TileGroundLine);
        Stand(6, 12);
    }
    void TearDown() override {
        ResetGameState();
        ResetTileMap();
        ResetObjectSlots();
        ResetControls();
    }
    // On the ground line in the middle of `column`, running right at `speed`.
    static void Stand(int column, float speed) {
        PlayerX = 64.0f * column;
        PlayerY = FloorY(13);
        PlayerVX = speed;
        TopSpeed = 12;
        GroundFrames = 5;
        JumpPhase = 0;
        PlayerFacing = 1;
    }
    // Frames of play: the autoplayer holds controls, the hero reads them as he reads a pad's,
    // the camera follows.
    static void Play(int frames) {
        for (int i = 0; i < frames; ++i) {
            AutoplayControls = AutoplayChoice();
            MoveHero(ReadHeroInput());
            UpdateCamera();
        }
    }
};

// One frame's choice, from a standing start at full speed in column 6 unless a case moves him.
TEST_F(AutoplayerTest, OneFrameChoicesOnSmallMaps) {
    struct Case {
        const char* what;
        void (*build)();
        bool right, left, jump, throwPress;
    };
    const Case cases[] = {
        {"open ground: run on", [] {}, true, false, false, false},
        {"a pillar in the next column: jump", [] { PutColumn(7, 10, 12, TilePillar); }, true, false,
         true, false},
        {"a pillar three columns on: not yet", [] { PutColumn(9, 10, 12, TilePillar); }, true,
         false, false, false},
        {"the floor ends under him over a dry pit: jump",
         [] {
             PutRow(13, 7, 12, TileEmpty);
             PlayerX += 20;
         },
         true, false, true, false},
        {"the floor ends with three columns of water to cross: jump",
         [] {
             Flood();
             PutRow(13, 7, 9, TileEmpty);
             PlayerX += 20;
         },
         true, false, true, false},
        {"twelve columns of water, nothing to land on: brake",
         [] {
             Flood();
             PutRow(13, 7, 18, TileEmpty);
             PlayerX += 20;
         },
         false, true, false, false},
        {"water a short run ahead, too wide to cross: brake in time",
         [] {
             Flood();
             PutRow(13, 7, 18, TileEmpty);
         },
         false, true, false, false},
        {"a pillar under a low ceiling: back off for a run-up",
         [] {
             PutColumn(7, 10, 12, TilePillar);
             PutRow(11, 3, 6, TileSolid);
         },
         false, true, false, false},
        {"a flower star in hand, an enemy ahead in its reach: throw",
         [] {
             HeldWeapon = 1;
             Enemy(2, PlayerX + 400);
         },
         true, false, false, true},
        {"a flower star in hand near the boss's column: kept for the boss",
         [] {
             HeldWeapon = 1;
             Enemy(2, PlayerX + 400);
             BossTriggerColumn = 30;
         },
         true, false, false, false},
        {"an enemy beyond the star's reach: hold the throw",
         [] {
             HeldWeapon = 1;
             Enemy(2, PlayerX + 900);
         },
         true, false, false, false},
        {"ice grass does not reach as far as a star",
         [] {
             HeldWeapon = 2;
             Enemy(2, PlayerX + 400);
         },
         true, false, false, false},
        {"an enemy close ahead, empty hand: jump over it", [] { Enemy(2, PlayerX + 120); }, true,
         false, true, false},
        {"a kind-8 enemy at stomping distance: hop onto it", [] { Enemy(8, PlayerX + 150); }, true,
         false, true, false},
        {"a frozen enemy ahead: walk into it",
         [] {
             HeldWeapon = 1;
             Enemy(2, PlayerX + 120, StateFrozen);
         },
         true, false, false, false},
        {"an enemy still spinning in: harmless", [] { Enemy(2, PlayerX + 120, StateSpinIn); }, true,
         false, false, false},
        {"a drip falling just ahead: wait",
         [] {
             Enemy(KindDrip, PlayerX + 40);
             ObjectSlots[0].Y = PlayerY - 150;
         },
         false, false, false, false},
        {"the boss in battle, a star in hand, the boss in reach: throw",
         [] {
             HeldWeapon = 1;
             Boss(400);
         },
         false, false, false, true},
        {"the boss in battle, a star in hand, the boss too close: back away",
         [] {
             HeldWeapon = 1;
             Boss(150);
         },
         false, true, false, false},
        {"the boss in battle, empty hand: fetch the pickup behind",
         [] {
             Boss(400);
             Put(12, 3, TileSphere);
         },
         false, true, false, false},
        {"the boss in battle, empty hand, nothing to fetch: wait just out of its reach",
         [] { Boss(-320); }, false, true, false, false},
        {"the boss in battle, empty hand, a pickup below: walk off the ledge, no jump over the gap",
         [] {
             Boss(600);
             PutRow(9, 0, 7, TileGroundLine);
             PutRow(9, 9, 20, TileGroundLine);
             Put(12, 9, TileIceGrass);
             PlayerX = 64 * 7 + 20;  // at the gap's edge
             PlayerY = FloorY(9);
         },
         true, false, false, false},
        {"the boss coming down on him while he fetches a pickup: out from under it",
         [] {
             Boss(-100);
             ObjectSlots[0].Y -= 150;
             ObjectSlots[0].VY = 6;
             Put(12, 5, TileFlowerStar);
         },
         true, false, false, false},
        {"the level intro: hands off", [] { LevelIntroTimer = 40; }, false, false, false, false},
        {"past the level's end: hands off", [] { LevelEndTimer = 5; }, false, false, false, false},
        {"out of lives: hands off", [] { Lives = 0; }, false, false, false, false},
        {"out of lives with every letter, Game Over shown a while: take the continue",
         [] { GameOver(AllLetters, 130); }, true, false, false, false},
        {"out of lives with every letter, Game Over just up: hands off yet",
         [] { GameOver(AllLetters, 20); }, false, false, false, false},
        {"out of lives with five letters: no continue to take",
         [] { GameOver(AllLetters - 4, 130); }, false, false, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        c.build();
        const int controls = AutoplayChoice();
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Holds(controls, ControlRight), c.right);
        EXPECT_EQ(Holds(controls, ControlLeft), c.left);
        EXPECT_EQ(Holds(controls, ControlButton2), c.jump);
        EXPECT_EQ(Holds(controls, ControlButton1), c.throwPress);
        // Up is never used to jump: it would also steer the title's chooser.
        EXPECT_FALSE(Holds(controls, ControlUp));
    }
}

// The buttons as a pad presses them: a jump needs the button let go since the last one, a throw
// needs the throw button up the frame before, and the Run setting picks the run button.
TEST_F(AutoplayerTest, PressesMindTheLatchesAndTheRunSetting) {
    struct Case {
        int runSetting;
        int runButton;  // -1: no button runs
    };
    for (const Case c : {Case{0, ControlButton3}, Case{1, ControlButton1}, Case{2, -1}}) {
        SetUp();
        Settings[SettingRun] = c.runSetting;
        SCOPED_TRACE("Run " + std::to_string(c.runSetting));
        const int running = AutoplayChoice();
        for (const int button : {ControlButton1, ControlButton3}) {
            EXPECT_EQ(Holds(running, button), button == c.runButton) << button;
        }
        // With a weapon and an enemy in reach the throw button comes down from up: a frame up
        // first when it was held to run. The hero throws, and only once.
        HeldWeapon = 1;
        Enemy(2, PlayerX + 400);
        Play(1);
        EXPECT_EQ(HeldWeapon, c.runSetting == 1 ? 1 : 0);
        Play(4);
        EXPECT_EQ(HeldWeapon, 0);
        int thrown = 0;
        for (const ObjectSlot& slot : ObjectSlots) thrown += slot.Kind == KindFlowerStar;
        EXPECT_EQ(thrown, 1);
    }

    // A jump wanted while the button is still held from the last one: let go, then press.
    SetUp();
    PutColumn(7, 10, 12, TilePillar);
    Autoplayer.Controls = ControlBit(ControlButton2);
    EXPECT_FALSE(Holds(AutoplayChoice(), ControlButton2));
    EXPECT_TRUE(Holds(AutoplayChoice(), ControlButton2));
}

// Short courses played through the hero's own movement: each must be crossed in time, without
// a life lost.
TEST_F(AutoplayerTest, CrossesCoursesThroughTheHerosOwnMovement) {
    struct Case {
        const char* what;
        void (*build)();
        int frames;
    };
    const Case cases[] = {
        {"a pillar three rows high", [] { PutColumn(12, 10, 12, TilePillar); }, 200},
        {"a wall five rows high with a foothold before it",
         [] {
             PutColumn(12, 8, 12, TileSolid);
             Put(10, 11, TileGroundLine);
         },
         300},
        {"four columns of water",
         [] {
             Flood();
             PutRow(13, 12, 15, TileEmpty);
         },
         200},
        {"a pillar under a low ceiling that a jump cannot clear from below",
         [] {
             PutColumn(12, 10, 12, TilePillar);
             PutRow(11, 8, 11, TileSolid);
         },
         500},
        {"a crumbling bridge over a dry pit", [] { PutRow(13, 12, 18, TilePlatform); }, 300},
        {"a ladder to walk through", [] { PutColumn(12, 4, 12, TileRung); }, 200},
    };
    for (const Case& c : cases) {
        SetUp();
        Stand(4, 0);
        c.build();
        int frames = 0;
        while (PlayerX < 64.0f * 22 && frames < c.frames) {
            Play(1);
            ++frames;
        }
        SCOPED_TRACE(c.what);
        EXPECT_GE(PlayerX, 64.0f * 22) << "after " << frames << " frames";
        EXPECT_EQ(Lives, 5);
    }
}

// Boss fights played through the hero's own movement (the boss stands still: no object pass).
TEST_F(AutoplayerTest, BossFightMovesPlayedThrough) {
    struct Case {
        const char* what;
        void (*build)();
        bool (*done)();
        int frames;
    };
    const Case cases[] = {
        // Down let go while he falls through a rung, and the rung catches him again.
        {"a pickup below the ladder he stands on: down through the rungs to it",
         [] {
             Boss(600);
             PutColumn(6, 9, 11, TileRung);
             Put(12, 6, TileIceGrass);
             PlayerY = FloorY(11);
             PlayerVX = 0;
         },
         [] { return PlayerY == FloorY(13); }, 120},
        // The press that turns him carries him a little toward it, so the turn must not wait for
        // a step that is out of its reach.
        {"a star in hand, his back to the boss at the edge of its reach: turn and throw",
         [] {
             HeldWeapon = 1;
             Boss(180);
             PlayerVX = 0;
             PlayerFacing = -1;
         },
         [] { return HeldWeapon == 0 && PlayerFacing == 1; }, 120},
        {"the same with a wall at his back: turn where he stands and throw",
         [] {
             HeldWeapon = 1;
             PutColumn(5, 0, 12, TileSolid);
             Boss(180);
             PlayerVX = 0;
             PlayerFacing = -1;
         },
         [] { return HeldWeapon == 0 && PlayerFacing == 1; }, 120},
    };
    for (const Case& c : cases) {
        SetUp();
        c.build();
        int frames = 0;
        while (!c.done() && frames < c.frames) {
            Play(1);
            ++frames;
        }
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.done()) << "not after " << frames << " frames; hero at " << PlayerX << ", "
                              << PlayerY;
        EXPECT_EQ(Lives, 5);
    }
}

// A wall no jump can clear and no way round: the stuck watch tries one escape after another,
// each of them a real move (back off, jump, drop through with Down).
TEST_F(AutoplayerTest, EscapesFollowOneAnotherWhenNothingHelps) {
    // Short of x 512, where the screen would start creeping up behind him.
    PutColumn(7, 0, 12, TileSolid);
    Stand(2, 0);
    int seen = 0;
    for (int frame = 0; frame < 1000; ++frame) {
        Play(1);
        seen |= AutoplayControls;
    }
    EXPECT_LT(PlayerX, 64.0f * 7);
    EXPECT_GE(Autoplayer.Escapes, 5);
    for (const int control : {ControlLeft, ControlRight, ControlDownKey, ControlButton2}) {
        EXPECT_TRUE(Holds(seen, control)) << control;
    }
    EXPECT_EQ(Lives, 5);
}

// The autoplayer keeps to its own state: the game's random numbers are the same with it as
// without it.
TEST_F(AutoplayerTest, DrawsNoRandomNumbers) {
    Flood();
    PutRow(13, 10, 30, TileEmpty);
    HeldWeapon = 1;
    Enemy(8, PlayerX + 150);
    Enemy(KindDrip, PlayerX + 40);
    ObjectSlot& piece = ObjectSlots[AllocateSlot()];
    piece = ObjectSlot{};
    piece.Kind = KindSlidingPiece;
    piece.X = 64.0f * 14;
    piece.Y = FloorY(13) + 52;
    piece.VX = -2;
    piece.RangeLow = piece.X - 256;
    piece.RangeHigh = piece.X + 256;
    const int32_t before = RandomState;
    for (int frame = 0; frame < 50; ++frame) AutoplayChoice();
    EXPECT_EQ(RandomState, before);
}

// On the title the autoplayer starts a game once the panel is in, and the next one whenever a
// game returns; without --autoplay the title waits for a player.
TEST(AutoplayerTitleTest, StartsEveryGameOnceThePanelIsIn) {
    UseHeadlessDisplay();
    ResetDisplay();
    ScreenWidth = VirtualWidth = 800;
    VirtualHeight = 600;
    ResetFrameCycle();
    ResetStartUpState();
    SetDefaultBindings();
    for (const bool on : {true, false}) {
        AutoplayOn = on;
        AutoplayControls = 0;
        ResetTitleScreen();
        std::vector<int> starts;
        for (int frame = 0; frame < 120; ++frame) {
            if (TitleFrame()) {
                starts.push_back(frame);
                // The game's first frame takes the controls over; then it ends at once.
                AutoplayControls = ControlBit(ControlRight) | ControlBit(ControlButton1);
                BackToFrontEnd();
            }
            TitleFrameFinish();
        }
        if (on) {
            // Slid in after 32 frames, pressed in the 32nd, started in the next; then a game
            // returning slides the panel in again.
            EXPECT_EQ(starts, (std::vector<int>{32, 65, 98}));
        } else {
            EXPECT_TRUE(starts.empty());
        }
    }
    AutoplayOn = false;
    ResetControls();
}

// The built game played headless by the autoplayer: it defeats the first boss of every
// difficulty and finishes the level, and two runs are the same to the byte.
class AutoplayerEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = MakeTempFolder("autoplay_e2e");
        ASSERT_FALSE(root.empty());
        std::filesystem::create_directories(root + "/Files");
        std::filesystem::create_directory_symlink(RunTreeCommonFolder(), root + "/Files/Common");
        std::filesystem::copy(RunTreeFolder() + "/Files/284", root + "/Files/284",
                              std::filesystem::copy_options::recursive);
    }
    void TearDown() override { RemoveTree(root); }

    // A headless run from the settings' defaults and no score file; returns the debug log it
    // left.
    std::string Run(const std::string& more, int& exitCode) {
        std::filesystem::remove(root + "/Files/284/nuscores.dat");
        return RunKeepingScores(more, exitCode);
    }
    // The same, keeping the score file the runs before left; with `autoplay` false the title
    // waits for the script's keys.
    std::string RunKeepingScores(const std::string& more, int& exitCode, bool autoplay = true) {
        std::filesystem::remove(root + "/Files/Setup.ini");
        const RunResult run =
            RunCommand(std::string(GLOWHOP_BINARY) + " --data " + root + " --headless " +
                       (autoplay ? "--autoplay " : "") + more + " 2>&1");
        exitCode = run.exitCode;
        std::ifstream in(root + "/Files/Debug.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The frame of the first log line "... <what> at frame N", or -1.
    static int FrameOf(const std::string& log, const std::string& what) {
        const size_t at = log.find(what + " at frame ");
        if (at == std::string::npos) return -1;
        return std::atoi(log.c_str() + at + what.size() + 10);
    }
    std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    std::string root;
};

TEST_F(AutoplayerEndToEndTest, DefeatsTheFirstBossOfEveryDifficultyTheSameWayEveryTime) {
    // The level begins at frame 444, after the engine test and the loading screen. F5 and K held
    // keep the lives topped up, so the run shows how far play goes rather than how it ends.
    std::ofstream(root + "/lives.txt") << "0 key F5 down\n0 key K down\n";
    const std::string lives = " --script " + root + "/lives.txt";
    std::string firstLog;
    for (int difficulty = 0; difficulty <= 2; ++difficulty) {
        SCOPED_TRACE("difficulty " + std::to_string(difficulty));
        int exitCode = -1;
        const std::string level = "difficulty " + std::to_string(difficulty) + " level 1";
        const std::string log =
            Run("--no-video --level " + std::to_string(difficulty) + " 1 --frames 14000" + lives,
                exitCode);
        ASSERT_EQ(exitCode, 0);
        const int defeated = FrameOf(log, level + " boss defeated");
        const int ended = FrameOf(log, level + " ended");
        ASSERT_GT(defeated, 0) << log;
        // The boss holds the camera, so the level's end lies beyond it.
        EXPECT_GT(ended, defeated) << log;
        if (difficulty == 0) firstLog = log;
    }
    int exitCode = -1;
    EXPECT_EQ(Run("--no-video --level 0 1 --frames 14000" + lives, exitCode), firstLog);

    // And the same pictures: a frame well into the level, drawn twice.
    const std::string shot = "--level 0 1 --frames 1601 --shot 1600:" + root + "/f1600.png";
    ASSERT_EQ((Run(shot, exitCode), exitCode), 0);
    const std::string picture = Bytes(root + "/f1600.png");
    ASSERT_FALSE(picture.empty());
    ASSERT_EQ((Run(shot, exitCode), exitCode), 0);
    EXPECT_TRUE(Bytes(root + "/f1600.png") == picture) << "the pictures of frame 1600 differ";
}

TEST_F(AutoplayerEndToEndTest, PlaysAnEasyGameFromTheTitleToItsCompletionAndBack) {
    std::ofstream(root + "/lives.txt") << "0 key F5 down\n0 key K down\n";
    int exitCode = -1;
    const std::string log =
        Run("--no-video --frames 27000 --script " + root + "/lives.txt", exitCode);
    ASSERT_EQ(exitCode, 0);
    const int started = FrameOf(log, "Autoplay : the title starts a game");
    ASSERT_GT(started, 0) << log;
    int previous = started;
    for (int level = 1; level <= 4; ++level) {
        const int ended = FrameOf(log, "difficulty 0 level " + std::to_string(level) + " ended");
        EXPECT_GT(ended, previous) << "level " << level << "\n" << log;
        previous = ended;
    }
    // The fourth level's results run their 460 frames, then the completion screen its 160,
    // and the title takes over and starts the next game.
    const int completed = FrameOf(log, "Autoplay : game completed");
    EXPECT_GE(completed - previous, 455) << log;
    EXPECT_LE(completed - previous, 465) << log;
    const std::string afterwards = log.substr(log.find("game completed"));
    EXPECT_GT(FrameOf(afterwards, "Autoplay : the title starts a game"), completed + 160) << log;
}

TEST_F(AutoplayerEndToEndTest, AGameLostWithoutTheLettersEndsAndTheTitleStartsTheNext) {
    int exitCode = -1;
    const std::string log = Run("--no-video --level 2 1 --frames 12000", exitCode);
    ASSERT_EQ(exitCode, 0);
    const int lost = FrameOf(log, "Autoplay : game out of lives");
    ASSERT_GT(lost, 0) << log;
    const int next = FrameOf(log, "Autoplay : the title starts a game");
    EXPECT_GT(next, lost + 160) << log;
}

TEST_F(AutoplayerEndToEndTest, TheTitlesPanelShowsTheGamesOfEachDifficultyAfterARestart) {
    // An Easy game and a Hard one, each played to its end (the score file kept between the
    // runs), then the title: its panel shows Easy's game, and Hard's once Down chooses Hard.
    int exitCode = -1;
    Run("--no-video --level 0 1 --games 1 --frames 40000", exitCode);
    ASSERT_EQ(exitCode, 0);
    ASSERT_GT(FrameOf(RunKeepingScores("--no-video --level 2 1 --games 1 --frames 40000", exitCode),
                      "Autoplay : game out of lives"),
              0);
    std::ofstream(root + "/down.txt") << "520 key Down down\n526 key Down up\n"
                                         "540 key Down down\n546 key Down up\n";
    const std::string log =
        RunKeepingScores("--frames 621 --script " + root + "/down.txt --shot 510:" + root +
                             "/easy.png --shot 620:" + root + "/hard.png",
                         exitCode, false);
    ASSERT_EQ(exitCode, 0);
    EXPECT_NE(log.find("Score records read: 2"), std::string::npos) << log;

    // The first rank row (its apples at the left, its score at the right) of each picture.
    auto rowText = [](const platform::Pixmap& picture, std::vector<int>& columns) {
        int bright = 0;
        for (int y = 366; y < 380; ++y) {
            for (int x = 540; x < 800; ++x) {
                const Rgb c = PixelAt(picture, x, y);
                if (c.r + c.g + c.b > 500) {
                    ++bright;
                    columns.push_back(x * 100 + y);
                }
            }
        }
        return bright;
    };
    platform::Pixmap easy, hard;
    ASSERT_TRUE(platform::LoadPng(root + "/easy.png", easy));
    ASSERT_TRUE(platform::LoadPng(root + "/hard.png", hard));
    std::vector<int> easyLit, hardLit;
    EXPECT_GT(rowText(easy, easyLit), 40);
    EXPECT_GT(rowText(hard, hardLit), 40);
    EXPECT_NE(easyLit, hardLit) << "each difficulty shows its own game";
}

// --games 2: the --level game and one the title starts, each recorded as it ends, and then the
// normal shutdown long before the frame limit.
TEST_F(AutoplayerEndToEndTest, TheGameLimitEndsTheRunOnceTheLastGameIsRecorded) {
    int exitCode = -1;
    const std::string log = Run("--no-video --level 2 1 --games 2 --frames 100000", exitCode);
    ASSERT_EQ(exitCode, 0) << log;
    EXPECT_NE(log.find("Play again, soon!!"), std::string::npos) << log;
    std::vector<std::string> recorded;
    for (size_t at = log.find("Score record added: "); at != std::string::npos;
         at = log.find("Score record added: ", at + 1)) {
        recorded.push_back(log.substr(at, log.find('\n', at) - at));
    }
    ASSERT_EQ(recorded.size(), 2u) << log;
    for (const std::string& line : recorded) {
        EXPECT_NE(line.find("difficulty 2, score "), std::string::npos) << line;
    }
    // The title started the second game and no third.
    const size_t start = log.find("Autoplay : the title starts a game");
    ASSERT_NE(start, std::string::npos) << log;
    EXPECT_EQ(log.find("Autoplay : the title starts a game", start + 1), std::string::npos);
    EXPECT_GT(log.find("Score record added: ", log.find("Score record added: ") + 1), start);

    // Both games are in the store the run left.
    PlayerGameFolder = root + "/Files/284/";
    ResetScoreStore();
    LoadScores();
    PlayerGameFolder.clear();
    EXPECT_EQ(ScoreRecordCount, 2);
    for (const Scores& record : ScoreList) EXPECT_EQ(record.GameMode, 2);
    ResetScoreStore();
}

TEST_F(AutoplayerEndToEndTest, StartsAGameFromTheTitleAndStopsAtTheFrameLimit) {
    int exitCode = -1;
    const std::string log = Run("--no-video --frames 700", exitCode);
    EXPECT_EQ(exitCode, 0);
    // The title's first frame is 444; the game starts once the panel has slid in.
    EXPECT_NE(log.find("Build - End"), std::string::npos) << log;
    EXPECT_NE(log.find("Play again, soon!!"), std::string::npos);
}

}  // namespace
