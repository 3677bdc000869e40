// Contact in the object pass, with the game's own pictures: thrown weapons striking enemies,
// the hero touched, stomping and smashing, captive spheres collected, and the boss battle.
#include "gameplay/combat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup.h"
#include "engine/assets.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/hooks.h"
#include "engine/palette.h"
#include "engine/random_source.h"
#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "gameplay/object_pass.h"
#include "gameplay/object_slots.h"
#include "gameplay/object_spawn.h"
#include "platform/display.h"
#include "scores/counters.h"
#include "test_support.h"
#include "world/enemy_table.h"
#include "world/level_builder.h"
#include "world/tile_map.h"

namespace {

// A level in progress on an empty map, the camera at the left edge, with the real hero, pickup
// and enemy sheets loaded, because every contact is decided on the pictures themselves.
class CombatTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InstallGameHooks();  // popups add to the score
        ResetGameState();
        ResetDisplay();  // a 1280 x 960 canvas
        ResetTileMap();  // MapTop 64
        ResetObjectSlots();
        ResetCounters();
        ResetRandomSource();
        ResetLevelBuilder();
        ResetDrawingLayer();
        ResetPalette();
        ResetFrameCycle();
        DrawBudgets[LayerSprites] = DrawBudgets[LayerGlow] = 50000;
        UseHeadlessDisplay(800, 600);
        platform::SetCentreHandles(true);
        const std::string game = RunTreeFolder() + "/Files/284/";
        LoadSheetPair(game, 1, "PlatRaw.png", "PlatGlow.png");
        LoadSheetPair(game, 2, "PickupRaw.png", "PickupGlow.png");
        LoadSheetPair(game, 15, "NME01Raw.png", "NME01Glow.png");
        LoadSheetPair(game, 16, "NME02Raw.png", "NME02Glow.png");
        for (const int set : {1, 2, 15, 16}) {
            ASSERT_NE(SpriteSheets[set], 0) << "sheet " << set;
            ASSERT_NE(SpriteSheets[set + 25], 0) << "sheet " << set + 25;
        }
        Lives = 5;
        PlayerFacing = 1;
        PlayerScreenX = -5000;  // out of reach unless a test puts him near
        PlayerY = PlayerScreenY = 400;
    }
    void TearDown() override {
        for (platform::ImageHandle& sheet : SpriteSheets) sheet = 0;
        platform::FreeAllGraphics();
        ResetObjectSlots();
        ResetTileMap();
        ResetGameState();
        ResetEngineHooks();
    }

    static float RowY(int row) { return static_cast<float>(64 * row + MapTop); }
    static float Lift(const ObjectSlot& slot) { return 32.0f * (ObjectSize(slot) - 1); }

    // An enemy standing still in the air where it is put (behaviour 0 without speed).
    static ObjectSlot& Enemy(int s, float kind, float x, float y, float state = 0) {
        ObjectSlot& enemy = ObjectSlots[s];
        enemy = ObjectSlot{};
        enemy.Kind = kind;
        enemy.X = x;
        enemy.Y = y;
        enemy.State = state;
        enemy.Fade = 1;
        enemy.Colour = 26;
        enemy.Hits = static_cast<float>(LevelNumber + 2);
        if (state == StateNoAnimation) enemy.Anim = 28;  // a bullet
        if (state == StateSquashed) enemy.Anim = 34;
        return enemy;
    }

    // A weapon as the hero throws it to the right: kind 150 + the weapon held.
    static ObjectSlot& Weapon(int s, int kind, float x, float y) {
        ObjectSlot& weapon = ObjectSlots[s];
        weapon = ObjectSlot{};
        weapon.Kind = static_cast<float>(kind);
        weapon.X = x;
        weapon.Y = y;
        weapon.Spin = 6;
        weapon.Fade = 1;
        weapon.Hits = 20;
        weapon.Colour = 24;
        if (kind == KindFlowerStar) {
            weapon.VX = 18 * EnemySpeed;
            weapon.State = StateNoAnimation;
            weapon.Behaviour = 0;
        } else if (kind == KindIceGrass) {
            weapon.VX = 6 * EnemySpeed;
            weapon.VY = -8;
            weapon.Behaviour = 3;
        } else {
            weapon.VX = 12 * EnemySpeed;
            weapon.VY = -12;
            weapon.Behaviour = 1;
        }
        return weapon;
    }

    // The hero's picture with its centre at this screen position.
    static void HeroAt(float x, float y) {
        PlayerScreenX = static_cast<int>(x - CameraX);
        PlayerScreenY = static_cast<int>(y);
    }

    static int DefeatsOf(int kind) { return LifetimeCounters[720 + KindCounterOffset(kind)]; }
};

