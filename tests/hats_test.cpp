// Hats: what putting one on does, the rule each hat changes (and only that hat), the weapons a
// hat hands out, and a second capture over the first.
#include "gameplay/hats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "audio/sound_effects.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/hooks.h"
#include "engine/random_source.h"
#include "engine/settings.h"
#include "gameplay/cell_pass.h"
#include "gameplay/game_state.h"
#include "gameplay/object_pass.h"
#include "gameplay/object_slots.h"
#include "gameplay/object_spawn.h"
#include "gameplay/player.h"
#include "platform/audio.h"
#include "platform/display.h"
#include "scores/counters.h"
#include "test_support.h"
#include "world/level_builder.h"
#include "world/tile_map.h"

namespace {

constexpr int Top = 64;  // MapTop of a 960-high canvas

float FloorY(int row) { return 64.0f * row + Top - 56; }

HeroInput Keys(bool jump = false, bool throwing = false, bool down = false) {
    HeroInput input;
    input.Button2 = jump;
    input.Button1 = throwing;
    input.Down = down;
    return input;
}

// A level in play on a hand-built map: a ground line along row 13, the hero standing on it in
// column 5, nothing drawn to a screen.
class HatsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UseHeadlessDisplay(800, 600);
        platform::CloseDisplay();
        InstallGameHooks();  // popups add to the score
        Fresh();
    }
    void TearDown() override {
        platform::RecordAudioCalls(false);
        ResetSoundEffects();
        ResetGameState();
        ResetTileMap();
        ResetObjectSlots();
        ResetCounters();
        ResetEngineHooks();
    }

    void Fresh() {
        ResetDisplay();  // a 1280 x 960 canvas
        ResetSettings();
        Settings[SettingRun] = 1;
        ResetGameState();
        ResetObjectSlots();
        ResetCounters();
        ResetTileMap();
        ResetLevelBuilder();
        ResetDrawingLayer();
        ResetFrameCycle();
        ResetCellPass();
        ResetRandomSource();
        DrawBudgets[LayerSprites] = DrawBudgets[LayerGlow] = 50000;
        ScorePopups.clear();
        MapTop = Top;
        EnemySpeed = 0.75f;
        for (int c = 0; c < 60; ++c) Put(13, c, TileGroundLine);
        PlayerX = 64.0f * 5;
        PlayerY = FloorY(13);
        GroundFrames = 5;
    }
    static void Put(int row, int column, int code) { MapTiles[MapIndex(row, column)] = code; }
    // The player step as the loop runs it, with the given controls.
    static void Step(const HeroInput& input = Keys()) {
        MoveHero(input);
        DrawHero();
    }
    // The ground taken away and the coyote frames spent: he is falling.
    static void Airborne() {
        for (int c = 0; c < 60; ++c) Put(13, c, TileEmpty);
        for (int i = 0; i < 6; ++i) MoveHero(Keys());
    }
};

// The effect bank holding a short sound for each one a capture may play, the calls recorded.
class HatSoundsTest : public HatsTest {
  protected:
    void SetUp() override {
        HatsTest::SetUp();
        platform::ResetAudio();
        ResetSoundEffects();
        folder = MakeTempFolder("hat_sounds");
        ASSERT_FALSE(folder.empty());
        for (const char* name : {"023.wav", "024.wav", "032.wav", "033.wav"}) {
            ASSERT_TRUE(WriteShortWave(folder + "/" + name));
        }
        LoadSoundEffects(folder + "/");
        for (const int id : {SfxHatOn, SfxExtraLife, SfxHatKept}) ASSERT_NE(SoundTable[id], 0);
        platform::RecordAudioCalls(true);
        platform::ClearRecordedAudioCalls();
    }
    void TearDown() override {
        HatsTest::TearDown();
        platform::ResetAudio();
        RemoveTree(folder);
    }
    // The effect numbers started since the last call, in order.
    static std::vector<int> SoundsPlayed() {
        std::vector<int> ids;
        for (const platform::AudioCall& call : platform::RecordedAudioCalls()) {
            if (call.kind != platform::AudioCallKind::Cue) continue;
            const auto at = std::find(std::begin(SoundTable), std::end(SoundTable), call.sound);
            ids.push_back(static_cast<int>(at - std::begin(SoundTable)));
        }
        platform::ClearRecordedAudioCalls();
        return ids;
    }
    // A 20 ms mono 16-bit WAV of silence.
    static bool WriteShortWave(const std::string& path) {
        const int frames = 441;
        const int dataBytes = 2 * frames;
        std::string bytes = "RIFF";
        auto le = [&bytes](unsigned value, int size) {
            for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
        };
        le(36 + dataBytes, 4);
        bytes += "WAVEfmt ";
        le(16, 4);
        le(1, 2);
        le(1, 2);
        le(22050, 4);
        le(44100, 4);
        le(2, 2);
        le(16, 2);
        bytes += "data";
        le(dataBytes, 4);
        bytes.append(static_cast<size_t>(dataBytes), '\0');
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return false;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return std::fclose(file) == 0 && ok;
    }

