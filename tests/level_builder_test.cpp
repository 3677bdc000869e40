/*
 * Checks that a level is decided by its difficulty and number alone, and that what gets built
 * keeps to the game's limits. BuildLevel returns the title, stars and hero position in a
 * LevelStart but leaves the grid, roster, palette, tune and generator state in globals, so the
 * tests read those globals straight after a build, before another build overwrites them. The
 * fixture resets that shared state around the tests. Some tests recompute or range-check single
 * values, one compares whole snapshots of a level built twice, and the last pins the text dumps of
 * the twelve levels to one digest.
 */
#include "world/level_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/palette.h"
#include "engine/random_source.h"
#include "world/enemy_table.h"
#include "world/level_tools.h"
#include "world/tile_map.h"

namespace {

struct LevelId {
    int difficulty, level;
};

// Three difficulties times four levels gives twelve entries, levels running fastest. The digest
// test hashes the dumps in this order, so reordering the loops changes its value even when no
// level changed.
std::vector<LevelId> AllLevels() {
    std::vector<LevelId> levels;
    for (int difficulty = 0; difficulty <= 2; ++difficulty) {
        for (int level = 1; level <= 4; ++level) levels.push_back({difficulty, level});
    }
    return levels;
}

std::string Name(const LevelId& id) {
    return "difficulty " + std::to_string(id.difficulty) + " level " + std::to_string(id.level);
}

// Everything a build leaves behind that the game reads.
struct BuildResult {
    std::vector<int> tiles, colours;
    std::vector<int> roster, palette, stars;
    std::string title;
    // None of these has an initial value, so Capture has to set them all. A field added here also
    // needs a line in Capture and in operator==, or a difference in it goes unnoticed.
    int length, boss, state, seed, tempo, drip, water, colour, shade;
    float playerX, playerY;

