/*
 * Runs the cell pass over a few hand-placed cells and checks pickups, platform and enemy triggers,
 * drawing and dripping bricks. The tests write codes straight into the map arrays, place the
 * camera and the hero's picture, call RunCellPass once for each frame, then read back the map, the
 * object slots and the counters. All of this is global state, so the fixture resets it around each
 * test, and loops over cases empty the slots again before counting objects. The object pass is not
 * run here, so whatever a cell spawns stays in its slot as it was laid.
 */
#include "gameplay/cell_pass.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/startup.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/random_source.h"
#include "gameplay/game_state.h"
#include "gameplay/object_slots.h"
#include "scores/counters.h"
#include "world/level_builder.h"
#include "world/tile_map.h"

namespace {

class CellPassTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InstallGameHooks();
        ResetGameState();
        ResetDisplay();  // 1280 x 960
        ResetTileMap();  // MapTop 64
        ResetObjectSlots();
        ResetCounters();
        ResetRandomSource();
        ResetLevelBuilder();
        ResetDrawingLayer();
        ResetFrameCycle();
        ResetCellPass();
        DrawBudgets[LayerSprites] = DrawBudgets[LayerGlow] = 50000;
        PlayerScreenX = -5000;  // out of reach unless a test puts him near
        PlayerScreenY = 400;
    }
    void TearDown() override {
        ResetObjectSlots();
        ResetTileMap();
        ResetGameState();
    }
    static int& Tile(int row, int column) { return MapTiles[MapIndex(row, column)]; }
    static int& Colour(int row, int column) { return MapColours[MapIndex(row, column)]; }
    // Puts the hero's picture (dx, dy) from the cell's screen position, wherever his feet are.
    static void HeroNear(int row, int column, int dx, int dy) {
        // With the camera at 1000, the cell in row 9, column 30 lies at screen x 1920 - 1000 = 920
        // and y 576 + 64 = 640; the offsets are added to that.
        PlayerScreenX = static_cast<int>(64 * column - CameraX) + dx;
        PlayerScreenY = 64 * row + MapTop + dy;
        PlayerY = -100;  // dropping in from the top: airborne, far from any floor
    }
};

TEST_F(CellPassTest, PickupsAreTakenByScreenDistanceEvenInTheAir) {
    struct Case {
        const char* what;
        int code, dx, dy, heldBefore, hat;
        bool taken;
        int points, shards, heldAfter, apples;
    };
    // The reach is under 40 pixels on each axis by itself: 39 across and 39 up still takes the
    // apple, while 40 on one axis with 0 on the other does not. Hat 7 doubles both the points and
    // the apples, but not the shards.
    const Case cases[] = {
        {"apple at 39, -39", TileApple, 39, -39, 0, 0, true, 10, 16, 0, 1},
        {"apple at 40 across", TileApple, 40, 0, 0, 0, false, 0, 0, 0, 0},
        {"apple at 40 down", TileApple, 0, -40, 0, 0, false, 0, 0, 0, 0},
        {"apple with hat 7", TileApple, 0, 0, 0, 7, true, 20, 16, 0, 2},
        {"ice grass empty-handed", TileIceGrass, -20, 30, 0, 0, true, 5, 8, 2, 0},
        {"sphere with a weapon in hand", TileSphere, 0, 0, 1, 0, false, 0, 0, 1, 0},
        {"water is never taken", TileWater, 0, 0, 0, 0, false, 0, 0, 0, 0},
    };
    // A camera away from 0 keeps screen and world positions apart, so mixing them up would fail
    // the checks.
    CameraX = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetObjectSlots();
        ResetCounters();
        ScorePopups.clear();
        Score = 0;
        Apples = 0;
        HatId = c.hat;
        HeldWeapon = c.heldBefore;
        Tile(9, 30) = c.code;
        Colour(9, 30) = 11;
        HeroNear(9, 30, c.dx, c.dy);
        RunCellPass();

        EXPECT_EQ(Tile(9, 30), c.taken ? 0 : c.code);
        EXPECT_EQ(Colour(9, 30), c.taken ? 0 : 11);
        EXPECT_EQ(Score, c.points);
        EXPECT_EQ(LiveObjectCount(), c.shards);
        EXPECT_EQ(HeldWeapon, c.heldAfter);
        EXPECT_EQ(Apples, c.apples);
        // The counters count pickups, not apples: with hat 7 Apples goes up by 2 but these by 1.
        EXPECT_EQ(GameCounters[CountApples], c.code == TileApple && c.taken ? 1 : 0);
        EXPECT_EQ(LifetimeCounters[166], c.code == TileApple && c.taken ? 1 : 0);
        if (c.taken) {
            ASSERT_EQ(ScorePopups.size(), 1u);
            // Popups are kept in world coordinates: for the first case 920 + 39 on the screen plus
            // the camera's 1000 gives 1959.
            EXPECT_FLOAT_EQ(ScorePopups[0].x, PlayerScreenX + CameraX);
            EXPECT_EQ(ScorePopups[0].r, 100);
            EXPECT_EQ(ObjectSlots[0].Colour, 11) << "the burst has the cell's colour";
        }
        if (c.code == TileIceGrass) {
            EXPECT_EQ(WeaponColour, 11);
            EXPECT_EQ(WeaponHueA, 90);
            EXPECT_EQ(WeaponHueB, 18);
        }
        Tile(9, 30) = 0;
    }
}

