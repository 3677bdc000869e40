/*
 * Runs the per-frame object pass and the functions around it against a table of object slots, and
 * checks movement, collisions, culling, riding, bursts and drawing. A typical test places objects
 * straight into ObjectSlots or through a spawn function, calls UpdateObjects for one or more
 * frames and reads the slots, the map and the result globals back. All of that state is global, so
 * the fixture resets it before each test and loops over cases reset what they reuse. The ground
 * pound has a derived fixture that predicts the outcome by replaying the same random draws from
 * the same seed.
 */
#include "gameplay/object_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/startup.h"
#include "audio/sound_effects.h"
#include "audio_test_support.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/hooks.h"
#include "engine/palette.h"
#include "engine/random_source.h"
#include "engine/settings.h"
#include "gameplay/game_state.h"
#include "gameplay/object_slots.h"
#include "gameplay/object_spawn.h"
#include "platform/audio.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "scores/counters.h"
#include "test_support.h"
#include "world/level_builder.h"
#include "world/tile_map.h"

namespace {

class ObjectPassTest : public ::testing::Test {
  protected:
    // The display is reset before the tile map because MapTop follows from the canvas height: 960
    // / 2 - 416 = 64. The row heights used throughout the tests rest on that value.
    void SetUp() override {
        ResetGameState();
        ResetDisplay();
        ResetTileMap();  // MapTop 64 on the 1280 x 960 canvas
        ResetObjectSlots();
        ResetCounters();
        ResetRandomSource();
        ResetLevelBuilder();
        ResetDrawingLayer();
        ResetPalette();
        ResetFrameCycle();
        DrawBudgets[LayerSprites] = DrawBudgets[LayerGlow] = 50000;
        // The hero far away, so nothing rides or collects by accident.
        PlayerScreenX = -5000;
        PlayerY = PlayerScreenY = 400;
    }
    void TearDown() override {
        ResetObjectSlots();
        ResetTileMap();
        ResetGameState();
    }

    // An object of no behaviour of this pass that neither moves nor animates.
    static ObjectSlot& Still(int s, float x, float y) {
        ObjectSlot& slot = ObjectSlots[s];
        // Replacing the whole slot first clears the speed, hits and hue left by an earlier
        // occupant, so a test only has to set the fields it cares about on the returned reference.
        slot = ObjectSlot{};
        slot.Kind = 600;
        slot.X = x;
        slot.Y = y;
        slot.State = StateNoAnimation;
        slot.Fade = 1;
        return slot;
    }
    // Gives the Y of a row's top edge, with Y growing downward: row 5 is at 384 when MapTop is 64.
    // It reads MapTop at each call, so tests that change the canvas get matching heights.
    static float RowY(int row) { return static_cast<float>(64 * row + MapTop); }
    // Writes the tile code alone. Tests that depend on a cell's colour set MapColours themselves.
    static void SetTile(int row, int column, int code) { MapTiles[MapIndex(row, column)] = code; }
};

TEST_F(ObjectPassTest, AllocationTakesTheFirstFreeSlotAndAFullTableGivesFewerShards) {
    EXPECT_EQ(AllocateSlot(), 0);
    for (int s = 0; s < ObjectSlotCount; ++s) Still(s, 300, RowY(5));
    // A full table is answered with -1, and the burst that follows must then create nothing
    // instead of overwriting live objects, so the count stays at ObjectSlotCount.
    EXPECT_EQ(AllocateSlot(), -1);
    BurstRing(300, RowY(5), 6, 8, 2);
    EXPECT_EQ(LiveObjectCount(), ObjectSlotCount);

    ObjectSlots[700].Kind = 0;
    ObjectSlots[3].Kind = 0;
    // Asking does not claim the slot. It counts as free until its Kind is set, which is why the
    // burst on the next line can still fill slot 3 as well as slot 700.
    EXPECT_EQ(AllocateSlot(), 3);
    BurstRing(300, RowY(5), 6, 8, 2);  // sixteen asked for, two places
    EXPECT_GT(ObjectSlots[3].Kind, 500);
    EXPECT_GT(ObjectSlots[700].Kind, 500);
    EXPECT_EQ(AllocateSlot(), -1);
}

TEST_F(ObjectPassTest, BurstsMakeShardsThatStartFurtherOutRingByRing) {
    const float x = 400, y = RowY(5);
    BurstRing(x, y, 27, 8, 3);
    ASSERT_EQ(LiveObjectCount(), 24);
    for (int s = 0; s < 24; ++s) {
        const ObjectSlot& shard = ObjectSlots[s];
        // The table was empty, so the shards sit in the order they were made, eight to a ring:
        // slots 0 to 7 are ring 1, slots 8 to 15 ring 2 and slots 16 to 23 ring 3.
        const int ring = s / 8 + 1;
        SCOPED_TRACE(s);
        EXPECT_GE(shard.Kind, 501);
        EXPECT_LE(shard.Kind, 552);
        EXPECT_TRUE(shard.Behaviour == 1001 || shard.Behaviour == 1002);
        EXPECT_EQ(shard.Fade, 1);
        EXPECT_EQ(shard.Colour, 27);
        // A ring's speed grows with its number, 3 to 6 pixels a frame per ring.
        const float speed = std::hypot(shard.VX, shard.VY);
        // The speed is rebuilt from its two components, and the 0.01 absorbs the rounding. For
        // ring 3 the accepted range is 9 to 18 pixels a frame.
        EXPECT_GE(speed, 3.0f * ring - 0.01f);
        EXPECT_LE(speed, 6.0f * ring + 0.01f);
        // A shard starts as if it had already flown for as many frames as its ring number. In ring
        // 2 with VX 7 it begins 14 pixels to the side of the centre, and the centre itself lies 16
        // pixels above the given y.
        EXPECT_FLOAT_EQ(shard.X, x + shard.VX * ring);
        EXPECT_FLOAT_EQ(shard.Y, y - 16 + shard.VY * ring);
    }

    ResetObjectSlots();
    BurstSpray(x, y, 6, 5, 2, 90);
    ASSERT_EQ(LiveObjectCount(), 10);
    for (int s = 0; s < 10; ++s) {
        // Spray shards start half faded, where ring shards start at a fade of 1.
        EXPECT_FLOAT_EQ(ObjectSlots[s].Fade, 0.5f);
        EXPECT_LT(ObjectSlots[s].VY, 0);  // a spray always flies up
    }
}

TEST_F(ObjectPassTest, SpawnEnemyUsesTheSpawnTableAndClearsItsCell) {
    struct Case {
        int kind, state, spinIn;
        float baseVX;
        int behaviour;
        float expectedState;
    };
    const Case cases[] = {
        {3, 0, 0, -1.2f * 0.75f, 2, 0},
        {5, 0, 0, 0, 6, 0},
        {10, 15, 0, 0, 12, 15},
        {1, 10, 0, -4 * 0.75f, 3, 10},
        {8, 0, 1, -1.5f, 13, -60},
        {33, 0, 0, 0, 0, 0},  // a kind without spawn values stands still
    };
    LevelNumber = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ResetObjectSlots();
        // The cell is filled beforehand so that finding 0 there at the end of the case proves the
        // spawn emptied it.
        SetTile(6, 0, 100 + c.kind);
        const int s = SpawnEnemy(0, 6, c.kind, c.state, 1, c.spinIn);
        ASSERT_EQ(s, 0);
        const ObjectSlot& enemy = ObjectSlots[s];
        EXPECT_EQ(enemy.Kind, c.kind);
        EXPECT_EQ(enemy.X, -8);  // left of the map in column 0
        EXPECT_EQ(enemy.Y, RowY(6));
        EXPECT_EQ(enemy.Behaviour, c.behaviour);
        // Spinning in replaces the state that was passed: kind 8 is spawned with state 0 and has
        // to come out at -60, while the other kinds keep the state they were given.
        EXPECT_EQ(enemy.State, c.expectedState);
        EXPECT_EQ(enemy.Hits, 5);
        EXPECT_EQ(enemy.Colour, 26);
        // Kind 3 has a base speed of -1.2 * 0.75 = -0.9, so anything from -1.4 to -0.65 is
        // accepted. Kinds with a base of 0 take the other branch and must match exactly, because
        // jitter would set a standing enemy moving.
        if (c.baseVX < -0.5f) {
            // The jitter slows a leftward walker by up to half a pixel or speeds it by a quarter.
            EXPECT_GE(enemy.VX, c.baseVX - 0.5f);
            EXPECT_LE(enemy.VX, c.baseVX + 0.25f);
        } else {
            EXPECT_EQ(enemy.VX, c.baseVX);
        }
        EXPECT_EQ(MapTiles[MapIndex(6, 0)], 0);
    }
}

