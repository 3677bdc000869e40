// The boss: how the battle starts and is kept up while it stands in the left half of the
// screen, and how the jumping boss moves.
#include <cmath>

#include "audio/music_player.h"
#include "engine/display.h"
#include "engine/palette.h"
#include "engine/random_source.h"
#include "gameplay/behaviours.h"
#include "gameplay/game_state.h"
#include "gameplay/object_spawn.h"
#include "world/level_builder.h"

namespace {

constexpr float BattleLeft = 190;  // screen x the boss must be right of ...
constexpr float BattleReach = 64;  // ... and left of the middle plus this
constexpr int BannerFrames = 180;
constexpr int BattleTempo = 105;
constexpr float BossGravity = 0.2f, BossTerminal = 14;
constexpr float TierHeight = 270;  // a boss above its tier's line cannot land
constexpr float TakeOffSpeed = -12;
constexpr float TakeOffFrom = 19, TakeOffTo = 24;  // the animation window of a take-off

// Landed inside its take-off window, the boss leaps: the floor shakes loose a minion and weapons.
void TryTakeOff(ObjectSlot& boss, int cooldownTo) {
    if (!(boss.Anim > TakeOffFrom && boss.Anim < TakeOffTo)) return;
    boss.VY = TakeOffSpeed;
    BossCooldown = RandomInt(10, cooldownTo);
    GroundPound(std::trunc(boss.X), std::trunc(boss.Y));
    BossTier = RandomInt(0, 2);
}

}  // namespace

bool InBattlePosition(const ObjectSlot& slot) {
    const float screenX = slot.X - CameraX;
    return slot.State == StateBoss && screenX > BattleLeft &&
           screenX < static_cast<float>(VirtualWidth) / 2 + BattleReach;
}

void KeepBossBattle(const ObjectSlot& boss) {
    if (BossSeenBefore == 0) {
        // The battle starts: its own tune, and the level's colours swing round.
        StartSong("BossBattle", 2 * LevelTuneSeed, BattleTempo);
        RotatePaletteHues();
    }
    BossSeen = 1;
    BossActive = 1;
    BossHealth = TruncField(boss.Hits);
    BossKind = TruncField(boss.Kind);
    BossX = TruncField(boss.X);
    BossY = TruncField(boss.Y);
    BossBannerTimer = BannerFrames;
    // The camera holds the boss in the middle of the screen while the battle lasts.
    CameraTargetX = boss.X - static_cast<float>(VirtualWidth) / 2;
}

void JumpingBoss(ObjectSlot& boss, const TileProbe& probe) {
    ApplyGravity(boss, BossGravity, BossTerminal);
    ReverseAtWall(boss, probe, false);
    if (boss.Y < TierHeight * static_cast<float>(BossTier)) BossCooldown = 8;
    // Landing holds it on the floor without stopping its fall, so a take-off leaves at once.
    if (BossCooldown == 0) {
        if (LandOn(boss, probe.FloorA)) TryTakeOff(boss, 180);
        if (BossCooldown == 0 && LandOn(boss, probe.FloorB)) TryTakeOff(boss, 180);
    }
    const float bottom = static_cast<float>(VirtualHeight - 32);
    if (std::fabs(boss.Y - bottom) < 16 && boss.VY > -1) {
        boss.Y = bottom;
        TryTakeOff(boss, 60);
    }
}
