#include "gameplay/autoplayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/debug_log.h"
#include "engine/display.h"
#include "engine/frame.h"
#include "engine/settings.h"
#include "gameplay/game_state.h"
#include "gameplay/object_slots.h"
#include "input/controls.h"
#include "platform/play_math.h"
#include "scores/counters.h"
#include "world/level_builder.h"
#include "world/tile_map.h"

bool AutoplayOn = false;
AutoplayerState Autoplayer;

namespace {

constexpr double DegreesToRadians = 3.14159265358979323846 / 180.0;

// The hero's reach as the autoplayer reckons it: a jump from a run rises a little over four rows.
constexpr int JumpRows = 4;
constexpr int FullJump = 28;          // frames of holding the button: the whole rise
constexpr int Hop = 2;                // let go at once: a rise a third as high
constexpr int FirstIntroFrame = 120;  // LevelIntroTimer in a level's first frame

// Frames without getting further before it tries an escape (riding or waiting for a platform
// counts a quarter), and the escapes it tries in turn.
constexpr int StuckLimit = 48;
constexpr int SlowCount = 4;
constexpr int EscapeRunUp = 0, EscapeLongRunUp = 1, EscapeDrop = 2, EscapeHopInPlace = 3;
constexpr int EscapeKinds = 4;
constexpr int EscapeLengths[EscapeKinds] = {90, 120, 20, 30};
constexpr int RunUpColumns[EscapeKinds] = {2, 4, 0, 0};

// How far each weapon is worth throwing, and how far above or below the hero's middle an enemy
// may be for it to strike: the flower star flies straight, ice grass hops, the sphere bounces.
constexpr float ThrowReach[4] = {0, 640, 320, 480};
constexpr float ThrowBand[4] = {0, 40, 48, 96};
constexpr float AvoidDistance = 170;              // an enemy this close ahead is jumped over
constexpr float StompNear = 100, StompFar = 210;  // a kind-8 enemy in this stretch is hopped on
constexpr int StompKind = 8;

// The boss fight: its reach across (half its picture and half his) and the furthest he throws
// from. It leaps with its own gravity, as high as BossLeap.
constexpr float BossNear = 176, BossFar = 520;
// Room he makes before turning to face it: the turn's press carries him a few pixels its way.
constexpr float TurnRoom = 48;
constexpr float BossGravity = 0.2f, BossTerminal = 14, BossLeap = 360;
// Resting, it leaps only from a crouch: its animation frames 19 on (it steps a tenth a frame).
constexpr float BossCrouch = 19;
// Weapons are kept for the boss once its column is this close.
constexpr int KeepWeaponsColumns = 40;

// Frames of "Game Over" he looks at before he takes the continue on offer.
constexpr int ContinueAfter = 60;

// How many frames the look ahead follows a jump or a run.
constexpr int Horizon = 110;

struct Intent {
    int move = 1;  // -1 left, 0 neither, +1 right
    bool run = true;
    int jump = 0;  // frames to hold a new jump; 0 none
    bool throwNow = false;
    bool down = false;
    bool drop = false;     // heading for a gap to fall through: no jump over it
    bool waiting = false;  // standing still on purpose: the stuck watch counts slower
};

// The hero as the autoplayer sees him this frame.
struct Hero {
    float x, y, vx;
    int column, row;  // the cell he is in
    int floorRow;     // the row under his feet while he stands
    bool standing;    // he may start a jump now
    bool riding;      // on a moving platform piece
};

int Cell(int row, int column) {
    if (row < 0 || row >= MapRows || column < 0 || column >= MapColumns) return TileEmpty;
    return MapTiles[MapIndex(row, column)];
}
bool WallAt(int row, int column) { return IsWall(Cell(row, column), 0) != 0; }
bool FloorAt(int row, int column) { return FloorClass(Cell(row, column), 0) != 0; }
int ColumnOf(float x) { return static_cast<int>(std::floor((x + 32) / CellSize)); }
int RowOf(float y) { return static_cast<int>(std::floor((y - MapTop) / CellSize)); }
int Sign(float value) { return value < 0 ? -1 : 1; }
float FloorY(int row) { return static_cast<float>(CellSize * row + MapTop - 56); }

Hero SeeHero() {
    Hero h{};
    h.x = PlayerX;
    h.y = PlayerY;
    h.vx = PlayerVX;
    h.column = ColumnOf(PlayerX);
    h.row = RowOf(PlayerY);
    h.floorRow = h.row + 1;
    h.riding = PlatformRiding != 0;
    h.standing = (GroundFrames > 0 || h.riding) && JumpPhase == 0;
    return h;
}

bool IsPlatformPiece(const ObjectSlot& slot) {
    return slot.Kind == KindSlidingPiece || slot.Kind == KindLiftPiece;
}
// The object pass's test of a hero standing on a piece.
bool OnPiece(float x, float y, float pieceX, float pieceY) {
    return std::fabs(x - pieceX) < 36 && std::fabs(y + 52 - pieceY) < 10;
}
const ObjectSlot* PieceUnder(float x, float y) {
    for (const ObjectSlot& slot : ObjectSlots) {
        if (IsPlatformPiece(slot) && OnPiece(x, y, slot.X, slot.Y)) return &slot;
    }
    return nullptr;
}

// ---- The look ahead: where a run or a jump would take him ----

// A platform piece as it will move: sliding pieces turn at the ends of their range, lifts at the
// top and bottom of theirs.
struct PieceMotion {
    float x, y, vx, vy, low, high;
    bool lift;
};
constexpr int MaxPieces = 64;
PieceMotion Pieces[MaxPieces];
int PieceCount = 0;

// The pieces within a screen of the hero, once a frame.
void GatherPieces(float x) {
    PieceCount = 0;
    for (const ObjectSlot& slot : ObjectSlots) {
        if (!IsPlatformPiece(slot) || std::fabs(slot.X - x) > VirtualWidth) continue;
        if (PieceCount == MaxPieces) break;
        Pieces[PieceCount++] = {slot.X,
                                slot.Y,
                                slot.VX,
                                slot.VY,
                                slot.RangeLow,
                                slot.RangeHigh,
                                slot.Kind == KindLiftPiece};
    }
}

void StepPiece(PieceMotion& piece) {
    if (piece.lift) {
        piece.y += piece.vy;
        if (piece.y < piece.low) piece.vy = std::fabs(piece.vy);
        if (piece.y > piece.high) piece.vy = -std::fabs(piece.vy);
    } else {
        piece.x += piece.vx;
        if (piece.x < piece.low) piece.vx = std::fabs(piece.vx);
        if (piece.x > piece.high) piece.vx = -std::fabs(piece.vx);
    }
}

// Where a plan ends: standing again somewhere, or in the water under the level. Out of the bottom
// of a dry level is neither: he drops in again from the top, no harm done.
struct Outcome {
    bool landed = false;
    bool water = false;
    float x = 0;
};

// When a plan presses jump: not at all, in this frame, or as the floor runs out under him.
enum class JumpPlan { Never, Now, AtEdge };

// The hero's movement rules (MoveHero in player.cpp, less its sounds, pickups and crumbling)
// followed from his present state for up to Horizon frames: he holds `dir` and the run all
// along, and presses jump as the plan says, holding it through the rise. The platform pieces
// move on as their behaviours move them.
Outcome Predict(int dir, JumpPlan plan) {
    float x = PlayerX, y = PlayerY, vx = PlayerVX, vy = PlayerVY;
    float phase = JumpPhase, jumpSpeed = JumpSpeedX, topSpeed = TopSpeed;
    int ground = GroundFrames, boost = SpringBoost;
    bool held = Autoplayer.JumpHold > 0, pressed = false;
    const float walking = 10 * EnemySpeed, running = 16 * EnemySpeed;
    bool airborne = !(ground > 0 && phase == 0) && PlatformRiding == 0;
    bool riding = PlatformRiding != 0;
    float rideFloor = static_cast<float>(PlatformRideFloor);
    PieceMotion pieces[MaxPieces];
    std::copy(Pieces, Pieces + PieceCount, pieces);
    Outcome out;
    for (int t = 0; t < Horizon; ++t) {
        if (t > 0) {
            riding = false;
            for (int i = 0; i < PieceCount; ++i) {
                if (OnPiece(x, y, pieces[i].x, pieces[i].y)) {
                    riding = true;
                    rideFloor = std::trunc(pieces[i].y - 54);
                }
            }
        }
        bool press = false;
        if (!pressed && plan == JumpPlan::Now) press = true;
        if (!pressed && plan == JumpPlan::AtEdge && ground > 0 && phase == 0 && !riding) {
            const int ahead = ColumnOf(x + 2 * vx);
            press = !FloorAt(RowOf(y) + 1, ahead) && !WallAt(RowOf(y), ahead);
        }
        if (press) pressed = held = true;
        if (dir != 0) {
            vx += 0.8f * dir;
        } else {
            vx = vx > 0 ? std::max(0.0f, vx - 1.2f) : std::min(0.0f, vx + 1.2f);
        }
        topSpeed = std::clamp(topSpeed + 0.4f, walking, running);
        if (phase > 0) {
            vy = 0;
            ground = 0;
            phase += 1;
            float height = std::fabs(jumpSpeed) > 10 ? 17.0f : 13.15f;
            if (boost > 0) height = 32;
            if (boost < 0) height = 22;
            y -= height * static_cast<float>(platform::PlayCosine(3.5 * phase * DegreesToRadians));
            if (!held && boost == 0) phase += 2;
            if (3.5f * phase > 90) phase = 0;
        }
        if (boost > 0) boost -= 1;
        if (boost < 0) boost += 1;
        if (ground < 6) y += vy;
        vy = std::max(vy, 2.0f);
        if (ground < 1 && phase == 0) {
            ground = 0;
            vy = std::min(vy + 1.5f, 16.0f);
        }
        const int column = ColumnOf(x), row = RowOf(y);
        if (row > 13) {
            out.water = Cell(14, column) == TileWater;
            out.x = x;
            return out;
        }
        float floorBelow = 1e9f, floorHere = 1e9f;
        if (row >= 0) {
            const float inCell = std::fmod(y - MapTop, static_cast<float>(CellSize));
            const float across = std::fmod(x + 32, static_cast<float>(CellSize));
            bool ceiling = false;
            if (phase > 0 && row > 1) {
                if (IsCeiling(Cell(row - 1, column)) && inCell < 16) {
                    phase = 0;
                    y = static_cast<float>(CellSize * row + MapTop);
                    ceiling = true;
                }
                if (IsCeiling(Cell(row, column)) && inCell > 30) {
                    phase = 0;
                    y = static_cast<float>(CellSize * (row + 1) + MapTop);
                    ceiling = true;
                }
            }
            if (!ceiling) {
                for (int r = row; r < row + (inCell > 8 ? 2 : 1); ++r) {
                    if ((WallAt(r, column - 1) && across < 32) ||
                        (WallAt(r, column + 1) && across > 32)) {
                        x = static_cast<float>(CellSize * column);
                    }
                }
            }
            if (FloorAt(row + 1, column)) floorBelow = FloorY(row + 1);
            if (FloorAt(row, column)) floorHere = FloorY(row);
            const int edge = across < 10 ? column - 1 : across > 52 ? column + 1 : -1;
            if (edge >= 0) {
                if (FloorClass(Cell(row + 1, edge), 0) == 1) floorBelow = FloorY(row + 1);
                if (FloorClass(Cell(row, edge), 0) == 1) floorHere = FloorY(row);
            }
        }
        if (riding) floorBelow = rideFloor;
        ground -= 1;
        for (const float floor : {floorBelow, floorHere}) {
            if (std::fabs(y - (floor + 8)) < 16 && phase == 0) {
                ground = 5;
                y = floor;
                vy = 0;
            }
        }
        if (press && phase == 0 && ground > 0) {
            phase = 1;
            jumpSpeed = vx;
        }
        vx = std::clamp(vx, -topSpeed, topSpeed);
        x += vx;
        x = std::clamp(x, CameraTargetX + 4, CameraTargetX + VirtualWidth - 4);
        if (row >= 0 && Cell(row, column) == TileSpring) {
            phase = 1;
            jumpSpeed = 3 * vx;
            boost = 40;
        }
        for (int i = 0; i < PieceCount; ++i) StepPiece(pieces[i]);

        const bool standing = ground > 0 && phase == 0;
        if (!standing) {
            airborne = true;
        } else if (airborne) {
            out.landed = true;
            out.x = x;
            return out;
        }
    }
    out.landed = ground > 0 && phase == 0;
    out.x = x;
    return out;
}

// ---- The map ahead ----

// A wall in his row a short run ahead: he jumps and rises along its face.
bool WallAhead(const Hero& h, int dir) {
    const float reach = std::max(std::fabs(h.vx), 4.0f) * 3;
    for (int step = 1; step <= 2; ++step) {
        const int c = h.column + dir * step;
        if (!WallAt(h.row, c)) continue;
        // From his side to the wall's face.
        const float gap = dir > 0 ? 64.0f * (c - 1) - h.x : h.x - 64.0f * (c + 1);
        return gap < reach;
    }
    return false;
}

// A ceiling over his column in rows top..bottom.
bool CeilingWithin(int column, int top, int bottom) {
    for (int r = top; r <= bottom; ++r) {
        if (IsCeiling(Cell(r, column))) return true;
    }
    return false;
}

// Open sky for a jump: no ceiling over him as high as a jump rises.
bool OpenAbove(const Hero& h) { return !CeilingWithin(h.column, h.row - JumpRows, h.row - 1); }

// A wall ahead that a jump from here cannot clear: a ceiling over him stops the rise below its top.
bool BoxedIn(const Hero& h, int dir) {
    if (!h.standing || !WallAhead(h, dir)) return false;
    const int wall = h.column + dir * (WallAt(h.row, h.column + dir) ? 1 : 2);
    int top = h.row;
    while (top > 0 && WallAt(top - 1, wall)) --top;
    return CeilingWithin(h.column, top - 1, h.row - 1);
}

// His floor (map or piece) ends within `distance` of his run.
bool EdgeWithin(const Hero& h, int dir, float distance) {
    const float front = h.x + dir * distance;
    const int c = ColumnOf(front);
    if (FloorAt(h.floorRow, c) || WallAt(h.row, c)) return false;
    return PieceUnder(front, h.y) == nullptr;
}

// Stopping short of an edge: the other way while he still moves toward it, then standing.
void HoldBack(const Hero& h, int dir, Intent& intent) {
    intent.move = h.vx * dir > 0 ? -dir : 0;
    intent.run = false;
    intent.waiting = true;
}

// Riding a piece: he stays on it, keeping to its middle, until a jump would land him on
// something further on.
void Ride(const Hero& h, int dir, Intent& intent) {
    const ObjectSlot* under = PieceUnder(h.x, h.y);
    if (under == nullptr) return;
    // The whole platform: the pieces in line with this one, 64 pixels apart.
    float low = under->X, high = under->X;
    for (bool grew = true; grew;) {
        grew = false;
        for (int i = 0; i < PieceCount; ++i) {
            const PieceMotion& piece = Pieces[i];
            if (std::fabs(piece.y - under->Y) > 2) continue;
            if (piece.x < low && piece.x > low - 70) {
                low = piece.x;
                grew = true;
            }
            if (piece.x > high && piece.x < high + 70) {
                high = piece.x;
                grew = true;
            }
        }
    }
    const Outcome jump = Predict(dir, JumpPlan::Now);
    const float far = dir > 0 ? high + 48 : low - 48;
    if (jump.landed && (jump.x - far) * dir > 0) {
        intent.jump = FullJump;
        return;
    }
    const float middle = (low + high) / 2;
    intent.run = false;
    intent.waiting = true;
    intent.move = std::fabs(h.x - middle) > 12 ? Sign(middle - h.x) : 0;
}

// What the map asks of a hero heading `dir`: a jump at a wall; at the end of a floor a jump or a
// step off, whichever keeps him out of the water, or else a stop short of the edge (a platform
// may come by, or an escape finds another way).
void ReadMap(const Hero& h, int dir, Intent& intent) {
    if (!h.standing) {
        // In the air he steers away from the water if he can.
        if (!Predict(dir, JumpPlan::Never).water) return;
        for (const int other : {0, -dir}) {
            if (!Predict(other, JumpPlan::Never).water) {
                intent.move = other;
                return;
            }
        }
        return;
    }
    if (WallAhead(h, dir)) {
        intent.jump = FullJump;
        return;
    }
    if (h.riding) {
        Ride(h, dir, intent);
        return;
    }
    if (intent.drop) return;
    const float speed = std::max(h.vx * dir, 0.0f);
    const float soon = 2 * std::max(speed, 2.0f);
    if (EdgeWithin(h, dir, soon)) {
        if (!Predict(dir, JumpPlan::Now).water) {
            intent.jump = FullJump;
        } else if (Predict(dir, JumpPlan::Never).water) {
            HoldBack(h, dir, intent);
        }
        return;
    }
    // Far enough from the edge to stop yet: run on only if some way over it stays dry.
    const float stopping = soon + speed + speed * speed / 4;
    if (EdgeWithin(h, dir, stopping) && Predict(dir, JumpPlan::AtEdge).water &&
        Predict(dir, JumpPlan::Never).water) {
        HoldBack(h, dir, intent);
    }
}

// ---- Enemies, pickups and the boss ----

bool Harmless(const ObjectSlot& slot) {
    return slot.State == StateFrozen || slot.State == StateSquashed || slot.State < 0;
}
bool IsThreat(const ObjectSlot& slot) {
    if (slot.Kind == KindDrip) return true;
    return slot.Kind >= 1 && slot.Kind <= 99 && !Harmless(slot);
}
// The middle of an object as drawn: the larger ones are lifted to stand on their floor.
float MiddleY(const ObjectSlot& slot) { return slot.Y - 32.0f * (ObjectSize(slot) - 1); }

bool InBand(const ObjectSlot& slot, float y, float band) {
    return std::fabs(MiddleY(slot) - y) < band + 32.0f * (ObjectSize(slot) - 1);
}

// Enemies ahead: thrown at when a weapon is in hand and they are in its reach (unless the weapons
// are kept for the boss), stomped when they are the stomping kind, jumped over otherwise; a drip
// about to land in front makes him wait.
void ReadEnemies(const Hero& h, bool throwAtThem, Intent& intent) {
    const int dir = PlayerFacing;
    for (const ObjectSlot& slot : ObjectSlots) {
        if (!IsThreat(slot) || slot.State == StateBoss) continue;
        const float ahead = (slot.X - h.x) * dir;
        if (ahead < -24) continue;
        if (slot.Kind == KindDrip) {
            if (ahead < 96 && slot.Y < h.y && slot.Y > h.y - 256) {
                intent.move = 0;
                intent.waiting = true;
            }
            continue;
        }
        const int weapon = HeldWeapon;
        if (throwAtThem && weapon >= 1 && weapon <= 3 && ahead > 40 && ahead < ThrowReach[weapon] &&
            InBand(slot, h.y - 6, ThrowBand[weapon])) {
            intent.throwNow = true;
            continue;
        }
        if (!h.standing || !InBand(slot, h.y, 40)) continue;
        if (slot.Kind == StompKind && ahead > StompNear && ahead < StompFar) {
            intent.jump = std::max(intent.jump, Hop);
        } else if (ahead < AvoidDistance && intent.jump == 0) {
            intent.jump = FullJump;
        }
    }
}

// A captive sphere close by is worth a detour: he goes to it and jumps if it floats above him.
void ReadCaptives(const Hero& h, Intent& intent) {
    for (const ObjectSlot& slot : ObjectSlots) {
        if (slot.Kind != KindCaptiveSphere) continue;
        const float dx = slot.X - h.x;
        if (std::fabs(dx) > 160 || slot.Y > h.y + 64 || slot.Y < h.y - 64.0f * JumpRows) continue;
        if (std::fabs(dx) > 16) intent.move = Sign(dx);
        if (h.standing && slot.Y < h.y - 32 && std::fabs(dx) < 96) intent.jump = FullJump;
        return;
    }
}

int BossSlot() {
    for (int s = 0; s < ObjectSlotCount; ++s) {
        if (ObjectSlots[s].Kind > 0 && ObjectSlots[s].State == StateBoss) return s;
    }
    return -1;
}

// Whether the boss can hurt him at (x, y) before he gets out of its way. It leaps straight up
// from where it stands and comes down again, a picture four cells wide: anywhere within BossNear
// of it across is in its way, unless it is so high above that he could run out from under it
// before it comes down, or so far below that its leap falls short.
bool BossThreatens(const ObjectSlot& boss, float x, float y) {
    const float across = std::fabs(boss.X - x);
    if (across >= BossNear) return false;
    const float half = 32.0f * ObjectSize(boss);
    float middle = MiddleY(boss), vy = boss.VY;
    if (middle - half > y + 32) {
        // Below him: its leap reaches him unless it falls short, or it is resting and a long way
        // yet from the crouch its leaps start from.
        const bool leapFarOff = Autoplayer.BossResting && boss.Anim < BossCrouch - 4;
        return !leapFarOff && middle - half - BossLeap < y + 32;
    }
    const float wayOut = (BossNear - across) / 10 + 8;
    for (int t = 0; t < wayOut; ++t) {
        if (middle + half > y - 32) return true;
        vy = std::min(vy + BossGravity, BossTerminal);
        middle += vy;
    }
    return false;
}

// The hero's feet rest a little below the middle of the cell he stands in.
float StandingY(int row) { return static_cast<float>(CellSize * row + MapTop + 8); }

// A weapon thrown now would meet the boss: the flower star flies straight, so the boss must be
// level with him; ice grass and spheres fall, so anything not far above him will do.
bool BossInLine(const Hero& h, const ObjectSlot& boss, int weapon) {
    const float below = MiddleY(boss) - (h.y - 6), half = 32.0f * ObjectSize(boss);
    return weapon == 1 ? std::fabs(below) < half + 16 : below > -half - 64;
}

// The nearest weapon pickup on screen that is not under the boss, by a walk plus a climb; false
// when there is none.
bool NearestWeapon(const Hero& h, const ObjectSlot& boss, int& row, int& column) {
    // He takes a pickup within 40 pixels, and the screen's edges hold him in.
    const float left = CameraTargetX + 4 - 36, right = CameraTargetX + VirtualWidth - 4 + 36;
    const int first = std::max(0, ColumnOf(left - 32) + 1);
    const int last = std::min(MapColumns - 1, ColumnOf(right - 32));
    float best = 1e9f;
    for (int c = first; c <= last; ++c) {
        for (int r = 0; r <= 13; ++r) {
            const int code = Cell(r, c);
            if (code < TileFlowerStar || code > TileSphere) continue;
            if (BossThreatens(boss, 64.0f * c, StandingY(r))) continue;
            // Below him it takes a fall through a gap; above, a jump that reaches it.
            const int climb = h.row - r;
            if (climb > JumpRows) continue;
            const float cost = std::fabs(64.0f * c - h.x) + 96.0f * std::abs(climb);
            if (cost < best) {
                best = cost;
                row = r;
                column = c;
            }
        }
    }
    return best < 1e9f;
}

// The way down from his floor toward (`row`, `column`): to the gap in his floor (or the ladder
// rungs, which Down lets him through) nearest that column on screen and out of the boss's way,
// chosen by where he is headed so that he keeps to it.
void WayDown(const Hero& h, const ObjectSlot& boss, int row, int column, Intent& intent) {
    const int first = ColumnOf(CameraTargetX + 4),
              last = ColumnOf(CameraTargetX + VirtualWidth - 4);
    int best = -1;
    for (int c = first; c <= last; ++c) {
        const bool through = !FloorAt(h.floorRow, c) || Cell(h.floorRow, c) == TileRung;
        if (!through || WallAt(h.row, c) || BossThreatens(boss, 64.0f * c, h.y)) continue;
        if (best < 0 || std::abs(c - column) < std::abs(best - column)) best = c;
    }
    if (best < 0) return;
    const float toGap = 64.0f * best - h.x;
    if (std::fabs(toGap) > 8) intent.move = Sign(toGap);
    intent.drop = true;
    intent.down = h.column == best;
    // Down stays held through the fall: let go over a rung and the rung holds him again.
    if (intent.down) Autoplayer.DropToRow = row;
}

// The boss battle: out from under the boss first; with a weapon, face it from a distance and
// throw when the weapon would meet it; without one, fetch the nearest pickup out of its way (its
// ground pound scatters them about it), or wait beside it for the next ones.
void FightBoss(const Hero& h, const ObjectSlot& boss, Intent& intent) {
    const float dx = boss.X - h.x;
    const int toward = Sign(dx);
    const float distance = std::fabs(dx);
    const int weapon = HeldWeapon;
    int row = 0, column = 0;
    bool turning = false;
    intent.move = 0;
    if (BossThreatens(boss, h.x, h.y)) {
        intent.move = -toward;
    } else if (weapon >= 1 && weapon <= 3) {
        if (distance > BossFar) {
            intent.move = toward;
        } else if (PlayerFacing != toward) {
            // Turning to face it takes a press toward it, which carries him a little its way:
            // room for that first.
            turning = true;
            intent.move = distance < BossNear + TurnRoom ? -toward : toward;
        } else if (BossInLine(h, boss, weapon)) {
            intent.throwNow = true;
        }
    } else if (NearestWeapon(h, boss, row, column)) {
        const float toPickup = 64.0f * column - h.x;
        if (row > h.row && h.standing) {
            WayDown(h, boss, row, column, intent);
        } else {
            if (std::fabs(toPickup) > 16) intent.move = Sign(toPickup);
            if (row < h.row && std::fabs(toPickup) < 128 && h.standing) intent.jump = FullJump;
        }
    } else {
        // Nothing to fetch: wait just out of its way at the height it stands at, where its next
        // leap scatters pickups.
        const float spot = boss.X - toward * (BossNear + 32);
        if (h.standing && Autoplayer.BossRow > h.floorRow) {
            WayDown(h, boss, Autoplayer.BossRow - 1, ColumnOf(spot), intent);
        } else if (std::fabs(spot - h.x) > 24) {
            intent.move = Sign(spot - h.x);
        }
    }
    // Falling from a drop through rungs, Down stays held until he is down at the row he went for.
    if (h.standing) {
        if (!intent.down) Autoplayer.DropToRow = 0;
    } else if (h.row < Autoplayer.DropToRow) {
        intent.down = true;
    }
    if (intent.move != 0) ReadMap(h, intent.move, intent);
    // No room to be had (a wall or an edge behind him): he turns where he stands.
    if (turning && (intent.move != -toward || intent.jump > 0)) {
        intent.move = toward;
        intent.jump = 0;
    }
    // Never a step in under it (a press that only turns him to face it is no step).
    const float step = std::max(std::fabs(h.vx), 1.0f) + 8;
    if (intent.move == toward && PlayerFacing == toward &&
        BossThreatens(boss, h.x + toward * step, h.y)) {
        intent.move = 0;
    }
}

// ---- Getting unstuck ----

void StartEscape(const Hero& h) {
    AutoplayerState& a = Autoplayer;
    if (a.Escapes == 0) a.EscapeFromX = a.BestX;
    a.EscapeKind = a.Escapes % EscapeKinds;
    a.EscapeFrames = EscapeLengths[a.EscapeKind];
    a.EscapeColumn = h.column;
    ++a.Escapes;
    a.StuckFrames = 0;
    LogLine("Autoplay : stuck at column " + std::to_string(h.column) + " row " +
            std::to_string(h.row) + " in frame " + std::to_string(FrameNumber) + ", escape " +
            std::to_string(a.Escapes));
}

// Progress is a new furthest X. Without any for a while (or at once, when a wall ahead has a
// ceiling over the place to jump from) he tries an escape.
void WatchProgress(const Hero& h) {
    AutoplayerState& a = Autoplayer;
    if (h.x > a.BestX + 1) {
        a.BestX = h.x;
        a.StuckFrames = 0;
        if (h.x > a.EscapeFromX + CellSize) a.Escapes = 0;
    } else if (a.EscapeFrames == 0 && (!a.Waiting || FrameNumber % SlowCount == 0)) {
        ++a.StuckFrames;
    }
    if (a.EscapeFrames == 0 && (a.StuckFrames >= StuckLimit || BoxedIn(h, 1))) StartEscape(h);
}

// The escapes, in turn: back off to open sky a few columns behind and jump into the run back
// (twice, the second further), drop through ladder rungs with Down, or hop in place.
void Escape(const Hero& h, Intent& intent) {
    AutoplayerState& a = Autoplayer;
    --a.EscapeFrames;
    intent = Intent{};
    switch (a.EscapeKind) {
        case EscapeRunUp:
        case EscapeLongRunUp: {
            // Back to open sky, a stop, then a jump with Right held all through the rise: he
            // drifts forward as he rises and is at full height by the time he is back.
            // The screen's left edge ends any run-up.
            const bool atEdge = h.x < CameraTargetX + 12;
            const bool farEnough = a.EscapeColumn - h.column >= RunUpColumns[a.EscapeKind];
            intent.run = false;
            if (!atEdge && (!farEnough || !OpenAbove(h) || !h.standing)) {
                intent.move = -1;
            } else if (std::fabs(h.vx) > 1 || !h.standing) {
                intent.move = 0;
            } else {
                intent.move = 1;
                intent.jump = FullJump;
                a.EscapeFrames = 0;
            }
            break;
        }
        case EscapeDrop: intent.down = true; break;
        default:
            intent.move = 0;
            if (h.standing) intent.jump = FullJump;
            break;
    }
}

// ---- Controls ----

bool Held(int control) { return (Autoplayer.Controls & ControlBit(control)) != 0; }

// The intent as held controls, minding the latches: a throw is a press of a button that was up,
// and a jump needs the button let go since the last one.
int Compose(const Intent& intent) {
    AutoplayerState& a = Autoplayer;
    int controls = 0;
    if (intent.move < 0) controls |= ControlBit(ControlLeft);
    if (intent.move > 0) controls |= ControlBit(ControlRight);
    if (intent.down) controls |= ControlBit(ControlDownKey);

    // The Run setting says which button runs: 0 button 3, 1 the throw button, else none.
    const int runSetting = Settings[SettingRun];
    bool throwButton = intent.run && runSetting == 1;
    if (intent.run && runSetting == 0) controls |= ControlBit(ControlButton3);
    if (a.ThrowStep == 0 && intent.throwNow) a.ThrowStep = Held(ControlButton1) ? 1 : 2;
    if (a.ThrowStep == 1) {
        throwButton = false;
        a.ThrowStep = 2;
    } else if (a.ThrowStep == 2) {
        throwButton = true;
        a.ThrowStep = 0;
    }
    if (throwButton) controls |= ControlBit(ControlButton1);

    // The rise ended early (a ceiling) or never began: let go.
    if (a.JumpHold > 0 && Held(ControlButton2) && JumpPhase == 0) a.JumpHold = 0;
    if (a.JumpHold == 0 && intent.jump > 0 && !Held(ControlButton2)) a.JumpHold = intent.jump;
    if (a.JumpHold > 0) {
        controls |= ControlBit(ControlButton2);
        --a.JumpHold;
    }
    a.Waiting = intent.waiting;
    return controls;
}

// A level's first frame starts the autoplayer afresh; the frame its end is reached goes into the
// log.
void NoteLevel(const Hero& h) {
    AutoplayerState& a = Autoplayer;
    if (LevelIntroTimer == FirstIntroFrame && LevelEndTimer == 0) {
        ResetAutoplayer();
        a.Lives = Lives;
        a.LevelStartFrame = FrameNumber;
        a.BestX = h.x;
    }
    if (Lives < a.Lives) {
        LogLine("Autoplay : a life lost at column " + std::to_string(h.column) + " in frame " +
                std::to_string(FrameNumber));
    }
    a.Lives = Lives;
    // The boss was in battle and is not seen in this frame's pass: it is gone.
    if (BossActive == 1 && BossSeen == 0 && !a.BossDefeatNoted) {
        a.BossDefeatNoted = true;
        LogLine("Autoplay : difficulty " + std::to_string(GameDifficulty) + " level " +
                std::to_string(LevelNumber) + " boss defeated at frame " +
                std::to_string(FrameNumber) + ", " +
                std::to_string(FrameNumber - a.LevelStartFrame) + " frames after it began");
    }
    if (GameEnding != 0 && !a.GameEndNoted) {
        a.GameEndNoted = true;
        static const char* const Ends[] = {"", "completed", "out of lives", "quit"};
        LogLine("Autoplay : game " + std::string(Ends[std::clamp(GameEndState, 0, 3)]) +
                " at frame " + std::to_string(FrameNumber) + ", score " + std::to_string(Score));
    }
    if (LevelEndTimer > 0 && !a.EndNoted) {
        a.EndNoted = true;
        LogLine("Autoplay : difficulty " + std::to_string(GameDifficulty) + " level " +
                std::to_string(LevelNumber) + " ended at frame " + std::to_string(FrameNumber) +
                ", " + std::to_string(FrameNumber - a.LevelStartFrame) +
                " frames after it began, lives lost " +
                std::to_string(LevelCounters[CountLivesLost]));
    }
}

}  // namespace