TEST_F(CombatTest, AFlowerStarFliesThroughARowOfEnemiesScoringMoreForEach) {
    // Five enemies standing in its path, and a frozen one before them that it must fly past.
    const float y = RowY(5);
    const int kinds[5] = {9, 3, 5, 2, 14};
    Enemy(0, 7, 250, y, StateFrozen);
    for (int i = 0; i < 5; ++i) Enemy(1 + i, static_cast<float>(kinds[i]), 350.0f + 100 * i, y);
    Weapon(10, KindFlowerStar, 150, y);

    for (int frame = 0; frame < 80 && ObjectSlots[10].X < 900; ++frame) UpdateObjects();

    ASSERT_EQ(ObjectSlots[10].Kind, KindFlowerStar) << "the flower flies on";
    EXPECT_GT(ObjectSlots[10].X, 900);
    EXPECT_EQ(ObjectSlots[10].Combo, 5);
    EXPECT_EQ(ObjectSlots[0].Kind, 7);
    EXPECT_EQ(ObjectSlots[0].State, StateFrozen);
    ASSERT_EQ(ScorePopups.size(), 5u);
    int total = 0;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(ObjectSlots[1 + i].Kind, kinds[i]) << "removed";
        const int points = EnemyScoreValue(kinds[i]) * (i + 1) * 10;
        EXPECT_EQ(ScorePopups[i].n, points);
        EXPECT_FLOAT_EQ(ScorePopups[i].x, 350.0f + 100 * i) << "shown at the enemy";
        EXPECT_EQ(DefeatsOf(kinds[i]), 1);
        total += points;
    }
    EXPECT_EQ(Score, total);
    EXPECT_EQ(LevelCounters[CountFlowerHits], 5);
}

