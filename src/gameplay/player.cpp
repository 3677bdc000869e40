#include "gameplay/player.h"

#include <algorithm>
#include <cmath>

#include "audio/music_player.h"
#include "audio/sound_effects.h"
#include "engine/assets.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/palette.h"
#include "engine/random_source.h"
#include "engine/settings.h"
#include "gameplay/game_state.h"
#include "gameplay/object_slots.h"
#include "gameplay/object_spawn.h"
#include "input/controls.h"
#include "platform/play_math.h"
#include "scores/counters.h"
#include "world/level_builder.h"
#include "world/tile_map.h"

namespace {

constexpr double DegreesToRadians = 3.14159265358979323846 / 180.0;

// Rise heights: a plain jump, one started at a run, off a spring, off a stomped enemy.
constexpr float RiseHeight = 13.15f;
constexpr float FastRiseHeight = 17;
constexpr float SpringRiseHeight = 32;
constexpr float BounceRiseHeight = 22;
constexpr float FastJumpSpeed = 10;  // a jump started faster than this rises higher

constexpr float Acceleration = 0.8f;
constexpr float Friction = 1.2f;
constexpr float TopSpeedStep = 0.4f;
constexpr float Gravity = 1.5f;
constexpr float LowestFallSpeed = 2;
constexpr float FastestFallSpeed = 16;

constexpr int StandingFrames = 5;  // GroundFrames on landing; the coyote frames count down from it
constexpr int CrumbleHover = 16;   // GroundFrames over a crumbled platform: he hangs a moment
constexpr int SafeFrames = 300;
constexpr float DropInY = -100;  // dropping in again from the top of the screen
constexpr float OffScreenY = -200;

constexpr int HatAirJump = 2, HatDropThrough = 3, HatSafety = 8, HatFloaty = 9;
constexpr int HatTimerFrozen = 1600;  // a timer this high does not run down
constexpr int HatWeaponCost = 60;

constexpr int ShardColour = 6;
constexpr float BeamTallest = 4;  // screens
constexpr float SpriteCell = 64;  // the hero's picture is a 64-pixel cell

int Tile(int row, int column) { return MapTiles[MapIndex(row, column)]; }
bool InsideMap(int row, int column) {
    return row >= 0 && row < MapRows && column >= 0 && column < MapColumns;
}
// The y his feet rest at on a floor in `row`.
float FloorY(int row) { return static_cast<float>(CellSize * row + MapTop - 56); }

// The weapon a worn hat keeps putting in an empty hand, or 0.
int HatWeapon(int hat) {
    if (hat == 1) return 3;
    if (hat == 5 || hat == 6) return 1;
    return 0;
}

void ReadRunSetting(const HeroInput& input) {
    const float walking = 10 * EnemySpeed, running = 16 * EnemySpeed;
    const int setting = Settings[SettingRun];
    if (setting == 1 || setting == 0) {
        const bool runHeld = setting == 1 ? input.Button1 : input.Button3;
        TopSpeed += runHeld ? TopSpeedStep : -TopSpeedStep;
    } else {
        TopSpeed = walking;
    }
    TopSpeed = std::clamp(TopSpeed, walking, running);
}

void Throw() {
    if (HeldWeapon < 1 || HeldWeapon > 3) return;
    const int s = AllocateSlot();
    if (s < 0) return;  // the table is full: the weapon stays in hand
    PlaySfxVaried(SfxThrow, 1);
    CountEvent(CountThrown, 1);
    const float facing = static_cast<float>(PlayerFacing);
    ObjectSlot& slot = ObjectSlots[s];
    slot = ObjectSlot{};
    slot.Kind = static_cast<float>(150 + HeldWeapon);
    slot.X = PlayerX - 12 * facing;
    slot.Y = PlayerY - 26;
    slot.Spin = 6;
    slot.Fade = 1;
    slot.Hits = 20;
    slot.Colour = static_cast<float>(WeaponColour);
    slot.HueA = static_cast<float>(WeaponHueA);
    slot.HueB = static_cast<float>(WeaponHueB);
    switch (HeldWeapon) {
        case 1:
            slot.VX = facing * 18 * EnemySpeed;
            slot.Y = PlayerY - 6;
            slot.Behaviour = 0;
            slot.State = StateNoAnimation;
            CountLifetime(203, 1);
            break;
        case 2:
            slot.VX = facing * 6 * EnemySpeed;
            slot.VY = JumpPhase > 0 ? -14.0f : -8.0f;
            slot.Spin = 4;
            slot.Behaviour = 3;
            CountLifetime(205, 1);
            break;
        default:
            slot.VX = facing * 12 * EnemySpeed;
            slot.VY = JumpPhase > 0 ? -32.0f : -12.0f;
            slot.Behaviour = 1;
            CountLifetime(207, 1);
            break;
    }
    ThrowLatch = 1;
    HeldWeapon = 0;
}

void Rise(bool jumpHeld) {
    StepClock = 4;
    PlayerVY = 0;
    GroundFrames = 0;
    JumpPhase += 1;
    float height = std::fabs(JumpSpeedX) > FastJumpSpeed ? FastRiseHeight : RiseHeight;
    if (SpringBoost > 0) height = SpringRiseHeight;
    if (SpringBoost < 0) height = BounceRiseHeight;
    PlayerY -= height * static_cast<float>(platform::PlayCosine(3.5 * JumpPhase * DegreesToRadians));
    // Letting go early burns through the rise three times as fast: a short hop.
    if (!jumpHeld && SpringBoost == 0) JumpPhase += 2;
    if (3.5f * JumpPhase > 90) JumpPhase = 0;
}

void Crumble(int row, int column, int heroColumn) {
    PlaySfx(SfxCrumble, 1, 1, 0);
    PopupAt(25, static_cast<float>(CellSize * column), static_cast<float>(CellSize * row + MapTop));
    GroundFrames = CrumbleHover;
    SpawnFallingFloor(column, row, heroColumn);
    MapTiles[MapIndex(row, column)] = TileEmpty;
}

void DrawRing(int frame, float scale, float r, float g, float b) {
    SetBlendKind(3);
    SetDrawColour(r, g, b, 1);
    SetDrawRotation(0);
    SetDrawScale(scale);
    DrawBudgeted(ArcSheet, static_cast<int>(PlayerX - CameraX), static_cast<int>(PlayerY), frame,
                 LayerGlow);
}

}  // namespace