// The boss's ground pound on the 1600 x 900 canvas (MapTop 34), with a short sound in place of
// the pound's so that its playing is recorded.
class GroundPoundTest : public ObjectPassTest {
  protected:
    // The base set-up comes first because it resets the display and the map to the 1280 x 960
    // canvas. The new canvas size is then written before the second ResetTileMap, which works out
    // MapTop from it: 900 / 2 - 416 = 34.
    void SetUp() override {
        ObjectPassTest::SetUp();
        UseHeadlessDisplay(800, 600);
        platform::CloseDisplay();
        VirtualWidth = 1600;
        VirtualHeight = 900;
        ResetTileMap();
        ASSERT_EQ(MapTop, 34);
        ResetSettings();
        platform::ResetAudio();
        ResetSoundEffects();
        folder = MakeTempFolder("ground_pound");
        ASSERT_FALSE(folder.empty());
        // The sound is found by its numbered file name: 038.wav is the file that fills
        // SoundTable[SfxPound], as the check after loading confirms. Without it the cue
        // comparisons would have no real sound to match.
        ASSERT_TRUE(WriteWave(folder + "/038.wav", 20));
        LoadSoundEffects(folder + "/");
        ASSERT_NE(SoundTable[SfxPound], 0);
        platform::RecordAudioCalls(true);
    }
    // Recording stops and the sounds are dropped before their folder is removed. The display is
    // reset here because the base teardown does not restore the canvas size.
    void TearDown() override {
        platform::RecordAudioCalls(false);
        ResetSoundEffects();
        platform::ResetAudio();
        RemoveTree(folder);
        ResetDisplay();
        ObjectPassTest::TearDown();
    }

    // What a pound at cell (cx, cy) should do, drawn from the generator in the order the rules
    // give: the sound's pan and detune, the coin for a minion, its kind, its column and the
    // spawn's speed jitter, then three times a column and a row, and a pickup code for each empty
    // cell inside rows 0 to 18 and columns 0 to 999.
    struct Pound {
        float pan = 0;
        int minionKind = 0, minionColumn = 0;
        std::vector<int> tiles;  // the map afterwards
        int skipped = 0;         // cells drawn outside the bounds
    };
    // Has to run right after seeding and before GroundPound, since it starts from the map as it
    // stands. It consumes the generator, so the caller must seed again before the real pound.
    static Pound ExpectedPound(int cx, int cy) {
        Pound pound;
        // The prediction works on a copy, so a cell filled in one round counts as taken in the
        // next, as it will on the real map, while the real map stays untouched for GroundPound.
        pound.tiles.assign(std::begin(MapTiles), std::end(MapTiles));
        pound.pan = static_cast<float>(RandomRange(-0.4, 0.4));
        // The value is not needed, but the draw is: skipping it would shift every later number and
        // make the prediction disagree with the pound from here on.
        RandomRange(-0.001, 0.001);
        if (RandomInt(0, 1) == 1) {
            pound.minionKind = RandomInt(1, 3);
            pound.minionColumn = RandomInt(cx - 1, cx + 1);
            RandomRange(-0.25, 0.5);  // kinds 1 to 3 all walk left faster than half a pixel
        }
        for (int i = 0; i < 3; ++i) {
            // Declarators in one declaration are evaluated from left to right, so the column is
            // drawn before the row. Drawing both as arguments of a single call would leave that
            // order open.
            const int column = RandomInt(cx - 2, cx + 3), row = RandomInt(cy - 1, cy + 1);
            // A cell outside the bounds has used up its column and row draws but takes no pickup
            // draw. At cx 0, for instance, columns -2 and -1 are skipped. An occupied cell takes
            // no pickup draw either.
            if (column < 0 || column >= MapColumns || row < 0 || row >= 19) {
                ++pound.skipped;
                continue;
            }
            int& cell = pound.tiles[static_cast<size_t>(MapIndex(row, column))];
            if (cell == 0) cell = RandomInt(201, 203);
        }
        return pound;
    }

