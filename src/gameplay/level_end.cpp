/*
 * Takes a level from its end wall to the next level or to the end of the game, one step a frame.
 * CheckLevelEnd starts LevelEndTimer at 1, RunLevelEnd counts it up while the results are drawn,
 * and MoveOnFromResults either clears it for the next level or sets GameEnding and GameEndState,
 * from which RunGameEnd picks its screen. The boss banner runs apart from this, on its own
 * countdown in BossBannerTimer.
 */
#include "gameplay/level_end.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/music_player.h"
#include "audio/sound_effects.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/palette.h"
#include "engine/random_source.h"
#include "engine/replay.h"
#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "gameplay/hud.h"
#include "gameplay/object_spawn.h"
#include "input/controls.h"
#include "scores/counters.h"
#include "world/level_builder.h"
#include "world/tile_map.h"

namespace {

constexpr int LastLevel = 4;
// GameEndCounter waits at the first value while the choice is open and jumps to the second when
// Left is chosen.
constexpr int ContinueHeldAt = 130, MenuChosenAt = 170;

int W() { return VirtualWidth; }
int H() { return VirtualHeight; }
int Trunc(double value) { return static_cast<int>(value); }

// The text slides in over the first 80 frames: o falls from 1302 at t = 1 to 38 at t = 80, and b
// from 79 to 0. The title comes down from above while the rows rise from below.
void DrawResults(int t) {
    const int o = 16 * std::max(0, 80 - t) + 38;
    const int b = std::max(0, 80 - t);
    SetDrawScale(1);
    SetDrawColour(255, 255, 140, 1);
    DrawGlowText(1, Trunc(0.3 * W()), Trunc(0.5 * H()) - o - 32,
                 "Level " + std::to_string(LevelNumber), 0, 1, 0);
    SetDrawColour(255, 200, 140, 1);
    DrawGlowText(1, Trunc(0.3 * W()), Trunc(0.5 * H()) - o + 32, "Complete", 0, 1, 0);
    ResetDrawState();

    struct Row {
        const char* label;
        int entry;
    };
    static constexpr Row Rows[] = {{"Apples Collected", CountApples},
                                   {"Hats Collected", CountHats},
                                   {"Objects Thrown", CountThrown},
                                   {"Level Score", CountLevelScore}};
    const int x = Trunc(0.625 * W());
    int y = 120 + o;
    int n = 1;
    for (const Row& row : Rows) {
        SelectFont(1, 3);
        ShimmerColour(20, 0, 0, 1);
        DrawTextAt(x, y, row.label, 1, 1);
        // While b is above 0, the growing n spreads the lower lines further apart. At rest the
        // first label stands at 158, its value at 186 (186.5 truncated) and the next label at 224.
        y = Trunc(y + (o + n * b) * 0.75);
        SelectFont(1, 4);
        ShimmerColour(19, 0, 0, 1);
        DrawTextAt(x, y, std::to_string(LevelCounters[row.entry]), 1, 1);
        y = y + o + (n + 1) * b;
        n += 2;
    }
    if (t > 210) {
        SetDrawColour(255, 255, 255, 1);
        SetDrawScale(0.8f);
        DrawGlowText(1, W() / 2, H() - 64, "Push to Continue", 1, 1, 0);
    }
    ResetDrawState();
}

void MoveOnFromResults() {
    LevelEndTimer = 0;
    // After the last level LevelNumber stays as it is and the furthest level becomes 5, one past
    // the last. The nonzero GameEndState keeps RunLevelEnd from calling this again.
    if (LevelNumber == LastLevel) {
        GameCounters[CountCompleted] = 1;
        GameCounters[CountFurthestLevel] = 5;
        GameEnding = 1;
        GameEndState = 1;
        LevelEndTimer = ResultsLastFrame;
        return;
    }
    LevelNumber += 1;
    StartLevel();
}

void DrawCentred(float scale, int y, const std::string& text, int cycle) {
    SetDrawScale(scale);
    DrawGlowText(1, W() / 2, y, text, 1, 1, cycle);
}

}  // namespace

void CheckLevelEnd() {
    // Behind the continue or quit screen the creeping camera can push the hero past the wall:
    // that is no completed level.
    if (GameEnding != 0) return;
    // A running timer ends the test here, so the life for the weapon and the sound come once,
    // though the hero is still past the wall on later frames.
    if (PlayerX <= CellSize * (LevelLength + 20) || LevelEndTimer != 0) return;
    if (HeldWeapon == 1) {
        HeldWeapon = 0;
        Lives += 1;
        BigMessage = "Took a Sign";
        BigMessageTimer = 120;
    }
    PlayerVX = 0;
    JumpPhase = 0;
    PlayerVY = 0;
    LevelEndTimer = 1;
    GameCounters[CountFurthestLevel] = LevelNumber;
    StopSong();
    PlaySfx(SfxLevelEnd, 1, 1, 0);
}