    std::string folder;
};

TEST_F(HatSoundsTest, PuttingOnAHatReplacesTheWornOneAndMarksTheRoster) {
    struct Case {
        int kind;
        const char* name;
        const char* text;
        int rosterBits;  // of the level's entry in the game's counters
    };
    // Level 2's roster: kinds 3, 7, 3, 9, 2 and the extra life.
    const int roster[] = {0, 3, 7, 3, 9, 2, 14};
    const Case cases[] = {
        {1, "Flower Hat", "Balls Galore", 0},
        {2, "Puffer Hat", "Air Jumping", 1 << 4},
        {3, "Prickly Hat", "Drop through floors", (1 << 0) | (1 << 2)},
        {5, "Shooty Hat", "Bullet You", 0},
        {6, "Shooty Hat", "Bullet You", 0},
        {7, "Turlo Hat", "x2 Multiplier", 1 << 1},
        {8, "Blobby Hat", "Extra Safety", 0},
        {9, "Spiked Hat", "Floaty", 1 << 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Fresh();
        std::copy(std::begin(roster), std::end(roster), EnemyRoster);
        LevelNumber = 2;
        HatId = 2;  // another hat, half worn
        HatTimer = 500;
        BannerStyle = 1;
        WearHat(c.kind);
        EXPECT_EQ(HatId, c.kind);
        EXPECT_EQ(HatTimer, 1200);
        EXPECT_EQ(BannerStyle, 0);
        EXPECT_EQ(BannerName, c.name);
        EXPECT_EQ(BannerText, c.text);
        EXPECT_EQ(BannerTimer, 180);
        EXPECT_EQ(GameCounters[12], c.rosterBits);
        EXPECT_EQ(GameCounters[CountHats], 1);
        EXPECT_EQ(LevelCounters[CountHats], 1);
        EXPECT_EQ(Lives, 5);
        EXPECT_EQ(BigMessageTimer, 0);
        EXPECT_EQ(SoundsPlayed(), (std::vector<int>{SfxHatOn, SfxHatKept}));
    }
}

TEST_F(HatSoundsTest, ThePinkoCaptureIsALifeAndTakesOffTheWornHat) {
    for (const int wornBefore : {0, 2}) {
        SCOPED_TRACE(wornBefore);
        Fresh();
        EnemyRoster[6] = HatExtraLife;
        LevelNumber = 3;
        HatId = wornBefore;
        HatTimer = wornBefore ? 700 : 0;
        WearHat(HatExtraLife);
        EXPECT_EQ(HatId, 0);
        EXPECT_EQ(HatTimer, 0);
        EXPECT_EQ(BannerTimer, 0) << "no hat banner";
        EXPECT_EQ(BigMessage, "Pinko Hat!");
        EXPECT_EQ(BigMessageTimer, 180);
        EXPECT_EQ(Lives, 6);
        EXPECT_EQ(LifetimeCounters[173], 1);
        EXPECT_EQ(GameCounters[CountExtraLives], 1);
        EXPECT_EQ(GameCounters[CountHats], 1);
        EXPECT_EQ(GameCounters[13], 1 << 5) << "the roster's sixth slot";
        const std::vector<int> sounds = SoundsPlayed();
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.front(), SfxHatOn);
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), SfxHatKept), 0) << "no hat is kept";
        // Nothing of the old hat lasts: no jump starts in the air.
        Airborne();
        MoveHero(Keys(true));
        EXPECT_EQ(JumpPhase, 0);
    }
}

