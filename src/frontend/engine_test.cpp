#include "frontend/engine_test.h"

#include <algorithm>

#include "engine/assets.h"
#include "engine/debug_log.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/loading_screen.h"
#include "engine/palette.h"
#include "engine/random_source.h"
#include "engine/replay.h"
#include "engine/settings.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/platform.h"

int TargetFps = 60;

bool JudgeSpriteCount(int measuredFps, int count, int targetFps, int& best) {
    if (count <= 500) return false;
    if (measuredFps >= targetFps - 6) best = count;
    return measuredFps <= targetFps - 6;
}

void ApplyEngineTestResult(int best) {
    LogLine("Test Complete");
    DrawBudgets[LayerSprites] = static_cast<int>(best * 0.6);
    DrawBudgets[LayerGlow] = static_cast<int>(best * 0.4);
    DrawBudgets[LayerParticles] = 500;
    LogLine("");
    LogLine("Engine Test Results");
    LogLine("");
    LogLine("\tMaximum Sprites Allowed for " + std::to_string(TargetFps) + " Frames Per Second");
    LogLine("\tMain sprites : " + std::to_string(DrawBudgets[LayerSprites]));
    LogLine("\tGlowy Sprites : " + std::to_string(DrawBudgets[LayerGlow]));
    LogLine("\tParticles : " + std::to_string(DrawBudgets[LayerParticles]));
    LogLine("");
    if (DrawBudgets[LayerSprites] < 1000) {
        DrawBudgets[LayerSprites] = 1000;
        TargetFps = 30;
        Settings[SettingSlowSystem] = 1;
    }
    DrawBudgets[LayerGlow] = std::max(DrawBudgets[LayerGlow], 500);
    DrawBudgets[LayerParticles] = std::max(DrawBudgets[LayerParticles], 250);
    if (TargetFps == 30) LogLine("Settings Overwritten, Set to Default Lower Limits at 30fps.");
    LogLine("");
    FramesPerSecond = 0;
}

float IntroFadeAlpha(int k) { return std::min(1.0f, k / 500 / 15 - 0.25f); }

void RunEngineTest(int fps, float scale) {
    platform::PresentFrame();
    platform::SleepMs(250);
    FramesPerSecond = 0;
    // A run starts with the statistics overlay hidden, whatever F12 did while loading.
    OverlayVisible = 0;

    TargetFps = Settings[SettingSlowSystem] == 1 ? 30 : fps;
    DrawBudgets[LayerSprites] = 500;
    DrawBudgets[LayerGlow] = 500;
    DrawBudgets[LayerParticles] = 250;
    int best = 0;
    // Sprites at scale 0 cost no drawing at all on our renderers, so they would measure
    // nothing: the test sprites are drawn at full size when no scale is given.
    const float spriteScale = scale != 0 ? scale : 1;
    LogLine("Starting Engine Test");
    LogLine("Aiming for " + std::to_string(TargetFps) + "," +
            std::to_string(static_cast<int>(scale)));

    for (int k = 500; k <= 15000; k += 500) {
        BeginFrame(1);
        ResetDrawState();
        DrawBackground();
        const float alpha =
            std::max(0.0f, IntroFadeAlpha(k) + static_cast<float>(RandomRange(-0.3, 0)));
        DrawLoadingLogos(alpha);
        MaybePlayLoadingBlip();
        EndFrame(60, 0, 0);
    }

    for (int n = 500; n <= 20000; n += 500) {
        for (int frame = 0; frame < 10; ++frame) {
            BeginFrame(1);
            ResetDrawState();
            DrawBackground();
            DrawLoadingLogos(std::max(0.0f, 1 + static_cast<float>(RandomRange(-0.2, 0))));
            // Without video nothing is drawn: only the generator moves on, as the draws take it.
            // Nor is anything drawn in a replay watched in a window: the speed measured is the
            // recording's, and thousands of sprites a frame would hold the watcher up for long.
            const bool drawn = platform::HasVideo() && !WatchingReplay();
            if (!drawn) SkipRandomSteps(static_cast<int64_t>(n + 1) * 4 * 2);
            for (int i = 0; i <= n && drawn; ++i) {
                SetDrawRotation(static_cast<float>(RandomInt(360, 1)));
                SetDrawColour(0, 0, 0, 0);
                SetDrawScale(spriteScale);
                const int f = RandomInt(1, 5);
                const int y = RandomInt(VirtualHeight, 1);
                const int x = RandomInt(VirtualWidth, 1);
                platform::DrawImage(SpriteSheets[1], static_cast<float>(x), static_cast<float>(y),
                                    f);
            }
            ResetDrawState();
            EndFrame(60, 0, 0);
            MaybePlayLoadingBlip();
        }
        // The measured speed decides how long the test runs and so how far the generator moves.
        if (JudgeSpriteCount(PlayValue("fps", FramesPerSecond), n, TargetFps, best)) break;
    }
    ApplyEngineTestResult(best);
}
