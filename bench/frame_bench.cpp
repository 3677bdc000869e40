// The CPU cost of one front-end frame without drawing (--no-video): everything the frame does
// but the pixels, with the virtual clock so pacing takes no time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/palette.h"
#include "engine/settings.h"
#include "frontend/title_screen.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace {

void BM_FrontEndFrameNoVideo(benchmark::State& state) {
    platform::Options options;
    options.backend = platform::Backend::HeadlessNoVideo;
    std::string error;
    if (!platform::Init(options, error)) std::abort();
    std::vector<std::string> failures;
    platform::OpenDisplay(800, 600, 0, 0, failures);
    platform::SetVirtualResolution(1280, 960);
    ResetSettings();
    ResetDrawingLayer();
    ResetDisplay();
    ResetFrameCycle();
    // The fonts as the game loads them, so text is measured as in a real frame.
    LoadFonts(std::string(GLOWHOP_RUN_TREE) + "/Files/Common/");
    ResetPalette();
    SetCubePalette(PlainLevels);
    FadePalette(5000);
    DrawBudgets[LayerSprites] = DrawBudgets[LayerGlow] = 50000;
    ResetTitleScreen();
    FrameStartTime = Now();
    for (auto _ : state) {
        BeginFrame(1);
        ResetDrawState();
        DrawBackground();
        TitleFrame();
        TitleFrameFinish();
        EndFrame(60, 0, 1);
    }
}

}  // namespace

BENCHMARK(BM_FrontEndFrameNoVideo)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(10000)
    ->Repetitions(5);
BENCHMARK_MAIN();
