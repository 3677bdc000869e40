// The CPU cost of a game frame without drawing (--no-video): a scripted run through level 4 of
// Hard, the hero running right and jumping, every frame as the game loop runs it (the frame end
// included, with the virtual clock so pacing takes no time). Reports the median frame, the
// objects alive and the heap allocations made inside the frames after the level was built.
// The counting operator new below takes its memory from malloc, as the library's own does, so
// the library's operator delete matches it; GCC cannot see that and would warn at every delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "app/game_assets.h"
#include "engine/assets.h"
#include "engine/folders.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/palette.h"
#include "engine/settings.h"
#include "app/startup.h"
#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "gameplay/object_slots.h"
#include "gameplay/object_spawn.h"
#include "input/controls.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "scores/counters.h"

namespace {
// Counted only while a frame runs.
bool CountingAllocations = false;
long long Allocations = 0;
}  // namespace

// Only allocation is counted; the library's operator delete frees what malloc gave.
void* operator new(std::size_t size) {
    if (CountingAllocations) ++Allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

namespace {

constexpr int PlayFrames = 1800;

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

void SetUpPlatform() {
    static bool done = false;
    if (done) return;
    done = true;
    platform::Options options;
    options.backend = platform::Backend::HeadlessNoVideo;
    std::string error;
    if (!platform::Init(options, error)) std::abort();
    std::vector<std::string> failures;
    platform::OpenDisplay(1280, 960, 0, 0, failures);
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
    // Right on D (a letter key every script can name), jumping every second or so and throwing
    // whatever he picks up.
    KeyBindings[ControlRight] = KeyCodeOfName("D");
    std::ofstream script("/tmp/glowhop_game_frame_bench.txt");
    script << "0 key D down\n";
    for (int frame = 130; frame < PlayFrames; frame += 70) {
        script << frame << " key X down\n" << frame + 35 << " key X up\n";
        script << frame + 10 << " key Z down\n" << frame + 15 << " key Z up\n";
        script << frame + 45 << " key Z down\n" << frame + 50 << " key Z up\n";
    }
    script.close();
}

// range(0) 1: the table kept crowded with shards (bursts where the hero is, outside the timed
// part), to see a frame with most of the 1000 slots alive.
void BM_GameFrameNoVideo(benchmark::State& state) {
    SetUpPlatform();
    const bool crowded = state.range(0) == 1;
    std::vector<double> frameMs;
    std::vector<int> alive;
    frameMs.reserve(PlayFrames);
    alive.reserve(PlayFrames);
    long long allocations = 0, allocationsBesideSong = 0;
    int allocatingFrames = 0, lastAllocatingFrame = -1;
    // The level's song starts 160 frames in (its intro counts from 120 to -40) and loads its
    // samples then: the one frame of a level that allocates by design.
    constexpr int songFrame = 159;
    for (auto _ : state) {
        state.PauseTiming();
        platform::FlushInput();
        std::string error;
        if (!platform::LoadInputScript("/tmp/glowhop_game_frame_bench.txt", KeyCodeOfName, error))
            std::abort();
        FrameNumber = 0;  // the script counts frames from here; the frame end polls it
        platform::PollInput(0);
        Difficulty = 2;
        StartGame(4);
        FrameStartTime = Now();
        state.ResumeTiming();
        for (int frame = 0; frame < PlayFrames; ++frame) {
            if (crowded) {
                while (LiveObjectCount() < 900) BurstRing(PlayerX, PlayerY, 6, 16, 6);
            }
            Allocations = 0;
            CountingAllocations = true;
            const double start = ThreadCpuMs();
            RunGameFrame();
            const bool goesOn = FinishGameFrame(EndFrame(60, 0, 0));
            const double spent = ThreadCpuMs() - start;
            CountingAllocations = false;
            allocations += Allocations;
            if (Allocations > 0) {
                ++allocatingFrames;
                lastAllocatingFrame = frame;
                if (frame != songFrame) allocationsBesideSong += Allocations;
            }
            frameMs.push_back(spent);
            alive.push_back(LiveObjectCount());
            if (Lives < 3) Lives = 5;  // keep him playing: the figure is of play, not game over
            if (!goesOn) break;
        }
    }
    std::sort(frameMs.begin(), frameMs.end());
    std::vector<int> sortedAlive = alive;
    std::sort(sortedAlive.begin(), sortedAlive.end());
    state.counters["median_frame_ms"] = frameMs[frameMs.size() / 2];
    state.counters["p95_frame_ms"] = frameMs[frameMs.size() * 95 / 100];
    state.counters["objects_median"] = sortedAlive[sortedAlive.size() / 2];
    state.counters["objects_max"] = sortedAlive.back();
    state.counters["frames"] = static_cast<double>(frameMs.size());
    state.counters["heap_allocations_in_frames"] = static_cast<double>(allocations);
    state.counters["allocating_frames"] = allocatingFrames;
    state.counters["last_allocating_frame"] = lastAllocatingFrame;
    state.counters["allocations_beside_song_start"] = static_cast<double>(allocationsBesideSong);
    state.counters["hero_x"] = PlayerX;
}

}  // namespace

BENCHMARK(BM_GameFrameNoVideo)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK_MAIN();
