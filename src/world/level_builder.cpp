/*
 * Builds a whole level, its map, roster, palette, stars and tune, out of numbers drawn from the
 * shared generator, so that the same difficulty and level lead to the same layout. BuildLevel runs
 * the passes in order; the Builder struct carries the plan between them, while the tiles and the
 * level's values go to globals. Later passes read the tiles that earlier ones wrote, so their
 * order matters. The draws are part of the layout too: one added, dropped or moved changes what
 * follows it up to the next SeedRandom, so draws with unused results must stay.
 */
#include "world/level_builder.h"

#include <algorithm>
#include <cstdlib>

#include "audio/sound_effects.h"
#include "engine/debug_log.h"
#include "engine/display.h"
#include "engine/palette.h"
#include "engine/random_source.h"
#include "world/enemy_table.h"
#include "world/level_titles.h"
#include "world/tile_map.h"

int LevelLength = 0;
int EnemyRoster[RosterSize + 1];
int LevelColour = 0;
int LevelShade = 0;
int DripFlag = 0;
int WaterLevel = 0;
int BossTriggerColumn = 0;
float EnemySpeed = 0.75f;
int LevelZoneStart = 1000, LevelZoneEnd = 1000, LevelZoneType = 0;
std::string LevelTuneName;
int LevelTuneSeed = 0;
int LevelTempo = 0;

