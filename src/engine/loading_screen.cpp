/*
 * Draws one complete frame per call, so a caller shows progress by calling again with a higher
 * step; the crackle's random draws come after the frame has ended.
 */
#include "engine/loading_screen.h"

#include "engine/assets.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/hooks.h"
#include "engine/palette.h"
#include "engine/random_source.h"
#include "platform/draw.h"

// Step 25 fills 60% of the canvas width and step 10 fills 24%; only the final product is cut to
// whole pixels.
int LoadingBarWidth(int step) { return static_cast<int>(VirtualWidth * 0.6 / 25 * step); }

void MaybePlayLoadingBlip() {
    if (RandomInt(0, 22) != 1) return;
    // All three values are drawn before the hook is tested, so the generator advances equally with
    // or without one.
    const float pan = static_cast<float>(RandomRange(-0.05, 0.05));
    const float volume = static_cast<float>(RandomRange(0.3, 0.5));
    const float rate = static_cast<float>(RandomRange(0.9, 1.1));
    if (Hooks.playSound) Hooks.playSound(27, rate, volume, pan);
}

void DrawLoadingLogos(float alpha) {
    SetDrawScale(1.5f);
    platform::SetAlpha(alpha);
    SetBlendKind(3);
    platform::DrawImage(LoadingLogo, 0.3f * VirtualWidth, 0.3f * VirtualHeight);
    platform::DrawImage(HubLogo, 0.7f * VirtualWidth, 0.7f * VirtualHeight);
    SetBlendKind(1);
    SetDrawScale(1);
}

void LoadingFrame(int step) {
    BeginFrame(1);
    ResetDrawState();
    DrawBackground();
    // A fresh alpha between 0.8 and 1 each frame makes the flicker.
    DrawLoadingLogos(1 + static_cast<float>(RandomRange(-0.2, 0)));
    SetDrawColour(0, 40, 140);
    platform::DrawRect(0.2f * VirtualWidth, 0.5f * VirtualHeight - 8,
                       static_cast<float>(LoadingBarWidth(step)), 16);
    EndFrame(250, 0, 0);
    MaybePlayLoadingBlip();
}