TEST_F(CombatTest, AStrikeDependsOnTheWeaponAndTheEnemysState) {
    struct Case {
        const char* what;
        int weapon;
        float kind, state;
        float comboBefore;
        // What is left: the enemy's kind, state and hits, the weapon's kind, the popup (0: none).
        float kindAfter, stateAfter, hitsAfter;
        float weaponAfter;
        int popup;
    };
    // Kind 9 is worth 3, kind 3 worth 1, kinds 10 and 14 worth 10 (rated 0).
    const Case cases[] = {
        {"flower, normal enemy", KindFlowerStar, 9, 0, 0, 0, 0, 4, KindFlowerStar, 30},
        {"flower on its third", KindFlowerStar, 14, 0, 2, 0, 0, 4, KindFlowerStar, 300},
        {"ice grass, normal enemy", KindIceGrass, 9, 0, 0, 9, StateFrozen, 4, 0, 75},
        {"sphere, normal enemy", KindSphere, 9, 0, 0, 0, 0, 4, KindCaptiveSphere, 30},
        {"flower, giant of 4", KindFlowerStar, 3, 12, 0, 3, 11, 4, 0, 10},
        {"ice grass, giant of 3", KindIceGrass, 3, 11, 0, 3, 10, 4, 0, 25},
        {"flower, giant of 2", KindFlowerStar, 3, 10, 0, 3, 0, 4, 0, 10},
        {"flower, boss", KindFlowerStar, 10, StateBoss, 0, 10, StateBoss, 3, 0, 100},
        {"ice grass, boss", KindIceGrass, 10, StateBoss, 0, 10, StateBoss, 3, 0, 250},
        {"sphere, boss", KindSphere, 10, StateBoss, 0, 10, StateBoss, 3, 0, 100},
        {"flower passes a frozen enemy", KindFlowerStar, 9, StateFrozen, 0, 9, StateFrozen, 4,
         KindFlowerStar, 0},
        {"sphere passes a frozen enemy", KindSphere, 9, StateFrozen, 0, 9, StateFrozen, 4,
         KindSphere, 0},
        {"ice grass passes a frozen enemy", KindIceGrass, 9, StateFrozen, 0, 9, StateFrozen, 4,
         KindIceGrass, 0},
        {"a squashed enemy is passed", KindFlowerStar, 8, StateSquashed, 0, 8, StateSquashed, 4,
         KindFlowerStar, 0},
        {"an enemy spinning in is passed", KindSphere, 3, -30, 0, 3, -30, 4, KindSphere, 0},
        {"a bullet is passed", KindFlowerStar, 5, StateNoAnimation, 0, 5, StateNoAnimation, 4,
         KindFlowerStar, 0},
    };
    LevelNumber = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetObjectSlots();
        ResetCounters();
        ScorePopups.clear();
        // High slots, so that the shards of the strike take free slots below them.
        ObjectSlot& enemy = Enemy(900, c.kind, 600, RowY(8), c.state);
        // The weapon flies right through the middle of the enemy's picture.
        ObjectSlot& weapon = Weapon(901, c.weapon, 600, RowY(8) - Lift(enemy));
        weapon.Combo = c.comboBefore;
        StrikeWithWeapon(weapon);

        EXPECT_EQ(enemy.Kind, c.kindAfter);
        if (c.kindAfter != 0) {
            EXPECT_EQ(enemy.State, c.stateAfter);
            EXPECT_EQ(enemy.Hits, c.hitsAfter);
        }
        EXPECT_EQ(weapon.Kind, c.weaponAfter);
        if (c.popup == 0) {
            EXPECT_TRUE(ScorePopups.empty());
            EXPECT_EQ(weapon.Combo, c.comboBefore);
            continue;
        }
        ASSERT_EQ(ScorePopups.size(), 1u);
        EXPECT_EQ(ScorePopups[0].n, c.popup);
        EXPECT_FLOAT_EQ(ScorePopups[0].x, 600);
        EXPECT_FLOAT_EQ(ScorePopups[0].y, RowY(8) - 32);
        if (c.weaponAfter == KindCaptiveSphere) {
            // The sphere holds its captive and floats up with it.
            EXPECT_EQ(weapon.State, 200 + c.kind);
            EXPECT_EQ(weapon.VX, 0);
            EXPECT_EQ(weapon.VY, -8);
            EXPECT_EQ(weapon.Behaviour, 99);
        }
        if (c.weaponAfter != 0) {
            EXPECT_EQ(weapon.Combo, c.comboBefore + 1);
        }
        // An enemy taken out of play is a defeat; a giant or a boss still in play is not.
        if (c.kindAfter == 0) {
            EXPECT_EQ(DefeatsOf(static_cast<int>(c.kind)), 1);
        } else if (c.state != 0) {
            EXPECT_EQ(DefeatsOf(static_cast<int>(c.kind)), 0);
        }
    }
}

