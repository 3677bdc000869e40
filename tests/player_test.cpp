// The hero's rules as scripted frames on small hand-built maps.
#include "gameplay/player.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/startup.h"
#include "engine/display.h"
#include "engine/random_source.h"
#include "engine/settings.h"
#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "gameplay/object_slots.h"
#include "scores/counters.h"
#include "test_support.h"
#include "world/level_builder.h"
#include "world/tile_map.h"

namespace {

constexpr int Top = 64;  // MapTop of a 960-high canvas

float FloorY(int row) { return 64.0f * row + Top - 56; }

HeroInput Keys(bool right = false, bool jump = false, bool run = false, bool down = false) {
    HeroInput input;
    input.Right = right;
    input.Button2 = jump;
    input.Button1 = run;
    input.Down = down;
    return input;
}

class PlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InstallGameHooks();
        VirtualWidth = 1280;
        VirtualHeight = 960;
        ResetSettings();
        Settings[SettingRun] = 1;
        ResetGameState();
        ResetObjectSlots();
        ResetCounters();
        ResetTileMap();
        ResetLevelBuilder();
        MapTop = Top;
        EnemySpeed = 0.75f;
        SeedRandom(1);
        // A ground line along row 13, the hero standing on it in column 5.
        for (int c = 0; c < 60; ++c) Put(13, c, TileGroundLine);
        PlaceHero(5, 13);
    }
    void TearDown() override {
        ResetGameState();
        ResetTileMap();
        ResetObjectSlots();
    }

    void Put(int row, int column, int code) { MapTiles[MapIndex(row, column)] = code; }
    int At(int row, int column) const { return MapTiles[MapIndex(row, column)]; }
    // Standing in the middle of `column` on the floor of `floorRow`.
    void PlaceHero(int column, int floorRow) {
        PlayerX = 64.0f * column;
        PlayerY = FloorY(floorRow);
        PlayerVX = PlayerVY = 0;
        GroundFrames = 5;
        JumpPhase = 0;
    }
    void Frames(int n, const HeroInput& input) {
        for (int i = 0; i < n; ++i) MoveHero(input);
    }
    int Shards() const {
        int count = 0;
        for (const ObjectSlot& slot : ObjectSlots) count += slot.Kind > 500 && slot.Kind < 600;
        return count;
    }
};

TEST_F(PlayerTest, JumpHeights) {
    struct Case {
        const char* name;
        bool holdJump;
        bool running;
        float lift;
    };
    const Case cases[] = {
        {"full rise", true, false, 195.35f},
        {"short hop: let go at once", false, false, 69.24f},
        {"started at a run", true, true, 252.55f},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.running) Frames(30, Keys(true, false, true));
        const float startY = PlayerY;
        MoveHero(Keys(c.running, true, c.running));  // the press
        ASSERT_EQ(JumpPhase, 1) << c.name;
        int frames = 0;
        while (JumpPhase > 0 && frames < 100) {
            MoveHero(Keys(c.running, c.holdJump, c.running));
            ++frames;
        }
        EXPECT_NEAR(startY - PlayerY, c.lift, 0.5f) << c.name;
        EXPECT_EQ(frames, c.holdJump ? 25 : 9) << c.name;
        // And he comes back down onto the ground line.
        Frames(60, Keys(c.running, false, c.running));
        EXPECT_EQ(PlayerY, FloorY(13)) << c.name;
        EXPECT_EQ(GroundFrames, 5) << c.name;
    }
}