    bool operator==(const BuildResult& o) const {
        return tiles == o.tiles && colours == o.colours && roster == o.roster &&
               palette == o.palette && stars == o.stars && title == o.title && length == o.length &&
               boss == o.boss && state == o.state && seed == o.seed && tempo == o.tempo &&
               drip == o.drip && water == o.water && colour == o.colour && shade == o.shade &&
               playerX == o.playerX && playerY == o.playerY;
    }
};

// Copies the globals as they stand, so it has to run before anything else draws a random number or
// touches the map. Keeping RandomState means two equal results also left the generator at the same
// point.
BuildResult Capture(const LevelStart& start) {
    BuildResult r;
    r.tiles.assign(MapTiles, MapTiles + MapCells);
    r.colours.assign(MapColours, MapColours + MapCells);
    // The roster counts from 1, so the copy takes RosterSize + 1 entries to reach the last one.
    r.roster.assign(EnemyRoster, EnemyRoster + RosterSize + 1);
    r.palette.assign(Palette, Palette + 400);
    for (const BackgroundStar& star : start.stars) {
        for (float value : {star.x, star.y, star.speed, star.angle}) {
            // Thousandths cut to whole numbers: a speed of 1.2345 is kept as 1234. A star adds
            // seven numbers in all, these four and its three colour parts.
            r.stars.push_back(static_cast<int>(value * 1000));
        }
        r.stars.insert(r.stars.end(), {star.red, star.green, star.blue});
    }
    r.title = start.title;
    r.length = LevelLength;
    r.boss = BossTriggerColumn;
    r.state = RandomState;
    r.seed = LevelTuneSeed;
    r.tempo = LevelTempo;
    r.drip = DripFlag;
    r.water = WaterLevel;
    r.colour = LevelColour;
    r.shade = LevelShade;
    r.playerX = start.heroX;
    r.playerY = start.heroY;
    return r;
}

int TileAt(int row, int column) { return MapTiles[MapIndex(row, column)]; }

class LevelBuilderTest : public ::testing::Test {
  protected:
    // The builder works in globals, so the reset runs on both sides of a test: before it, against
    // leftovers from elsewhere, and after it, so that values set by hand here don't leak out.
    void SetUp() override { ResetForLevelBuild(); }
    void TearDown() override { ResetForLevelBuild(); }
};

// The two lists of ratings in the design (the kinds table and the roster chooser's list) agree.
TEST_F(LevelBuilderTest, EnemyTableHoldsTheRatingsTheRosterChooserMatches) {
    const int ratings[EnemyKindCount] = {1, 1, 1, 0, 2, 0, 1, 1, 3, 0, 5, 3, 2, 0, 4, 5, 0,
                                         0, 4, 6, 5, 6, 4, 6, 2, 3, 4, 4, 5, 3, 7, 6, 4, 0,
                                         5, 7, 0, 2, 5, 1, 4, 8, 5, 0, 0, 0, 4, 4, 0, 3};
    // Kinds count from 1 and the table from 0, hence kind - 1. A rating of 0 scores 10 instead:
    // kind 4 is rated 0 and scores 10, while kind 9 is rated 3 and scores 3.
    for (int kind = 1; kind <= EnemyKindCount; ++kind) {
        EXPECT_EQ(EnemyRating(kind), ratings[kind - 1]) << kind;
        EXPECT_EQ(EnemyScoreValue(kind), ratings[kind - 1] == 0 ? 10 : ratings[kind - 1]);
    }
    EXPECT_STREQ(EnemyName(6), EnemyName(5));
    EXPECT_STREQ(EnemyName(10), "Melly");
    EXPECT_STREQ(EnemyName(50), "Hat");
    EXPECT_STREQ(EnemyName(0), "");
    EXPECT_STREQ(EnemyName(51), "");
    EXPECT_EQ(EnemyRating(-1), 0);
}

// Build - 1 read straight off the generator: the music request and the length.
TEST_F(LevelBuilderTest, MusicAndLengthComeFromTheFirstDrawsAfterTheSeed) {
    for (const LevelId& id : AllLevels()) {
        SCOPED_TRACE(Name(id));
        const int rank = id.difficulty + 1;
        const int perLevel = 2 * id.level + 4;
        // The twelve seeds are all different: 3 to 12 for difficulty 0, 70 to 79 for 1 and 137 to
        // 146 for 2.
        SeedRandom(id.difficulty * 67 + id.level * 3);
        // The draws whose results are dropped, here and below, still have to be made in this
        // order. Leaving one out would shift the generator, and the seed, tempo and length would
        // no longer line up with the builder's.
        for (int i = 0; i < 50; ++i) RandomInt(1, 1);
        RandomInt(1, 7);
        const int seed = RandomInt(0, 37171650);
        const int tempo = 90 + 5 * RandomInt(0, 4);
        RandomInt(30, 50);
        // At rank 3, level 4 this is a draw from 45..65 times 12, so 540 to 780 columns.
        const int base = RandomInt(30 + 5 * rank, 50 + 5 * rank) * perLevel;
        RandomInt(id.level - 6, 1);
        double length = base;
        // The RandomRange draw happens only when the first draw hits, so the number of draws
        // varies from level to level. Both changes may apply, one after the other, and each cuts
        // the length to a whole number.
        if (RandomInt(0, 40) == 1) length = static_cast<int>(length * RandomRange(0.5, 1));
        if (RandomInt(0, 40) == 1) length = static_cast<int>(length * RandomRange(1, 2));
        // The clamp comes last: 780 columns stretched to 1500 would end at 950.
        const int expected = std::min(950, std::max(120, static_cast<int>(length)));

        BuildLevel(id.difficulty, id.level);
        EXPECT_EQ(LevelTuneName, "Incidental_01");
        EXPECT_EQ(LevelTuneSeed, seed);
        EXPECT_EQ(LevelTempo, tempo);
        EXPECT_EQ(LevelLength, expected);
        // The range below holds only for an unchanged length, so a shrunk, stretched or clamped
        // one skips it.
        if (id.difficulty == 0 && id.level == 1 && expected == base) {
            // Level 1 at rank 1: 35..55 times 6 when neither stretch nor shrink happened.
            EXPECT_GE(LevelLength, 210);
            EXPECT_LE(LevelLength, 330);
            EXPECT_EQ(LevelLength % 6, 0);
        }
    }
}

TEST_F(LevelBuilderTest, EveryLevelHasItsBossTriggerRosterTitleAndStart) {
    for (const LevelId& id : AllLevels()) {
        SCOPED_TRACE(Name(id));
        const LevelStart start = BuildLevel(id.difficulty, id.level);
        const int length = LevelLength;
        EXPECT_GE(length, 120);
        EXPECT_LE(length, 950);

        // Exactly one boss trigger, the twentieth enemy, near the end of the level.
        int bosses = 0;
        for (int row = 0; row < MapRows; ++row) {
            for (int column = 0; column < MapColumns; ++column) {
                if (TileAt(row, column) != 3110) continue;
                ++bosses;
                EXPECT_EQ(column, BossTriggerColumn);
            }
        }
        EXPECT_EQ(bosses, 1);
        EXPECT_TRUE((BossTriggerColumn >= length - 48 && BossTriggerColumn <= length + 8) ||
                    BossTriggerColumn == length - 32);

        // Roster: five kinds that have pictures (rated kinds folded into 1..10), then Pinko.
        const std::set<int> possible = {1, 2, 3, 5, 7, 8, 9};
        std::set<int> seen;
        for (int i = 1; i <= 5; ++i) {
            EXPECT_EQ(possible.count(EnemyRoster[i]), 1u) << "entry " << i;
            // Kind 8 may fill several entries, but the other kinds may appear only once among the
            // first five.
            if (EnemyRoster[i] != 8) {
                EXPECT_TRUE(seen.insert(EnemyRoster[i]).second);
            }
        }
        EXPECT_EQ(EnemyRoster[6], 14);

        EXPECT_FALSE(start.title.empty());
        EXPECT_EQ(start.heroX, 96);
        EXPECT_EQ(start.heroY, MapTop + 768);
        // The palette reached its targets in one step.
        for (int i = 0; i <= 80; ++i) EXPECT_EQ(Palette[i], Palette[PaletteTargets + i]);

        // The builder writes rows 0..19 only; the end wall stands behind the level.
        for (int column = 0; column < MapColumns; ++column) {
            for (int row = 20; row < MapRows; ++row) ASSERT_EQ(TileAt(row, column), 0);
        }
        for (int row = 0; row < 13; ++row) {
            EXPECT_EQ(TileAt(row, length + 20), 3) << row;
        }
        // The phantom floors are gone from every row play reads.
        for (int row = 0; row <= 18; ++row) {
            for (int column = 0; column < MapColumns; ++column) {
                ASSERT_NE(TileAt(row, column), TilePhantomFloor);
            }
        }
    }
}

TEST_F(LevelBuilderTest, MediumFloodsRowsFourteenToNineteenExceptUnderTheBoss) {
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        BuildLevel(1, level);
        EXPECT_EQ(WaterLevel, 1);
        for (int row = 14; row <= 19; ++row) {
            for (int column = 0; column < MapColumns; ++column) {
                // The dry gap is 17 columns wide: with the trigger at column 300 it runs from 292
                // to 308. Since these rows must hold 0 there, the trigger tile itself has to sit
                // above row 14.
                const bool arena = std::abs(column - BossTriggerColumn) <= 8;
                ASSERT_EQ(TileAt(row, column), arena ? 0 : TileWater) << row << " " << column;
                if (!arena) {
                    ASSERT_EQ(MapColours[MapIndex(row, column)], 11);
                }
            }
        }
    }
}

