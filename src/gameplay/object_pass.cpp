#include "gameplay/object_pass.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/sound_effects.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/palette.h"
#include "engine/random_source.h"
#include "gameplay/behaviours.h"
#include "gameplay/combat.h"
#include "gameplay/game_state.h"
#include "gameplay/object_spawn.h"
#include "platform/platform.h"
#include "world/tile_map.h"

namespace {

constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;
constexpr int TileSheet = 3, ItemSheet = 2;
constexpr float NothingBelow = 1160;  // below MapTop: far under the map

// The remainder of a division by 64 with the dividend's sign, as fmod gives it: dividing by a
// power of two is exact, so this is exact too, and much cheaper.
float Mod64(float value) { return value - 64.0f * std::trunc(value * (1.0f / 64)); }

bool IsThrownWeapon(const ObjectSlot& slot) {
    return slot.Kind >= KindFlowerStar && slot.Kind <= KindSphere;
}
bool IsPlatformPiece(const ObjectSlot& slot) { return slot.Kind > 5000; }
bool IsShard(const ObjectSlot& slot) {
    return slot.Behaviour == BehaviourBouncingShard || slot.Behaviour == BehaviourFallingShard;
}

int CellAt(int row, int column) { return MapTiles[MapIndex(row, column)]; }

// The platform pieces alive when the pass starts, in slot order. Nothing in the pass creates a
// piece, so scanning these instead of all 1000 slots finds the same pieces in the same order;
// a piece culled meanwhile is skipped by its Kind.
int PlatformSlots[ObjectSlotCount];
int PlatformSlotCount = 0;

// The hero standing on this piece rides it: the player step puts his feet on its top and moves
// him along with it after the pass.
void TestRiding(const ObjectSlot& piece) {
    if (!IsPlatformPiece(piece)) return;
    if (std::fabs(PlayerScreenX - (piece.X - CameraX)) < 36 &&
        std::fabs(PlayerY + 52 - piece.Y) < 10) {
        PlatformRiding = 1;
        PlatformRideFloor = TruncField(piece.Y - 54);
        PlatformRideCarry = piece.Kind == KindSlidingPiece ? PlatformEase(piece) * piece.VX : 0.0f;
    }
}

// Palette colour n rippled by the object's hue seeds; unlike ShimmerColour, colour 27 ripples
// too, so the accent-coloured shards shimmer like the rest.
void ObjectColour(int n, float x, float y, float alpha) {
    if (n != 27 || (x == 0 && y == 0)) {
        ShimmerColour(n, x, y, alpha);
        return;
    }
    const float a = (4 * x + 7 * y) * DegreesToRadians;
    const float c = (8 * y - 3 * x) * DegreesToRadians;
    const float d = (4 * y + 7 * x) * DegreesToRadians;
    const float e = (8 * x - 3 * y) * DegreesToRadians;
    SetDrawColour(Palette[81] + 55 * std::sin(a) - 65 * std::cos(c),
                  Palette[82] - 75 * std::sin(d) + 75 * std::cos(e),
                  Palette[83] + 65 * std::cos(a) - 55 * std::sin(c), alpha);
}

void DrawEnemySprite(float kind, float anim, float x, float y) {
    DrawSprite(EnemySheet(kind), x, y, EnemyFrame(kind, anim));
}

void DrawObject(ObjectSlot& slot) {
    // Without video nothing is drawn; only the spin-in's count, which belongs to play, goes on.
    if (!platform::HasVideo()) {
        if (slot.State < 0) slot.State += 0.5f;
        return;
    }
    const int size = ObjectSize(slot);
    const int facing = ObjectFacing(slot);
    const float screenX = slot.X - CameraX;
    const float lift = static_cast<float>((size - 1) * 32);
    SetDrawScale(static_cast<float>(facing * size), static_cast<float>(size));
    SetDrawRotation(slot.Angle);

    if (slot.State < 0) {
        // Spinning in: a turning full-size picture with a second one growing from nothing.
        slot.State += 0.5f;
        const float k = 1 - std::fabs(slot.State) / 60;
        SetDrawRotation(-32 * slot.State);
        if (IsEnemy(slot)) DrawEnemySprite(slot.Kind, slot.Anim, screenX, slot.Y - lift);
        SetDrawRotation(8 * slot.State);
        SetDrawScale(facing * size * k, size * k);
    }
    if (slot.Kind == KindCaptiveSphere) {
        const float captive = slot.State - 200;
        DrawSprite(EnemySheet(captive), screenX, slot.Y, EnemyFrame(captive, 0));
    }

    if (slot.State == StateFrozen) {
        ShimmerColour(20, 0, 0, 1);
    } else {
        ObjectColour(TruncField(slot.Colour), slot.HueA, slot.HueB,
                     IsShard(slot) ? slot.Fade * 0.8f : 1);
    }

    const float kind = slot.Kind;
    const float y = slot.Y - lift;
    if (kind >= 5001 && kind <= 5099) {
        DrawSprite(TileSheet, screenX, y, TruncField(kind) - 5001);
    } else if (kind >= 1001 && kind <= 1099) {
        DrawSprite(TileSheet, screenX, y, TruncField(kind) - 1001);
    } else if (kind >= 501 && kind <= 599) {
        DrawGlowStar(screenX, y, TruncField(kind) - 501);
    } else if (kind >= 101 && kind <= 199) {
        DrawSprite(ItemSheet, screenX, y, TruncField(kind) - 101);
    } else if (IsEnemy(slot)) {
        DrawEnemySprite(kind, slot.Anim, screenX, y);
    }
}

void Animate(ObjectSlot& slot) {
    const float state = slot.State;
    if (state == StateSquashed) slot.Anim = 34;
    if (state == StateFrozen || state == StateSquashed) return;
    if (state != StateNoAnimation && state != StateBoss) {
        slot.Anim += static_cast<float>(RandomRange(0.9, 1.1));
    }
    if (state == StateBoss) slot.Anim += 0.1f;
    if (slot.Anim > 27 && state != StateNoAnimation) slot.Anim = 0;
}

void Move(ObjectSlot& slot) {
    if (slot.State == StateFrozen || slot.State == StateSquashed) return;
    // Sliding platforms and pulsing walkers move sideways in their behaviours.
    if (slot.Behaviour != BehaviourSliding && slot.Behaviour != 14) slot.X += slot.VX;
    slot.Y += slot.VY;
    slot.Angle += slot.Spin * ObjectFacing(slot);
}

// Objects outside the stretch around the camera vanish without any effect; the boss never does.
bool OutsideActiveStretch(const ObjectSlot& slot) {
    if (slot.State == StateBoss) return false;
    const float margin = slot.State == StatePlatform ? 512.0f : 196.0f;
    return slot.X < CameraTargetX - margin || slot.X > CameraTargetX + VirtualWidth + margin;
}

void Remove(ObjectSlot& slot) { slot.Kind = 0; }

void DefeatByHits(ObjectSlot& slot) {
    CountDefeat(TruncField(slot.Kind));
    slot.Kind = 0;
    slot.Hits = 0;
    BurstRing(slot.X, slot.Y, 24, 12, 4);
    PlaySfxVaried(SfxBurst, 1);
}

// Walls left and right of the object in one row push it back to the middle of its column.
void ProbeWalls(ObjectSlot& slot, int row, int column, TileProbe& probe) {
    if (column > 0 && IsWall(CellAt(row, column - 1), 0) && Mod64(slot.X + 32) < 16) {
        slot.X = static_cast<float>(64 * column);
        probe.Wall = 1;
    }
    if (column < 999 && IsWall(CellAt(row, column + 1), 0) && Mod64(slot.X + 32) > 48) {
        slot.X = static_cast<float>(64 * column);
        probe.Wall = -1;
    }
}

}  // namespace

