/*
 * Visits the map cells around the camera once a frame and acts on the code stored in each.
 * RunCellPass advances the tick, resets the draw state and picks the columns; VisitCell then
 * drips, draws, collects and fires triggers, in that order. MapTiles is both the input and the
 * memory of the pass: a taken pickup becomes 0, and a fired platform trigger holds a raised code
 * until it is far enough off screen to be armed again.
 */
#include "gameplay/cell_pass.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_effects.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/random_source.h"
#include "gameplay/game_state.h"
#include "gameplay/object_slots.h"
#include "gameplay/object_spawn.h"
#include "scores/counters.h"
#include "world/level_builder.h"
#include "world/tile_map.h"

int FrameTick320 = 0;

namespace {

constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;
constexpr int TileSheet = 3, ItemSheet = 2;
constexpr int TriggerWindow = 180;  // platforms are laid and re-armed this far beyond the screen
constexpr int PickupReach = 40;
constexpr int FiredPlatform = 20;  // a fired platform trigger's code is raised by this

float Sine(float degrees) { return std::sin(degrees * DegreesToRadians); }
float Cosine(float degrees) { return std::cos(degrees * DegreesToRadians); }

bool IsLetter(int code) { return code >= TileLetter && code <= TileLetter + 5; }

// Codes 1 to 49 show frame code - 1 of the tile sheet, and 201 to 299 show frame code - 201 of the
// item sheet. Any other code, such as an empty cell, draws nothing.
void DrawCell(int code, int row, int column) {
    const float x = static_cast<float>(64 * column) - CameraX;
    const float y = static_cast<float>(64 * row + MapTop);
    if (code >= 1 && code <= 49) {
        const bool lifted = code == 1 || code == 2 || code == 11 || code == 12 || code >= 21;
        DrawSprite(TileSheet, x, y - (lifted ? 8 : 0), code - 1);
    } else if (code >= 201 && code <= 299) {
        const float clock = static_cast<float>(AnimClock);
        // The column shifts the phase by 7 degrees per cell, so neighbouring water cells bob one
        // after another as a wave.
        if (code == TileWater) {
            DrawSprite(ItemSheet, x, y - 40 + 8 * Cosine(clock + 7 * column), code - 201);
        } else if (code == TileApple) {
            DrawSprite(ItemSheet, x - 3 * Sine(clock + 12 * column - 25 * row),
                       y + 6 * Cosine(2 * clock + 16 * column + 20 * row), code - 201);
        } else {
            DrawSprite(ItemSheet, x, y, code - 201);
        }
    }
}

// The hero takes what lies in a cell near him, whether he stands or flies past it.
void CollectPickup(int code, int row, int column) {
    const int cell = MapIndex(row, column);
    const float x = static_cast<float>(64 * column);
    const float y = static_cast<float>(64 * row + MapTop);
    const float colour = static_cast<float>(MapColours[cell]);
    if (code >= TileFlowerStar && code <= TileSphere) {
        // Returning here skips the clearing at the end, so the weapon stays in its cell while the
        // hero already holds one.
        if (HeldWeapon != 0) return;
        HeldWeapon = code - 200;
        WeaponColour = MapColours[cell];
        WeaponHueA = 3 * column;
        WeaponHueB = 2 * row;
        PopupAtHero(5);
        BurstRing(x, y, colour, 8, 1);
        PlaySfxVaried(SfxWeaponPickup, 1);
    } else if (code == TileApple) {
        PopupAtHero(10);
        BurstRing(x, y, colour, 2, 8);
        PlaySfxVaried(SfxApple, 1);
        // Hat 7 doubles only the apples held; both counters below still go up by one.
        Apples += HatId == 7 ? 2 : 1;
        CountEvent(CountApples, 1);
        CountLifetime(166, 1);
    } else if (IsLetter(code)) {
        PopupAtHero(25);
        BurstRing(x, y, colour, 2, 8);
        PlaySfxVaried(SfxLetter, 1);
        CountEvent(CountLetters, 1);
        // A second board of a letter already taken scores but adds no progress.
        LetterBits |= 1 << (code - TileLetter);
    } else {
        // Other item codes, water among them, are scenery and must stay in the map.
        return;
    }
    MapTiles[cell] = 0;
    MapColours[cell] = 0;
}

// Lays the pieces of a platform trigger: rightward from a cell on screen, leftward (away from the
// screen) from one left of it.
void LayPlatform(int code, int row, int column, float screenX) {
    const int cell = MapIndex(row, column);
    const int direction = screenX >= 0 ? 1 : -1;
    const float speed = -3 * EnemySpeed;
    if (code < TileLiftPlatform) {
        // The distance from the base code is the length of the platform: TileSlidingPlatform + 3
        // lays three pieces, 64 apart.
        const int pieces = code - TileSlidingPlatform;
        // Drawn once and shared, so the pieces keep their spacing. The limits are centred on each
        // piece's place without the offset, which leaves all of them equally far from their own
        // turning points.
        const int offset = RandomInt(-120, 120);
        for (int i = 1; i <= pieces; ++i) {
            const float x = static_cast<float>(64 * column - 8 + direction * 64 * (i - 1));
            SpawnPlatformPiece(KindSlidingPiece, x + offset,
                               static_cast<float>(64 * row + MapTop - 4), speed, 0,
                               BehaviourSliding, x - 256, x + 256, MapColours[cell]);
        }
    } else {
        const int pieces = code - TileLiftPlatform;
        // The travel is a multiple of 32 each way, then cut to stay 32 inside the top and bottom
        // of the screen. With y at 100 and a half travel of 128, low would be -28 and becomes 32.
        const int halfTravel = 32 * RandomInt(2, 8);
        const float y = static_cast<float>(64 * row + MapTop);
        const float low = std::max(y - halfTravel, 32.0f);
        const float high = std::min(y + halfTravel, static_cast<float>(VirtualHeight - 32));
        for (int i = 1; i <= pieces; ++i) {
            const float x = static_cast<float>(64 * column - 8 + direction * 64 * (i - 1));
            SpawnPlatformPiece(KindLiftPiece, x, y, 0, speed, BehaviourLift, low, high,
                               MapColours[cell]);
        }
    }
    // Marks the trigger as fired so that it lays its platform once. TileLiftPlatform + 3 becomes +
    // 23, which fails the laying test in VisitCell but passes the one for arming again.
    MapTiles[cell] = code + FiredPlatform;
}

// Kind and state of an enemy trigger, or false for any other code.
bool EnemyTrigger(int code, int& kind, int& state) {
    struct Range {
        int base, state;
    };
    static constexpr Range Ranges[] = {{TileEnemyTrigger, 0},
                                       {TileBossTrigger, 15},
                                       {TileGiantTrigger, 10},
                                       {TileGiantTrigger + 100, 11},
                                       {TileGiantTrigger + 200, 12}};
    for (const Range& range : Ranges) {
        if (code > range.base && code < range.base + 100) {
            kind = code - range.base;
            state = range.state;
            return true;
        }
    }
    return false;
}

void VisitCell(int row, int column) {
    const int cell = MapIndex(row, column);
    const float screenX = static_cast<float>(64 * column) - CameraX;
    const float screenY = static_cast<float>(64 * row + MapTop);
    int code = MapTiles[cell];

    // Spreads the drips over time by position: column 10, row 3 gives 467 % 270 = 197, so that
    // brick drips at tick 197. Ticks 270 to 320 wrap to 0 to 50, so cells with those remainders
    // drip twice in a cycle.
    if (code == 42 && DripFlag == 1 && (column * 41 + row * 19) % 270 == FrameTick320 % 270) {
        PlaySfxVaried(SfxDrip, static_cast<float>(RandomRange(0.8, 1.2)));
        SpawnDrip(static_cast<float>(64 * column), static_cast<float>(64 * row + 32));
    }

    DrawCell(code, row, column);

    if (code >= 201 && code <= 299 && std::fabs(screenX - PlayerScreenX) < PickupReach &&
        std::fabs(screenY - PlayerScreenY) < PickupReach) {
        CollectPickup(code, row, column);
        // Collecting may have cleared the cell, so the trigger tests below need the code read
        // afresh.
        code = MapTiles[cell];
    }

    const bool nearScreen = screenX > -TriggerWindow && screenX < VirtualWidth + TriggerWindow;
    if (code > TileSlidingPlatform && code < TileLiftPlatform + 10 && code != TileLiftPlatform &&
        nearScreen) {
        LayPlatform(code, row, column, screenX);
    } else if (code > TileLiftPlatform + 10 && code < TileLiftPlatform + 30 &&
               (screenX < -TriggerWindow || screenX > VirtualWidth + TriggerWindow)) {
        // Restores the code the trigger had before it fired, so coming back lays the platform
        // anew. This happens only outside the window in which laying is allowed, so a trigger
        // cannot fire and be armed again over and over in view.
        MapTiles[cell] = code - FiredPlatform;
    }

    int kind = 0, state = 0;
    // Only the right side is limited here; on the left, the first column visited by RunCellPass
    // sets the reach.
    if (screenX < VirtualWidth + TriggerWindow && EnemyTrigger(code, kind, state)) {
        SpawnEnemy(column, row, kind, state, 1, 0);
    }
}

}  // namespace

void ResetCellPass() { FrameTick320 = 0; }

void RunCellPass() {
    FrameTick320 = FrameTick320 >= 320 ? 0 : FrameTick320 + 1;
    // The stars before us leave their rotation behind; cells are drawn upright and unscaled.
    ResetDrawState();
    // Starts two columns left of the camera's own. That column lies 128 to just under 192 left of
    // the screen edge, so a platform trigger there can pass the 180 line and be armed again before
    // it drops out of the pass. With CameraX at 640 the columns are 8 to 38; near the ends of the
    // map both are clamped to valid columns.
    const int first = static_cast<int>(CameraX / 64 - 2);
    const int last = std::clamp(first + 30, 0, MapColumns - 1);
    for (int column = std::clamp(first, 0, MapColumns - 1); column <= last; ++column) {
        for (int row = 0; row <= 14; ++row) VisitCell(row, column);
    }
}