TEST_F(CellPassTest, DuplicateLettersScoreButAddNoProgress) {
    Tile(4, 5) = TileLetter + 1;  // "R"
    Tile(4, 6) = TileLetter + 1;
    Tile(4, 7) = TileLetter + 5;  // "T"
    for (int column = 5; column <= 7; ++column) {
        // Neighbouring cells are 64 pixels apart, beyond the reach of 40, so each pass takes only
        // the letter the hero is on.
        HeroNear(4, column, 0, 0);
        RunCellPass();
    }
    // Each letter scores 25, the second copy included. That copy sets a bit already set, so
    // LetterBits ends as 2 + 32 = 34 while the counters reach 3.
    EXPECT_EQ(Score, 75);
    EXPECT_EQ(LetterBits, (1 << 1) | (1 << 5));
    EXPECT_EQ(GameCounters[CountLetters], 3);
    EXPECT_EQ(LevelCounters[CountLetters], 3);
    EXPECT_EQ(LiveObjectCount(), 3 * 16);
}

TEST_F(CellPassTest, PlatformTriggersLayTheirPiecesAwayFromTheScreenAndReArm) {
    struct Case {
        const char* what;
        int code;
        float cameraX;  // the trigger is in column 40, at screen x 2560 - cameraX
        int direction;
        bool fires;
    };
    // A trigger fires while its screen x is strictly between -180 and 1280 + 180. Camera 2739 puts
    // it at -179, which fires; 2740 puts it at -180, which does not. Left of the screen the row of
    // pieces runs to the left, so that it does not appear in view.
    const Case cases[] = {
        {"sliding, on screen", TileSlidingPlatform + 3, 2000, 1, true},
        {"sliding, left of the screen", TileSlidingPlatform + 3, 2660, -1, true},
        {"lift, left of the screen", TileLiftPlatform + 2, 2739, -1, true},
        {"sliding, 180 left of the screen", TileSlidingPlatform + 3, 2740, 0, false},
        {"sliding, far right of the screen", TileSlidingPlatform + 3, 2560 - 1280 - 180, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetObjectSlots();
        Tile(7, 40) = c.code;
        Colour(7, 40) = 9;
        CameraX = c.cameraX;
        RunCellPass();
        if (!c.fires) {
            EXPECT_EQ(Tile(7, 40), c.code);
            EXPECT_EQ(LiveObjectCount(), 0);
            continue;
        }
        const bool sliding = c.code < TileLiftPlatform;
        // The code carries the number of pieces as its distance from the base code, so
        // TileSlidingPlatform + 3 lays three.
        const int pieces = c.code - (sliding ? TileSlidingPlatform : TileLiftPlatform);
        // Adding 20 marks the trigger as fired while keeping its piece count, so the original code
        // can be restored later.
        EXPECT_EQ(Tile(7, 40), c.code + 20);
        ASSERT_EQ(LiveObjectCount(), pieces);
        for (int i = 0; i < pieces; ++i) {
            const ObjectSlot& piece = ObjectSlots[i];
            EXPECT_EQ(piece.Kind, sliding ? KindSlidingPiece : KindLiftPiece);
            EXPECT_EQ(piece.State, StatePlatform);
            EXPECT_EQ(piece.Colour, 9);
            // The pieces of a sliding platform share one starting offset of at most 120 pixels;
            // were it drawn for each piece, the 64 pixel spacing would break.
            EXPECT_FLOAT_EQ(piece.X - ObjectSlots[0].X, 64.0f * i * c.direction);
            const float baseX = 64 * 40 - 8 + 64.0f * i * c.direction;
            if (sliding) {
                EXPECT_EQ(piece.Behaviour, 10);
                EXPECT_EQ(piece.Y, 64 * 7 + MapTop - 4);
                EXPECT_FLOAT_EQ(piece.VX, -2.25f);
                // The first piece has baseX 2560 - 8 = 2552 and travels between 2296 and 2808,
                // wherever in that range it starts.
                EXPECT_EQ(piece.RangeLow, baseX - 256);  // the travel ignores the offset
                EXPECT_EQ(piece.RangeHigh, baseX + 256);
                EXPECT_LE(std::abs(piece.X - baseX), 120);
            } else {
                EXPECT_EQ(piece.Behaviour, 11);
                EXPECT_EQ(piece.X, baseX);
                EXPECT_FLOAT_EQ(piece.VY, -2.25f);
                EXPECT_GE(piece.RangeLow, 32);
                EXPECT_LE(piece.RangeHigh, 960 - 32);
            }
        }
        // Fired, the trigger waits; once it lies beyond the screen's reach it re-arms.
        RunCellPass();
        EXPECT_EQ(LiveObjectCount(), pieces);
        // The trigger's screen x is now 2560 - 2745 = -185, past the limit of -180.
        CameraX = 64 * 40 + 185;
        RunCellPass();
        EXPECT_EQ(Tile(7, 40), c.code);
    }
}

TEST_F(CellPassTest, EnemyTriggersSpawnAndAFullTableMakesThemFireAgain) {
    struct Case {
        int code, kind, state;
    };
    // The last two digits are the kind and the digits before them choose the state: 3110 gives
    // kind 10 in state 15, and 103 gives kind 3 in state 0.
    const Case cases[] = {{103, 3, 0}, {3110, 10, 15}, {3205, 5, 10}, {3308, 8, 11}, {3401, 1, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ResetObjectSlots();
        Tile(10, 1) = c.code;  // column 1: fires on the very first frame of a level
        RunCellPass();
        // An enemy trigger is used up when it spawns, unlike a platform trigger, which is only
        // marked.
        EXPECT_EQ(Tile(10, 1), 0);
        EXPECT_EQ(ObjectSlots[0].Kind, c.kind);
        EXPECT_EQ(ObjectSlots[0].State, c.state);
        EXPECT_EQ(ObjectSlots[0].X, 64 - 8);
    }

    // Not before it comes within 180 pixels of the right edge, and never for kind 0.
    ResetObjectSlots();
    Tile(10, 23) = 105;  // screen x 1472 = 1280 + 192
    Tile(10, 5) = TileGiantTrigger;
    RunCellPass();
    EXPECT_EQ(LiveObjectCount(), 0);
    EXPECT_EQ(Tile(10, 23), 105);
    EXPECT_EQ(Tile(10, 5), TileGiantTrigger);
    Tile(10, 5) = 0;

    // A slot with a nonzero Kind is occupied, so filling them all leaves the spawn nowhere to go.
    // The trigger must then stay in the map, or the enemy would be lost.
    for (ObjectSlot& slot : ObjectSlots) slot.Kind = 600;
    Tile(10, 20) = 107;
    for (int frame = 0; frame < 3; ++frame) {
        RunCellPass();
        EXPECT_EQ(Tile(10, 20), 107);
    }
    // This is the only free slot, so the waiting enemy has to land in it on the next pass.
    ObjectSlots[512].Kind = 0;
    RunCellPass();
    EXPECT_EQ(Tile(10, 20), 0);
    EXPECT_EQ(ObjectSlots[512].Kind, 7);
}

TEST_F(CellPassTest, VisitsTheColumnsAroundTheCameraAndDrawsTilesAndItems) {
    // The camera's left edge is in column 100, since 6410 / 64 is just over 100; the pass starts
    // two columns before it and visits 31.
    CameraX = 64 * 100 + 10;  // the first column visited is 98, the last 128
    for (const int column : {97, 98, 128, 129}) Tile(3, column) = TileGroundLine;
    Tile(14, 110) = TileWater;  // row 14 is drawn too
    Tile(15, 111) = TileSolid;  // row 15 is not
    Tile(5, 112) = 5001 + 20;   // a fired trigger draws nothing
    Tile(5, 113) = TileApple;
    RunCellPass();
    // The four are the ground lines in columns 98 and 128, the water and the apple.
    EXPECT_EQ(DrawCounts[LayerSprites], 4);
    EXPECT_EQ(BlendKind, 3);
}

TEST_F(CellPassTest, BricksDripOnTheirOwnBeatWhenTheLevelDrips) {
    // A brick whose beat (41 column + 19 row, mod 270) falls on a tick t up to 50, so that it
    // drips on tick t and again on tick t + 270.
    int row = -1, column = -1, beat = 0;
    // These are the rows and columns the pass visits with the camera at 0. The search stops at row
    // 0, column 1, whose beat is 41.
    for (int r = 0; r <= 14 && row < 0; ++r) {
        for (int c = 0; c <= 28 && row < 0; ++c) {
            beat = (c * 41 + r * 19) % 270;
            if (beat >= 1 && beat <= 50) row = r, column = c;
        }
    }
    ASSERT_GE(row, 0);
    Tile(row, column) = 42;
    DripFlag = 1;
    for (int frame = 1; frame <= 330; ++frame) {
        RunCellPass();
        // The tick runs from 0 to 320, so frame 321 brings it back to 0. A beat up to 50 leaves
        // room for the second drip at beat + 270 before that.
        EXPECT_EQ(FrameTick320, frame % 321);
        const int drips = LiveObjectCount();
        // Drips pile up in the slots: one from frame 41, two from frame 311. Tick 41 would next
        // come in frame 362, after the loop has ended.
        EXPECT_EQ(drips, (frame >= beat) + (frame >= beat + 270)) << frame;
    }
    EXPECT_EQ(ObjectSlots[0].Kind, KindDrip);
    EXPECT_EQ(ObjectSlots[0].X, 64 * column);
    EXPECT_EQ(ObjectSlots[0].Y, 64 * row + 32);
    EXPECT_EQ(ObjectSlots[0].VY, 5.4f);

    ResetObjectSlots();
    DripFlag = 0;
    // 330 frames cover more than a whole round of 321 ticks, so the brick's beat does come by and
    // only the flag holds the drip back.
    for (int frame = 0; frame < 330; ++frame) RunCellPass();
    EXPECT_EQ(LiveObjectCount(), 0);
}

}  // namespace
