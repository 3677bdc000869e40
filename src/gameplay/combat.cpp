/*
 * Decides what happens when objects meet the hero or a thrown weapon. Both paths first compare
 * distances on each axis, which is cheap, and only then place the two pictures and ask whether
 * they overlap. Hero contact is worked out in screen coordinates, weapon strikes in level
 * coordinates. The outcome is written into the slots themselves: Kind 0 removes an object, and a
 * changed State freezes, squashes or shrinks it, so whatever is tested next already sees the
 * result.
 */
#include "gameplay/combat.h"

#include <cmath>

#include "audio/sound_effects.h"
#include "engine/drawing.h"
#include "engine/random_source.h"
#include "gameplay/game_state.h"
#include "gameplay/hats.h"
#include "gameplay/object_spawn.h"
#include "gameplay/player.h"
#include "platform/draw.h"
#include "scores/counters.h"
#include "world/enemy_table.h"

namespace {

constexpr int ItemSheet = 2, GlowOffset = 25;
constexpr int HeroGlowSheet = 26;  // the hero's glow: his collision picture
constexpr int Kind8 = 8, Pinko = 14;
constexpr int SfxFreeze = 10;
constexpr int SmashesPerLife = 6;

// How far a scaled object's picture is raised above its Y: 0 for size 1, 32 for size 2, 64 for
// size 3. Drawing distance and overlap tests must use the same lift.
float Lift(int size) { return static_cast<float>((size - 1) * 32); }

// The object's picture as it is drawn (enemies and the things of the item sheet), from the glow
// sheet or the raw one, placed at (x, y). False for objects without a picture to collide by.
bool PlaceObject(const ObjectSlot& slot, bool glow, float x, float y, platform::Placement& out) {
    int set, frame;
    if (IsEnemy(slot)) {
        set = EnemySheet(slot.Kind);
        frame = EnemyFrame(slot.Kind, slot.Anim);
    } else if (slot.Kind >= 101 && slot.Kind <= 199) {
        set = ItemSheet;
        frame = TruncField(slot.Kind) - 101;
    } else {
        return false;
    }
    if (glow) set += GlowOffset;
    const int size = ObjectSize(slot);
    out.image = SpriteSheets[set];
    out.frame = frame;
    out.x = x;
    out.y = y;
    out.angle = slot.Angle;
    out.scaleX = static_cast<float>(ObjectFacing(slot) * size);
    out.scaleY = static_cast<float>(size);
    // An image handle of 0 counts as having no picture, so callers treat it as no contact.
    return out.image != 0;
}

void CountSmash() {
    CountEvent(CountSmashed, 1);
    // Tested after this smash is counted, so lives come at totals 6, 12, 18 and so on.
    if (LevelCounters[CountSmashed] % SmashesPerLife != 0) return;
    LivesChangeTimer = -1;  // the "+1" rises
    GainExtraLife("FROZEN", 1.5f);
}

// A boss loses a hit point, a giant shrinks a step; either way the weapon is spent.
void StrikeBigEnemy(ObjectSlot& weapon, ObjectSlot& enemy) {
    weapon.Kind = 0;
    if (enemy.State == StateBoss) {
        enemy.Hits -= 1;
        PlaySfxVaried(SfxBossHit, 1);
        return;
    }
    // A giant steps from 12 to 11 to 10 to 0, and at 0 it is a normal enemy. One that starts at 12
    // therefore takes three strikes to shrink, and a fourth treats it as normal.
    enemy.State = enemy.State == 12 ? 11.0f : enemy.State == 11 ? 10.0f : 0.0f;
}

// Frozen and squashed enemies are not in this list, so weapons pass through them.
bool Strikable(const ObjectSlot& enemy) {
    if (!IsEnemy(enemy)) return false;
    const float state = enemy.State;
    return state == 0 || state == 10 || state == 11 || state == 12 || state == StateBoss;
}

}  // namespace

bool TouchesHero(const ObjectSlot& slot) {
    const int size = ObjectSize(slot);
    platform::Placement object, hero;
    // Objects up to size 2 are compared by their glow picture, larger ones by the raw picture.
    if (!PlaceObject(slot, size <= 2, slot.X - CameraX, slot.Y - Lift(size), object)) {
        return false;
    }
    hero.image = SpriteSheets[HeroGlowSheet];
    hero.x = static_cast<float>(PlayerScreenX);
    hero.y = static_cast<float>(PlayerScreenY);
    hero.scaleX = static_cast<float>(PlayerFacing);
    return platform::ImagesOverlap(object, hero);
}

