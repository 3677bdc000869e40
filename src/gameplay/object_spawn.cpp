/*
 * Creates game objects by filling slots of the shared ObjectSlots table. Each creator asks
 * AllocateSlot for an index, gives up on a negative one, wipes the slot through ClearedSlot and
 * then writes just the fields that should differ from zero. The two public bursts feed one common
 * loop, while enemies take their speed and behaviour from a constant table. Some creators also
 * touch the map: SpawnEnemy can empty a cell, SpawnFallingFloor reads one, and GroundPound fills
 * empty ones.
 */
#include "gameplay/object_spawn.h"

#include <cmath>

#include "audio/sound_effects.h"
#include "engine/random_source.h"
#include "gameplay/game_state.h"
#include "gameplay/object_slots.h"
#include "platform/play_math.h"
#include "scores/counters.h"
#include "world/level_builder.h"
#include "world/tile_map.h"

namespace {

constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;

// A fresh slot: every field zero except the opacity, so nothing of the slot's last object
// survives into the new one.
ObjectSlot& ClearedSlot(int s) {
    // The index is not checked here, so callers must rule out a negative result from AllocateSlot
    // first.
    ObjectSlot& slot = ObjectSlots[s];
    slot = ObjectSlot{};
    slot.Fade = 1;
    return slot;
}

// The shared part of both bursts; a spray ignores the ring's base angle but still draws it.
void Burst(float x, float y, float colour, float perRing, int rings, bool spray, float fade) {
    y -= 16;
    for (int ring = 1; ring <= rings; ++ring) {
        const int base = RandomInt(0, 360);
        // A perRing of zero or less skips the loop, so the division by perRing below never sees a
        // zero.
        for (int i = 0; i <= perRing - 1; ++i) {
            // Nothing frees a slot during a burst, so once the table is full the ring is done.
            const int s = AllocateSlot();
            // This leaves the inner loop only; later rings still draw their base angle and ask for
            // a slot again.
            if (s < 0) break;
            ObjectSlot& shard = ClearedSlot(s);
            shard.Kind = static_cast<float>(500 + RandomInt(1, 52));
            if (spray) {
                shard.VX = static_cast<float>(RandomRange(-24, 24));
                // The minus sends each spray shard upward, since y grows downward. The ring number
                // does not change a spray's speed, just its starting offset.
                shard.VY = -static_cast<float>(RandomRange(4, 24));
            } else {
                // perRing is a float, so the step keeps its fraction: with 16 shards, i = 1 gives
                // 22.5 degrees. Angle 0 points straight up and 90 to the right.
                const float angle = (i * 360 / perRing + base) * DegreesToRadians;
                const float sine = static_cast<float>(platform::PlaySine(angle));
                const float cosine = static_cast<float>(platform::PlayCosine(angle));
                shard.VX = static_cast<float>(RandomRange(2, 4)) * ring * sine * 1.5f;
                shard.VY = -(static_cast<float>(RandomRange(2, 4)) * ring * cosine * 1.5f);
            }
            // A ring shard's speed already contains the ring number, so its offset grows with the
            // square: a draw of 4 at full sine in ring 3 gives a speed of 18 and a start 54 pixels
            // out.
            shard.X = x + shard.VX * ring;
            shard.Y = y + shard.VY * ring;
            shard.Angle = static_cast<float>(RandomInt(360, 1));
            shard.Spin = static_cast<float>(RandomInt(-2, 2));
            shard.Behaviour = RandomInt(0, 3) < 2 ? BehaviourFallingShard : BehaviourBouncingShard;
            shard.Fade = fade;
            shard.Colour = colour;
        }
    }
}

}  // namespace

// The result points into the constant table, so nobody frees it. SpawnEnemy takes null to mean
// that the cleared zeros stay.
const EnemySpawnEntry* FindEnemySpawn(int kind) {
    for (const EnemySpawnEntry& entry : EnemySpawnTable) {
        if (entry.Kind == kind) return &entry;
    }
    return nullptr;
}

int SpawnEnemy(int column, int row, int kind, int state, int clearCell, int spinIn) {
    const int s = AllocateSlot();
    if (s < 0) return -1;
    ObjectSlot& enemy = ClearedSlot(s);
    enemy.Kind = static_cast<float>(kind);
    enemy.X = static_cast<float>(64 * column - 8);
    enemy.Y = static_cast<float>(64 * row + MapTop);
    enemy.State = static_cast<float>(state);
    enemy.Hits = static_cast<float>(LevelNumber + 2);
    enemy.Colour = 26;
    if (const EnemySpawnEntry* entry = FindEnemySpawn(kind)) {
        enemy.VX = entry->SpeedFactor * EnemySpeed;
        enemy.VY = entry->VY;
        enemy.Behaviour = static_cast<float>(entry->Behaviour);
    }
    // A little spread, so that a row of the same kind does not march in step.
    if (enemy.VX < -0.5f) enemy.VX -= static_cast<float>(RandomRange(-0.25, 0.5));
    // The draw runs from a quarter slower to half a pixel faster, so a speed of 4 ends between
    // 3.75 and 4.5. Speeds of 0.5 or less, zero included, are left alone, which keeps standing
    // kinds from drifting.
    if (enemy.VX > 0.5f) enemy.VX += static_cast<float>(RandomRange(-0.25, 0.5));
    if (spinIn == 1) enemy.State = StateSpinIn;
    // The bounds guard only the map write; an enemy outside the map is still created.
    if (clearCell == 1 && row >= 0 && row < MapRows && column >= 0 && column < MapColumns) {
        MapTiles[MapIndex(row, column)] = 0;
    }
    return s;
}