    std::string folder;
};

TEST_F(GroundPoundTest, APoundSoundsShakesLooseAMinionAndTurnsEmptyCellsNearbyIntoWeapons) {
    // The pound lands where the boss lands: on a map floor (64 q + MapTop - 56) or the bottom
    // floor (VirtualHeight - 32). At these heights y / 64 and (y - MapTop) / 64 give the same row.
    struct Case {
        const char* what;
        float x, y;
        int cx, cy;
        bool crowded;      // the pound's neighbourhood mostly built over
        bool outOfBounds;  // some cells drawn lie outside the map's pickup rows or columns
    };
    const Case cases[] = {
        {"on a map floor", 64 * 300 + 20, 64 * 9 + 34 - 56, 300, 8, false, false},
        {"on the bottom floor", 64 * 300 + 63, 900 - 32, 300, 13, false, false},
        {"among walls", 64 * 300 + 20, 64 * 9 + 34 - 56, 300, 8, true, false},
        {"at the map's left end", 20, 64 * 9 + 34 - 56, 0, 8, false, true},
        {"at the map's right end", 64 * 999 + 40, 900 - 32, 999, 13, false, true},
        {"on the top row", 64 * 300 + 20, 64 + 34 - 56, 300, 0, false, true},
        {"on row 18, the last that takes pickups", 64 * 300 + 20, 64 * 19 + 34 - 56, 300, 18, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These three checks guard the table itself. On row 9's floor y is 576 + 34 - 56 = 554,
        // and both 554 / 64 and 520 / 64 truncate to row 8; on the bottom floor 868 / 64 and 834 /
        // 64 both give 13.
        ASSERT_EQ(static_cast<int>(c.x) / 64, c.cx);
        ASSERT_EQ((static_cast<int>(c.y) - MapTop) / 64, c.cy);
        ASSERT_EQ(static_cast<int>(c.y) / 64, c.cy);
        int minions = 0, skipped = 0, pickups = 0;
        // Kinds are used directly as the index, leaving entry 0 idle, while columns are stored as
        // their distance from cx - 1, which runs from 0 to 2.
        bool kindsSeen[4] = {}, columnsSeen[3] = {};
        for (int seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE(seed);
            ResetTileMap();
            ResetObjectSlots();
            // Blocks in every second column fill 9 of the 18 cells a pound can pick, so over the
            // seeds both occupied and empty cells are hit. Their colour 5 shows later whether a
            // wall was recoloured.
            if (c.crowded) {
                for (int row = c.cy - 1; row <= c.cy + 1; ++row) {
                    for (int column = c.cx - 2; column <= c.cx + 3; column += 2) {
                        SetTile(row, column, TileSolid);
                        MapColours[MapIndex(row, column)] = 5;
                    }
                }
            }
            SeedRandom(seed);
            const Pound expected = ExpectedPound(c.cx, c.cy);
            // Seeding again rewinds the sequence the prediction has just used up, so the pound
            // draws the very same numbers.
            SeedRandom(seed);
            platform::ClearRecordedAudioCalls();
            GroundPound(c.x, c.y);

            // One pound sound, at rate 1 give or take its detune, panned by the first draw.
            int cues = 0;
            for (const platform::AudioCall& call : platform::RecordedAudioCalls()) {
                if (call.kind == platform::AudioCallKind::Cue) {
                    ++cues;
                    EXPECT_EQ(call.sound, SoundTable[SfxPound]);
                }
                if (call.kind == platform::AudioCallKind::Pan) {
                    EXPECT_EQ(call.value, expected.pan);
                }
                if (call.kind == platform::AudioCallKind::Rate) {
                    // The detune reaches 0.001 either way, and the remaining 0.0001 leaves room
                    // for float rounding.
                    EXPECT_NEAR(call.value, 1, 0.0011);
                }
            }
            EXPECT_EQ(cues, 1);

            // The minion spins in on the pound's row, a column either side of it at most.
            if (expected.minionKind == 0) {
                EXPECT_EQ(LiveObjectCount(), 0);
            } else {
                ++minions;
                kindsSeen[expected.minionKind] = true;
                // The minion's column can be one to the left of the map when cx is 0. The expected
                // X is then 64 * -1 - 8 = -72, as the spawn position is not held inside the map.
                columnsSeen[expected.minionColumn - (c.cx - 1)] = true;
                ASSERT_EQ(LiveObjectCount(), 1);
                const ObjectSlot& minion = ObjectSlots[0];
                EXPECT_EQ(minion.Kind, expected.minionKind);
                EXPECT_EQ(minion.X, 64.0f * expected.minionColumn - 8);
                EXPECT_EQ(minion.Y, 64.0f * c.cy + MapTop);
                EXPECT_EQ(minion.State, StateSpinIn);
                EXPECT_EQ(minion.Behaviour, FindEnemySpawn(expected.minionKind)->Behaviour);
            }

            // Weapon pickups only in empty cells inside the bounds, and nothing else touched.
            skipped += expected.skipped;
            for (int cell = 0; cell < MapCells; ++cell) {
                // The whole map is compared, not just the neighbourhood, so a stray write anywhere
                // is caught. A fatal check is used because one wrong draw would otherwise report a
                // long run of cells.
                ASSERT_EQ(MapTiles[cell], expected.tiles[static_cast<size_t>(cell)])
                    << "row " << cell / MapColumns << ", column " << cell % MapColumns;
                if (MapTiles[cell] >= 201 && MapTiles[cell] <= 203) {
                    ++pickups;
                    EXPECT_EQ(MapColours[cell], 24);
                } else if (MapTiles[cell] == TileSolid) {
                    EXPECT_EQ(MapColours[cell], 5);
                }
            }
        }
        // Both sides of every draw came up over the seeds.
        EXPECT_GT(minions, 10);
        // A minion comes on one of two outcomes, so about 30 of the 60 seeds should bring one, and
        // the wide limits only rule out a lopsided draw. The seeds are fixed, so the counts repeat
        // from run to run.
        EXPECT_LT(minions, 50);
        EXPECT_TRUE(kindsSeen[1] && kindsSeen[2] && kindsSeen[3]);
        EXPECT_TRUE(columnsSeen[0] && columnsSeen[1] && columnsSeen[2]);
        EXPECT_GT(pickups, 0);
        // This works in both directions: the edge cases must have drawn cells outside the bounds,
        // and the inner cases must not have drawn a single one.
        EXPECT_EQ(skipped > 0, c.outOfBounds);
    }
}

TEST_F(ObjectPassTest, AnObjectCreatedAboveTheCurrentSlotTakesItsTurnInTheSamePass) {
    // Slots 0..11 are taken except slot 3; slot 10 is defeated and bursts into 48 shards, which
    // take slot 3 (below), slot 10 itself and slots 11 up (above, after slot 11 is passed by).
    for (int s = 0; s < 10; ++s) Still(s, 300, RowY(5));
    ObjectSlots[3].Kind = 0;
    Still(10, 300, RowY(5)).Hits = -1;
    // The pass goes up through the slots, so when slot 10 bursts, slot 3 is already behind it and
    // slots 11 and up are still to come. A single call is enough to tell the two groups apart by
    // their Anim.
    UpdateObjects();

    // Nine still objects remain in slots 0 to 9, and the defeated one is gone. The 48 shards fill
    // slot 3, slot 10 and the 46 slots from 11 to 56.
    EXPECT_EQ(LiveObjectCount(), 9 + 48);
    EXPECT_GT(ObjectSlots[3].Kind, 500);
    EXPECT_GT(ObjectSlots[10].Kind, 500);
    EXPECT_EQ(ObjectSlots[3].Anim, 0) << "created below: waits for the next pass";
    EXPECT_EQ(ObjectSlots[10].Anim, 0) << "created in the slot being run: waits too";
    for (int s = 11; s <= 56; ++s) {
        EXPECT_GT(ObjectSlots[s].Anim, 0.8f) << "slot " << s << " ran in the same pass";
    }
}

TEST_F(ObjectPassTest, TheGroundPoundFindsItsRowBelowTheMapTopOnEveryCanvas) {
    // The boss landed on a map floor (its Y 56 above the floor's top) or on the bottom floor; the
    // pound's row is the one the boss stands in, measured from the map's top, so the minion
    // stands on that floor and the pickups go round the boss, inside the rows the cell pass shows.
    struct Case {
        const char* what;
        int height;  // of the canvas: MapTop is half of it less 416
        float bossY;
        int row;
    };
    // On the 4:3 canvas the offset decides the row. A boss on row 9's floor has Y 584: (584 - 64)
    // / 64 gives 8, but 584 / 64 would give 9. On the bottom floor 928 gives 13 with the offset
    // and 14 without. On the 16:9 canvas both ways agree.
    const Case cases[] = {
        {"4:3, on row 9", 960, 64 * 9 + 64 - 56, 8},
        {"4:3, on the bottom floor", 960, 960 - 32, 13},
        {"16:9, on row 9", 900, 64 * 9 + 34 - 56, 8},
        {"16:9, on the bottom floor", 900, 900 - 32, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualHeight = c.height;
        MapTop = c.height / 2 - 416;
        int minions = 0, pickups = 0;
        // A single pound may bring no minion and no pickup, which would leave the checks inside
        // unused. Thirty pounds are run, and the totals after the loop prove that both kinds of
        // check took place.
        for (int pound = 0; pound < 30; ++pound) {
            ResetObjectSlots();
            ResetTileMap();
            // ResetTileMap sets MapTop too, so the case's value is written again before
            // GroundPound and RowY read it.
            MapTop = c.height / 2 - 416;
            GroundPound(64 * 40, c.bossY);
            for (const ObjectSlot& slot : ObjectSlots) {
                if (slot.Kind == 0) continue;
                ++minions;
                EXPECT_EQ(slot.Y, RowY(c.row)) << "pound " << pound;
            }
            for (int row = 0; row < MapRows; ++row) {
                for (int column = 0; column < MapColumns; ++column) {
                    const int tile = MapTiles[MapIndex(row, column)];
                    if (tile < 201 || tile > 203) continue;
                    ++pickups;
                    EXPECT_GE(row, c.row - 1) << "pound " << pound;
                    EXPECT_LE(row, c.row + 1) << "pound " << pound;
                }
            }
        }
        EXPECT_GT(minions, 0);
        EXPECT_GT(pickups, 0);
    }
    // The base teardown leaves the canvas alone, so the height changed by the cases is put back
    // here.
    ResetDisplay();
}

TEST_F(ObjectPassTest, TheOverlayShowsTheObjectsThePassMet) {
    InstallGameHooks();
    for (int s = 0; s < 5; ++s) Still(s, 300, RowY(5));
    UpdateObjects();
    EXPECT_EQ(ObjectCount, 5);
    // Made after the pass, as a throw of the player step or a burst of the level's end are.
    BurstRing(300, RowY(5), 6, 8, 1);
    ASSERT_EQ(LiveObjectCount(), 13);
    // The hook answers with the number stored by the last pass, so the eight shards made since
    // then are not in it: 5, although 13 objects are live.
    EXPECT_EQ(Hooks.movingObjectCount(), 5);
    // The fixture does not remove the hooks, so they are taken out here before another test runs.
    ResetEngineHooks();
}

TEST_F(ObjectPassTest, CullingKeepsTheStretchAroundTheCameraAndTheBoss) {
    struct Case {
        const char* what;
        float state;
        float x;  // relative to CameraTargetX
        bool alive;
    };
    // The cases bracket each limit closely. With CameraTargetX at 2000 an enemy at 1805 stays and
    // one at 1803 goes, and the right side has the same margin past the 1280 pixels of the view.
    // Platform pieces get a wider stretch of 512.
    const Case cases[] = {
        {"enemy just inside on the left", 0, -195, true},
        {"enemy just outside on the left", 0, -197, false},
        {"enemy just inside on the right", 0, 1280 + 195, true},
        {"enemy just outside on the right", 0, 1280 + 197, false},
        {"platform piece within 512", StatePlatform, -500, true},
        {"platform piece beyond 512", StatePlatform, -513, false},
        {"boss far behind", StateBoss, -5000, true},
    };
    CameraX = CameraTargetX = 2000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetObjectSlots();
        ObjectSlot& slot = Still(0, CameraTargetX + c.x, RowY(5));
        // The boss case uses the same kind as the plain enemies, so it is StateBoss alone that
        // keeps it alive 5000 pixels away.
        slot.Kind = c.state == StatePlatform ? KindLiftPiece : 3;
        slot.State = c.state;
        UpdateObjects();
        EXPECT_EQ(ObjectSlots[0].Kind != 0, c.alive);
    }
}

TEST_F(ObjectPassTest, RidingAPlatformPieceCarriesTheRiderAsFarAsThePieceMoves) {
    struct Case {
        const char* what;
        int kind;
        float x;       // the piece, on a travel from 1000 to 1512
        float dx, dy;  // the hero's feet against the piece's top
        bool rides;
    };
    // The offsets probe the edges of the riding area: 35 pixels to the side and 9 above still
    // ride, 36 to the side or 10 above do not.
    const Case cases[] = {
        {"middle of the travel", KindSlidingPiece, 1256, 20, 3, true},
        {"easing near the low end", KindSlidingPiece, 1010, -35, -9, true},
        {"easing near the high end", KindSlidingPiece, 1506, 0, 0, true},
        {"lift piece", KindLiftPiece, 1256, 10, 0, true},
        {"beside the piece", KindSlidingPiece, 1256, 36, 0, false},
        {"above the piece", KindSlidingPiece, 1256, 0, -10, false},
    };
    CameraX = CameraTargetX = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetObjectSlots();
        const bool sliding = c.kind == KindSlidingPiece;
        // A sliding piece gets its speed in x and limits in x, a lift its speed in y and limits in
        // y. Both start with a negative speed, so the sliding carry has to come out below zero.
        const int s =
            SpawnPlatformPiece(c.kind, c.x, RowY(8), sliding ? -2.25f : 0, sliding ? 0 : -2.25f,
                               sliding ? 10 : 11, sliding ? 1000 : 100, sliding ? 1512 : 700, 5);
        // The player's position is kept relative to the camera while the piece's is in map
        // coordinates, so CameraX is taken off.
        PlayerScreenX = static_cast<int>(c.x - CameraX + c.dx);
        PlayerY = RowY(8) - 52 + c.dy;
        const float before = ObjectSlots[s].X;
        UpdateObjects();
        EXPECT_EQ(PlatformRiding, c.rides ? 1 : 0);
        if (!c.rides) continue;
        // The floor depends on the piece and not on how high the rider was: with RowY(8) at 576 it
        // is 522 for a player at 515 as well as for one at 527.
        EXPECT_EQ(PlatformRideFloor, static_cast<int>(RowY(8) - 54));
        // The carry is compared with the distance the piece really moved in this pass, so easing
        // near the ends is covered without repeating its formula. A lift does not move sideways,
        // so its carry is 0.
        EXPECT_NEAR(PlatformRideCarry, ObjectSlots[s].X - before, 1e-3);
        if (sliding) {
            EXPECT_LT(PlatformRideCarry, 0);
        }
    }
    // The carry under an easing piece is a fraction of its speed.
    ResetObjectSlots();
    // Six pixels from the low limit the piece runs at 0.3 of its speed, so the rider is carried by
    // -0.675 instead of -2.25.
    SpawnPlatformPiece(KindSlidingPiece, 1006, RowY(8), -2.25f, 0, 10, 1000, 1512, 5);
    PlayerScreenX = 6;
    PlayerY = RowY(8) - 52;
    UpdateObjects();
    EXPECT_FLOAT_EQ(PlatformRideCarry, 0.3f * -2.25f);
}