// Every rule a hat changes, tried under every hat: it holds under its own hat only.
TEST_F(HatsTest, EachHatChangesItsOwnRuleAndNoOther) {
    struct Rule {
        const char* what;
        int hat;
        std::function<bool()> acts;
    };
    const Rule rules[] = {
        {"a jump starts in mid-air", 2,
         [] {
             Airborne();
             MoveHero(Keys(true));
             return JumpPhase == 1;
         }},
        {"no floor holds him with Down", 3,
         [] {
             for (int c = 0; c < 60; ++c) Put(10, c, TileGroundLine);
             PlayerY = FloorY(10);
             for (int i = 0; i < 40; ++i) MoveHero(Keys(false, false, true));
             return PlayerY != FloorY(10) && FallCount > 0;
         }},
        {"a popup counts double", 7,
         [] {
             PopupAtHero(25);
             return Score == 50;
         }},
        {"an apple counts two", 7,
         [] {
             Put(9, 8, TileApple);
             PlayerScreenX = 64 * 8;
             PlayerScreenY = 64 * 9 + Top;
             RunCellPass();
             return MapTiles[MapIndex(9, 8)] == 0 && Apples == 2;
         }},
        {"safe every frame", 8,
         [] {
             MoveHero(Keys());
             return SafeTimer == 300;
         }},
        {"the hat drains twice as fast", 8,
         [] {
             HatTimer = 1000;
             DrawHero();
             return HatTimer == 998;
         }},
        {"his fall stays at 2", 9,
         [] {
             Airborne();
             float fastest = 0;
             for (int i = 0; i < 30; ++i) {
                 MoveHero(Keys());
                 fastest = std::max(fastest, PlayerVY);
             }
             return fastest == 2 && PlayerVY == 2;
         }},
        {"objects fall at most 0.5 a frame", 9,
         [] {
             PlayerScreenX = -5000;
             PlayerY = 400;
             Put(4, 10, TilePlatform);
             const int s = SpawnFallingFloor(10, 4, 9);
             ObjectSlots[s].VY = 5;
             UpdateObjects();  // moves it at 5, then holds its speed down
             const float y = ObjectSlots[s].Y;
             UpdateObjects();
             // Held at 0.5 before the piece's own gravity of 0.2 is added.
             return ObjectSlots[s].Y - y < 1;
         }},
    };
    for (const Rule& rule : rules) {
        for (const int hat : {0, 1, 2, 3, 5, 6, 7, 8, 9}) {
            Fresh();
            HatId = hat;
            HatTimer = 1200;
            EXPECT_EQ(rule.acts(), hat == rule.hat) << rule.what << ", hat " << hat;
        }
    }
}

// A weapon hat refills an empty hand at 60 frames of the hat a weapon: thrown as fast as the
// button allows, it runs out after at most 20.
TEST_F(HatsTest, AWeaponHatHandsOutAtMostTwentyWeapons) {
    struct Case {
        int hat;
        int weapon;  // 1 flower star, 3 sphere
    };
    for (const Case& c : {Case{1, 3}, Case{5, 1}, Case{6, 1}}) {
        SCOPED_TRACE(c.hat);
        Fresh();
        WearHat(c.hat);
        int frames = 0;
        // Press, let go, press...; the hand is refilled whenever it is found empty.
        for (; HatId != 0 && frames < 2000; ++frames) Step(Keys(false, frames % 2 == 0));
        EXPECT_EQ(HatId, 0) << "the hat came off";
        EXPECT_LT(frames, 60) << "weapons cost the hat far more than the frames do";
        // The last weapon handed out may still be in hand; nothing more comes.
        for (int i = 0; i < 100; ++i) Step(Keys(false, i % 2 == 0));
        int thrown = 0;
        for (const ObjectSlot& slot : ObjectSlots) {
            if (slot.Kind == 0) continue;
            EXPECT_EQ(slot.Kind, 150 + c.weapon);
            ++thrown;
        }
        EXPECT_EQ(thrown, GameCounters[CountThrown]);
        EXPECT_EQ(HeldWeapon, 0);
        EXPECT_LE(thrown, 20);
        EXPECT_GE(thrown, 19) << "the frames between throws cost the hat little";
    }
}

TEST_F(HatsTest, ASecondHatRestartsTheTimerAndItsRuleTakesOverAtOnce) {
    WearHat(2);
    for (int i = 0; i < 500; ++i) Step();
    ASSERT_EQ(HatId, 2);
    ASSERT_EQ(HatTimer, 700);
    WearHat(8);
    EXPECT_EQ(HatId, 8);
    EXPECT_EQ(HatTimer, 1200);
    // The very next frame: safe, draining twice as fast, and no more air jumps.
    SafeTimer = 0;
    Airborne();
    MoveHero(Keys(true));
    EXPECT_EQ(JumpPhase, 0);
    EXPECT_EQ(SafeTimer, 300);
    const int before = HatTimer;
    DrawHero();
    EXPECT_EQ(before - HatTimer, 2);
    // Its full 1200 frames, at two a frame.
    int frames = 1;
    while (HatId != 0 && frames < 2000) {
        Step();
        ++frames;
    }
    EXPECT_EQ(frames, 600);
}

}  // namespace
