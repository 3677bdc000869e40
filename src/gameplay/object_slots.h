// The object table: every moving thing of a level is a row of 20 floats.
#pragma once

struct ObjectSlot {
    float Kind, X, Y, VX, VY, Angle, Spin, Behaviour, Anim, State, Fade, RangeLow, RangeHigh,
        Scratch1, Scratch2, Hits, Combo, Colour, HueA, HueB;
};
static_assert(sizeof(ObjectSlot) == 80, "an object slot is 20 floats");

constexpr int ObjectSlotCount = 1000;
extern ObjectSlot ObjectSlots[ObjectSlotCount];

// Kinds and codes the passes single out.
constexpr int KindFlowerStar = 151;  // a thrown weapon is 150 + the weapon held
constexpr int KindIceGrass = 152;
constexpr int KindSphere = 153;
constexpr int KindCaptiveSphere = 154;
constexpr int KindDrip = 162;
constexpr int KindFirstShard = 501;     // 501..552
constexpr int KindFallingFloor = 1000;  // + the tile code
constexpr int KindSlidingPiece = 5019;
constexpr int KindLiftPiece = 5020;

constexpr int StateFrozen = 1;
constexpr int StateNoAnimation = 2;
constexpr int StateFallingFloor = 3;
constexpr int StateSquashed = 4;
constexpr int StateBoss = 15;
constexpr int StatePlatform = 5000;
constexpr int StateSpinIn = -60;

constexpr int BehaviourFallingFloor = 9;
constexpr int BehaviourSliding = 10;
constexpr int BehaviourLift = 11;
constexpr int BehaviourBouncingShard = 1001;
constexpr int BehaviourFallingShard = 1002;

// Live slots met by the last object pass (the overlay's "Moving Objects"), and the kind-31
// enemies among them.
extern int ObjectCount;
extern int FezCount;

void ResetObjectSlots();  // every slot zero, the counts zero
int LiveObjectCount();    // slots in use (Kind not 0)

// The first free slot (Kind 0) from slot 0 up, or -1 when the table is full.
int AllocateSlot();

// Truncation toward zero of a field (fields hold codes and counts as floats), defined for any
// float an object may reach.
int TruncField(float value);
bool IsEnemy(const ObjectSlot& slot);  // kinds 1 to 99
// An enemy kind's raw sheet (15 and up, ten kinds a sheet) and its picture at animation `anim`
// (ten pictures a kind, a new one every 4 counts).
int EnemySheet(float kind);
int EnemyFrame(float kind, float anim);

// Derived per object: 2, 3, 4 for the giant states 10, 11, 12, 4 for the boss, else 1; and -1
// for an object moving left or a duck shooting left, else +1.
int ObjectSize(const ObjectSlot& slot);
int ObjectFacing(const ObjectSlot& slot);
