// How enemies move, frame after frame of the object pass, on small hand-built maps: walkers and
// the chaser on a floor with a ledge at each end, ducks firing, and a behaviour code that names
// nothing.
#include "gameplay/behaviours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/debug_log.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/folders.h"
#include "engine/frame.h"
#include "engine/random_source.h"
#include "gameplay/game_state.h"
#include "gameplay/object_pass.h"
#include "gameplay/object_slots.h"
#include "gameplay/object_spawn.h"
#include "scores/counters.h"
#include "test_support.h"
#include "world/level_builder.h"
#include "world/tile_map.h"

namespace {

class BehaviourTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetGameState();
        ResetDisplay();  // a 1280 x 960 canvas
        ResetTileMap();  // MapTop 64
        ResetObjectSlots();
        ResetCounters();
        ResetRandomSource();
        ResetLevelBuilder();  // EnemySpeed 0.75
        ResetDrawingLayer();
        ResetFrameCycle();
        CameraX = CameraTargetX = 0;
        PlayerScreenX = -5000;  // out of reach unless a test puts him near
        PlayerY = PlayerScreenY = 400;
    }
    void TearDown() override {
        ResetObjectSlots();
        ResetTileMap();
        ResetGameState();
    }
    static float RowY(int row) { return static_cast<float>(64 * row + MapTop); }
    static void SetTile(int row, int column, int code) { MapTiles[MapIndex(row, column)] = code; }
};

