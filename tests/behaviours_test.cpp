// How enemies move, frame after frame of the object pass, on small hand-built maps: walkers and
// the chaser on a floor with a ledge at each end, ducks firing, the jumping boss, the captive
// sphere floating up, and a behaviour code that names nothing.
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

TEST_F(BehaviourTest, TheJumpingBossLandsOnlyWhenCoolAndBelowItsTierAndLeapsInItsWindow) {
    // One step of behaviour 12 against given probe results, on the 1280 x 960 canvas: the bottom
    // floor is at y 928, a floor found at F is landed on from within 16 of F + 8.
    const float nothing = MapTop + 1160.0f;
    const float floor9 = RowY(9) - 56;  // 584
    const float bottom = 960 - 32;
    struct Case {
        const char* what;
        float y, vy, anim;
        int cooldown, tier;
        float floorA, floorB;
        float yAfter;
        int takeOffCooldownTo;  // 0: no take-off
        int cooldownAfter;      // without a take-off
    };
    const Case cases[] = {
        {"lands on the floor below", 590, 2, 5, 0, 0, floor9, nothing, floor9, 0, 0},
        {"lands on the floor of its cell", 590, 2, 5, 0, 0, floor9 + 64, floor9, floor9, 0, 0},
        {"lands from 15 above", floor9 + 8 - 15.5f, 2, 5, 0, 0, floor9, nothing, floor9, 0, 0},
        {"not from 16 above", floor9 + 8 - 16, 2, 5, 0, 0, floor9, nothing, floor9 - 8, 0, 0},
        {"not while rising", 590, -1.5f, 5, 0, 0, floor9, nothing, 590, 0, 0},
        {"lands as its rise ends", 590, -1.1f, 5, 0, 0, floor9, nothing, floor9, 0, 0},
        {"cooling down, it falls through", 590, 2, 5, 1, 0, floor9, floor9, 590, 0, 1},
        {"the cooldown is not lowered here", 590, 2, 21, 90, 0, floor9, floor9, 590, 0, 90},
        // The tier's line: 270 x BossTier.
        {"above tier 1's line", 269.5f, 2, 5, 0, 1, 264, nothing, 269.5f, 0, 8},
        {"on tier 1's line", 270, 2, 5, 0, 1, 264, nothing, 264, 0, 0},
        {"above tier 2's line", 539.5f, 2, 21, 0, 2, 536, nothing, 539.5f, 0, 8},
        {"the line resets a long cooldown", 300, 2, 5, 150, 2, nothing, nothing, 300, 0, 8},
        {"tier 0 draws no line on the screen", 10, 2, 5, 0, 0, 8, nothing, 8, 0, 0},
        {"tier 0's line is the screen's top", -1, 2, 5, 0, 0, -10, nothing, -1, 0, 8},
        // The take-off window: 19 < Anim < 24.
        {"takes off from a map floor", 590, 2, 21, 0, 0, floor9, nothing, floor9, 180, 0},
        {"just inside the window's start", 590, 2, 19.05f, 0, 0, floor9, nothing, floor9, 180, 0},
        {"just inside the window's end", 590, 2, 23.95f, 0, 0, floor9, nothing, floor9, 180, 0},
        {"at the window's start", 590, 2, 19, 0, 0, floor9, nothing, floor9, 0, 0},
        {"at the window's end", 590, 2, 24, 0, 0, floor9, nothing, floor9, 0, 0},
        {"takes off from the floor of its cell", 590, 2, 21, 0, 0, nothing, floor9, floor9, 180, 0},
        // The bottom floor holds it whatever its cooldown.
        {"lands on the bottom floor", bottom - 10, 5, 5, 0, 0, nothing, nothing, bottom, 0, 0},
        {"the bottom floor while cooling down", bottom + 12, 14, 5, 40, 0, nothing, nothing, bottom,
         0, 40},
        {"not from 16 above the bottom", bottom - 16, 5, 5, 40, 0, nothing, nothing, bottom - 16, 0,
         40},
        {"not while rising to the bottom", bottom - 10, -1.5f, 5, 40, 0, nothing, nothing,
         bottom - 10, 0, 40},
        {"takes off from the bottom", bottom, 3, 22, 0, 0, nothing, nothing, bottom, 60, 0},
        {"takes off from the bottom cooling down", bottom, 3, 22, 40, 0, nothing, nothing, bottom,
         60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectSlot boss{};
        boss.Kind = 10;
        boss.X = 64 * 40 + 20.5f;
        boss.Y = c.y;
        boss.VY = c.vy;
        boss.Anim = c.anim;
        boss.State = StateBoss;
        boss.Behaviour = 12;
        boss.Fade = 1;
        TileProbe probe{c.floorA, c.floorB, 0, 0};

        // The draws of a take-off, in order: the cooldown, the pound, the tier.
        ResetTileMap();
        ResetObjectSlots();
        SeedRandom(77);
        const int cooldown = c.takeOffCooldownTo ? RandomInt(10, c.takeOffCooldownTo) : 0;
        if (c.takeOffCooldownTo) GroundPound(64 * 40 + 20, std::trunc(c.yAfter));
        const int tier = c.takeOffCooldownTo ? RandomInt(0, 2) : c.tier;
        const std::vector<int> pounded(std::begin(MapTiles), std::end(MapTiles));
        const int minions = LiveObjectCount();

        ResetTileMap();
        ResetObjectSlots();
        SeedRandom(77);
        const int32_t seeded = RandomState;
        BossCooldown = c.cooldown;
        BossTier = c.tier;
        JumpingBoss(boss, probe);

        EXPECT_EQ(boss.Y, c.yAfter);
        EXPECT_EQ(boss.X, 64 * 40 + 20.5f);
        if (c.takeOffCooldownTo == 0) {
            // The landing holds its place but keeps its fall.
            EXPECT_FLOAT_EQ(boss.VY, std::min(c.vy + 0.2f, 14.0f));
            EXPECT_EQ(BossCooldown, c.cooldownAfter);
            EXPECT_EQ(BossTier, c.tier);
            EXPECT_EQ(LiveObjectCount(), 0);
            EXPECT_EQ(RandomState, seeded) << "nothing drawn";
            continue;
        }
        EXPECT_EQ(boss.VY, -12);
        EXPECT_EQ(BossCooldown, cooldown);
        EXPECT_GE(BossCooldown, 10);
        EXPECT_LE(BossCooldown, c.takeOffCooldownTo);
        EXPECT_EQ(BossTier, tier);
        EXPECT_EQ(LiveObjectCount(), minions);
        EXPECT_TRUE(std::equal(pounded.begin(), pounded.end(), std::begin(MapTiles)))
            << "the pound is made where the boss stands";
    }
}

TEST_F(BehaviourTest, ACaptiveSphereRisesToAHoverBelowY120WhileItsSpinRunsDown) {
    // One step of behaviour 99: gravity 0.3 with the fall capped at 0, a push down by 2 above
    // y 120, and the spin brought 0.1 nearer to 0, snapping to 0 inside 0.2.
    struct Case {
        const char* what;
        float y, vy, spin;
        int hat;
        float yAfter, vyAfter, spinAfter;
    };
    const Case cases[] = {
        {"rising slows", 400, -8, 0, 0, 400, -7.7f, 0},
        {"the rise ends in a hover", 400, -0.2f, 0, 0, 400, 0, 0},
        {"a hover never turns into a fall", 400, 0, 0, 0, 400, 0, 0},
        {"nor does a push downward", 400, 4, 0, 0, 400, 0, 0},
        {"hat 9 changes nothing", 400, -8, 0, 9, 400, -7.7f, 0},
        {"above 120 it is pushed down", 100, 0, 0, 0, 102, 0, 0},
        {"just above 120", 119.5f, -3, 0, 0, 121.5f, -2.7f, 0},
        {"at 120 it stays", 120, 0, 0, 0, 120, 0, 0},
        {"spin to the right runs down", 400, 0, 6, 0, 400, 0, 5.9f},
        {"spin to the left runs down", 400, 0, -6, 0, 400, 0, -5.9f},
        {"a slow spin stops", 400, 0, 0.25f, 0, 400, 0, 0},
        {"a slow spin to the left stops", 400, 0, -0.25f, 0, 400, 0, 0},
        {"a spin still above 0.2 goes on", 400, 0, 0.35f, 0, 400, 0, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HatId = c.hat;
        ObjectSlot sphere{};
        sphere.Kind = KindCaptiveSphere;
        sphere.State = 203;
        sphere.Behaviour = 99;
        sphere.X = 400;
        sphere.Y = c.y;
        sphere.VY = c.vy;
        sphere.Spin = c.spin;
        sphere.Fade = 1;
        TileProbe probe{MapTop + 1160.0f, MapTop + 1160.0f, 0, 0};
        FloatCaptive(sphere, probe);
        EXPECT_FLOAT_EQ(sphere.Y, c.yAfter);
        EXPECT_FLOAT_EQ(sphere.VY, c.vyAfter);
        EXPECT_NEAR(sphere.Spin, c.spinAfter, 1e-5f);
        if (c.spinAfter == 0) {
            EXPECT_EQ(sphere.Spin, 0) << "snapped, not left a crumb off";
        }
    }
    HatId = 0;

    // Through the pass: a sphere made by a capture (rising at 8, spinning at 6) comes to a hover
    // some 110 pixels up and stops turning; one above y 120 sinks to 120 and stays there.
    struct Flight {
        float y, vy;
        float hoverLow, hoverHigh;
    };
    const Flight flights[] = {{600, -8, 600 - 112, 600 - 104}, {60, 0, 120, 120}};
    for (const Flight& f : flights) {
        SCOPED_TRACE(f.y);
        ResetObjectSlots();
        ObjectSlot& sphere = ObjectSlots[0];
        sphere.Kind = KindCaptiveSphere;
        sphere.State = 203;
        sphere.Behaviour = 99;
        sphere.X = 400;
        sphere.Y = f.y;
        sphere.VY = f.vy;
        sphere.Spin = 6;
        sphere.Fade = 1;
        for (int frame = 0; frame < 100; ++frame) {
            const float before = sphere.Y;
            UpdateObjects();
            ASSERT_EQ(sphere.Kind, KindCaptiveSphere);
            EXPECT_LE(sphere.VY, 0);
            if (f.vy == 0) {
                EXPECT_EQ(sphere.Y, std::min(before + 2, 120.0f)) << frame;
            }
        }
        EXPECT_EQ(sphere.VY, 0);
        EXPECT_EQ(sphere.Spin, 0);
        EXPECT_GE(sphere.Y, f.hoverLow);
        EXPECT_LE(sphere.Y, f.hoverHigh);
        const float angle = sphere.Angle;
        UpdateObjects();
        EXPECT_EQ(sphere.Angle, angle);
    }
}

TEST_F(BehaviourTest, ACodeWithoutABehaviourLeavesTheObjectsSpeedAloneAndIsLoggedOnce) {
    for (const int code : {4, 5, 15, 98, 100, 1000, 1003, -1, 5000}) {
        EXPECT_EQ(FindBehaviour(code), nullptr) << code;
    }

    const std::string folder = MakeTempFolder("behaviours");
    PlayerFilesFolder = folder + "/";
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
    PlayerFilesFolder.clear();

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
