// Walkers: they fall, land, bump back from walls, and all but the chaser turn at the edge of a
// floor.
#include <cmath>

#include "engine/display.h"
#include "gameplay/behaviours.h"
#include "gameplay/game_state.h"

namespace {

constexpr float WalkerGravity = 2, WalkerTerminal = 12;
constexpr float ChaseDistance = 128;  // the chaser turns once the hero is this far behind it

// Near the end of its column, with nothing to stand on ahead, a walker turns round.
void TurnAtEdge(ObjectSlot& slot, const TileProbe& probe) {
    if (slot.VY != 0 || probe.Ahead != 0) return;
    const float inColumn = std::fmod(slot.X + 32, 64.0f);
    if (ObjectFacing(slot) < 0 && inColumn < 16) slot.VX = std::fabs(slot.VX);
    if (ObjectFacing(slot) > 0 && inColumn > 48) slot.VX = -std::fabs(slot.VX);
}

}  // namespace

bool LandAndStop(ObjectSlot& slot, const TileProbe& probe) {
    bool landed = false;
    if (LandOn(slot, probe.FloorA)) {
        slot.VY = 0;
        landed = true;
    }
    if (LandOn(slot, probe.FloorB)) {
        slot.VY = 0;
        landed = true;
    }
    return landed;
}

void Walk(ObjectSlot& slot, const TileProbe& probe) {
    ApplyGravity(slot, WalkerGravity, WalkerTerminal);
    ReverseAtWall(slot, probe, true);
    LandAndStop(slot, probe);
    TurnAtEdge(slot, probe);
}

void SurgeWalk(ObjectSlot& slot, const TileProbe& probe) {
    // The pass leaves its sideways move to it: faster at the top of its animation, slow at the
    // bottom.
    if (slot.State != StateFrozen) slot.X += slot.VX * slot.Anim / 50;
    Walk(slot, probe);
}

void Chase(ObjectSlot& slot, const TileProbe& probe) {
    ApplyGravity(slot, WalkerGravity, WalkerTerminal);
    ReverseAtWall(slot, probe, true);
    const float screenX = slot.X - CameraX;
    if (static_cast<float>(PlayerScreenX) < screenX - ChaseDistance) slot.VX = -std::fabs(slot.VX);
    if (static_cast<float>(PlayerScreenX) > screenX + ChaseDistance) slot.VX = std::fabs(slot.VX);
    LandAndStop(slot, probe);
}
