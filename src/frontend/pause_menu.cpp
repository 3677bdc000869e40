/*
 * Runs the pause as a loop of its own frames inside one call, so the caller gets control back only
 * with a choice. The scene is grabbed before the first of those frames, and each pass paints back
 * to front: that picture, scattered titles, runners, box, items. Moving and choosing share one
 * latch, so a held input acts once. The drawing borrows the game's random generator, which is
 * therefore reseeded from PlayClock after the titles and again on leaving.
 */
#include "frontend/pause_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/random_source.h"
#include "engine/replay.h"
#include "input/controls.h"
#include "platform/input.h"

int PauseSelection = 0;
bool PauseNavLatch = true;
int PauseRunners[1000];
platform::ImageHandle PausePicture = 0;
float PausePhase = 0, PauseAngle = 0;

namespace {

constexpr int KeyEscape = 27, KeySpace = 32, KeyUp = 38, KeyDown = 40;
constexpr int RunnerCount = 51, RunnerStride = 10;
// Fields of a runner's record.
constexpr int RunnerScale = 0, RunnerX = 1, RunnerY = 2, RunnerDx = 3, RunnerAnim = 4;
// The scattered titles are the same in every frame: the generator starts from this each time.
constexpr int32_t TitleScatterSeed = 37171650;

const std::string ItemNames[2] = {"Continue", "Quit"};

float SinDegrees(float degrees) { return std::sin(degrees * static_cast<float>(M_PI) / 180.0f); }

// Returns a reference into the shared array, so what is assigned lasts between frames: field 3 of
// runner 2 is PauseRunners[23].
int& Runner(int r, int field) { return PauseRunners[r * RunnerStride + field]; }

void PlaceRunners() {
    for (int r = 0; r < RunnerCount; ++r) {
        Runner(r, RunnerScale) = RandomInt(1, 3);
        Runner(r, RunnerX) =
            RandomInt(static_cast<int>(0.2 * VirtualWidth), static_cast<int>(0.8 * VirtualWidth));
        Runner(r, RunnerY) =
            RandomInt(static_cast<int>(0.1 * VirtualHeight), static_cast<int>(0.9 * VirtualHeight));
        Runner(r, RunnerDx) = RandomInt(-2, 2);
        Runner(r, RunnerAnim) = RandomInt(0, 25);
    }
}

void DrawFrozenGame() {
    // Both scales swing between 1 and 2, the height 1.3 times as fast, so they drift out of step;
    // the width's full swing takes 360 / 0.4 = 900 frames.
    PausePhase += 0.4f;
    SetDrawScale(SinDegrees(PausePhase) * 0.5f + 1.5f, SinDegrees(1.3f * PausePhase) * 0.5f + 1.5f);
    PauseAngle += 0.1f;
    SetDrawRotation(PauseAngle);
    SetDrawColour(255, 255, 255, 0.4f);
    platform::DrawImage(PausePicture, VirtualWidth / 2.0f, VirtualHeight / 2.0f);
}

void DrawScatteredTitles() {
    SeedRandom(TitleScatterSeed);
    for (int i = 1; i <= 20; ++i) {
        // With the seed fixed, the pattern rests on the order of these draws: swapping blue with
        // red or y with x, or adding a draw, would rearrange the titles.
        const int size = RandomInt(2, 4);
        const int family = RandomInt(1, 2);
        SelectFont(family, size);
        SetDrawRotation(SinDegrees(PauseAngle + 6.0f * i) * 32);
        const int blue = RandomInt(1, 5) * 50;
        const int green = RandomInt(1, 5) * 50;
        const int red = RandomInt(1, 5) * 50;
        SetDrawColour(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                      0.4f);
        const int y = RandomInt(0, VirtualHeight);
        const int x = RandomInt(0, VirtualWidth);
        DrawTextAt(x, y, WindowTitle, 1, 1);
    }
    // The game behind must not find the generator where the pattern left it.
    SeedRandom(PlayClock());
    for (int i = 0; i < 100; ++i) RandomInt(1, 2);
}

void MoveAndDrawRunners() {
    for (int r = 0; r <= 25; ++r) {
        // Runners 5 to 7 stay in the wings.
        if (r >= 5 && r <= 7) continue;
        int& x = Runner(r, RunnerX);
        int& dx = Runner(r, RunnerDx);
        x += dx;
        if (RandomInt(0, 250) == 1) dx = RandomInt(-2, 2);
        // The edge tests follow the random change so that they have the last word: a runner past a
        // margin gets a pace back inward.
        if (x < 64) dx = RandomInt(1, 2);
        if (x > VirtualWidth - 64) dx = -RandomInt(1, 2);
        const float scale = static_cast<float>(Runner(r, RunnerScale));
        SetDrawScale(dx < 0 ? -scale : scale, scale);
        int& anim = Runner(r, RunnerAnim);
        anim += std::abs(dx) + 1;
        // The counter stays within 0 to 54, so anim / 8 gives frames 0 to 6; the 1 added above
        // keeps a runner with dx 0 animating.
        if (anim > 54) anim = 0;
        const float fx = static_cast<float>(x), fy = static_cast<float>(Runner(r, RunnerY));
        if (r == 0) {
            DrawSprite(1, fx, fy, anim / 8);
        } else {
            // Up to ten runners share a sprite, each with its own block of ten frames: runner 12
            // with anim 20 gives sprite 16, frame (120 + 2 - 10) % 100 = 12.
            DrawSprite(15 + (r - 1) / 10, fx, fy, (10 * r + anim / 8 - 10) % 100);
        }
    }
}

void DrawMenuBox() {
    ResetDrawState();
    SetBlendKind(1);
    SetDrawRotation(0);
    SetDrawScale(1);
    SetDrawColour(0, 0, 0, 0.7f);
    platform::DrawRect(0.1f * VirtualWidth, 0.375f * VirtualHeight, VirtualWidth / 6.0f,
                       VirtualHeight / 4.0f);
}

// Escape, or the pause control (a pad's Start): either opens the menu and either leaves it.
bool PauseHeld() { return platform::KeyDown(KeyEscape) || ControlDown(ControlPause); }

bool MenuInputHeld() {
    return ControlDown(ControlButton1) || ControlDown(ControlButton2) || ControlDown(ControlUp) ||
           ControlDown(ControlDownKey) || platform::KeyDown(KeySpace) || platform::KeyDown(KeyUp) ||
           platform::KeyDown(KeyDown);
}

void Navigate() {
    if ((ControlDown(ControlUp) || platform::KeyDown(KeyUp)) && !PauseNavLatch) {
        --PauseSelection;
        PauseNavLatch = true;
    }
    if ((ControlDown(ControlDownKey) || platform::KeyDown(KeyDown)) && !PauseNavLatch) {
        ++PauseSelection;
        PauseNavLatch = true;
    }
    // All the menu inputs, the choosing ones included, must be up together before another can act.
    if (!MenuInputHeld()) PauseNavLatch = false;
    if (PauseSelection < 0) PauseSelection = 1;
}

// Draws both items and returns the one chosen this frame (0 for none).
int DrawItemsAndChoose() {
    SelectFontSlot(7);
    const bool choosing =
        ControlDown(ControlButton1) || ControlDown(ControlButton2) || platform::KeyDown(KeySpace);
    int result = 0;
    for (int item = 0; item < 2; ++item) {
        const bool selected = item == PauseSelection;
        if (selected) {
            SetDrawColour(255, 255, 0, 1);
        } else {
            SetDrawColour(255, 255, 255, 1);
        }
        const int y = static_cast<int>(0.375 * VirtualHeight) + 60 * (item + 1);
        const int x = static_cast<int>(0.1 * VirtualWidth + 10 + (selected ? 20 : 0));
        DrawTextAt(x, y, ItemNames[item], 0, 0);
        if (selected && choosing && !PauseNavLatch) {
            PauseNavLatch = true;
            result = item == 0 ? PauseContinue : PauseQuit;
        }
    }
    return result;
}

}  // namespace

