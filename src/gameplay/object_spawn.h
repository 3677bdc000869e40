// The creators of the object table: enemies from triggers, the shards of every burst, drips,
// moving-platform pieces and falling floor. Each fills one free slot completely, or creates
// nothing when the table is full.
#pragma once

// Spawn values of an enemy kind: VX as a multiple of EnemySpeed, VY and the behaviour code.
struct EnemySpawnEntry {
    int Kind;
    float SpeedFactor;
    float VY;
    int Behaviour;
};
// The only kinds the game creates; any other kind stands still (behaviour 0, no speed).
inline constexpr EnemySpawnEntry EnemySpawnTable[] = {
    {1, -4.0f, -2, 3}, {2, -0.75f, 0, 1}, {3, -1.2f, 0, 2},  {5, 0, 0, 6},   {6, 0, 0, 7},
    {7, -5.0f, 0, 8},  {8, -2.0f, 0, 13}, {9, -7.0f, 0, 14}, {10, 0, 0, 12}, {14, -0.5f, 0, 0},
};
static_assert(sizeof EnemySpawnTable / sizeof EnemySpawnTable[0] == 10,
              "kinds 1, 2, 3, 5, 6, 7, 8, 9, 10 and 14 have spawn values");
const EnemySpawnEntry* FindEnemySpawn(int kind);

// An enemy at the cell (column, row). clearCell 1 empties the trigger cell; spinIn 1 starts the
// spin-in countdown instead of `state`. Returns the slot, or -1 (and the cell stays as it was).
int SpawnEnemy(int column, int row, int kind, int state, int clearCell, int spinIn);

// Shards flying out from (x, y - 16) in rings; a spray flies up at random with a starting
// opacity of opacity / 180. A full table just gives fewer shards.
void BurstRing(float x, float y, float colour, float perRing, int rings);
void BurstSpray(float x, float y, float colour, float perRing, int rings, float opacity);

// A drip falling from a brick block.
int SpawnDrip(float x, float y);
// One piece of a moving platform: kind 5019 slides (behaviour 10), 5020 lifts (behaviour 11)
// between rangeLow and rangeHigh.
int SpawnPlatformPiece(int kind, float x, float y, float vx, float vy, int behaviour,
                       float rangeLow, float rangeHigh, int colour);
// A piece of the crumbling platform cell (cellRow, cellColumn) dropping out under the hero,
// who stands in column playerColumn. The cell itself is left to the caller.
int SpawnFallingFloor(int cellColumn, int cellRow, int playerColumn);

// The shock of a boss taking off from (x, y), world pixels: a thud, an even chance of a small
// enemy spinning in beside it, and up to three empty cells nearby turned into weapon pickups.
void GroundPound(float x, float y);

// One defeat of an enemy of kind k in the lifetime counters.
void CountDefeat(int kind);