namespace {

constexpr int BuilderRows = 20;  // the builder writes rows 0..19
constexpr int SeedDiscards = 50;
constexpr int RosterDiscards = 30;
constexpr int NoZone = 1000;
constexpr int MinLength = 120, MaxLength = 950;
constexpr int RungColour = 24;
constexpr int WaterColour = 11;
constexpr int PillarColour = 6;
constexpr int BoardColour = 26;
constexpr int AppleTries = 25000;
constexpr int ItemTries = 250;
constexpr int EnemyTries = 250;
constexpr int BossTries = 2500;
constexpr int BossNumber = 20;  // the twentieth enemy is the boss trigger
constexpr int PinkoNumber = 21;
constexpr int BossCode = 3110;
constexpr int PinkoCode = 114;
// The enemy count factors are single-precision values, used as such.
constexpr float EnemyFactors[3] = {0.9f, 1.3f, 1.7f};
constexpr int LevelColours[6] = {8, 20, 24, 18, 11, 6};

// The working values of one build.
struct Builder {
    int difficulty, level, rank;
    int length;
    int lineA, lineB, lineC;
    int lineBOn, lineCOn;
    int gapA, gapB, gapC;
    int pit, cycle;
    int zoneStart, zoneEnd, zoneType;
    int apples, letters, items, enemies;
    int w;  // the wiggle size; the platform and brick widths overwrite it
};

int& Tile(int row, int column) { return MapTiles[MapIndex(row, column)]; }
int& Colour(int row, int column) { return MapColours[MapIndex(row, column)]; }

void Discard(int draws) {
    for (int i = 0; i < draws; ++i) RandomInt(1, 1);
}

void Trace(const std::string& text) {
    if (DebugLogOpen()) LogLine(text);
}

bool InZone(const Builder& b, int column) { return b.zoneStart < column && column < b.zoneEnd; }

// The fixed lift that follows the scheme choice: every target brightened, capped at 255.
void TintPalette(int dr, int dg, int db) {
    for (int n = 0; n < 27; ++n) {
        int* target = &Palette[PaletteTargets + 3 * n];
        SetPaletteTarget(n, std::min(255, target[0] + dr), std::min(255, target[1] + dg),
                         std::min(255, target[2] + db));
    }
}

void ChoosePalette() {
    // Later choices replace earlier ones: one level in six goes from plain to bright, and one in
    // twelve goes grey whatever came before. The tint works on the scheme left standing, so it has
    // to follow them and precede the fade.
    SetCubePalette(PlainLevels);
    if (RandomInt(1, 6) == 1) SetCubePalette(BrightLevels);
    if (RandomInt(1, 12) == 1) {
        // Drawn into locals one at a time, because C++ leaves the order of evaluating function
        // arguments open.
        const int blue = RandomInt(1, 80);
        const int green = RandomInt(1, 80);
        const int red = RandomInt(1, 80);
        SetGreyPalette(red, green, blue);
    }
    TintPalette(80, 80, 80);
    FadePalette(500);
}

void MakeStars(LevelStart& start) {
    for (BackgroundStar& star : start.stars) {
        star.x = static_cast<float>(RandomInt(-32, VirtualWidth + 32));
        star.angle = static_cast<float>(RandomInt(1, 360));
        star.y = static_cast<float>(RandomInt(0, VirtualHeight));
        star.speed = static_cast<float>(RandomRange(1, 3));
        star.red = 20 * RandomInt(3, 5);
        star.green = 20 * RandomInt(3, 5);
        star.blue = 20 * RandomInt(3, 5);
    }
}

// Build - 1: music, length, drips, zone, counts, ground lines, water.
void PlanLevel(Builder& b) {
    // The passes that reseed use this base plus their own offset: for difficulty 1, level 2 that
    // is 73 here, 77 for apples, 79 for enemies and 80 for the finishing pass.
    SeedRandom(b.difficulty * 67 + b.level * 3);
    Discard(SeedDiscards);
    RandomInt(1, 7);
    LevelTuneName = "Incidental_01";
    LevelTuneSeed = RandomInt(0, 37171650);
    LevelTempo = 90 + 5 * RandomInt(0, 4);

    const int perLevel = 2 * b.level + 4;
    int length = RandomInt(30, 50) * perLevel;  // replaced at once; the draw still counts
    if (b.rank == 1) {
        length = RandomInt(35, 55) * perLevel;
    } else if (b.rank == 2) {
        length = RandomInt(40, 60) * perLevel;
    } else {
        length = RandomInt(45, 65) * perLevel;
    }
    // The range narrows as levels rise: one chance in seven on level 1, one in four on level 4,
    // certain on level 7.
    DripFlag = RandomInt(b.level - 6, 1) == 1 ? 1 : 0;
    if (RandomInt(0, 40) == 1) length = static_cast<int>(length * RandomRange(0.5, 1));
    if (RandomInt(0, 40) == 1) length = static_cast<int>(length * RandomRange(1, 2));
    length = std::clamp(length, MinLength, MaxLength);
    b.length = LevelLength = length;

    b.zoneStart = b.zoneEnd = NoZone;
    b.zoneType = 0;
    // A length of 300 gives a zone starting at column 100 to 125 and ending at 175 to 200. Of the
    // types -3 to 3 the passes here act on 1, 2 and 3; the others leave the floor as it is.
    if (length > 150) {
        const int a = RandomInt(length / 12, length / 6);
        const int c = RandomInt(length / 12, length / 6);
        b.zoneStart = std::max(40, length / 2 - a);
        b.zoneEnd = std::min(length - 40, length / 2 + c);
        b.zoneType = RandomInt(-3, 3);
    }
    LevelZoneStart = b.zoneStart;
    LevelZoneEnd = b.zoneEnd;
    LevelZoneType = b.zoneType;

    const int s = 6 + length / 50;
    b.apples = 25 * b.level + 100;
    b.items = (s + 4) * 5;
    const int enemies = (s + 1) * 2 * b.level;
    // Only ranks 1..3 exist in play; anything else takes the nearest factor rather than reading
    // past the table.
    const float factor = EnemyFactors[std::clamp(b.rank, 1, 3) - 1];
    // Level 3 at length 420 and rank 1 gives s = 14 and 90 enemies before the factor. 0.9f is
    // slightly below 0.9, so the product falls just short of 81 and is cut to 80; a double 0.9
    // would give 81 and a different level.
    b.enemies = static_cast<int>(enemies * static_cast<double>(factor));
    // At least 30, so the loop in PlaceEnemies reaches the boss at 20 and the Pinko at 21.
    b.enemies = std::max(b.enemies, 30);
    b.letters = length < 240 ? 6 : 12;

    b.lineA = RandomInt(2, 6);
    b.lineC = RandomInt(4, 10);
    b.lineB = RandomInt(8, 12);
    b.lineCOn = RandomInt(0, 1);
    b.lineBOn = 1;
    EnemySpeed = 0.75f;
    LevelShade = RandomInt(1, 24);
    LevelColour = LevelColours[RandomInt(1, 6) - 1];
    WaterLevel = RandomInt(b.level - 5, 1) == 1 ? 1 : 0;
    if (b.rank == 2) WaterLevel = 1;

    b.lineA = RandomInt(2, 6);
    b.lineC = RandomInt(4, 10);
    b.lineB = RandomInt(8, 12);
    b.lineCOn = RandomInt(0, 1);
    b.w = 5 + RandomInt(0, 2);
    b.gapA = b.gapB = b.gapC = 0;
    b.pit = b.cycle = 0;
}

// Build - 2: the hero's start, on the ground line near the left edge.
void PlaceHero(LevelStart& start) {
    Discard(SeedDiscards);
    start.heroX = 96;
    start.heroY = static_cast<float>(MapTop + 768);
}

bool BlockIsClear(int c, int w, int top, int bottom) {
    const int firstColumn = std::max(1, c - w - 1), lastColumn = std::min(998, c + 1);
    const int firstRow = std::max(0, top - 1), lastRow = std::min(18, bottom + 1);
    for (int x = firstColumn; x <= lastColumn; ++x) {
        for (int y = firstRow; y <= lastRow; ++y) {
            if (IsWall(Tile(y, x), 0)) return false;
        }
    }
    return true;
}

void FloatingPlatform(Builder& b, int c) {
    // The width also becomes the wiggle size MoveLines uses, so it can't live in a local. The
    // platform reaches left from c, over columns already laid; further right it would be
    // overwritten as LayColumns goes on.
    b.w = RandomInt(2, 5);
    const int row = RandomInt(2, 12);
    const int colour = RandomInt(16, 23);
    int code = TilePlatform;
    if (RandomInt(0, 2) < 2) code = TileSolid;
    for (int x = c - b.w; x <= c; ++x) {
        if (x < 0 || x >= b.length) continue;
        Tile(row, x) = code;
        Colour(row, x) = colour;
    }
}

void BrickBlock(Builder& b, int c) {
    b.w = RandomInt(4, 10);
    int top = RandomInt(1, 12);
    int bottom = top + RandomInt(1, 2);
    if (top == 12) bottom = 5;
    const int colour = RandomInt(16, 23);
    // A block too close to a wall loses its bottom row. Rows 4 to 6 can shrink to 4 and 5; rows 4
    // and 5 would shrink to a single row, which is dropped below.
    if (!BlockIsClear(c, b.w, top, bottom)) {
        --bottom;
        if (!BlockIsClear(c, b.w, top, bottom)) {
            ++top;
            if (!BlockIsClear(c, b.w, top, bottom)) return;
        }
    }
    if (top >= bottom) return;
    const int left = c - b.w;
    for (int x = left; x <= c; ++x) {
        for (int y = top; y <= bottom; ++y) {
            // Codes go by place: 21 to 24 along the top, 31 to 34 between, 41 to 44 along the
            // bottom, with 1 and 4 as the left and right ends. This draw is made for each cell,
            // also where an edge code replaces it.
            int code = RandomInt(32, 33);
            if (x == left) code = 31;
            if (x == c) code = 34;
            if (y == top || y == bottom) {
                const int base = y == top ? 20 : 40;
                code = base + RandomInt(2, 3);
                if (x == left) code = base + 1;
                if (x == c) code = base + 4;
            }
            Tile(y, x) = code;
            Colour(y, x) = colour;
        }
    }
}

void MoveLines(Builder& b) {
    if (RandomInt(0, 4) == 1) b.lineA += RandomInt(-b.w, b.w);
    if (RandomInt(0, 4) == 1) {
        b.lineB += RandomInt(-b.w, b.w);
        if (RandomInt(0, 2) != 1) {
            b.lineBOn = 1;
        } else {
            b.lineBOn = RandomInt(0, 1);
        }
    }
    if (RandomInt(0, 4) == 1) {
        b.lineC += RandomInt(-b.w, b.w);
        b.lineCOn = RandomInt(0, 1);
    }
}

void OpenGaps(Builder& b) {
    int* gaps[3] = {&b.gapA, &b.gapB, &b.gapC};
    for (int* gap : gaps) {
        if (*gap > 0) --*gap;
    }
    for (int* gap : gaps) {
        if (RandomInt(0, 300000) == 1 && *gap == 0) *gap = RandomInt(2, 4);
    }
}

// Build - 3: the ground lines, pits, ladders, the end wall, water, pillars, floating platforms
// and brick blocks, column by column.
void LayColumns(Builder& b) {
    const int length = b.length;
    for (int c = 0; c < MapColumns; ++c) {
        // The value picks a column's feature: 1 is a ladder, -2 a pillar, each in about one column
        // of 32. Past the length the draw is still made but its result dropped.
        int v = RandomInt(-30, 1);
        if (c > length) v = 0;
        if (c == length + 20) v = 1;

        --b.cycle;
        if (b.cycle <= 0) b.cycle = RandomInt(1, 3);

        int p = 0, q = 0;
        if (v == 1) {
            // At first p is the lower line's row and q the upper's, which leaves no row between
            // them; a ladder needs at least one of them replaced. With lines at 3 and 9, p = -1
            // gives rungs in rows 0 to 2, q = 13 in rows 10 to 12, and both together in rows 0 to
            // 12.
            p = std::max(b.lineA, b.lineB);
            q = std::min(b.lineA, b.lineB);
            if (RandomInt(0, 2) == 1) p = -1;
            if (RandomInt(0, 2) == 1) q = 13;
        }

        --b.pit;
        // A new pit can open only once the count has fallen to -5, which leaves at least five
        // columns of floor after a pit; one drawn as 6 is six columns wide.
        if (RandomInt(0, 28) == 1 && b.pit < -4) b.pit = RandomInt(4, 18);

        if (c > length) {
            ++b.lineA;
            ++b.lineB;
            ++b.lineC;
        }
        RandomInt(-4, 6);
        RandomInt(1, 25);

        // The last matching test gives the tile: a ground line beats a pit's platform, rungs beat
        // the line, and water covers rows 14 to 19 including the bottom line.
        for (int r = 0; r < BuilderRows; ++r) {
            const int index = MapIndex(r, c);
            int code = TileEmpty;
            int colour = LevelColour;
            MapPattern[index] = c % 10 + 10 * (r % 5);
            MapShade[index] = LevelShade;
            if ((r == 12 || r == 13) && b.pit > 0) {
                if (RandomInt(0, 16) < (r == 13 ? 3 : 2))
                    code = TileSlidingPlatform + RandomInt(2, 2);
            }
            const bool ground = (r == b.lineA && b.gapA == 0) ||
                                (r == b.lineB && b.lineBOn == 1 && b.gapB == 0) ||
                                (r == b.lineC && b.lineCOn == 1 && b.gapC == 0) ||
                                (r == 13 && b.pit < 1) || r == 19;
            if (ground) {
                code = TileGroundLine;
                if (InZone(b, c)) {
                    if (b.zoneType == 2) code = TilePlatform;
                    // Phantom floor stays in place until FinishColumns empties it, so the pickup
                    // and enemy passes still meet it as they choose places.
                    if (b.zoneType == 1) code = TilePhantomFloor;
                    if (b.zoneType == 3) {
                        code = TilePhantomFloor;
                        // Down a column, two rows are solid and the next two phantom, and the
                        // cycle sets where the pairs fall: with cycle 1, row 3 gives a line and
                        // row 5 phantom floor.
                        if ((b.cycle + r) % 4 < 2) code = TileGroundLine;
                    }
                }
            }
            if (v == 1 && p < r && r < q) {
                code = TileRung;
                colour = RungColour;
            }
            if (c == length + 20 && r < 13) {
                code = TileRung;
                colour = RungColour;
            }
            if (r > 13 && WaterLevel == 1) {
                code = TileWater;
                colour = WaterColour;
            }
            if (r > 9 && r < 13 && v == -2 && b.pit < 1) {
                code = TilePillar;
                colour = PillarColour;
            }
            MapTiles[index] = code;
            MapColours[index] = colour;
        }

        if (c > 20 && c < length - 20 && RandomInt(0, 20) == 1) FloatingPlatform(b, c);
        if (c > 30 && c < length - 20 && RandomInt(0, 20) == 1) BrickBlock(b, c);
        if (c < length) MoveLines(b);

        b.lineA = std::clamp(b.lineA, 2, 12);
        b.lineB = std::clamp(b.lineB, 3, 12);
        b.lineC = std::clamp(b.lineC, 5, 12);
        OpenGaps(b);
    }
}

// Build - 3b: a wall step that the hero could only reach by walking into it loses its corner
// and the floor below-left of it.
void TrimSteps() {
    for (int c = 2; c < MapColumns; ++c) {
        for (int r = 1; r <= 18; ++r) {
            if (IsWall(Tile(r, c), 0) && IsWall(Tile(r - 1, c - 1), 0) &&
                FloorClass(Tile(r + 1, c - 1), 0) != 0 && !IsWall(Tile(r, c - 1), 0)) {
                Tile(r, c) = TileEmpty;
                Tile(r + 1, c - 1) = TileEmpty;
            }
        }
    }
}

// A free cell above a floor: the place for a pickup. Returns false when every try failed.
bool FindPickupPlace(int length, int tries, int& row, int& column) {
    // The row found is the floor's, not the pickup's: callers write to r - 1, which r >= 1 keeps
    // on the map. On failure row and column are left as they were, so callers must not read them.
    for (int i = 0; i < tries; ++i) {
        const int c = RandomInt(5, length);
        const int r = RandomInt(1, 13);
        if (Tile(r - 1, c) == TileEmpty && FloorClass(Tile(r, c), 0) != 0) {
            row = r;
            column = c;
            return true;
        }
    }
    return false;
}

// Build - 4: apples, and the letter boards after them.
void PlaceApples(const Builder& b) {
    SeedRandom(b.difficulty * 67 + b.level * 3 + 4);
    Discard(SeedDiscards);
    for (int i = 1; i <= b.apples + b.letters; ++i) {
        int r, c;
        if (!FindPickupPlace(b.length, AppleTries, r, c)) continue;
        Tile(r - 1, c) = TileApple;
        Colour(r - 1, c) = RandomPaletteColour();
        if (i > b.apples) {
            // On level 1 there are 125 apples, so the boards run from i = 126 to 131 and i % 6
            // passes through 0 to 5. Twelve boards go round twice.
            Tile(r - 1, c) = TileLetter + i % 6;
            Colour(r - 1, c) = BoardColour;
        }
    }
}

// One overwrite of an item cell, the code's draw before the colour's.
void PutWithAccent(int row, int column, int code) {
    Tile(row, column) = code;
    Colour(row, column) = RandomPaletteColour();
}

// Build - 5: weapons, some replaced by springs and moving platform triggers.
void PlaceItems(const Builder& b) {
    // Has no seed of its own and carries on with the sequence PlaceApples left.
    for (int i = 1; i <= b.items; ++i) {
        int r, c;
        if (!FindPickupPlace(b.length, ItemTries, r, c)) continue;
        bool clear = true;
        for (int y = std::max(0, r - 7); y <= r - 1; ++y) {
            if (IsWall(Tile(y, c), 0)) clear = false;
        }
        const int y = r - 1;
        PutWithAccent(y, c, RandomInt(TileFlowerStar, TileSphere));
        if (Tile(y, c) == TileIceGrass) Colour(y, c) = RandomInt(18, 19);
        if (Tile(y, c) == TileSphere) Colour(y, c) = 11;
        // Each rule from here on may replace what the one before put there, so the last match
        // wins. The row test stands before the draw and clear after it, so a blocked column still
        // costs a draw while a row of 7 or less does not.
        if (r > 7 && RandomInt(0, 6) == 1 && clear) PutWithAccent(y, c, TileSpring);
        if (r > 5 && RandomInt(0, 8) == 0) {
            const int code = TileSlidingPlatform + RandomInt(3, 5);
            PutWithAccent(y, c, code);
        }
        if (r > 1 && r < 12 && RandomInt(0, 8) == 0) {
            const int code = TileLiftPlatform + RandomInt(1, 3);
            PutWithAccent(y, c, code);
        }
        if (b.zoneType == 1 && InZone(b, c)) {
            if (RandomInt(0, 1) == 1 && r > 5) {
                const int code = TileSlidingPlatform + RandomInt(3, 5);
                PutWithAccent(y, c, code);
            }
            if (RandomInt(0, 3) == 1 && r > 4) {
                const int code = TileLiftPlatform + RandomInt(3, 5);
                PutWithAccent(y, c, code);
            }
        }
    }
}

bool EnemyPlaceFits(int r, int c) {
    return Tile(r - 1, c) == TileEmpty && FloorClass(Tile(r, c - 1), 0) != 0 &&
           FloorClass(Tile(r, c), 0) != 0 && FloorClass(Tile(r, c + 1), 0) != 0;
}

// Build - 6: the enemy triggers; the twentieth is the boss, the twenty-first a Pinko.
void PlaceEnemies(const Builder& b) {
    SeedRandom(b.difficulty * 67 + b.level * 3 + 6);
    Discard(SeedDiscards);
    const int length = b.length;
    for (int i = 1; i <= b.enemies; ++i) {
        const bool boss = i == BossNumber;
        const int tries = boss ? BossTries : EnemyTries;
        int r = 0, c = 0;
        bool found = false;
        for (int t = 0; t < tries && !found; ++t) {
            // The boss is sought from 48 columns before the end to 8 past it, with ten times the
            // tries; if all fail it goes to a fixed cell, because BuildArena needs a
            // BossTriggerColumn from this level.
            c = boss ? length + RandomInt(-48, 8) : RandomInt(30, length);
            r = RandomInt(1, 13);
            found = EnemyPlaceFits(r, c);
        }
        if (!found) {
            if (!boss) continue;
            c = length - 32;
            r = 8;
        }
        int p = c;
        // About two enemies in eleven take their kind from a random column, so a kind from later
        // in the level can turn up early.
        if (RandomInt(0, 10) < 2) p = RandomInt(0, 999);
        int kind = PickEnemyKind(p);
        if (kind == 5) kind = 5 + RandomInt(0, 1);
        int code = kind + TileEnemyTrigger;
        // Rank 2 on level 4 gives q = 70: a giant in one case of 71 and a 3300 code in one of 106.
        // Later draws replace earlier codes, and the odds rise with rank and level until q rests
        // at 30.
        const int q = std::max(30, 100 - 5 * (b.rank + b.level));
        if (RandomInt(0, q) == 1) code = kind + TileGiantTrigger;
        if (b.rank > 1 && RandomInt(0, static_cast<int>(1.5 * q)) == 1) code = kind + 3300;
        if (b.rank > 2 && RandomInt(0, 2 * q) == 1) code = kind + 3400;
        // Comes after the draws, so the boss and the Pinko use them up like other enemies.
        if (boss) {
            BossTriggerColumn = c;
            code = BossCode;
        }
        if (i == PinkoNumber) code = PinkoCode;
        Tile(r - 1, c) = code;
        Colour(r - 1, c) = 0;
    }
}

// The boss arena: a ladder to climb, holes knocked into every row, no walls nearby and two
// short ledges over the boss.
void BuildArena() {
    const int boss = BossTriggerColumn;
    auto column = [](int x) { return std::clamp(x, 0, MapColumns - 1); };
    int ladder;
    do {
        ladder = RandomInt(boss - 7, boss + 7);
    } while (std::abs(ladder - boss) <= 4);
    ladder = column(ladder);
    for (int y = 0; y < BuilderRows; ++y) {
        for (int k = 0; k < 2; ++k) {
            int x = RandomInt(boss - 8, boss + 8);
            // Keeps the boss's own trigger from being knocked out.
            if (x == boss) x = boss + 1;
            Tile(y, column(x)) = TileEmpty;
        }
        if (RandomInt(0, 2) < 2) {
            Tile(y, ladder) = TileRung;
            Colour(y, ladder) = RungColour;
        }
        if (y > 13) {
            // Runs after the rung is set, so the ladder ends at row 13 and the rows under the
            // arena are left empty.
            for (int x = column(boss - 8); x <= column(boss + 8); ++x) Tile(y, x) = TileEmpty;
        }
    }
    for (int x = column(boss - 20); x <= column(boss + 20); ++x) {
        for (int y = 0; y <= 13; ++y) {
            if (IsWall(Tile(y, x), 0)) Tile(y, x) = TileEmpty;
        }
    }
    for (int x = column(boss - 4); x <= column(boss + 4); ++x) {
        for (int y : {5, 10}) {
            // Filling empty cells only leaves the boss trigger, rungs and pickups as they are.
            if (Tile(y, x) == TileEmpty) {
                Tile(y, x) = TileGroundLine;
                Colour(y, x) = BoardColour;
            }
        }
    }
}

// Column c is a wall in rows r..r + 3 while column c - 1 beside it is open air (no floor, no
// wall, no spring) in those rows: a wall the hero needs a foothold to climb.
bool TallWallBehindOpening(int r, int c) {
    for (int y = r; y <= r + 3; ++y) {
        if (!IsWall(Tile(y, c), 0)) return false;
    }
    for (int y = r; y <= r + 3; ++y) {
        const int before = Tile(y, c - 1);
        if (FloorClass(before, 0) != 0 || IsWall(before, 0) || before == TileSpring) return false;
    }
    return true;
}

// Build - 7: footholds in front of tall walls, the phantom floors removed, ledges under wall
// corners, and the platform triggers of the zone.
void FinishColumns(const Builder& b) {
    SeedRandom(b.difficulty * 67 + b.level * 3 + 7);
    Discard(SeedDiscards);
    for (int c = 0; c < MapColumns - 1; ++c) {
        if (c > 0) {
            for (int r = 0; r <= 8; ++r) {
                // A spring set for one r also stands in the windows after it and makes them fail:
                // one put at row 7 for r = 3 rules out r = 4 to 7, so a tall wall doesn't fill up
                // with springs.
                if (!TallWallBehindOpening(r, c)) continue;
                switch (RandomInt(0, 3)) {
                    case 1: Tile(r + 2, c - 1) = TileGroundLine; break;
                    case 2: Tile(r + 3, c - 1) = TileGroundLine; break;
                    case 3: Tile(r + 2, c - 1) = TileSpring; break;
                    default: Tile(r + 4, c - 1) = TileSpring; break;
                }
            }
        }
        for (int r = 0; r <= 18; ++r) {
            if (Tile(r, c) == TilePhantomFloor) Tile(r, c) = TileEmpty;
            if (c > 0 && c < MapColumns - 1 && r > 1 && r < 18) {
                // Below the right-hand corner of a wall the floor becomes a plain line, with a
                // second ledge in the first empty cell 3 to 5 rows down: for r = 6 that is row 9,
                // 10 or 11.
                if (IsWall(Tile(r - 1, c - 1), 0) && FloorClass(Tile(r + 1, c), 0) != 0 &&
                    !IsWall(Tile(r, c), 0)) {
                    Tile(r + 1, c) = TileGroundLine;
                    if (r > 0 && r < 12) {
                        for (int y = r + 3; y <= r + 5; ++y) {
                            if (Tile(y, c) == TileEmpty) {
                                Tile(y, c) = TileGroundLine;
                                break;
                            }
                        }
                    }
                }
                // A passage one cell high, wall above and floor below, is opened by taking the
                // floor out. Coming second, it can also remove the line just laid.
                if (IsWall(Tile(r - 1, c), 0) && FloorClass(Tile(r + 1, c), 0) != 0 &&
                    !IsWall(Tile(r, c), 0) && !IsWall(Tile(r + 1, c - 1), 0) &&
                    !IsWall(Tile(r, c - 1), 0)) {
                    Tile(r + 1, c) = TileEmpty;
                }
            }
            if (InZone(b, c)) {
                // Both draws stand first in their conditions, so every cell of a zone costs two,
                // whatever its type or tile.
                if (RandomInt(0, 50) < 2 && Tile(r, c) == TileEmpty && r > 2 && b.zoneType == 1) {
                    const int code = TileSlidingPlatform + RandomInt(2, 3);
                    PutWithAccent(r - 1, c, code);
                }
                if (RandomInt(0, 120) < 2 && Tile(r, c) == TileEmpty && r > 2 && b.zoneType == 3) {
                    const int code = TileSlidingPlatform + RandomInt(2, 3);
                    PutWithAccent(r - 1, c, code);
                }
            }
        }
    }
}

}  // namespace