void TestHeroContact(ObjectSlot& slot) {
    if (!(slot.Kind < 500)) return;
    const int size = ObjectSize(slot);
    // The window grows with the object: 50 each way at size 1, 100 at size 2.
    const float reach = 50.0f * static_cast<float>(size);
    if (!(std::fabs(static_cast<float>(PlayerScreenX) - (slot.X - CameraX)) < reach &&
          std::fabs(static_cast<float>(PlayerScreenY) - (slot.Y - Lift(size))) < reach)) {
        return;
    }
    // The stomp goes first so that a squashed enemy is already harmless when the touch below
    // reaches TouchEnemy.
    if (slot.Kind == Kind8) StompCheck(slot);
    if (!TouchesHero(slot)) return;
    if (IsEnemy(slot) || slot.Kind == KindDrip) {
        TouchEnemy(slot);
    } else if (slot.Kind == KindCaptiveSphere) {
        CollectObject(slot);
    }
}

bool StompCheck(ObjectSlot& enemy) {
    if (enemy.State == StateFrozen || enemy.State == StateSquashed || !(PlayerVY > 1)) return false;
    const int size = ObjectSize(enemy);
    if (!(std::fabs(static_cast<float>(PlayerScreenX) - (enemy.X - CameraX)) < 40.0f * size &&
          std::fabs(static_cast<float>(PlayerScreenY) - (enemy.Y - Lift(size))) < 30.0f * size)) {
        return false;
    }
    enemy.State = StateSquashed;
    PlaySfx(SfxSquash, 1, 1, 0);
    PopupAtHero(100);
    BurstRing(enemy.X, enemy.Y, 20, 16, 2);
    // A jump in phase 1 to 80 is left to run; otherwise the stomp starts a new one with an upward
    // boost.
    if (JumpPhase < 1 || JumpPhase > 80) {
        JumpPhase = 1;
        SpringBoost = -40;
    }
    return true;
}

void TouchEnemy(ObjectSlot& enemy) {
    // A kind 8 cannot hurt a hero whose PlayerVY is 1 or more, even when he misses the narrower
    // stomp window.
    const bool harmless = enemy.State == StateFrozen || enemy.State == StateSquashed ||
                          (enemy.Kind == Kind8 && !(PlayerVY < 1));
    // The invulnerable frames carry him past it; the enemy is not harmed.
    if (!harmless && SafeTimer == 0) LoseLife(DeathByTouch);
    // Does not depend on SafeTimer, so an invulnerable hero smashes frozen enemies too.
    if (enemy.State == StateFrozen) SmashFrozen(enemy);
}

void SmashFrozen(ObjectSlot& enemy) {
    PopupAtHero(25);
    BurstRing(enemy.X, enemy.Y, 20, 16, 2);
    PlaySfx(SfxHit, static_cast<float>(RandomRange(0.7, 1.3)), 1, 0);
    CountSmash();
    // Counted one at a time because CountSmash tests each total for a multiple of six. From 4 the
    // count passes 5, 6 and 7, and the life is given at 6; adding three at once would skip it.
    if (enemy.Kind == Pinko) {
        CountSmash();
        CountSmash();
    }
    enemy.Kind = 0;
}

void CollectObject(ObjectSlot& sphere) {
    PopupAtHero(100);
    BurstRing(sphere.X, sphere.Y, sphere.Colour, 12, 3);
    PlaySfx(SfxHit, static_cast<float>(RandomRange(0.7, 1.3)), 1, 0);
    // StrikeEnemy stored 200 plus the enemy's kind in State when the sphere closed, so 205 means
    // kind 5. The hat is chosen by that kind.
    const int kind = TruncField(sphere.State) - 200;
    CountLifetime(840 + KindCounterOffset(kind), 1);
    sphere.Kind = 0;
    WearHat(kind);
}

