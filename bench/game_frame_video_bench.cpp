// A game frame WITH drawing, on the dummy video driver and the software renderer (a headless run,
// or a machine without a GPU driver): the scripted run through level 4 of Hard that
// game_frame_bench plays without video, in an 800 x 600 window on the 1280 x 960 canvas. Frames
// take turns drawing the background from its picture and stripe by stripe (the reference), so
// both medians come from the same stretch of play on the same machine load. Frame times are the
// thread's CPU time: the software renderer draws on this thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_assets.h"
#include "app/startup.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/folders.h"
#include "engine/frame.h"
#include "engine/palette.h"
#include "engine/settings.h"
#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "input/controls.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "scores/counters.h"

namespace {

constexpr int PlayFrames = 1800;
const char* const ScriptPath = "/tmp/glowhop_game_frame_video_bench.txt";

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void SetUpPlatform() {
    static bool done = false;
    if (done) return;
    done = true;
    platform::Options options;
    options.backend = platform::Backend::Headless;
    std::string error;
    if (!platform::Init(options, error)) std::abort();
    std::vector<std::string> failures;
    if (platform::OpenDisplay(800, 600, 0, 2, failures) < 0) std::abort();
    platform::SetVirtualResolution(1280, 960);
    ResetSettings();
    ResetDrawingLayer();
    ResetDisplay();
    VirtualWidth = 1280;
    VirtualHeight = 960;
    ResetFrameCycle();
    ResetPalette();
    ResetCounters();
    SetDefaultBindings();
    platform::ChangeDir(GLOWHOP_RUN_TREE);
    ResolveFolders();
    InstallGameHooks();
    LoadCommonAssets();
    LoadGameAssets();
    DrawBudgets[LayerSprites] = DrawBudgets[LayerGlow] = DrawBudgets[LayerParticles] = 50000;
    // The same play as game_frame_bench: right on D, jumping and throwing.
    KeyBindings[ControlRight] = KeyCodeOfName("D");
    std::ofstream script(ScriptPath);
    script << "0 key D down\n";
    for (int frame = 130; frame < PlayFrames; frame += 70) {
        script << frame << " key X down\n" << frame + 35 << " key X up\n";
        script << frame + 10 << " key Z down\n" << frame + 15 << " key Z up\n";
        script << frame + 45 << " key Z down\n" << frame + 50 << " key Z up\n";
    }
}

void BM_GameFrameVideo(benchmark::State& state) {
    SetUpPlatform();
    std::vector<double> cachedMs, directMs;
    cachedMs.reserve(PlayFrames);
    directMs.reserve(PlayFrames);
    for (auto _ : state) {
        platform::FlushInput();
        std::string error;
        if (!platform::LoadInputScript(ScriptPath, KeyCodeOfName, error)) std::abort();
        FrameNumber = 0;  // the script counts frames from here; the frame end polls it
        platform::PollInput(0);
        Difficulty = 2;
        StartGame(4);
        FrameStartTime = Now();
        for (int frame = 0; frame < PlayFrames; ++frame) {
            // Drawing never feeds back into play, so taking turns leaves the run as it is.
            BackgroundFromPicture = frame % 2 == 0;
            const double start = ThreadCpuMs();
            RunGameFrame();
            const bool goesOn = FinishGameFrame(EndFrame(60, 0, 0));
            (BackgroundFromPicture ? cachedMs : directMs).push_back(ThreadCpuMs() - start);
            if (Lives < 3) Lives = 5;  // keep him playing: the figure is of play, not game over
            if (!goesOn) break;
        }
        BackgroundFromPicture = true;
    }
    state.counters["median_frame_ms_cached"] = Median(cachedMs);
    state.counters["median_frame_ms_direct"] = Median(directMs);
    state.counters["frames"] = static_cast<double>(cachedMs.size() + directMs.size());
    state.counters["hero_x"] = PlayerX;
}

}  // namespace

BENCHMARK(BM_GameFrameVideo)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