TEST_F(ObjectPassTest, EnemiesAndThrownWeaponsStandOnTheLastPlatformPieceUnderThem) {
    CameraX = CameraTargetX = 0;
    SpawnPlatformPiece(KindSlidingPiece, 500, RowY(8), -2, 0, 10, 300, 800, 5);
    SpawnPlatformPiece(KindSlidingPiece, 530, RowY(8) + 4, -2, 0, 10, 300, 800, 5);
    // FindPlatformFloor is called directly here and not through UpdateObjects, so the pieces have
    // to be collected first.
    CollectPlatformPieces();
    struct Case {
        float kind, x, y;
        bool stands;
        float floor;
    };
    // At x 510 the rider is 10 and 20 pixels from the two pieces, within reach of both, and gets
    // the second one's floor although it lies 4 lower. At 470 it is 30 from the first and 60 from
    // the second, so only the first can hold it.
    const Case cases[] = {
        {3, 510, RowY(8) - 52, true, RowY(8) + 4 - 52},  // both pieces: the later one wins
        {3, 470, RowY(8) - 52, true, RowY(8) - 52},
        {3, 464, RowY(8) - 52, false, 0},  // 36 to the side
        {3, 500, RowY(8) - 62, false, 0},  // 10 above
        {KindIceGrass, 470, RowY(8) - 53, true, RowY(8) - 52},
    };
    for (const Case& c : cases) {
        ObjectSlot rider{};
        rider.Kind = c.kind;
        rider.X = c.x;
        rider.Y = c.y;
        float floor = 0;
        EXPECT_EQ(FindPlatformFloor(rider, floor), c.stands) << c.x << ", " << c.y;
        if (c.stands) {
            EXPECT_EQ(floor, c.floor);
        }
    }
}

