// The CPU cost of a game frame without drawing (--no-video): a scripted run through level 4 of
// Hard, the hero running right and jumping, every frame as the game loop runs it (the frame end
// included, with the virtual clock so pacing takes no time). Reports the median frame, the
// objects alive and the heap allocations made inside the frames after the level was built.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "game_bench_support.h"
#include "gameplay/object_slots.h"
#include "gameplay/object_spawn.h"

namespace {

const char* const ScriptPath = "/tmp/glowhop_game_frame_bench.txt";

// range(0) 1: the table kept crowded with shards (bursts where the hero is, outside the timed
// part), to see a frame with most of the 1000 slots alive.
void BM_GameFrameNoVideo(benchmark::State& state) {
    SetUpGameBench(platform::Backend::HeadlessNoVideo, 1280, 960, 0, ScriptPath);
    const bool crowded = state.range(0) == 1;
    std::vector<double> frameMs;
    std::vector<int> alive;
    frameMs.reserve(GameBenchFrames);
    alive.reserve(GameBenchFrames);
    long long allocations = 0, allocationsBesideSong = 0;
    int allocatingFrames = 0, lastAllocatingFrame = -1;
    // The level's song starts 160 frames in (its intro counts from 120 to -40) and loads its
    // samples then: the one frame of a level that allocates by design.
    constexpr int songFrame = 159;
    for (auto _ : state) {
        state.PauseTiming();
        StartBenchGame(ScriptPath);
        state.ResumeTiming();
        for (int frame = 0; frame < GameBenchFrames; ++frame) {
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