StrikeResult StrikeEnemy(ObjectSlot& weapon, ObjectSlot& enemy) {
    if (!Strikable(enemy)) return StrikeResult::Missed;
    const int enemySize = ObjectSize(enemy), weaponSize = ObjectSize(weapon);
    // The sizes multiply: a size 2 enemy and a size 1 weapon give 100. This only has to be wide
    // enough to let candidates through to the picture test.
    const float reach = 50.0f * static_cast<float>(enemySize * weaponSize);
    const float enemyY = enemy.Y - Lift(enemySize);
    if (!(std::fabs(enemy.X - weapon.X) < reach && std::fabs(enemyY - weapon.Y) < reach)) {
        return StrikeResult::Missed;
    }
    platform::Placement a, b;
    if (!PlaceObject(enemy, true, enemy.X, enemyY, a) ||
        !PlaceObject(weapon, true, weapon.X, weapon.Y - Lift(weaponSize), b) ||
        !platform::ImagesOverlap(a, b)) {
        return StrikeResult::Missed;
    }

    // Copied now because a defeat clears enemy.Kind while the kind is still needed for the score,
    // the counters and the captive.
    const int kind = TruncField(enemy.Kind);
    const bool normal = enemy.State == 0;
    // A weapon used up frees its slot before its burst, which may take that very slot.
    bool spent = !normal;
    // Raised before the score is worked out, so a weapon's first hit, from Combo 0, counts once.
    // With a score value of 2, a flower's third hit shows 2 * 3 * 10 = 60.
    weapon.Combo += 1;
    const float value = static_cast<float>(EnemyScoreValue(kind)) * weapon.Combo;
    if (weapon.Kind == KindFlowerStar) {
        // A flower flies on through normal enemies, scoring more for each.
        PopupAt(TruncField(value * 10), enemy.X, enemy.Y);
        if (normal) {
            CountDefeat(kind);
            enemy.Kind = 0;
        } else {
            StrikeBigEnemy(weapon, enemy);
        }
        BurstRing(enemy.X, enemy.Y, weapon.Colour, 8, 2);
        PlaySfx(SfxHit, 0.6f, 1, 0);
        CountEvent(CountFlowerHits, 1);
    } else if (weapon.Kind == KindIceGrass) {
        PopupAt(TruncField(value * 25), enemy.X, enemy.Y);
        if (normal) {
            // The enemy keeps its slot as a frozen block, which SmashFrozen clears once the hero
            // touches it.
            enemy.State = StateFrozen;
            CountDefeat(kind);
            weapon.Kind = 0;
            spent = true;
        } else {
            StrikeBigEnemy(weapon, enemy);
        }
        BurstRing(enemy.X, enemy.Y, 20, 8, 2);
        PlaySfxVaried(SfxFreeze, 1);
        PlaySfx(SfxIceHit, 2, 1, 0);
        CountEvent(CountIceHits, 1);
    } else {
        // A sphere swallows a normal enemy and floats up with it.
        PopupAt(TruncField(value * 10), enemy.X, enemy.Y);
        // Must come before StrikeBigEnemy, which sets Kind to 0: the other way round, a sphere
        // spent on a boss or giant would live on as a captive.
        weapon.Kind = KindCaptiveSphere;
        weapon.State = static_cast<float>(200 + kind);
        if (normal) {
            CountDefeat(kind);
            enemy.Kind = 0;
        } else {
            StrikeBigEnemy(weapon, enemy);
        }
        weapon.VX = 0;
        // Hands the sphere to FloatCaptive, which slows the upward speed of 8 set below to a
        // hover. These fields are written before the burst, which may reuse the slot of a spent
        // sphere.
        weapon.Behaviour = 99;
        weapon.VY = -8;
        BurstRing(enemy.X, enemy.Y, weapon.Colour, 4, 2);
        PlaySfxVaried(SfxCapture, 1);
        CountEvent(CountSphereHits, 1);
    }
    return spent ? StrikeResult::Spent : StrikeResult::Struck;
}

bool StrikeWithWeapon(ObjectSlot& weapon) {
    for (ObjectSlot& enemy : ObjectSlots) {
        // Checked again for each slot because a strike can change the weapon. A flower goes on to
        // further enemies, while a sphere that has just caught one stops here and returns false,
        // since it is still in use.
        if (!(weapon.Kind >= KindFlowerStar && weapon.Kind <= KindSphere)) return false;
        if (StrikeEnemy(weapon, enemy) == StrikeResult::Spent) return true;
    }
    return false;
}
