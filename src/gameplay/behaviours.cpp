/*
 * Runs the movement step that belongs to an object's behaviour code. A sparse list of code and
 * function pairs is spread once, on first use, into a flat array indexed by code, so a lookup is a
 * range check and one read. A code without a step leaves the object as it is and is logged a
 * single time.
 */
#include "gameplay/behaviours.h"

#include <array>
#include <string>

#include "engine/debug_log.h"

namespace {

struct BehaviourEntry {
    int Code;
    BehaviourStep Step;
};

// Every behaviour code an object can carry, and what runs it.
constexpr BehaviourEntry BehaviourTable[] = {
    {0, FlyStraight}, {1, Bounce},        {2, Walk},         {3, Hop},
    {6, ShootLeft},   {7, ShootRight},    {8, Chase},        {9, DropPiece},
    {10, SlidePiece}, {11, LiftPiece},    {12, JumpingBoss}, {13, Walk},
    {14, SurgeWalk},  {99, FloatCaptive}, {1001, ShardStep}, {1002, ShardStep},
};

// No code in the table may exceed this: the Lookup constructor indexes by code unchecked.
constexpr int HighestCode = 1002;

struct Lookup {
    std::array<BehaviourStep, HighestCode + 1> steps{};
    std::array<bool, HighestCode + 1> reported{};
    bool reportedOutside = false;
    Lookup() {
        for (const BehaviourEntry& entry : BehaviourTable) steps[entry.Code] = entry.Step;
    }
};

Lookup& Table() {
    static Lookup lookup;
    return lookup;
}

}  // namespace

BehaviourStep FindBehaviour(int code) {
    if (code < 0 || code > HighestCode) return nullptr;
    return Table().steps[code];
}

void RunBehaviour(int s, const TileProbe& probe) {
    ObjectSlot& slot = ObjectSlots[s];
    const float value = slot.Behaviour;
    // The range test precedes the cast because converting a float that int cannot hold is
    // undefined. NaN fails it too and becomes -1, which FindBehaviour rejects.
    const int code = value > -1e8f && value < 1e8f ? static_cast<int>(value) : -1;
    if (BehaviourStep step = FindBehaviour(code)) {
        step(slot, probe);
        return;
    }
    // An object with a code nothing runs keeps the speed it has; say so once per code.
    Lookup& table = Table();
    bool& reported =
        code >= 0 && code <= HighestCode ? table.reported[code] : table.reportedOutside;
    if (!reported) {
        reported = true;
        LogLine("No behaviour " + std::to_string(code) + " (kind " +
                std::to_string(static_cast<int>(slot.Kind)) + "): it keeps its speed");
    }
}