void ResetLevelBuilder() {
    LevelLength = 0;
    std::fill(std::begin(EnemyRoster), std::end(EnemyRoster), 0);
    LevelColour = LevelShade = 0;
    DripFlag = WaterLevel = 0;
    BossTriggerColumn = 0;
    EnemySpeed = 0.75f;
    LevelZoneStart = LevelZoneEnd = NoZone;
    LevelZoneType = 0;
    LevelTuneName.clear();
    LevelTuneSeed = LevelTempo = 0;
}

void ChooseRoster(int difficulty, int level, int rank) {
    SeedRandom(difficulty * 43 + level * 56);
    Discard(RosterDiscards);
    for (int i = 1; i <= 5; ++i) EnemyRoster[i] = 0;
    const int d = rank;
    for (int i = 1; i <= 5; ++i) {
        RandomInt(1, d);
        RandomInt(d - 2, d);
        int k = 0;
        // Every step runs in every attempt: a rejection only zeroes k, so the draws made per
        // attempt never depend on an earlier rejection.
        while (k <= 0) {
            // The target rating rises with slot, level and rank: slot 1 at level 1, rank 1 aims at
            // 1, slot 5 at level 4, rank 2 at 6. A kind more than 2 off passes that test one time
            // in eleven, one rated 0 or above level + d + 1 is refused outright, and a further
            // draw turns away 62 of 65.
            k = RandomInt(1, EnemyKindCount);
            if (EnemyRating(k) > level + d + 1) k = 0;
            if (std::abs(EnemyRating(k) - (i / 2 + level / 2 + d)) > 2) {
                if (RandomInt(0, 10) < 10) k = 0;
            }
            if (EnemyRating(k) == 0) k = 0;
            if (RandomInt(0, 64) < 62) k = 0;
            // Keeps the five different as drawn; the replacement by 8 below can still make some of
            // them equal.
            for (int j = 1; j < i; ++j) {
                if (k == EnemyRoster[j]) k = 0;
            }
        }
        EnemyRoster[i] = k;
    }
    // Only kinds 1 to 10 have pictures and spawn values; the rest become blobs.
    for (int i = 1; i <= 10; ++i) {
        if (EnemyRoster[i] > 10) EnemyRoster[i] = 8;
    }
    // Set after the loop, which would turn 14 into 8. PickEnemyKind stops at entry 5 and doesn't
    // draw it.
    EnemyRoster[6] = 14;
}