TEST_F(LevelBuilderTest, AShortLevelHasNoZone) {
    // No game level is this short: level -1 makes 2 columns per length step, clamped up to 120.
    BuildLevel(0, -1);
    EXPECT_EQ(LevelLength, 120);
    EXPECT_EQ(LevelZoneStart, 1000);
    EXPECT_EQ(LevelZoneEnd, 1000);
    EXPECT_EQ(LevelZoneType, 0);
    for (int i = 0; i < MapCells; ++i) ASSERT_NE(MapTiles[i], TilePhantomFloor);
}

TEST_F(LevelBuilderTest, RosterChooserReseedsAndFoldsKinds) {
    // The score tables ask for rosters on their own, from any generator state.
    for (const LevelId& id : AllLevels()) {
        BuildLevel(id.difficulty, id.level);
        const std::vector<int> built(EnemyRoster + 1, EnemyRoster + 7);
        SeedRandom(99);
        // Filling the roster with 33 shows which entries the chooser writes: 1 to 6 must match the
        // built roster again, 7 to 10 turn from 33 into 8, and 11 keeps its 33.
        for (int& entry : EnemyRoster) entry = 33;
        ChooseRoster(id.difficulty, id.level, id.difficulty + 1);
        EXPECT_EQ(std::vector<int>(EnemyRoster + 1, EnemyRoster + 7), built) << Name(id);
        // Entries 7 to 10 are folded as well; above them nothing changes.
        for (int i = 7; i <= 10; ++i) EXPECT_EQ(EnemyRoster[i], 8);
        EXPECT_EQ(EnemyRoster[11], 33);
    }
}

