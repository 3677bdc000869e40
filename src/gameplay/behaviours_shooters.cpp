// Shooters: ducks that stand where they appeared and fire bullets along the ground, one as they
// arrive and then about every hundred frames.
#include <algorithm>

#include "audio/sound_effects.h"
#include "engine/random_source.h"
#include "gameplay/behaviours.h"
#include "world/level_builder.h"

namespace {

constexpr int DuckKind = 5;           // bullets are objects of the left duck's kind ...
constexpr float BulletPicture = 28;   // ... showing its eighth picture
constexpr float ReloadDrain = 0.75f;  // taken off the animation each frame; the pass adds ~1

void FireBullet(const ObjectSlot& duck, float direction) {
    const int s = AllocateSlot();
    if (s < 0) return;
    ObjectSlot& bullet = ObjectSlots[s];
    bullet = ObjectSlot{};
    bullet.Kind = DuckKind;
    bullet.X = duck.X;
    bullet.Y = duck.Y;
    bullet.Anim = BulletPicture;
    bullet.State = StateNoAnimation;
    bullet.Fade = 1;
    bullet.Colour = 26;
    bullet.VX = direction * static_cast<float>(RandomRange(6, 9)) * EnemySpeed;
    bullet.Behaviour = 0;
}

void Shoot(ObjectSlot& duck, float direction) {
    ApplyGravity(duck, 0.5f, 12);
    duck.VX = duck.VY = 0;
    // A frozen duck neither reloads nor fires.
    if (duck.State == StateFrozen) return;
    duck.Anim = std::max(0.0f, duck.Anim - ReloadDrain);
    if (static_cast<int>(duck.Anim) != 0) return;
    duck.Anim = 2;
    const float rate = static_cast<float>(RandomRange(0.8, 1.2));
    if (direction < 0) {
        PlaySfxVaried(SfxDrip, rate);
    } else {
        PlaySfx(SfxDrip, rate, 1, 0);
    }
    FireBullet(duck, direction);
}

}  // namespace

void ShootLeft(ObjectSlot& duck, const TileProbe&) { Shoot(duck, -1); }
void ShootRight(ObjectSlot& duck, const TileProbe&) { Shoot(duck, 1); }