int PickEnemyKind(int column) {
    // At length 450 the span is 30: up to column 59 only the first entry can come up, column 95
    // allows three, and from column 150 all five. The lower bound of 1 keeps a length under 15
    // from dividing by zero.
    const int span = std::max(1, LevelLength / 15);
    const int n = std::clamp(column / span, 1, 5);
    return EnemyRoster[RandomInt(1, n)];
}

LevelStart BuildLevel(int difficulty, int level) {
    LevelStart start{};
    Builder b{};
    b.difficulty = difficulty;
    b.level = level;
    b.rank = difficulty + 1;

    ChooseRoster(difficulty, level, b.rank);
    start.title = LevelTitle(difficulty, level);
    ChoosePalette();
    MakeStars(start);

    // PlaceHero measures from MapTop, so it is set first.
    MapTop = VirtualHeight / 2 - 416;
    Trace("Build - 1");
    PlanLevel(b);
    Trace("Build - 2");
    PlaceHero(start);
    Trace("Build - 3");
    // Every layer starts empty, so a rebuild never sees the walls of the level before it.
    std::fill(std::begin(MapTiles), std::end(MapTiles), 0);
    std::fill(std::begin(MapColours), std::end(MapColours), 0);
    std::fill(std::begin(MapPattern), std::end(MapPattern), 0);
    std::fill(std::begin(MapShade), std::end(MapShade), 0);
    LayColumns(b);
    Trace("Build - 3b");
    TrimSteps();
    Trace("Build - 4");
    PlaceApples(b);
    Trace("Build - 5 (" + std::to_string(b.zoneType) + ")");
    PlaceItems(b);
    Trace("Build - 6");
    PlaceEnemies(b);
    BuildArena();
    Trace("Build - 7");
    FinishColumns(b);
    Trace("Build - End");
    PlaySfx(28, 1, 1, 0);  // the level-start sound; it draws no numbers
    return start;
}