TEST_F(PlayerTest, RunSettingsAndFriction) {
    struct Case {
        int setting;
        HeroInput input;
        float topSpeed;
    };
    HeroInput runWithButton1 = Keys(true, false, true);
    HeroInput runWithButton3 = Keys(true);
    runWithButton3.Button3 = true;
    const Case cases[] = {
        {1, Keys(true), 7.5f},   {1, runWithButton1, 12},   {0, runWithButton1, 7.5f},
        {0, runWithButton3, 12}, {2, runWithButton1, 7.5f}, {2, runWithButton3, 7.5f},
    };
    for (const Case& c : cases) {
        SetUp();
        Settings[SettingRun] = c.setting;
        Frames(40, c.input);
        EXPECT_FLOAT_EQ(TopSpeed, c.topSpeed) << "Run " << c.setting;
        EXPECT_FLOAT_EQ(PlayerVX, c.topSpeed) << "Run " << c.setting;
    }
    // Let go, he slows by 1.2 a frame: from 7.5 to a stop in seven frames.
    Frames(6, Keys());
    EXPECT_GT(PlayerVX, 0);
    Frames(1, Keys());
    EXPECT_EQ(PlayerVX, 0);
}

TEST_F(PlayerTest, CoyoteFramesAfterTheFloorGoes) {
    struct Case {
        int idleFrames;  // frames in the air before the press
        int hat;
        bool jumps;
    };
    const Case cases[] = {{0, 0, true}, {3, 0, true}, {4, 0, false}, {12, 2, true}};
    for (const Case& c : cases) {
        SetUp();
        HatId = c.hat;
        Frames(3, Keys());
        for (int column = 0; column < 60; ++column) Put(13, column, TileEmpty);
        Frames(c.idleFrames, Keys());
        MoveHero(Keys(false, true));
        EXPECT_EQ(JumpPhase == 1, c.jumps) << c.idleFrames << " frames, hat " << c.hat;
    }
}

TEST_F(PlayerTest, LadderRungsHoldHimUnlessDownIsHeld) {
    for (const bool down : {false, true}) {
        SetUp();
        Put(10, 5, TileRung);
        PlaceHero(5, 10);
        Frames(40, Keys(false, false, false, down));
        EXPECT_EQ(PlayerY, FloorY(down ? 13 : 10)) << "Down " << down;
    }
}

TEST_F(PlayerTest, SpringThrowsHimHighWithoutAButton) {
    Put(12, 5, TileSpring);
    MoveHero(Keys());
    EXPECT_EQ(SpringBoost, 40);
    EXPECT_EQ(JumpPhase, 1);
    const float startY = PlayerY;
    float highest = PlayerY;
    for (int i = 0; i < 30; ++i) {
        MoveHero(Keys());
        highest = std::min(highest, PlayerY);
    }
    // The rise at height 32 ignores the released button: no short hop.
    EXPECT_NEAR(startY - highest, 475.6f, 1.0f);
    EXPECT_EQ(LifetimeCounters[253], 1);
}

TEST_F(PlayerTest, FallingOutOfTheBottom) {
    struct Case {
        bool water;
        int safeTimer;
        int livesLeft;
    };
    const Case cases[] = {{false, 0, 5}, {true, 0, 4}, {true, 100, 5}};
    for (const Case& c : cases) {
        SetUp();
        for (int column = 3; column < 8; ++column) {
            Put(13, column, TileEmpty);
            if (c.water) Put(14, column, TileWater);
        }
        SafeTimer = c.safeTimer;
        int frames = 0;
        while (FallCount == 0 && frames < 100) {
            MoveHero(Keys());
            ++frames;
        }
        EXPECT_EQ(FallCount, 1);
        EXPECT_EQ(PlayerY, -100) << "he drops in again from the top";
        EXPECT_EQ(Lives, c.livesLeft) << "water " << c.water << ", safe " << c.safeTimer;
        EXPECT_EQ(Shards() > 0, c.livesLeft < 5);
    }
}

