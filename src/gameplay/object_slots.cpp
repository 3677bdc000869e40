#include "gameplay/object_slots.h"

ObjectSlot ObjectSlots[ObjectSlotCount];

void ResetObjectSlots() {
    for (ObjectSlot& slot : ObjectSlots) slot = ObjectSlot{};
}

int LiveObjectCount() {
    int count = 0;
    for (const ObjectSlot& slot : ObjectSlots) count += slot.Kind != 0;
    return count;
}