void CollectPlatformPieces() {
    PlatformSlotCount = 0;
    for (int s = 0; s < ObjectSlotCount; ++s) {
        if (IsPlatformPiece(ObjectSlots[s])) PlatformSlots[PlatformSlotCount++] = s;
    }
}

bool FindPlatformFloor(const ObjectSlot& slot, float& floor) {
    bool found = false;
    for (int i = 0; i < PlatformSlotCount; ++i) {
        const ObjectSlot& piece = ObjectSlots[PlatformSlots[i]];
        if (!IsPlatformPiece(piece)) continue;
        if (std::fabs(slot.X - piece.X) < 36 && std::fabs(slot.Y + 52 - piece.Y) < 10) {
            floor = static_cast<float>(TruncField(piece.Y - 52));
            found = true;
        }
    }
    return found;
}

float PlatformEase(const ObjectSlot& piece) {
    float ease = 1;
    if (piece.X < piece.RangeLow + 64) ease = 0.9f;
    if (piece.X < piece.RangeLow + 32) ease = 0.7f;
    if (piece.X < piece.RangeLow + 16) ease = 0.5f;
    if (piece.X < piece.RangeLow + 8) ease = 0.3f;
    if (piece.X > piece.RangeHigh - 64) ease = 0.9f;
    if (piece.X > piece.RangeHigh - 32) ease = 0.7f;
    if (piece.X > piece.RangeHigh - 16) ease = 0.5f;
    if (piece.X > piece.RangeHigh - 8) ease = 0.3f;
    return ease;
}

