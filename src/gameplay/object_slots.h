// The object table: every moving thing of a level is a row of 20 floats.
#pragma once

struct ObjectSlot {
    float Kind, X, Y, VX, VY, Angle, Spin, Behaviour, Anim, State, Fade, RangeLow, RangeHigh,
        Scratch1, Scratch2, Hits, Combo, Colour, HueA, HueB;
};
static_assert(sizeof(ObjectSlot) == 80, "an object slot is 20 floats");

constexpr int ObjectSlotCount = 1000;
extern ObjectSlot ObjectSlots[ObjectSlotCount];

void ResetObjectSlots();
int LiveObjectCount();  // slots in use (Kind not 0)