TEST_F(CombatTest, AWeaponSpentByItsStrikeEndsItsTurnEvenWhenItsBurstRefillsItsSlot) {
    // The weapon in slot 0, so the first shard of its own burst is made in its slot: that shard
    // waits for the next pass like any object made below the one taking its turn.
    struct Case {
        const char* what;
        int weapon;
        float kind, state;
    };
    const Case cases[] = {
        {"flower, giant", KindFlowerStar, 3, 11},
        {"flower, boss", KindFlowerStar, 10, StateBoss},
        {"ice grass, normal", KindIceGrass, 9, 0},
        {"ice grass, giant", KindIceGrass, 3, 10},
        {"ice grass, boss", KindIceGrass, 10, StateBoss},
        {"sphere, giant", KindSphere, 3, 12},
        {"sphere, boss", KindSphere, 10, StateBoss},
    };
    LevelNumber = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetObjectSlots();
        ResetCounters();
        CameraX = CameraTargetX = 0;
        ObjectSlot& enemy = Enemy(1, c.kind, 600, RowY(8), c.state);
        Weapon(0, c.weapon, 600, RowY(8) - Lift(enemy));
        UpdateObjects();
        ASSERT_EQ(GameCounters[CountFlowerHits] + GameCounters[CountIceHits] +
                      GameCounters[CountSphereHits],
                  1)
            << "struck once";
        const ObjectSlot& shard = ObjectSlots[0];
        ASSERT_GT(shard.Kind, 500) << "a shard of the burst took the spent weapon's slot";
        // Where the burst put it (its first ring starts one step out), not moved or animated.
        EXPECT_EQ(shard.X, 600 + shard.VX);
        EXPECT_EQ(shard.Anim, 0);
        EXPECT_EQ(shard.Fade, 1);
        // A shard made above the slot takes its turn in the same pass, as every object does.
        ASSERT_GT(ObjectSlots[2].Kind, 500);
        EXPECT_GT(ObjectSlots[2].Anim, 0);
    }
}

TEST_F(CombatTest, AGiantOfTheLargestSizeShrinksThreeTimesBeforeTheFourthHitTakesIt) {
    struct Case {
        int weapon;
        // The fourth hit on the enemy, now of normal size: what is left of it and the weapon.
        float kindAfter, stateAfter, weaponAfter;
    };
    const Case cases[] = {
        {KindFlowerStar, 0, 0, KindFlowerStar},
        {KindIceGrass, 9, StateFrozen, 0},
        {KindSphere, 0, 0, KindCaptiveSphere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        ResetObjectSlots();
        ResetCounters();
        // A high slot, so that no shard takes its place once it is gone.
        const ObjectSlot& giant = Enemy(900, 9, 600, RowY(10), 12);
        const float sizes[3] = {11, 10, 0};
        for (int hit = 0; hit < 4; ++hit) {
            SCOPED_TRACE(hit + 1);
            ASSERT_EQ(giant.Kind, 9);
            const int s = AllocateSlot();
            Weapon(s, c.weapon, giant.X, giant.Y - Lift(giant));
            UpdateObjects();
            if (hit < 3) {
                EXPECT_EQ(giant.State, sizes[hit]);
                if (c.weapon != KindSphere) {
                    EXPECT_NE(ObjectSlots[s].Kind, c.weapon) << "the weapon is spent";
                }
                EXPECT_EQ(DefeatsOf(9), 0);
                continue;
            }
            EXPECT_EQ(giant.Kind, c.kindAfter);
            if (c.kindAfter != 0) {
                EXPECT_EQ(giant.State, c.stateAfter);
            }
            if (c.weaponAfter == 0) {
                EXPECT_NE(ObjectSlots[s].Kind, c.weapon) << "the weapon is spent";
            } else {
                EXPECT_EQ(ObjectSlots[s].Kind, c.weaponAfter);
            }
            EXPECT_EQ(DefeatsOf(9), 1);
        }
    }
}

TEST_F(CombatTest, EverySixthSmashOfTheLevelGivesALifeAndAFrozenJellyCountsThree) {
    struct Case {
        const char* what;
        std::vector<int> kinds;        // frozen enemies walked into, one a frame
        std::vector<int> lifeSmashes;  // which of them (from 1) gave a life
        int counted;
    };
    const std::vector<int> eighteen(18, 3);
    const Case cases[] = {
        {"eighteen walkers", eighteen, {6, 12, 18}, 18},
        {"five walkers", {3, 3, 3, 3, 3}, {}, 5},
        {"a jelly after five walkers", {3, 3, 3, 3, 3, 14}, {6}, 8},
        {"a jelly after four walkers", {3, 3, 3, 3, 14}, {5}, 7},
        {"two jellies", {14, 14}, {2}, 6},
        {"six jellies", {14, 14, 14, 14, 14, 14}, {2, 4, 6}, 18},
    };
    HeroAt(400, 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetCounters();
        Lives = 5;
        BigMessage.clear();
        std::vector<int> lifeSmashes;
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            ResetObjectSlots();
            ScorePopups.clear();
            Enemy(0, static_cast<float>(c.kinds[i]), 400, 400, StateFrozen);
            const int livesBefore = Lives;
            UpdateObjects();
            ASSERT_NE(ObjectSlots[0].Kind, c.kinds[i]) << "smashed " << i + 1;
            ASSERT_EQ(ScorePopups.size(), 1u);
            EXPECT_EQ(ScorePopups[0].n, 25);
            EXPECT_GE(Lives, livesBefore) << "a frozen enemy never hurts";
            if (Lives > livesBefore) lifeSmashes.push_back(static_cast<int>(i) + 1);
        }
        EXPECT_EQ(lifeSmashes, c.lifeSmashes);
        EXPECT_EQ(Lives, 5 + static_cast<int>(c.lifeSmashes.size()));
        EXPECT_EQ(LevelCounters[CountSmashed], c.counted);
        EXPECT_EQ(BigMessage, c.lifeSmashes.empty() ? "" : "FROZEN");
        EXPECT_EQ(SafeTimer, 0);
    }
}