void RunLevelEnd() {
    const int t = LevelEndTimer;
    if (t <= 0) return;
    if (t < 60 && PlayClock() % 5 == 2) {
        BurstRing(static_cast<float>(PlayerScreenX) + CameraX, static_cast<float>(PlayerScreenY),
                  static_cast<float>(RandomPaletteColour()), 15, 2);
    }
    SafeTimer = 10;
    HatId = 0;
    HatTimer = 0;

    ResetDrawState();
    SetDrawColour(0, 60, 120, 0.5f);
    DrawCurtainsFirst(std::min(t, 120));
    DrawCurtainsSecond(std::min(t, 120));
    DrawResults(t);

    // Stored before moving on, because MoveOnFromResults writes the timer itself and a later store
    // would undo that. The tests use the raised value, so a press first counts in the frame that
    // began with t = 179.
    LevelEndTimer = t + 1;
    const bool pressed = LevelEndTimer >= ResultsSkippableFrom && ControlDown(ControlButton1);
    if ((pressed || LevelEndTimer > ResultsLastFrame) && GameEndState == 0) MoveOnFromResults();
}

void DrawBossBanner() {
    if (BossActive != 1 || BossSeen != 0 || BossBannerTimer <= 0) return;
    int g = BossBannerTimer;
    SetDrawScale(0.5f);
    if (g == 179) PlaySfxVaried(SfxTally, 1);
    // Drawn into locals one by one: C++ leaves the order of evaluating call arguments open, and
    // the random numbers must be taken in a fixed order.
    const int colour = RandomPaletteColour();
    const int up = RandomInt(0, 200);
    const int across = RandomInt(-64, 64);
    BurstSpray(static_cast<float>(BossX + across), static_cast<float>(BossY - up),
               static_cast<float>(colour), 2, 1, static_cast<float>(g));
    g -= 1;
    BossBannerTimer = g;
    SetDrawColour(255, 255, 255, std::min(1.0f, g / 45.0f));
    // The title drops 8 pixels a frame until it reaches mid-screen. The arrow crosses to the right
    // at the same speed: 952 pixels left of the middle at g = 179, centred at g = 60.
    const int y = std::min(8 * (180 - g), H() / 2);
    DrawGlowText(1, W() / 2, y - 42, "BOSS DEFEATED", 1, 1, ClockColourCycle(37));
    DrawGlowText(1, W() / 2 - 8 * (g - 60), H() / 2 + 42, "-------->", 1, 1, ClockColourCycle(37));
    ResetDrawState();
}

void RunGameEnd() {
    if (GameEnding == 0) {
        ContinueChoiceReady = 0;
        return;
    }
    SetDrawColour(255, 255, 0, 1);
    switch (GameEndState) {
        case 1:
            // Set back to 1 every frame, so RunLevelEnd keeps running but its curtains and results
            // never get past their opening position.
            LevelEndTimer = 1;
            LevelIntroTimer = 0;
            DrawCentred(1.25f, H() / 2 - 128, "Congratulations!", ClockColourCycle(37));
            DrawCentred(0.8f, H() / 2 + 64, "Day Complete", ClockColourCycle(37));
            break;
        case 2:
            if (LetterBits != AllLetters) {
                DrawCentred(2, H() / 2, "Game Over", 27);
                break;
            }
            DrawCentred(2, H() / 2 - 128, "Game Over", 27);
            // Must come before the Left test: 170 is also above 120, so holding the counter
            // afterwards would wipe out the choice in the same frame.
            if (GameEndCounter > 120) GameEndCounter = ContinueHeldAt;
            // No walking off the end of the level behind the choice.
            PlayerX = std::min(PlayerX, static_cast<float>(CellSize * (LevelLength + 15)));
            // A direction still held from play (the hero running at his last death) chooses
            // nothing: both must be let go once since the screen appeared.
            if (!ControlDown(ControlLeft) && !ControlDown(ControlRight)) ContinueChoiceReady = 1;
            if (ContinueChoiceReady == 1 && ControlDown(ControlLeft)) GameEndCounter = MenuChosenAt;
            // With both directions down Right wins, since it resets the counter Left has just set.
            // Lives and letters are written after StartLevel, so these values stand whatever it
            // sets; clearing the letters spends the full set.
            if (ContinueChoiceReady == 1 && ControlDown(ControlRight)) {
                StartLevel();
                Lives = 5;
                CountEvent(CountContinues, 1);
                LetterBits = 0;
                GameEndCounter = 0;
                GameEnding = 0;
                ContinuesUsed += 1;
            }
            DrawCentred(1, H() / 2 + 120, "<- Menu", ClockColourCycle(37));
            DrawCentred(1, H() / 2 + 240, "Retry ->", ClockColourCycle(38));
            break;
        case 3:
            DrawCentred(2, H() / 2 - 128, "Game Over", 27);
            DrawCentred(1, H() / 2 + 64, ":(", 27);
            break;
        default: break;
    }
    ResetDrawState();
}