void ResetAutoplayer() {
    Autoplayer = AutoplayerState{};
    PieceCount = 0;
}

int AutoplayChoice() {
    const Hero h = SeeHero();
    NoteLevel(h);
    AutoplayerState& a = Autoplayer;
    const bool playing = LevelIntroTimer < 1 && LevelEndTimer == 0 && GameEnding == 0 && Lives > 0;
    if (!playing) {
        // Hands off: nothing held, nothing under way; but a continue on offer once the game is
        // over is taken, as a player with all the letters would.
        a.Controls = a.JumpHold = a.ThrowStep = a.EscapeFrames = 0;
        a.BestX = h.x;
        if (GameEndState == 2 && LetterBits == AllLetters && GameEndCounter > ContinueAfter) {
            a.Controls = ControlBit(ControlRight);
            LogLine("Autoplay : continue taken at frame " + std::to_string(FrameNumber));
        }
        return a.Controls;
    }

    GatherPieces(h.x);
    Intent intent;
    const int boss = BossSlot();
    // The floor the boss rests on: the row under it while it has not moved since last frame.
    if (boss >= 0) {
        const float bossY = ObjectSlots[boss].Y;
        a.BossResting = bossY == a.BossY;
        if (a.BossResting) a.BossRow = RowOf(bossY) + 1;
        a.BossY = bossY;
    }
    if (boss >= 0 && (BossSeen == 1 || BossActive != 0)) {
        FightBoss(h, ObjectSlots[boss], intent);
        ReadEnemies(h, false, intent);
    } else {
        WatchProgress(h);
        if (a.EscapeFrames > 0) {
            Escape(h, intent);
        } else {
            ReadMap(h, 1, intent);
            ReadEnemies(h, BossTriggerColumn - h.column > KeepWeaponsColumns, intent);
            ReadCaptives(h, intent);
        }
    }
    a.Controls = Compose(intent);
    return a.Controls;
}

void AutoplayerStep() {
    if (!AutoplayOn) return;
    AutoplayControls = AutoplayChoice();
}
