// What moves each object at the end of its turn in the object pass: one function per behaviour
// code, found through one table (behaviours.cpp). The functions live in files by family:
// weapons and what flies like them (behaviours_weapons.cpp: 0, 1, 3, 99), walkers
// (behaviours_walkers.cpp: 2, 8, 13, 14), shooters (behaviours_shooters.cpp: 6, 7), bosses
// (behaviours_bosses.cpp: 12) and pieces (behaviours_pieces.cpp: 9, 10, 11 and the shards' 1001,
// 1002).
#pragma once

#include "gameplay/object_pass.h"
#include "gameplay/object_slots.h"

using BehaviourStep = void (*)(ObjectSlot& slot, const TileProbe& probe);

// The behaviour a code names, or nullptr for a code that has none.
BehaviourStep FindBehaviour(int code);

// Weapons, and the enemies, bullets and drips that fly like them.
void FlyStraight(ObjectSlot& slot, const TileProbe& probe);   // 0: no gravity, ends at a wall
void Bounce(ObjectSlot& slot, const TileProbe& probe);        // 1: bounces high off floors
void Hop(ObjectSlot& slot, const TileProbe& probe);           // 3: small hops along the ground
void FloatCaptive(ObjectSlot& slot, const TileProbe& probe);  // 99: a full sphere rising

// Walkers.
void Walk(ObjectSlot& slot, const TileProbe& probe);       // 2 and 13: turns at walls and edges
void Chase(ObjectSlot& slot, const TileProbe& probe);      // 8: turns toward the hero, walks off
void SurgeWalk(ObjectSlot& slot, const TileProbe& probe);  // 14: speed swells with its animation

// Shooters: ducks standing still and firing along the ground.
void ShootLeft(ObjectSlot& slot, const TileProbe& probe);   // 6
void ShootRight(ObjectSlot& slot, const TileProbe& probe);  // 7

// Bosses.
void JumpingBoss(ObjectSlot& slot, const TileProbe& probe);  // 12
// A boss (state 15) stands in battle position once the camera has brought it into the left half
// of the screen; from then on the battle is kept up each frame it is seen there: its song and
// colours when it starts, the boss bar's figures, and the camera held on it.
bool InBattlePosition(const ObjectSlot& slot);
void KeepBossBattle(const ObjectSlot& boss);

// Pieces: falling floor, moving platforms and shards.
void DropPiece(ObjectSlot& slot, const TileProbe& probe);   // 9
void SlidePiece(ObjectSlot& slot, const TileProbe& probe);  // 10
void LiftPiece(ObjectSlot& slot, const TileProbe& probe);   // 11
void ShardStep(ObjectSlot& slot, const TileProbe& probe);   // 1001 bounces, 1002 falls through

// Shared steps of the moving behaviours. A wall pushes the object back the way it came (a walker
// with a bump).
void ReverseAtWall(ObjectSlot& slot, const TileProbe& probe, bool withSound);
// Lands on floor A, then on floor B, stopping the fall; true when either landed.
bool LandAndStop(ObjectSlot& slot, const TileProbe& probe);