TEST_F(PlayerTest, CrushedBetweenTheScreenEdgeAndAWall) {
    // A thick pillar ahead; the screen's left edge creeps up from behind and pushes him into it.
    for (int row = 0; row < 13; ++row) {
        for (int column = 10; column < 14; ++column) Put(row, column, TilePillar);
    }
    PlaceHero(8, 13);
    CameraTargetX = CameraX = 64 * 8 - 200;
    int frames = 0;
    while (Lives == 5 && frames < 600) {
        CameraTargetX += 1;
        CameraX = CameraTargetX;
        MoveHero(Keys(true));
        ++frames;
    }
    EXPECT_EQ(Lives, 4);
    EXPECT_GT(frames, 200) << "the pillar held him back until the edge pushed him in";
    EXPECT_EQ(PlayerY, -100);
    EXPECT_EQ(SafeTimer, 300);
    EXPECT_EQ(GameCounters[CountLivesLost], 1);
    EXPECT_EQ(Shards(), 90) << "pushed: one ring where he was";
    EXPECT_GE(PlayerX, CameraTargetX + 4) << "the screen edge never lets him behind it";

    // A wall at his back while the screen edge is right at him: crushed, and a second ring
    // where he will drop in again. Neither saves him while invulnerable.
    SetUp();
    for (int row = 0; row < 13; ++row) Put(row, 9, TilePillar);
    PlaceHero(10, 13);
    PlayerX = 634;
    CameraTargetX = CameraX = 630;
    SafeTimer = 50;
    MoveHero(Keys());
    EXPECT_EQ(Lives, 4);
    EXPECT_EQ(PlayerY, -100);
    EXPECT_EQ(Shards(), 180);
}

TEST_F(PlayerTest, CrumblingPlatform) {
    for (int column = 3; column < 8; ++column) Put(10, column, TilePlatform);
    PlaceHero(5, 10);
    MoveHero(Keys());
    // The three cells under and beside his feet give way at once, 25 points each.
    EXPECT_EQ(At(10, 4), TileEmpty);
    EXPECT_EQ(At(10, 5), TileEmpty);
    EXPECT_EQ(At(10, 6), TileEmpty);
    EXPECT_EQ(At(10, 3), TilePlatform);
    EXPECT_EQ(At(10, 7), TilePlatform);
    EXPECT_EQ(Score, 75);
    int pieces = 0;
    for (const ObjectSlot& slot : ObjectSlots) pieces += slot.Kind == KindFallingFloor + 2;
    EXPECT_EQ(pieces, 3);
    // He hangs a moment, then drops to the ground line.
    const float hangY = PlayerY;
    Frames(8, Keys());
    EXPECT_EQ(PlayerY, hangY);
    Frames(60, Keys());
    EXPECT_EQ(PlayerY, FloorY(13));
}

TEST_F(PlayerTest, ThrowingCreatesTheWeaponOncePerPress) {
    struct Case {
        int weapon;
        bool rising;
        float vx, vy;
    };
    const Case cases[] = {
        {1, false, 13.5f, 0}, {2, false, 4.5f, -8}, {2, true, 4.5f, -14},
        {3, false, 9, -12},   {3, true, 9, -32},
    };
    for (const Case& c : cases) {
        SetUp();
        HeldWeapon = c.weapon;
        WeaponColour = 11;
        if (c.rising) MoveHero(Keys(false, true));
        MoveHero(Keys(false, c.rising, true));
        EXPECT_EQ(HeldWeapon, 0);
        const ObjectSlot& thrown = ObjectSlots[0];
        EXPECT_EQ(thrown.Kind, 150 + c.weapon);
        EXPECT_FLOAT_EQ(thrown.VX, c.vx) << c.weapon;
        EXPECT_FLOAT_EQ(thrown.VY, c.vy) << c.weapon;
        EXPECT_EQ(thrown.Colour, 11);
        EXPECT_EQ(GameCounters[CountThrown], 1);
        // Holding the button does not throw the next weapon; a new press does.
        HeldWeapon = c.weapon;
        MoveHero(Keys(false, false, true));
        EXPECT_EQ(HeldWeapon, c.weapon);
        MoveHero(Keys());
        MoveHero(Keys(false, false, true));
        EXPECT_EQ(HeldWeapon, 0);
    }
    // A full table keeps the weapon in hand.
    SetUp();
    for (ObjectSlot& slot : ObjectSlots) slot.Kind = 1;
    HeldWeapon = 3;
    MoveHero(Keys(false, false, true));
    EXPECT_EQ(HeldWeapon, 3);
    // No throwing while the level starts.
    ResetObjectSlots();
    MoveHero(Keys());
    LevelIntroTimer = 50;
    MoveHero(Keys(false, false, true));
    EXPECT_EQ(HeldWeapon, 3);
}