void BurstRing(float x, float y, float colour, float perRing, int rings) {
    Burst(x, y, colour, perRing, rings, false, 1.0f);
}

void BurstSpray(float x, float y, float colour, float perRing, int rings, float opacity) {
    // An opacity of 180 matches the full 1 that BurstRing passes; 90 starts at 0.5.
    Burst(x, y, colour, perRing, rings, true, opacity / 180.0f);
}

int SpawnDrip(float x, float y) {
    const int s = AllocateSlot();
    if (s < 0) return -1;
    ObjectSlot& drip = ClearedSlot(s);
    drip.Kind = KindDrip;
    drip.X = x;
    drip.Y = y;
    drip.VY = 5.4f;
    drip.State = StateNoAnimation;
    drip.Colour = 26;
    return s;
}

int SpawnPlatformPiece(int kind, float x, float y, float vx, float vy, int behaviour,
                       float rangeLow, float rangeHigh, int colour) {
    const int s = AllocateSlot();
    if (s < 0) return -1;
    ObjectSlot& piece = ClearedSlot(s);
    piece.Kind = static_cast<float>(kind);
    piece.X = x;
    piece.Y = y;
    piece.VX = vx;
    piece.VY = vy;
    piece.Behaviour = static_cast<float>(behaviour);
    piece.State = StatePlatform;
    piece.RangeLow = rangeLow;
    piece.RangeHigh = rangeHigh;
    piece.Scratch1 = static_cast<float>(64 * RandomInt(3, 5));
    piece.Hits = 1;
    piece.Colour = static_cast<float>(colour);
    return s;
}

int SpawnFallingFloor(int cellColumn, int cellRow, int playerColumn) {
    // Tested before a slot is requested, because the tile and colour are read from this cell
    // below.
    if (cellRow < 0 || cellRow >= MapRows || cellColumn < 0 || cellColumn >= MapColumns) return -1;
    const int s = AllocateSlot();
    if (s < 0) return -1;
    const int cell = MapIndex(cellRow, cellColumn);
    ObjectSlot& piece = ClearedSlot(s);
    // The kind depends on the tile still in the map, so the caller must empty the cell after this
    // call, as Crumble does.
    piece.Kind = static_cast<float>(KindFallingFloor + MapTiles[cell]);
    piece.X = static_cast<float>(64 * cellColumn);
    piece.Y = static_cast<float>(64 * cellRow + MapTop);
    piece.State = StateFallingFloor;
    piece.Behaviour = BehaviourFallingFloor;
    piece.Colour = static_cast<float>(MapColours[cell]);
    // HueA and HueB carry the hero's column and the cell's row here, not hues.
    piece.HueA = static_cast<float>(playerColumn);
    piece.HueB = static_cast<float>(cellRow);
    return s;
}

void CountDefeat(int kind) { CountLifetime(720 + KindCounterOffset(kind), 1); }

void GroundPound(float x, float y) {
    // The row from the map's top, as every cell of the map is placed: on the 4:3 canvas the
    // screen y alone is a row too low (the minion inside the floor, the pickups under it).
    const int cx = static_cast<int>(x) / 64, cy = (static_cast<int>(y) - MapTop) / 64;
    PlaySfxVaried(SfxPound, 1);
    if (RandomInt(0, 1) == 1) {
        const int kind = RandomInt(1, 3);
        // The result is ignored: with a full table no minion appears. The state of 0 is replaced
        // by the spin-in, and no map cell is cleared.
        SpawnEnemy(RandomInt(cx - 1, cx + 1), cy, kind, 0, 0, 1);
    }
    constexpr int WeaponPickupColour = 24;
    for (int i = 0; i < 3; ++i) {
        const int column = RandomInt(cx - 2, cx + 3), row = RandomInt(cy - 1, cy + 1);
        // A draw outside these limits uses up one of the three tries.
        if (column < 0 || column >= MapColumns || row < 0 || row >= 19) continue;
        const int cell = MapIndex(row, column);
        // This also passes over a cell filled by an earlier try, as its tile is no longer 0.
        if (MapTiles[cell] != 0) continue;
        MapTiles[cell] = RandomInt(201, 203);
        MapColours[cell] = WeaponPickupColour;
    }
}
