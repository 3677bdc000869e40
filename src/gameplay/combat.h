// Contact between the hero and the objects, and between thrown weapons and enemies: touching,
// stomping, smashing frozen enemies, collecting a full sphere, and the strikes of flower stars,
// ice grass and spheres.
#pragma once

#include "gameplay/object_slots.h"

// The hero's contact with one object (below kind 500) that has finished spinning in: inside the
// touch window, the stomp on a kind 8 and the picture test, and what the touch does (enemies and
// drips hurt or are smashed, a full sphere is collected).
void TestHeroContact(ObjectSlot& slot);

// Whether the object's picture overlaps the hero's collision picture where both were drawn.
bool TouchesHero(const ObjectSlot& slot);

// A kind-8 enemy the hero falls onto is squashed and bounces him. True when it was squashed.
bool StompCheck(ObjectSlot& enemy);
// An enemy or drip the hero touched: a life lost unless he is invulnerable or the enemy is
// harmless; a frozen enemy is smashed.
void TouchEnemy(ObjectSlot& enemy);
// A frozen enemy walked into: points, and every sixth smash of a level an extra life (kind 14
// counts three).
void SmashFrozen(ObjectSlot& enemy);
// The hero takes a sphere holding a captive, and with it the captive's hat.
void CollectObject(ObjectSlot& sphere);

// The thrown weapon tries every slot in order and strikes each enemy it overlaps, while it is
// still a flying weapon. True when a strike used it up (on a giant or the boss, or ice grass on
// any enemy): its turn ends there, even if its own burst has already put a shard in its slot.
bool StrikeWithWeapon(ObjectSlot& weapon);
// One strike: missed, struck with the weapon flying on (or now holding a captive), or struck
// with the weapon used up.
enum class StrikeResult { Missed, Struck, Spent };
StrikeResult StrikeEnemy(ObjectSlot& weapon, ObjectSlot& enemy);