TEST_F(PlayerTest, WeaponHatsRunOut) {
    // A hat that keeps the hand full costs 60 frames a weapon; near the end it comes off.
    HatId = 5;
    HatTimer = 100;
    MoveHero(Keys());
    EXPECT_EQ(HeldWeapon, 1);
    EXPECT_EQ(HatTimer, 40);
    MoveHero(Keys(false, false, true));
    MoveHero(Keys());
    EXPECT_EQ(HeldWeapon, 1);
    EXPECT_EQ(HatTimer, -20);
    UseHeadlessDisplay();
    VirtualWidth = 1280;
    DrawHero();
    EXPECT_EQ(HatId, 0);
    EXPECT_EQ(HatTimer, 0);
}

TEST_F(PlayerTest, LoseLifeByKind) {
    struct Case {
        int death;
        int safeTimer;
        bool costs;
        int shards;
        float yAfter;
    };
    const Case cases[] = {
        {DeathByWater, 0, true, 64, 500},   {DeathByWater, 5, false, 0, 500},
        {DeathCrushed, 5, true, 180, -100}, {DeathPushed, 5, true, 90, -100},
        {DeathByTouch, 0, true, 96, 500},   {DeathByTouch, 5, false, 0, 500},
    };
    for (const Case& c : cases) {
        SetUp();
        PlayerY = 500;
        SafeTimer = c.safeTimer;
        EXPECT_EQ(LoseLife(c.death), c.costs) << c.death;
        EXPECT_EQ(Lives, c.costs ? 4 : 5) << c.death;
        EXPECT_EQ(AliveAllLevel, c.costs ? 0 : 1) << c.death;
        EXPECT_EQ(LivesChangeTimer, c.costs ? 1 : 0) << c.death;
        EXPECT_EQ(Shards(), c.shards) << c.death;
        EXPECT_EQ(PlayerY, c.yAfter) << c.death;
        EXPECT_EQ(SafeTimer, c.costs ? 300 : c.safeTimer) << c.death;
    }
}

TEST_F(PlayerTest, CameraNeverTurnsLeftAndCreepsPastX512) {
    // He stands still; the screen creeps on and its left edge pushes him along.
    PlaceHero(9, 13);  // x 576
    float lastTarget = CameraTargetX, lastCamera = CameraX;
    for (int i = 0; i < 600; ++i) {
        UpdateCamera();
        MoveHero(Keys());
        ASSERT_GE(CameraTargetX, lastTarget);
        ASSERT_GE(CameraX, lastCamera);
        lastTarget = CameraTargetX;
        lastCamera = CameraX;
    }
    EXPECT_GT(CameraTargetX, 500);
    EXPECT_FLOAT_EQ(PlayerX, CameraTargetX + 4);
    EXPECT_EQ(PlayerY, FloorY(13));

    // Behind 512 nothing creeps; walking back never pulls the camera left.
    SetUp();
    PlaceHero(4, 13);  // x 256, leading nowhere yet
    for (int i = 0; i < 100; ++i) UpdateCamera();
    EXPECT_EQ(CameraTargetX, 0);
    PlayerX = 3000;
    for (int i = 0; i < 200; ++i) UpdateCamera();
    const float reached = CameraTargetX;
    // At the lead 30% into the screen, plus what the creep added on the way.
    EXPECT_GT(reached, 3000 - 0.3f * 1280);
    EXPECT_LT(reached, 3000 - 0.3f * 1280 + 200);
    PlayerX = 2000;
    for (int i = 0; i < 200; ++i) UpdateCamera();
    EXPECT_GE(CameraTargetX, reached);

    // The far limit lies beyond the map.
    PlayerX = 90000;
    for (int i = 0; i < 3000; ++i) UpdateCamera();
    EXPECT_EQ(CameraTargetX, 63972 - 1280);
    EXPECT_EQ(CameraX, 63972 - 1280);
}

}  // namespace