bool ProbeTiles(ObjectSlot& slot, TileProbe& probe) {
    const int column = TruncField((slot.X + 32) / 64);
    const int row = TruncField((slot.Y - MapTop) / 64);
    if (row > 13) {
        Remove(slot);
        return false;
    }
    probe.FloorA = probe.FloorB = static_cast<float>(MapTop) + NothingBelow;
    probe.Ahead = 0;
    probe.Wall = 0;
    // Platform pieces ignore the map, and the map ends at its edges.
    if (column < 0 || column >= MapColumns || slot.Kind >= 5000 || row < 0) return true;

    auto floorAt = [](int q) { return static_cast<float>(64 * q + MapTop - 56); };
    const float inRow = Mod64(slot.Y - MapTop);

    // Shards fly through walls.
    if (slot.Behaviour < 1000) {
        ProbeWalls(slot, row, column, probe);
        if (inRow > 32 && column > 0 && column < 999) ProbeWalls(slot, row + 1, column, probe);
    }

    if (FloorClass(CellAt(row + 1, column), 0) != 0) probe.FloorA = floorAt(row + 1);
    if (FloorClass(CellAt(row, column), 0) != 0) probe.FloorB = floorAt(row);

    if (slot.VY < 0 && row > 1) {
        if (IsCeiling(CellAt(row - 1, column)) && Mod64(slot.Y - MapTop) < 24) {
            slot.VY = 2;
            probe.Wall = 6;
        }
        if (IsCeiling(CellAt(row, column)) && Mod64(slot.Y - MapTop) > 30 &&
            Mod64(slot.Y - MapTop + 16) < 48) {
            slot.VY = 2;
            slot.Y = static_cast<float>(64 * (row + 1) + MapTop + 12);
            probe.Wall = 6;
        }
        if (IsCeiling(CellAt(row, column)) && Mod64(slot.Y - MapTop) > 47) probe.Wall = 6;
    }

    const int ahead = column + ObjectFacing(slot);
    if (ahead >= 0 && ahead < MapColumns &&
        (FloorClass(CellAt(row + 1, ahead), 0) != 0 || FloorClass(CellAt(row, ahead), 0) != 0)) {
        probe.Ahead = 1;
    }

    // Near the edge of its column an object still stands on a thin floor next to it.
    const float inColumn = Mod64(slot.X + 32);
    const int side = inColumn < 10 && column > 0     ? column - 1
                     : inColumn > 52 && column < 999 ? column + 1
                                                     : -1;
    if (side >= 0) {
        if (FloorClass(CellAt(row + 1, side), 0) == 1) probe.FloorA = floorAt(row + 1);
        if (FloorClass(CellAt(row, side), 0) == 1) probe.FloorB = floorAt(row);
    }

    if (probe.Wall == 6) {
        probe.Wall = 0;
        if (slot.Kind >= 151 && slot.Kind <= 199) {
            slot.Hits -= 1;
            if (slot.Hits < 0) {
                Remove(slot);
                BurstRing(slot.X, slot.Y, static_cast<float>(MapColours[MapIndex(row, column)]), 3,
                          2);
                return false;
            }
        }
    }
    return true;
}

void ApplyGravity(ObjectSlot& slot, float acceleration, float terminal) {
    // Hat 9 holds every fall slow; the rising part of a jump is left alone.
    if (HatId != 9 || slot.VY < 3) slot.VY += acceleration;
    slot.VY = std::min(slot.VY, terminal);
}

bool LandOn(ObjectSlot& slot, float floor) {
    if (std::fabs(slot.Y - (floor + 8)) < 16 && slot.VY > -1) {
        slot.Y = floor;
        return true;
    }
    return false;
}

void UpdateObjects() {
    ObjectCount = 0;
    FezCount = 0;
    PlatformRiding = 0;
    PlatformRideFloor = 0;
    PlatformRideCarry = 0;
    CollectPlatformPieces();

    // Objects created during the pass in a higher slot take their turn in this same pass.
    for (int s = 0; s < ObjectSlotCount; ++s) {
        ObjectSlot& slot = ObjectSlots[s];
        if (slot.Kind == 0) {
            slot.Scratch2 = 0;
            continue;
        }
        if (!(slot.Kind > 0)) continue;
        if (slot.Kind == 31) ++FezCount;
        ++ObjectCount;

        if (InBattlePosition(slot)) KeepBossBattle(slot);

        // Contact with the hero; an object still spinning in is not solid yet.
        if (slot.State > -1) {
            TestRiding(slot);
            TestHeroContact(slot);
        }

        float platformFloor = 0;
        bool onPlatform = false;
        if (IsEnemy(slot) || IsThrownWeapon(slot))
            onPlatform = FindPlatformFloor(slot, platformFloor);
        // A weapon used up by its strike ends its turn here, whatever its burst put in its slot.
        if (IsThrownWeapon(slot) && StrikeWithWeapon(slot)) continue;
        // Smashed or collected: nothing is left to move.
        if (slot.Kind == 0) continue;

        DrawObject(slot);
        Animate(slot);
        Move(slot);

        if (OutsideActiveStretch(slot)) {
            Remove(slot);
        } else if (slot.Hits < 0) {
            DefeatByHits(slot);
        } else {
            TileProbe probe;
            if (ProbeTiles(slot, probe)) {
                if (HatId == 9 && slot.VY > 0.5f && PlayerY > -16) slot.VY = 0.5f;
                if (onPlatform) probe.FloorA = platformFloor;
                RunBehaviour(s, probe);
            }
        }
        SetBlendKind(1);
        platform::SetAlpha(1);
    }
}