TEST_F(ObjectPassTest, PlatformPiecesTravelBetweenTheirLimits) {
    CameraX = CameraTargetX = 0;
    const int sliding =
        SpawnPlatformPiece(KindSlidingPiece, 400, RowY(8), -2.25f, 0, 10, 300, 556, 5);
    const int lift = SpawnPlatformPiece(KindLiftPiece, 600, RowY(8), 0, -2.25f, 11, RowY(8) - 96,
                                        RowY(8) + 96, 5);
    float lowest = 1e9f, highest = -1e9f, top = 1e9f, bottom = -1e9f;
    // The frames suffice for both ends of each travel: at full speed the slide's 256 pixels take
    // about 114 frames and the lift's 192 about 85, which leaves plenty for the slowed stretches.
    for (int frame = 0; frame < 600; ++frame) {
        UpdateObjects();
        lowest = std::min(lowest, ObjectSlots[sliding].X);
        highest = std::max(highest, ObjectSlots[sliding].X);
        top = std::min(top, ObjectSlots[lift].Y);
        bottom = std::max(bottom, ObjectSlots[lift].Y);
    }
    // If a piece had been removed on the way, the recorded extremes would come from a slot no
    // longer in use, so both must still be there before the limits are judged.
    ASSERT_EQ(ObjectSlots[sliding].Kind, KindSlidingPiece);
    ASSERT_EQ(ObjectSlots[lift].Kind, KindLiftPiece);
    // Slowed to 0.3 of its speed at the ends, the sliding piece overshoots by less than a step.
    EXPECT_LT(lowest, 300);
    EXPECT_GT(lowest, 300 - 0.3f * 2.25f - 0.01f);
    EXPECT_GT(highest, 556);
    EXPECT_LT(highest, 556 + 0.3f * 2.25f + 0.01f);
    EXPECT_LT(top, RowY(8) - 96);
    // The lift is allowed a full step of 2.25 past its limits, since it turns after crossing them;
    // the extra 0.01 is for rounding.
    EXPECT_GT(top, RowY(8) - 96 - 2.26f);
    EXPECT_GT(bottom, RowY(8) + 96);
    EXPECT_LT(bottom, RowY(8) + 96 + 2.26f);
}

