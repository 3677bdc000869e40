/*
 * Holds the object table and the rules for reading a slot, where Kind 0 alone marks it as free.
 */
#include "gameplay/object_slots.h"

#include <cmath>

ObjectSlot ObjectSlots[ObjectSlotCount];
int ObjectCount = 0;
int FezCount = 0;

void ResetObjectSlots() {
    for (ObjectSlot& slot : ObjectSlots) slot = ObjectSlot{};
    ObjectCount = 0;
    FezCount = 0;
}

int LiveObjectCount() {
    int count = 0;
    for (const ObjectSlot& slot : ObjectSlots) count += slot.Kind != 0;
    return count;
}

// Reserves nothing: until the caller sets a nonzero Kind, the next call returns the same slot.
int AllocateSlot() {
    for (int s = 0; s < ObjectSlotCount; ++s) {
        if (ObjectSlots[s].Kind == 0) return s;
    }
    return -1;
}

int ObjectSize(const ObjectSlot& slot) {
    if (slot.State == 10) return 2;
    if (slot.State == 11) return 3;
    if (slot.State == 12 || slot.State == StateBoss) return 4;
    return 1;
}

int ObjectFacing(const ObjectSlot& slot) {
    // Behaviour 6 is the duck that shoots left: it stands still but looks left.
    return (slot.VX < 0 || slot.Behaviour == 6) ? -1 : 1;
}

// The negated comparisons also catch NaN, which gives -100000000; casting it or an out-of-range
// float to int would be undefined.
int TruncField(float value) {
    if (!(value > -1e8f)) return -100000000;
    if (!(value < 1e8f)) return 100000000;
    return static_cast<int>(value);
}

bool IsEnemy(const ObjectSlot& slot) { return slot.Kind >= 1 && slot.Kind <= 99; }

int EnemySheet(float kind) { return 15 + static_cast<int>(std::floor((kind - 1) / 10)); }

// Kind 12 at anim 8 gives 110 + 2, wrapped to picture 12 on sheet 16.
int EnemyFrame(float kind, float anim) {
    return TruncField(std::fmod((kind - 1) * 10 + anim / 4, 100.0f));
}