HeroInput ReadHeroInput() {
    HeroInput input;
    input.Up = ControlDown(ControlUp);
    input.Left = ControlDown(ControlLeft);
    input.Right = ControlDown(ControlRight);
    input.Down = ControlDown(ControlDownKey);
    input.Button1 = ControlDown(ControlButton1);
    input.Button2 = ControlDown(ControlButton2);
    input.Button3 = ControlDown(ControlButton3);
    return input;
}

void PlayerStep() {
    MoveHero(ReadHeroInput());
    TickLevelIntro();
    DrawHero();
}

void MoveHero(const HeroInput& input) {
    // What the floor questions below ask of the hero.
    DownHeld = input.Down;
    DropHatWorn = HatId == HatDropThrough;
    const bool jumpHeld = input.Button2 || input.Up;
    const bool playing = LevelIntroTimer < 1 && LevelEndTimer == 0;
    if (HatId == HatSafety) SafeTimer = SafeFrames;

    // Running: accelerate toward the held side, friction on the side let go.
    if (!input.Left && !input.Right) StepClock = 0;
    if (playing) {
        if (input.Left) {
            if (PlayerVX == 0) StepClock = 4;
            PlayerVX -= Acceleration;
            PlayerFacing = -1;
        }
        if (input.Right) {
            if (PlayerVX == 0) StepClock = 4;
            PlayerVX += Acceleration;
            PlayerFacing = 1;
        }
    }
    if (!input.Left && PlayerVX < 0) PlayerVX = std::min(0.0f, PlayerVX + Friction);
    if (!input.Right && PlayerVX > 0) PlayerVX = std::max(0.0f, PlayerVX - Friction);
    ReadRunSetting(input);

    // Hats that keep the hand full.
    const int granted = HatWeapon(HatId);
    if (HeldWeapon == 0 && granted > 0) {
        HeldWeapon = granted;
        WeaponColour = RandomPaletteColour();
        WeaponHueA = RandomInt(360, 1);
        WeaponHueB = RandomInt(360, 1);
        HatTimer -= HatWeaponCost;
    }

    // Throwing: one throw per press; a press with an empty hand is used up too.
    if (!input.Button1) {
        ThrowLatch = 0;
    } else if (ThrowLatch == 0) {
        if (HeldWeapon == 0) {
            ThrowLatch = 1;
        } else if (playing) {
            Throw();
        }
    }

    // The rise of a jump.
    if (!jumpHeld) JumpLatch = 0;
    if (JumpPhase > 0) Rise(jumpHeld);
    if (SpringBoost > 0) SpringBoost -= 1;
    if (SpringBoost < 0) SpringBoost += 1;

    // Falling.
    if (GroundFrames < 6) {
        PlayerY += PlayerVY;
    } else {
        PlayerVY = 0;
    }
    PlayerVY = std::max(PlayerVY, LowestFallSpeed);
    if (GroundFrames < 1 && JumpPhase == 0) {
        StepClock = 4;
        GroundFrames = 0;
        if (HatId != HatFloaty) PlayerVY += Gravity;
        PlayerVY = std::min(PlayerVY, FastestFallSpeed);
    }

    // His cell, and falling out of the bottom: back in from the top, over water at a cost.
    const int column = static_cast<int>((PlayerX + 32) / CellSize);
    const int row = static_cast<int>((PlayerY - MapTop) / CellSize);
    if (row > 13) {
        PlayerY = DropInY;
        FallCount += 1;
        if (column >= 0 && column < MapColumns && Tile(14, column) == TileWater) {
            LoseLife(DeathByWater);
        }
    }

    // Against the map: ceilings, walls, and the floors he may land on.
    float floorBelow = static_cast<float>(MapTop + 1160);
    float floorHere = floorBelow;
    if (column >= 0 && column < MapColumns && row >= 0 && row < 14) {
        const float inCell = std::fmod(PlayerY - MapTop, static_cast<float>(CellSize));
        const float across = std::fmod(PlayerX + 32, static_cast<float>(CellSize));
        bool ceilingHit = false;
        if (JumpPhase > 0 && row > 1) {
            if (IsCeiling(Tile(row - 1, column)) && inCell < 16) {
                JumpPhase = 0;
                PlayerY = static_cast<float>(CellSize * row + MapTop);
                ceilingHit = true;
            }
            if (IsCeiling(Tile(row, column)) && inCell > 30) {
                JumpPhase = 0;
                PlayerY = static_cast<float>(CellSize * (row + 1) + MapTop);
                ceilingHit = true;
            }
        }
        bool crushed = false;
        if (!ceilingHit) {
            const int wallRows = inCell > 8 ? 2 : 1;
            for (int wallRow = row; wallRow < row + wallRows; ++wallRow) {
                if (column > 0 && IsWall(Tile(wallRow, column - 1), 1) && across < 32) {
                    PlayerX = static_cast<float>(CellSize * column);
                    if (PlayerX - CameraX < 14) crushed = true;
                }
                if (column < MapColumns - 1 && IsWall(Tile(wallRow, column + 1), 1) &&
                    across > 32) {
                    PlayerX = static_cast<float>(CellSize * column);
                }
            }
        }
        if (FloorClass(Tile(row + 1, column), 1) != 0) floorBelow = FloorY(row + 1);
        if (FloorClass(Tile(row, column), 1) != 0) floorHere = FloorY(row);
        // Near a cell's edge the thin floors of the neighbour hold him too.
        int edgeColumn = -1;
        if (across < 10 && column > 0) edgeColumn = column - 1;
        if (across > 52 && column < MapColumns - 1) edgeColumn = column + 1;
        if (edgeColumn >= 0) {
            if (FloorClass(Tile(row + 1, edgeColumn), 1) == 1) floorBelow = FloorY(row + 1);
            if (FloorClass(Tile(row, edgeColumn), 1) == 1) floorHere = FloorY(row);
        }
        if (crushed) LoseLife(DeathCrushed);
    }

    // Standing: a platform piece under him wins over the map and carries him.
    if (PlatformRiding != 0) {
        floorBelow = static_cast<float>(PlatformRideFloor);
        PlayerX += PlatformRideCarry;
    }
    PlatformRiding = 0;
    PlatformRideCarry = 0;
    if (GroundFrames > 0) FallCount = 0;
    GroundFrames -= 1;
    for (const float floor : {floorBelow, floorHere}) {
        if (std::fabs(PlayerY - (floor + 8)) < 16 && JumpPhase == 0) {
            if (GroundFrames < 1) PlaySfxVaried(SfxLand, 1);
            GroundFrames = StandingFrames;
            PlayerY = floor;
            PlayerVY = 0;
        }
    }

    // Starting a jump: from the ground (or a few frames after leaving it), or anywhere with hat 2.
    if (jumpHeld && playing && JumpPhase == 0 && JumpLatch == 0 &&
        (GroundFrames > 0 || HatId == HatAirJump)) {
        PlaySfxVaried(GroundFrames > 0 ? SfxJump : SfxAirJump, 1);
        JumpPhase = 1;
        JumpSpeedX = PlayerVX;
        JumpLatch = 1;
    }
    PlayerVX = std::clamp(PlayerVX, -TopSpeed, TopSpeed);

    if (GameEnding != 0) {
        PlayerVX = 0;
        HeldWeapon = 0;
        HatId = HatTimer = 0;
        PlayerY = OffScreenY;
    }

    // Moving across, with the screen's left edge pushing from behind.
    PlayerX += PlayerVX;
    if (PlayerX < CameraTargetX + 4) {
        PlayerX = CameraTargetX + 4;
        if (column >= 0 && column < MapColumns && row >= 0 && row <= 18 &&
            IsWall(Tile(row, column), 1)) {
            LoseLife(DeathPushed);
        }
    }
    PlayerX = std::min(PlayerX, CameraTargetX + VirtualWidth - 4);
    PlayerX = std::min(PlayerX, 63932.0f);
    StepClock += std::fabs(PlayerVX / 8);
    if (StepClock > 15) StepClock -= 16;

    // Springs throw him high; floating platforms crumble under his feet.
    if (column >= 0 && column < MapColumns && row >= 0 && row <= 15 &&
        Tile(row, column) == TileSpring) {
        CountLifetime(253, 1);
        JumpPhase = 1;
        JumpSpeedX = 3 * PlayerVX;
        JumpLatch = 1;
        SpringBoost = 40;
        PlaySfxVaried(SfxSpring, 1);
    }
    for (int c = column - 1; c <= column + 1; ++c) {
        if (!InsideMap(row + 1, c)) continue;
        if (GroundFrames > 0 && Tile(row + 1, c) == TilePlatform) Crumble(row + 1, c, column);
    }
}