TEST_F(LevelBuilderTest, PickEnemyKindWidensTheRosterTowardTheEnd) {
    LevelLength = 300;  // 20 columns per roster step
    for (int i = 1; i <= 5; ++i) EnemyRoster[i] = i;
    // With entry i holding kind i, the highest kind drawn tells how far into the roster the pick
    // may reach. That is column / 20, held between 1 and 5: column 79 gives 3, column 0 gives 1
    // and column 999 gives 5. The seed is fixed, so the 400 draws come out the same on each run.
    const struct {
        int column, highest;
    } cases[] = {{0, 1}, {39, 1}, {40, 2}, {79, 3}, {99, 4}, {100, 5}, {999, 5}};
    for (const auto& c : cases) {
        SeedRandom(5);
        int highest = 0;
        for (int i = 0; i < 400; ++i) highest = std::max(highest, PickEnemyKind(c.column));
        EXPECT_EQ(highest, c.highest) << c.column;
    }
}

TEST_F(LevelBuilderTest, RebuildingGivesTheSameLevelWhateverRanBetween) {
    for (const LevelId& id : AllLevels()) {
        SCOPED_TRACE(Name(id));
        const BuildResult first = Capture(BuildLevel(id.difficulty, id.level));

        // Play goes on: draws, another level, a held Down with the drop hat, a changed grid.
        for (int i = 0; i < 1234; ++i) RandomInt(0, 99);
        // Both numbers move on by one and wrap, so this is always a different level: difficulty 2
        // level 4 is followed by difficulty 0 level 1.
        BuildLevel((id.difficulty + 1) % 3, id.level % 4 + 1);
        DownHeld = true;
        DropHatWorn = true;
        MapTiles[MapIndex(3, 3)] = 17;
        // Row 24 is below the rows the builder fills, so this tile disappears only if the build
        // clears the whole grid. Capture compares all the cells and would show it.
        MapTiles[MapIndex(24, 999)] = 5;
        for (int i = 0; i < 77; ++i) RandomRange(0, 1);

        EXPECT_TRUE(Capture(BuildLevel(id.difficulty, id.level)) == first);
        // Cleared after the rebuild, not before, so the second build runs with both flags set
        // while the next level's first build starts without them.
        DownHeld = DropHatWorn = false;
    }
}

// FNV-1a over the dump lines of all twelve levels, a line end after each. Any change in the
// order of the draws changes it. Update the value only on purpose, saying why.
TEST_F(LevelBuilderTest, GoldenDigestOfAllTwelveDumps) {
    uint64_t digest = 14695981039346656037ull;
    auto mix = [&digest](char c) {
        // Without the cast, a character above 127 could be sign-extended where char is signed and
        // flip the upper bits of the digest, making the value depend on the platform.
        digest ^= static_cast<unsigned char>(c);
        digest *= 1099511628211ull;
    };
    for (const LevelId& id : AllLevels()) {
        for (const std::string& line : LevelDumpLines(id.difficulty, id.level)) {
            for (char c : line) mix(c);
            // The line end keeps line breaks part of the digest: "ab" then "c" hashes differently
            // from "a" then "bc".
            mix('\n');
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    EXPECT_STREQ(text, "bfbde7c3f0db7104") << "digest of the twelve dumps: " << text;
}

}  // namespace
