// The object pass: once a frame, every live slot of the object table is drawn, moved, culled,
// tested against the tile map and given its behaviour.
#pragma once

#include "gameplay/object_slots.h"

// What the tile probes found around one object, for its behaviour. Floors are the Y the object
// rests at (feet 56 pixels below Y); MapTop + 1160 means nothing below.
struct TileProbe {
    float FloorA;  // the cell under the object's cell
    float FloorB;  // the object's own cell
    int Ahead;     // 1 when the next column the object faces has something to stand on
    int Wall;      // +1 pushed back from a wall on its left, -1 from one on its right
};

// The pass itself; the game loop runs it after the cell pass and before the player step. It also
// tells the player step whether the hero rides a platform piece (PlatformRiding, PlatformRideFloor,
// PlatformRideCarry).
void UpdateObjects();

// The platform pieces alive at the start of the pass, gathered once so that each enemy and
// thrown weapon looks through them rather than through all 1000 slots.
void CollectPlatformPieces();
// The floor (a Y) that a gathered platform piece gives an enemy or a thrown weapon standing on
// it; the last such piece wins. False when it stands on none.
bool FindPlatformFloor(const ObjectSlot& slot, float& floor);

// How much of its speed a sliding platform piece keeps near the ends of its travel.
float PlatformEase(const ObjectSlot& piece);

// The tile probes of one object (walls push it out, ceilings stop it); false when the object fell
// out of the bottom of the map and was removed.
bool ProbeTiles(ObjectSlot& slot, TileProbe& probe);

// Shared by the falling behaviours: speed up by `acceleration` (only below 3 with hat 9), never
// beyond `terminal`.
void ApplyGravity(ObjectSlot& slot, float acceleration, float terminal);
// Lands the object on `floor` when it is falling onto it (or resting there); true when it landed.
bool LandOn(ObjectSlot& slot, float floor);

// The one dispatch by behaviour code, run at the end of each object's turn (behaviours.cpp holds
// the table). A code without a behaviour leaves the object's speed alone and is logged once.
void RunBehaviour(int s, const TileProbe& probe);
