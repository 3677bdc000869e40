#include "gameplay/hats.h"

#include "audio/sound_effects.h"
#include "gameplay/game_state.h"
#include "scores/bit_set.h"
#include "scores/counters.h"
#include "world/level_builder.h"

const HatEntry* FindHat(int kind) {
    for (const HatEntry& hat : HatTable) {
        if (hat.Kind == kind) return &hat;
    }
    return nullptr;
}

void WearHat(int kind) {
    CountEvent(CountHats, 1);
    HatId = kind;
    HatTimer = HatFrames;
    PlaySfxVaried(SfxHatOn, 1);
    BannerStyle = 0;

    // Which of the level's roster kinds have been worn, for the score table's hat slots.
    const int entry = LevelNumber + 10;
    constexpr int RosterSlots = 6;  // five kinds of the level and its kind 14
    for (int slot = 1; slot <= RosterSlots; ++slot) {
        if (EnemyRoster[slot] == kind) GameCounters[entry] = SetBit(GameCounters[entry], slot, 1);
    }

    const HatEntry* hat = FindHat(kind);
    BannerName = hat ? hat->Name : "";
    BannerText = hat ? hat->Text : "";
    BannerTimer = 180;
    if (kind == HatExtraLife) {
        HatId = HatTimer = 0;
        BannerTimer = 0;
        GainExtraLife("Pinko Hat!", 1.5f);
    }
    if (HatId != 0) PlaySfx(SfxHatKept, 1, 1, 0);
}