TEST_F(CombatTest, TouchingACaptiveSphereCollectsItsHatWithAPopupAndACount) {
    struct Case {
        const char* what;
        float kind;  // the sphere: 154 holds a captive, 153 is one still thrown
        int captive;
        float dx, dy;  // the hero from the sphere
        int hatBefore;
        bool collected;
        int popup, hatAfter, lives;
    };
    const Case cases[] = {
        {"a Bat", KindCaptiveSphere, 1, 0, 0, 0, true, 100, 1, 5},
        {"a Jack", KindCaptiveSphere, 2, 10, -10, 0, true, 100, 2, 5},
        {"a J-Walker over a worn hat", KindCaptiveSphere, 3, 0, 0, 8, true, 100, 3, 5},
        {"a Duckie", KindCaptiveSphere, 5, -10, 10, 0, true, 100, 5, 5},
        {"the other Duckie", KindCaptiveSphere, 6, 0, 0, 0, true, 100, 6, 5},
        {"a Fred: doubling starts after its popup", KindCaptiveSphere, 7, 0, 0, 0, true, 100, 7, 5},
        {"a Blobby under the doubling hat", KindCaptiveSphere, 8, 0, 0, 7, true, 200, 8, 5},
        {"a Gilbert", KindCaptiveSphere, 9, 0, 0, 0, true, 100, 9, 5},
        {"a Pinko: a life, and the worn hat is gone", KindCaptiveSphere, 14, 0, 0, 2, true, 100, 0,
         6},
        {"outside the touch window", KindCaptiveSphere, 3, 50, 0, 0, false, 0, 0, 5},
        {"a thrown sphere is not collected back", KindSphere, 0, 0, 0, 0, false, 0, 0, 5},
    };
    CameraX = CameraTargetX = 1000;  // the popup goes to the hero's place in the world
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetObjectSlots();
        ResetCounters();
        ScorePopups.clear();
        Score = 0;
        Lives = 5;
        HatId = c.hatBefore;
        HatTimer = c.hatBefore ? 400 : 0;
        // A high slot, so that the shards of the collection take free slots below it.
        ObjectSlot& sphere = ObjectSlots[900];
        sphere = ObjectSlot{};
        sphere.Kind = c.kind;
        sphere.X = 1500;
        sphere.Y = 400;
        sphere.State = c.kind == KindCaptiveSphere ? 200.0f + c.captive : 0.0f;
        sphere.Behaviour = c.kind == KindCaptiveSphere ? 99.0f : 1.0f;
        sphere.Hits = 20;
        sphere.Fade = 1;
        sphere.Colour = 9;
        HeroAt(1500 + c.dx, 400 + c.dy);
        if (c.dx == 0 && c.dy == 0) {
            ASSERT_TRUE(TouchesHero(sphere)) << "the pictures overlap";
        }
        UpdateObjects();

        const int hatCount = c.captive ? LifetimeCounters[840 + KindCounterOffset(c.captive)] : 0;
        if (!c.collected) {
            EXPECT_EQ(sphere.Kind, c.kind);
            EXPECT_TRUE(ScorePopups.empty());
            EXPECT_EQ(hatCount, 0);
            EXPECT_EQ(GameCounters[CountHats], 0);
            EXPECT_EQ(HatId, c.hatBefore);
            EXPECT_EQ(Lives, 5);
            continue;
        }
        EXPECT_EQ(sphere.Kind, 0);
        ASSERT_EQ(ScorePopups.size(), 1u);
        EXPECT_EQ(ScorePopups[0].n, c.popup);
        EXPECT_FLOAT_EQ(ScorePopups[0].x, 1500 + c.dx);
        EXPECT_FLOAT_EQ(ScorePopups[0].y, 400 + c.dy - 32);
        EXPECT_EQ(Score, c.popup);
        // Shards of the sphere's colour: 12 to a ring, 3 rings.
        EXPECT_EQ(LiveObjectCount(), 36);
        for (int s = 0; s < 36; ++s) EXPECT_EQ(ObjectSlots[s].Colour, 9) << s;
        EXPECT_EQ(hatCount, 1);
        EXPECT_EQ(GameCounters[CountHats], 1);
        EXPECT_EQ(LevelCounters[CountHats], 1);
        EXPECT_EQ(HatId, c.hatAfter);
        EXPECT_EQ(HatTimer, c.hatAfter ? 1200 : 0);
        EXPECT_EQ(Lives, c.lives);
        EXPECT_EQ(GameCounters[CountExtraLives], c.lives - 5);
        EXPECT_EQ(LifetimeCounters[173], c.lives - 5);
        if (c.hatAfter != 0) {
            EXPECT_EQ(BannerTimer, 180);
        }
    }
}