void TickLevelIntro() {
    if (LevelIntroTimer <= -90) return;
    LevelIntroTimer -= 1;
    if (LevelIntroTimer == -40) StartSong(LevelTuneName, LevelTuneSeed, LevelTempo);
}

void DrawHero() {
    ResetDrawState();
    const float screenX = PlayerX - CameraX;
    if (SafeTimer > 0 && LevelEndTimer == 0) {
        SafeTimer -= 1;
        DrawRing(std::min(99, 100 - SafeTimer / 3), 0.75f, 255, 100, 100);
    }
    if (HatTimer > 0 && HatTimer < HatTimerFrozen && LevelEndTimer == 0) {
        HatTimer -= HatId == HatSafety ? 2 : 1;
        DrawRing(std::min(99, 100 - HatTimer / 12), 0.6f, 255, 180, 100);
        if (HatId > 0) {
            SetDrawRotation(0);
            SetDrawScale(0.75f * PlayerFacing, 0.75f);
            DrawSprite(15, screenX, PlayerY - 44, ((HatId - 1) * 10) % 100);
        }
    }
    // Weapon grants can take the timer below zero, so the hat comes off at any value down there.
    if (HatId != 0 && HatTimer <= 0) {
        HatId = 0;
        HatTimer = 0;
        PlaySfxVaried(SfxHatOff, 1);
    }

    // A tall beam that shrinks to him as a level starts and stretches again as it ends.
    const int beamTimer = LevelEndTimer > 0 ? LevelEndTimer : LevelIntroTimer;
    float height = 1;
    if (beamTimer > 0) {
        height = std::max(1.0f, static_cast<float>(beamTimer + 1) * (beamTimer + 1) / 6);
        // Past a few screens tall the beam looks the same on screen, but a renderer without a
        // graphics card would build the whole stretched picture in memory first (hundreds of
        // megabytes by the end of a level's results): stop stretching there.
        height = std::min(height, BeamTallest * VirtualHeight / SpriteCell);
    }
    SetDrawRotation(0);
    SetDrawScale(static_cast<float>(PlayerFacing), height);
    DrawSprite(1, screenX, PlayerY, static_cast<int>(StepClock / 2));
    PlayerScreenX = static_cast<int>(screenX);
    PlayerScreenY = static_cast<int>(PlayerY);

    if (HeldWeapon > 0 && LevelEndTimer == 0 && LevelIntroTimer <= 0) {
        const double swing = 24 * StepClock * DegreesToRadians;
        const float facing = static_cast<float>(PlayerFacing);
        SetDrawScale(facing, 1);
        DrawSprite(2, screenX - 12 * facing - 3 * static_cast<float>(std::cos(swing)) * facing,
                   PlayerY - 26 + 3 * static_cast<float>(std::sin(swing)), HeldWeapon - 1);
    }
    ResetDrawState();
}

bool LoseLife(int death) {
    if ((death == DeathByWater || death == DeathByTouch) && SafeTimer > 0) return false;
    AliveAllLevel = 0;
    Lives -= 1;
    CountEvent(CountLivesLost, 1);
    LivesChangeTimer = 1;
    SafeTimer = SafeFrames;
    const float x = PlayerScreenX + CameraX;
    const float y = static_cast<float>(PlayerScreenY);
    switch (death) {
        case DeathByWater:
            BurstRing(x, y, ShardColour, 8, 4);
            BurstRing(x, 10, ShardColour, 8, 4);
            PlaySfx(SfxLifeLost, 1, 1, 0);
            break;
        case DeathCrushed:
            BurstRing(x, y, ShardColour, 15, 6);
            BurstRing(x, 10, ShardColour, 15, 6);
            PlaySfxVaried(SfxLifeLost, 1);
            PlayerY = DropInY;
            break;
        case DeathPushed:
            BurstRing(x, y, ShardColour, 15, 6);
            PlaySfxVaried(SfxLifeLost, 1);
            PlayerY = DropInY;
            break;
        default:
            BurstRing(x, y, ShardColour, 16, 6);
            PlaySfxVaried(SfxLifeLost, 1);
            break;
    }
    return true;
}