TEST_F(ObjectPassTest, ShardsFadeAndDieBouncingOnFloorsOrFallingThrough) {
    CameraX = CameraTargetX = 0;
    for (int column = 0; column < 20; ++column) SetTile(9, column, TileGroundLine);
    for (const int behaviour : {BehaviourBouncingShard, BehaviourFallingShard}) {
        SCOPED_TRACE(behaviour);
        ResetObjectSlots();
        ObjectSlot& shard = Still(0, 512, RowY(8) - 56);
        shard.Kind = 510;
        shard.State = 0;
        shard.Behaviour = static_cast<float>(behaviour);
        shard.VY = 4;
        float fade = 1, lowestY = 0;
        int frames = 0;
        // The frame limit ends the loop if a shard never dies, and the check on Kind after the
        // loop then reports it.
        while (ObjectSlots[0].Kind != 0 && frames < 2000) {
            UpdateObjects();
            ++frames;
            // Once the slot is free its values no longer change, so the checks for a falling Fade
            // must not run on it.
            if (ObjectSlots[0].Kind == 0) break;
            EXPECT_LT(ObjectSlots[0].Fade, fade);
            fade = ObjectSlots[0].Fade;
            // Y grows downward, so the largest value is the lowest point reached. The ground line
            // is in row 9 and objects rest 56 above a floor's top, which gives RowY(9) - 56 =
            // RowY(8) + 8 as the limit.
            lowestY = std::max(lowestY, ObjectSlots[0].Y);
        }
        // Fade can still be read after the slot is freed, and it tells the two ends apart: close
        // to 0 the shard faded out, well above 0 it left the map first.
        EXPECT_EQ(ObjectSlots[0].Kind, 0);
        if (behaviour == BehaviourBouncingShard) {
            // It bounced on the ground line all its life and faded out there.
            EXPECT_LE(lowestY, RowY(8) + 8);  // resting on the line, never through it
            EXPECT_LT(ObjectSlots[0].Fade, 0.01f);
            EXPECT_GT(frames, 40);
        } else {
            EXPECT_GT(ObjectSlots[0].Fade, 0.01f) << "it fell out of the map before fading";
        }
    }
}

TEST_F(ObjectPassTest, HatNineHoldsEveryFallAtHalfAPixel) {
    struct Case {
        int hat;
        float playerY;
        float expectedVY;  // after the pass: the limit, then the falling floor's gravity
    };
    // Without the hat the speed of 5 gains 0.2 of gravity and becomes 5.2. With it the speed is
    // first cut to 0.5 and then gains the same 0.2, giving 0.7. With the player at -16 it stays at
    // 5 despite the hat.
    const Case cases[] = {{0, 400, 5.2f}, {9, 400, 0.7f}, {9, -16, 5.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hat);
        ResetObjectSlots();
        SetTile(4, 10, TilePlatform);
        // The spawned piece has to take this colour over from the map cell.
        MapColours[MapIndex(4, 10)] = 7;
        const int s = SpawnFallingFloor(10, 4, 9);
        ASSERT_EQ(ObjectSlots[s].Kind, 1002);
        EXPECT_EQ(ObjectSlots[s].Colour, 7);
        ObjectSlots[s].VY = 5;
        HatId = c.hat;
        PlayerY = c.playerY;
        UpdateObjects();
        EXPECT_FLOAT_EQ(ObjectSlots[s].VY, c.expectedVY);
    }
    // Without the hat the piece drops out of the bottom of the map.
    HatId = 0;
    // Slot 0 still holds the piece of the last case, so the loop goes on from there. The limit of
    // 200 frames keeps a piece that stays in the map from hanging the test.
    for (int frame = 0; frame < 200 && ObjectSlots[0].Kind != 0; ++frame) UpdateObjects();
    EXPECT_EQ(ObjectSlots[0].Kind, 0);
}