TEST_F(CombatTest, ATouchCostsOneLifeAFrameUnlessTheEnemyIsHarmless) {
    struct Thing {
        float kind, state, dx;
    };
    struct Case {
        const char* what;
        std::vector<Thing> things;  // at the hero, dx to the side
        float playerVY;
        int safeBefore;
        int livesLost;
    };
    const Case cases[] = {
        {"a walker", {{3, 0, 0}}, 0, 0, 1},
        {"two walkers in one frame", {{3, 0, -6}, {9, 0, 6}}, 0, 0, 1},
        {"a drip", {{KindDrip, StateNoAnimation, 0}}, 0, 0, 1},
        {"a bullet", {{5, StateNoAnimation, 0}}, 0, 0, 1},
        {"a walker while invulnerable", {{3, 0, 0}}, 0, 10, 0},
        {"a squashed kind 8", {{8, StateSquashed, 0}}, 0, 0, 0},
        {"a kind 8 while falling slowly", {{8, 0, 0}}, 1, 0, 0},
        {"walking into a kind 8", {{8, 0, 0}}, 0.5f, 0, 1},
    };
    HeroAt(500, 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetObjectSlots();
        Lives = 5;
        SafeTimer = c.safeBefore;
        PlayerVY = c.playerVY;
        int s = 0;
        for (const Thing& thing : c.things) {
            Enemy(s++, thing.kind, 500 + thing.dx, 400, thing.state);
        }
        UpdateObjects();
        EXPECT_EQ(Lives, 5 - c.livesLost);
        EXPECT_EQ(SafeTimer, c.livesLost > 0 ? 300 : c.safeBefore);
        for (int i = 0; i < s; ++i) {
            EXPECT_EQ(ObjectSlots[i].Kind, c.things[i].kind) << "a touch leaves the enemy be";
        }
    }
}

