// How thrown weapons fly, and the enemies, bullets and drips that fly the same ways: straight
// until a wall, bouncing high, hopping low; and the full sphere rising to be collected.
#include <cmath>

#include "audio/sound_effects.h"
#include "engine/random_source.h"
#include "gameplay/behaviours.h"
#include "gameplay/object_spawn.h"

namespace {
constexpr float CaptiveCeiling = 120;  // a full sphere is pushed back down from above this
}

void ReverseAtWall(ObjectSlot& slot, const TileProbe& probe, bool withSound) {
    if (probe.Wall == 0) return;
    slot.VX = std::fabs(slot.VX) * static_cast<float>(probe.Wall);
    if (withSound) PlaySfx(SfxBump, static_cast<float>(RandomRange(1.7, 2.3)), 1, 0);
}

void FlyStraight(ObjectSlot& slot, const TileProbe& probe) {
    if (probe.Wall == 0) return;
    slot.Kind = 0;
    BurstRing(slot.X, slot.Y, slot.Colour, 16, 4);
    PlaySfxVaried(SfxHit, 1);
}

void Bounce(ObjectSlot& slot, const TileProbe& probe) {
    ApplyGravity(slot, 3.2f, 12);
    ReverseAtWall(slot, probe, true);
    if (LandOn(slot, probe.FloorA)) slot.VY = -static_cast<float>(RandomRange(14, 18));
    if (LandOn(slot, probe.FloorB)) slot.VY = -static_cast<float>(RandomRange(14, 18));
}

void Hop(ObjectSlot& slot, const TileProbe& probe) {
    ApplyGravity(slot, 0.5f, 8);
    ReverseAtWall(slot, probe, false);
    if (LandOn(slot, probe.FloorA)) slot.VY = -8;
    if (LandOn(slot, probe.FloorB)) slot.VY = -8;
}

void FloatCaptive(ObjectSlot& sphere, const TileProbe&) {
    // It starts up at 8 a frame and slows to a hover, never falling.
    ApplyGravity(sphere, 0.3f, 0);
    if (sphere.Y < CaptiveCeiling) sphere.Y += 2;
    if (sphere.Spin > 0) sphere.Spin -= 0.1f;
    if (sphere.Spin < 0) sphere.Spin += 0.1f;
    if (std::fabs(sphere.Spin) < 0.2f) sphere.Spin = 0;
}