TEST_F(ObjectPassTest, TileProbesFindFloorsWallsAndCeilings) {
    // When no floor is found the probe gives this height, far below the objects tested here,
    // instead of a separate flag. It is the resting height over row 19: 64 * 19 - 56 = 1160 below
    // MapTop.
    const float nothing = MapTop + 1160.0f;
    // An object rests 56 above the top of the floor's row. With MapTop 64 that is 448 - 56 = 392
    // for row 6 and 512 - 56 = 456 for row 7.
    const float restRow6 = RowY(6) - 56, restRow7 = RowY(7) - 56;
    struct Tile {
        int row, column, code;
    };
    struct Case {
        const char* what;
        Tile tiles[2];
        float kind, behaviour, x, y, vy, hits;
        // For an object in row 6, floorA is the floor found in the row below and floorB the one in
        // its own row. The values x2, y2 and vy2 are what the probe leaves in the slot, since it
        // corrects position and speed as well as reporting.
        float floorA, floorB, x2, y2, vy2;
        // A wall is reported by the direction of its push: 1 to the right, from a wall on the
        // left, and -1 to the left. The value of ahead is 1 when the next column in the direction
        // of travel has a floor a row below.
        int wall, ahead;
        bool alive;
    };
    // The object sits in column 10, row 6 unless it says otherwise (x 640, y RowY(6)).
    const Case cases[] = {
        {"open air", {}, 3, 2, 640, RowY(6), 0, 5, nothing, nothing, 640, RowY(6), 0, 0, 0, true},
        {"floor below and here",
         {{7, 10, TileGroundLine}, {6, 10, TileRung}},
         3,
         2,
         640,
         RowY(6),
         0,
         5,
         restRow7,
         restRow6,
         640,
         RowY(6),
         0,
         0,
         0,
         true},
        {"floor ahead only",
         {{7, 11, TileSolid}},
         3,
         2,
         640,
         RowY(6),
         0,
         5,
         nothing,
         nothing,
         640,
         RowY(6),
         0,
         0,
         1,
         true},
        {"wall on the left pushes right",
         {{6, 9, TileSolid}},
         3,
         2,
         620,
         RowY(6),
         0,
         5,
         nothing,
         nothing,
         640,
         RowY(6),
         0,
         1,
         0,
         true},
        {"wall on the right pushes left",
         {{6, 11, TilePillar}},
         3,
         2,
         660,
         RowY(6),
         0,
         5,
         nothing,
         nothing,
         640,
         RowY(6),
         0,
         -1,
         0,
         true},
        {"wall a row lower when low in the cell",
         {{7, 9, TileSolid}},
         3,
         2,
         620,
         RowY(6) + 40,
         0,
         5,
         nothing,
         nothing,
         640,
         RowY(6) + 40,
         0,
         1,
         0,
         true},
        {"shards fly through walls",
         {{6, 9, TileSolid}},
         510,
         1001,
         620,
         RowY(6),
         0,
         0,
         nothing,
         nothing,
         620,
         RowY(6),
         0,
         0,
         0,
         true},
        {"thin floor at the edge of the next column",
         {{7, 9, TileGroundLine}},
         3,
         2,
         610,
         RowY(6),
         0,
         5,
         restRow7,
         nothing,
         610,
         RowY(6),
         0,
         0,
         0,
         true},
        {"a solid block is no edge floor",
         {{7, 9, TileSolid}},
         3,
         2,
         610,
         RowY(6),
         0,
         5,
         nothing,
         nothing,
         610,
         RowY(6),
         0,
         0,
         0,
         true},
        {"ceiling above stops a rise",
         {{5, 10, TileSolid}},
         3,
         2,
         640,
         RowY(6) + 10,
         -4,
         5,
         nothing,
         nothing,
         640,
         RowY(6) + 10,
         2,
         0,
         0,
         true},
        {"ceiling hit costs a thrown weapon a hit",
         {{5, 10, TileSolid}},
         KindSphere,
         1,
         640,
         RowY(6) + 10,
         -4,
         3,
         nothing,
         nothing,
         640,
         RowY(6) + 10,
         2,
         0,
         0,
         true},
        {"the last ceiling hit ends it",
         {{5, 10, TileSolid}},
         KindSphere,
         1,
         640,
         RowY(6) + 10,
         -4,
         0,
         nothing,
         nothing,
         640,
         RowY(6) + 10,
         2,
         0,
         0,
         false},
        {"rising into a ceiling cell is pushed under it",
         {{6, 10, TileSolid}},
         3,
         2,
         640,
         RowY(6) + 31,
         -4,
         5,
         nothing,
         restRow6,
         640,
         RowY(7) + 12,
         2,
         0,
         0,
         true},
        {"fallen out of the map",
         {},
         3,
         2,
         640,
         RowY(14),
         0,
         5,
         0,
         0,
         640,
         RowY(14),
         0,
         0,
         0,
         false},
        {"platform pieces ignore the map",
         {{7, 10, TileGroundLine}},
         KindSlidingPiece,
         10,
         640,
         RowY(6),
         0,
         1,
         nothing,
         nothing,
         640,
         RowY(6),
         0,
         0,
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetTileMap();
        ResetObjectSlots();
        for (const Tile& tile : c.tiles) {
            // Cases with fewer than two tiles leave the rest zeroed, and code 0 marks such an
            // entry as unused.
            if (tile.code != 0) SetTile(tile.row, tile.column, tile.code);
        }
        ObjectSlot& slot = ObjectSlots[0];
        // The probe works on a slot inside the real table, because a burst during the call looks
        // for free slots there and may reuse this one.
        slot = ObjectSlot{};
        slot.Kind = c.kind;
        slot.Behaviour = c.behaviour;
        slot.X = c.x;
        slot.Y = c.y;
        slot.VY = c.vy;
        // At x 640 the speed is positive, so the floor in column 11 counts as ahead. In the wall
        // cases the object already moves away from the wall, which shows that the push comes from
        // its position and not from its direction.
        slot.VX = c.x > 640 ? -1 : 1;  // facing toward the middle of column 10
        slot.Hits = c.hits;
        slot.Fade = 1;
        TileProbe probe{};
        EXPECT_EQ(ProbeTiles(slot, probe), c.alive);
        if (!c.alive) {
            // A weapon's last ceiling hit bursts it, and a shard may take over its slot.
            EXPECT_TRUE(slot.Kind == 0 || (slot.Kind > 500 && slot.Hits == 0));
            // The burst leaves six shards and no weapon; a weapon that survived would make it
            // seven. Falling out of the map leaves no shards.
            EXPECT_EQ(LiveObjectCount(), c.kind == KindSphere ? 6 : 0);
            // The slot may belong to a shard by now, so comparing it with the expected position
            // and speed would mean nothing.
            continue;
        }
        EXPECT_EQ(slot.Kind, c.kind);
        EXPECT_EQ(probe.FloorA, c.floorA);
        EXPECT_EQ(probe.FloorB, c.floorB);
        EXPECT_EQ(probe.Wall, c.wall);
        EXPECT_EQ(probe.Ahead, c.ahead);
        EXPECT_EQ(slot.X, c.x2);
        EXPECT_EQ(slot.Y, c.y2);
        // A ceiling turns a rise of -4 into a fall of 2. In the case that starts inside the
        // ceiling's cell, Y also moves from RowY(6) + 31 to RowY(7) + 12, which is 45 pixels down.
        EXPECT_EQ(slot.VY, c.vy2);
        if (c.kind == KindSphere) {
            EXPECT_EQ(slot.Hits, c.hits - 1);
        }
    }
}

TEST_F(ObjectPassTest, EnemiesAreDrawnFromTheirKindsRowAtTheirAnimationFrame) {
    // Stand-in enemy sheets whose cells tell which sheet (green) and frame (red / 2) they are.
    UseHeadlessDisplay(800, 600);
    const std::string folder = MakeTempFolder("enemy_sheets");
    platform::SetCentreHandles(true);
    for (const int set : {15, 16}) {
        platform::Pixmap sheet;
        sheet.width = sheet.height = 640;
        // Filling with 255 makes every pixel opaque; the loop then overwrites red, green and blue
        // and leaves alpha as it is.
        sheet.rgba.assign(640 * 640 * 4, 255);
        for (int y = 0; y < 640; ++y) {
            for (int x = 0; x < 640; ++x) {
                // The cell number goes from 0 to 99, so twice that is at most 198 and fits a byte,
                // while neighbouring frames still differ by 2. Green is 150 or 160 for the two
                // sheets.
                sheet.rgba[(y * 640 + x) * 4 + 0] =
                    static_cast<uint8_t>(2 * (y / 64 * 10 + x / 64));
                sheet.rgba[(y * 640 + x) * 4 + 1] = static_cast<uint8_t>(10 * set);
                sheet.rgba[(y * 640 + x) * 4 + 2] = 0;
            }
        }
        const std::string path = folder + "/sheet" + std::to_string(set) + ".png";
        ASSERT_TRUE(platform::SavePng(sheet, path, 1));
        SpriteSheets[set] = platform::LoadImage(path, 64, 64, 100);
    }
    struct Case {
        float kind, anim;
        int set, frame;
    };
    // The frame is the start of the kind's row of ten plus a quarter of the animation, rounded
    // down. Kind 3 starts at 20, so 27 gives 20 + 6 = 26; kind 10 starts at 90, so 13 gives 93.
    // Kind 14 is on the second sheet, in the row from 30.
    const Case cases[] = {
        {3, 0, 15, 20},  {3, 27, 15, 26},  {10, 13, 15, 93},
        {14, 0, 16, 30}, {14, 13, 16, 33}, {14, 27, 16, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " anim " << c.anim);
        ResetObjectSlots();
        ObjectSlot& slot = Still(0, 400, 300);
        slot.Kind = c.kind;
        // The state set by Still stops the animation, so the pass draws exactly this value and
        // does not advance it first.
        slot.Anim = c.anim;
        platform::ClearFrame();
        UpdateObjects();
        // The sample lies 10 pixels right of and below the object's position. A cell has one flat
        // colour, so its exact place within the sprite does not matter.
        const Rgb pixel = PixelAt(ReadFrame(), 410, 310);
        EXPECT_EQ(pixel.g, 10 * c.set);
        EXPECT_EQ(pixel.r, 2 * c.frame);
    }
    // The sheet handles are cleared along with the images they refer to, so a later test cannot
    // draw with freed ones.
    SpriteSheets[15] = SpriteSheets[16] = 0;
    platform::FreeAllGraphics();
    RemoveTree(folder);
}

TEST_F(ObjectPassTest, DrawingSpinsEnemiesInAndTintsOnlyTheShards) {
    struct Case {
        const char* what;
        float kind, state, colour, hueA, hueB;
        int sprites, glows;
        float stateAfter;
    };
    // An enemy spinning in takes two sprites and its state rises by half a step a pass, from -60
    // to -59.5, so the spin lasts 120 passes. A kind without a sheet draws nothing, and a shard
    // counts on the glow layer, not with the sprites.
    const Case cases[] = {
        {"enemy", 3, 0, 26, 0, 0, 1, 0, 0},
        {"enemy spinning in", 3, -60, 26, 0, 0, 2, 0, -59.5f},
        {"kind whose sheet is not made", 24, 0, 26, 0, 0, 0, 0, 0},
        {"giant", 3, 11, 26, 0, 0, 1, 0, 11},
        {"captive sphere", KindCaptiveSphere, 203, 5, 0, 0, 2, 0, 203},
        {"platform piece", KindSlidingPiece, StatePlatform, 5, 0, 0, 1, 0, StatePlatform},
        {"shard", 520, 0, 27, 0, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetObjectSlots();
        ObjectSlot& slot = Still(0, 640, RowY(6));
        slot.Kind = c.kind;
        slot.State = c.state;
        slot.Colour = c.colour;
        slot.Behaviour = c.kind == 520 ? 1002 : c.kind == KindSlidingPiece ? 10 : 2;
        // The limits of 0 and 2000 keep the platform piece in the middle of its travel at x 640,
        // so it does not turn round during the pass.
        slot.RangeLow = 0;
        slot.RangeHigh = 2000;
        // The counters are set to zero just before the pass so that they hold the draws of this
        // case alone.
        DrawCounts[LayerSprites] = DrawCounts[LayerGlow] = 0;
        UpdateObjects();
        EXPECT_EQ(DrawCounts[LayerSprites], c.sprites);
        EXPECT_EQ(DrawCounts[LayerGlow], c.glows);
        EXPECT_EQ(ObjectSlots[0].State, c.stateAfter);
        EXPECT_EQ(BlendKind, 1) << "alpha blending is back for whatever is drawn next";
    }

    // Colour 27 ripples on objects at a non-zero hue position, unlike the palette's shimmer.
    Palette[81] = 255;
    // A colour takes three entries in a row, so colour 27 begins at 3 * 27 = 81 with its red, and
    // these two are its green and blue.
    Palette[82] = Palette[83] = 100;
    for (const float hue : {0.0f, 30.0f}) {
        ResetObjectSlots();
        ObjectSlot& shard = Still(0, 640, RowY(6));
        shard.Kind = 520;
        shard.State = 0;
        shard.Behaviour = 1002;
        shard.Colour = 27;
        shard.HueA = shard.HueB = hue;
        UpdateObjects();
        int r = 0, g = 0, b = 0;
        // The shard is the only object in the table, so the drawing colour left after the pass is
        // the one it was tinted with.
        platform::GetColour(r, g, b);
        // Comparing two truths checks both directions at once: at hue 0 the colour must be exactly
        // the palette's, and at hue 30 at least one channel must differ from it.
        EXPECT_EQ(r == 255 && g == 100 && b == 100, hue == 0) << hue;
    }
}
}  // namespace