TEST_F(CombatTest, FallingOntoAKind8SquashesItAndBouncesTheHero) {
    struct Case {
        const char* what;
        float state;  // 0, or 10 for a giant of size 2
        float playerVY, jumpPhase;
        float dx, dy;  // the hero from the middle of its picture
        bool squashed;
        float jumpPhaseAfter;
        int springBoostAfter, livesLost;
    };
    const Case cases[] = {
        {"falling onto it", 0, 5, 0, 0, -25, true, 1, -40, 0},
        {"falling onto its edge", 0, 5, 0, 35, -25, true, 1, -40, 0},
        {"at the end of a long rise", 0, 5, 90, 0, -20, true, 1, -40, 0},
        {"while still rising", 0, 5, 40, 0, -20, true, 40, 0, 0},
        {"falling onto a giant", 10, 5, 0, 70, -50, true, 1, -40, 0},
        {"falling past its side", 0, 5, 0, 40, -10, false, 0, 0, 0},
        {"falling from too high", 0, 5, 0, 0, -31, false, 0, 0, 0},
        {"walking into it", 0, 0, 0, 0, 0, false, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetObjectSlots();
        ScorePopups.clear();
        Lives = 5;
        SafeTimer = 0;
        Score = 0;
        PlayerVY = c.playerVY;
        JumpPhase = c.jumpPhase;
        SpringBoost = 0;
        ObjectSlot& enemy = Enemy(0, 8, 500, 400, c.state);
        HeroAt(500 + c.dx, 400 - Lift(enemy) + c.dy);
        if (c.dx >= 35 && c.squashed) {
            // The stomp comes before the picture test: here the pictures are apart.
            ASSERT_FALSE(TouchesHero(enemy));
        }
        UpdateObjects();
        EXPECT_EQ(ObjectSlots[0].State == StateSquashed, c.squashed);
        EXPECT_EQ(Score, c.squashed ? 100 : 0);
        EXPECT_EQ(JumpPhase, c.jumpPhaseAfter);
        EXPECT_EQ(SpringBoost, c.springBoostAfter);
        EXPECT_EQ(Lives, 5 - c.livesLost);
    }
}

TEST_F(CombatTest, ObjectsTouchOnlyWhereTheirPicturesOverlapNotWhereTheirCellsDo) {
    // Two things d pixels apart along the diagonal, for d from 0 to 49: well inside the touch
    // window and the weapon's reach, with their 64-pixel cells overlapping all the way. Contact
    // must end where the pictures part, and not come back further out.
    const auto expectContactEndsInside = [](const std::vector<bool>& contact) {
        ASSERT_TRUE(contact[0]);
        size_t parted = 0;
        while (parted < contact.size() && contact[parted]) ++parted;
        ASSERT_LT(parted, contact.size()) << "contact all the way: the cells decide";
        for (size_t d = parted; d < contact.size(); ++d) EXPECT_FALSE(contact[d]) << d;
    };

    std::vector<bool> hurt;
    for (int d = 0; d < 50; ++d) {
        ResetObjectSlots();
        Lives = 5;
        SafeTimer = 0;
        HeroAt(500, 400);
        Enemy(0, 3, 500.0f + d, 400.0f + d);
        UpdateObjects();
        hurt.push_back(Lives == 4);
    }
    SCOPED_TRACE("the hero and an enemy");
    expectContactEndsInside(hurt);

    std::vector<bool> struck;
    for (int d = 0; d < 50; ++d) {
        ResetObjectSlots();
        ObjectSlot& enemy = Enemy(900, 3, 500, 400);
        ObjectSlot& flower = Weapon(901, KindFlowerStar, 500.0f - d, 400.0f - d);
        StrikeWithWeapon(flower);
        struck.push_back(enemy.Kind == 0);
    }
    SCOPED_TRACE("a flower and an enemy");
    expectContactEndsInside(struck);
}

TEST_F(CombatTest, TheBossTakesLevelPlusThreeStrikesAndHoldsTheCameraWhileItFights) {
    for (const int level : {1, 2, 3, 4}) {
        SCOPED_TRACE(level);
        ResetGameState();
        ResetObjectSlots();
        ResetCounters();
        Lives = 5;
        LevelNumber = level;
        VirtualWidth = 1280;
        CameraX = CameraTargetX = 1000;
        PlayerX = 3000;  // far ahead: without the boss the camera would follow him
        PlayerY = 400;
        PlayerScreenX = -5000;
        ASSERT_EQ(SpawnEnemy(25, 8, 10, StateBoss, 0, 0), 0);
        // Moved to a high slot, so that no shard takes its place once it is gone.
        ObjectSlots[900] = ObjectSlots[0];
        ObjectSlots[0].Kind = 0;
        const ObjectSlot& boss = ObjectSlots[900];
        ASSERT_EQ(boss.Hits, level + 2);

        int strikes = 0;
        for (int frame = 0; frame < 20 && boss.Kind != 0; ++frame) {
            const float heldTarget = CameraTargetX;
            UpdateCamera();
            if (frame > 0) {
                EXPECT_EQ(CameraTargetX, heldTarget) << "the camera is held on the boss";
            }
            const int s = AllocateSlot();
            Weapon(s, KindFlowerStar, boss.X, boss.Y - Lift(boss));
            ++strikes;
            const float hitsBefore = boss.Hits;
            UpdateObjects();
            EXPECT_NE(ObjectSlots[s].Kind, KindFlowerStar) << "the flower is spent";
            if (boss.Kind == 0) break;
            EXPECT_EQ(boss.Hits, hitsBefore - 1);
            EXPECT_EQ(BossSeen, 1);
            EXPECT_EQ(BossActive, 1);
            EXPECT_EQ(BossBannerTimer, 180);
            EXPECT_EQ(BossHealth, static_cast<int>(boss.Hits));
            EXPECT_EQ(CameraTargetX, boss.X - 640);
            BossBannerTimer = 0;  // to see the next pass set it again
        }
        ASSERT_EQ(boss.Kind, 0);
        EXPECT_EQ(strikes, level + 3);
        EXPECT_EQ(DefeatsOf(10), 1);
        EXPECT_GT(LiveObjectCount(), 0) << "it bursts";

        // The pass that removed it still kept the battle up; the frames after it keep the boss
        // bar and banner, and the camera follows the hero again.
        EXPECT_EQ(BossBannerTimer, 180);
        const float target = CameraTargetX;
        UpdateCamera();
        UpdateObjects();
        EXPECT_EQ(BossActive, 1);
        EXPECT_EQ(BossSeen, 0);
        EXPECT_EQ(BossBannerTimer, 180);
        UpdateCamera();
        EXPECT_GT(CameraTargetX, target);
    }
}

TEST_F(CombatTest, TheBossFightsOnlyFromTheLeftHalfOfTheScreen) {
    struct Case {
        float screenX;
        bool fights;
    };
    const Case cases[] = {{190, false}, {191, true}, {703, true}, {704, false}, {-3000, false}};
    CameraX = CameraTargetX = 2000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenX);
        ResetObjectSlots();
        BossSeen = BossActive = 0;
        BossBannerTimer = 0;
        CameraTargetX = 2000;
        Enemy(0, 10, 2000 + c.screenX, RowY(8), StateBoss);
        UpdateObjects();
        EXPECT_EQ(ObjectSlots[0].Kind, 10) << "a boss is never culled";
        EXPECT_EQ(BossSeen, c.fights ? 1 : 0);
        EXPECT_EQ(BossActive, c.fights ? 1 : 0);
        EXPECT_EQ(BossBannerTimer, c.fights ? 180 : 0);
        EXPECT_EQ(CameraTargetX, c.fights ? 2000 + c.screenX - 640 : 2000);
    }
}

}  // namespace