TEST_F(BehaviourTest, WalkersTurnAtLedgesAndWallsWhileTheChaserWalksOff) {
    // A floor under columns 6 to 12, ledges at both ends. The enemy appears over column 9 and
    // walks left. A walker turns in the last 16 pixels of an edge column (x 368 on the left,
    // 784 on the right); a wall over column 7 pushes it back as it comes within 16 of it.
    const float standY = RowY(7) - 56;  // where an enemy stands on row 7
    struct Case {
        const char* what;
        int kind;
        bool wallAt7;
        int heroScreenX;            // for the chaser
        float firstVXSign;          // after the first frame
        float leftTurn, rightTurn;  // where the walk turns round, within a step ...
        bool fellOff;               // ... or it went over a ledge
    };
    const Case cases[] = {
        {"walker", 3, false, -5000, -1, 368, 784, false},
        {"blob", 8, false, -5000, -1, 368, 784, false},
        {"walker against a wall", 3, true, -5000, -1, 496, 784, false},
        {"chaser, hero far left", 7, false, 0, -1, 0, 0, true},
        {"chaser, hero far right", 7, false, 1200, 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetTileMap();
        ResetObjectSlots();
        for (int column = 6; column <= 12; ++column) SetTile(7, column, TileSolid);
        if (c.wallAt7) SetTile(6, 7, TilePillar);
        PlayerScreenX = c.heroScreenX;
        const int s = SpawnEnemy(9, 6, c.kind, 0, 0, 0);
        ASSERT_GE(s, 0);
        const ObjectSlot& enemy = ObjectSlots[s];
        ASSERT_LT(enemy.VX, 0);

        UpdateObjects();
        EXPECT_EQ(enemy.VX > 0 ? 1.0f : -1.0f, c.firstVXSign);
        float lowestX = enemy.X, highestX = enemy.X, deepest = enemy.Y;
        int turns = 0;
        float lastVX = enemy.VX;
        for (int frame = 0; frame < 1500 && enemy.Kind == c.kind; ++frame) {
            UpdateObjects();
            if (enemy.Kind != c.kind) break;
            lowestX = std::min(lowestX, enemy.X);
            highestX = std::max(highestX, enemy.X);
            deepest = std::max(deepest, enemy.Y);
            if ((enemy.VX > 0) != (lastVX > 0)) ++turns;
            lastVX = enemy.VX;
        }
        if (c.fellOff) {
            EXPECT_GT(deepest, standY + 64) << "it walked over a ledge";
            continue;
        }
        ASSERT_EQ(enemy.Kind, c.kind);
        EXPECT_EQ(deepest, standY) << "it never left the floor";
        EXPECT_EQ(enemy.Y, standY);
        EXPECT_NEAR(lowestX, c.leftTurn, 1.5f);
        EXPECT_NEAR(highestX, c.rightTurn, 1.5f);
        EXPECT_GE(turns, 2);
    }

    // The chaser turns only for a hero more than 128 pixels away (from where it has just moved).
    struct Turn {
        float vx;
        int heroDX;
        float vxAfter;
    };
    const Turn turns[] = {
        {-3.75f, 127, -3.75f}, {-3.75f, 129, 3.75f}, {3.75f, -127, 3.75f}, {3.75f, -129, -3.75f}};
    for (const Turn& t : turns) {
        SCOPED_TRACE(testing::Message() << t.vx << " " << t.heroDX);
        ResetObjectSlots();
        const int s = SpawnEnemy(9, 6, 7, 0, 0, 0);
        ObjectSlots[s].VX = t.vx;
        PlayerScreenX = static_cast<int>(ObjectSlots[s].X + t.vx) + t.heroDX;
        UpdateObjects();
        EXPECT_EQ(ObjectSlots[s].VX, t.vxAfter);
    }
}

TEST_F(BehaviourTest, ADuckStaysPutAndFiresInItsFirstFrameThenAboutEveryHundred) {
    struct Case {
        int kind;
        float direction;
    };
    const Case cases[] = {{5, -1}, {6, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ResetObjectSlots();
        const int s = SpawnEnemy(10, 6, c.kind, 0, 0, 0);
        ASSERT_EQ(ObjectSlots[s].Anim, 0);
        const float x = ObjectSlots[s].X, y = ObjectSlots[s].Y;
        std::vector<int> firedAt;
        for (int frame = 1; frame <= 330; ++frame) {
            UpdateObjects();
            // A bullet fired this frame has taken one step from the duck.
            for (const ObjectSlot& bullet : ObjectSlots) {
                if (bullet.Kind != 5 || bullet.State != StateNoAnimation) continue;
                if (std::fabs(bullet.X - (x + bullet.VX)) > 1e-3f) continue;
                firedAt.push_back(frame);
                EXPECT_EQ(bullet.Anim, 28);
                EXPECT_EQ(bullet.Y, y);
                EXPECT_EQ(bullet.Behaviour, 0);
                EXPECT_GE(bullet.VX * c.direction, 6 * EnemySpeed);
                EXPECT_LE(bullet.VX * c.direction, 9 * EnemySpeed);
            }
            EXPECT_EQ(ObjectSlots[s].X, x);
            EXPECT_EQ(ObjectSlots[s].Y, y);
        }
        ASSERT_GE(firedAt.size(), 3u);
        EXPECT_EQ(firedAt[0], 1) << "the first shot comes as it arrives";
        for (size_t i = 1; i < firedAt.size(); ++i) {
            EXPECT_GE(firedAt[i] - firedAt[i - 1], 90);
            EXPECT_LE(firedAt[i] - firedAt[i - 1], 112);
        }
    }
}

TEST_F(BehaviourTest, ACodeWithoutABehaviourLeavesTheObjectsSpeedAloneAndIsLoggedOnce) {
    for (const int code : {4, 5, 15, 98, 100, 1000, 1003, -1, 5000}) {
        EXPECT_EQ(FindBehaviour(code), nullptr) << code;
    }

    const std::string folder = MakeTempFolder("behaviours");
    FilesFolder = folder + "/";
    OpenDebugLog();
    // Two codes nothing runs, the first on two objects.
    const float codes[3] = {57, 57, 58};
    for (int s = 0; s < 3; ++s) {
        ObjectSlot& slot = ObjectSlots[s];
        slot.Kind = 3;
        slot.X = 300.0f + 200 * s;
        slot.Y = RowY(4);
        slot.VX = -2;
        slot.VY = 1.5f;
        slot.Fade = 1;
        slot.Behaviour = codes[s];
    }
    for (int frame = 0; frame < 3; ++frame) UpdateObjects();
    CloseDebugLog();
    FilesFolder.clear();

    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(ObjectSlots[s].Kind, 3);
        EXPECT_EQ(ObjectSlots[s].VX, -2);
        EXPECT_EQ(ObjectSlots[s].VY, 1.5f);
        EXPECT_FLOAT_EQ(ObjectSlots[s].X, 300.0f + 200 * s - 6);
        EXPECT_FLOAT_EQ(ObjectSlots[s].Y, RowY(4) + 4.5f);
    }
    std::ifstream in(folder + "/Debug.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    RemoveTree(folder);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("No behaviour 57"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("No behaviour 58"), std::string::npos) << lines[1];
}

}  // namespace