void ResetPauseMenu() {
    PauseSelection = 0;
    // Starts set, so a button or direction still held from the game does nothing until it is let
    // go.
    PauseNavLatch = true;
    std::fill(std::begin(PauseRunners), std::end(PauseRunners), 0);
    if (PausePicture != 0) platform::FreeImage(PausePicture);
    PausePicture = 0;
    PausePhase = PauseAngle = 0;
}

int PauseMenuChoice() {
    Navigate();
    int result = DrawItemsAndChoose();
    // Navigate wraps the upward step itself; a step down from Quit makes 2, which returns to 0
    // here, after the items are drawn.
    if (PauseSelection > 1) PauseSelection = 0;
    return result;
}

int PauseMenu() {
    ResetPauseMenu();
    // Whatever the autoplayer held belongs to the game; the menu is the player's. It takes up
    // the controls again in the game's next frame.
    AutoplayControls = 0;
    // Without this wait, the press that opened the menu could still be held at the end of the
    // loop's first frame and close it.
    WaitForRelease(PauseHeld);
    // What the game drew of this frame so far: the scene the player left.
    PausePicture = platform::GrabFrameImage(VirtualWidth, VirtualHeight);
    PlaceRunners();

    int result = 0;
    while (result == 0) {
        BeginFrame(1);
        ResetDrawState();
        SetBlendKind(1);
        DrawFrozenGame();
        DrawScatteredTitles();
        MoveAndDrawRunners();
        DrawMenuBox();
        result = PauseMenuChoice();
        EndFrame(60, 0, 1);
        // The pause control takes the highlighted item, so Escape with Quit selected quits; a
        // choice already made this frame stands.
        if (result == 0 && PauseHeld()) {
            result = PauseSelection == 1 ? PauseQuit : PauseContinue;
        }
    }

    SeedRandom(PlayClock());
    // The press that left the menu must end before the game resumes, or it could open the menu
    // again.
    WaitForRelease(PauseHeld);
    platform::FreeImage(PausePicture);
    PausePicture = 0;
    return result;
}
