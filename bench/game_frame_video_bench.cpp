// A game frame WITH drawing, on the dummy video driver and the software renderer (a headless run,
// or a machine without a GPU driver): the scripted run through level 4 of Hard that
// game_frame_bench plays without video, in an 800 x 600 window on the 1280 x 960 canvas. Frames
// take turns drawing the background from its picture and stripe by stripe (the reference), so
// both medians come from the same stretch of play on the same machine load. Frame times are the
// thread's CPU time: the software renderer draws on this thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game_bench_support.h"

namespace {

const char* const ScriptPath = "/tmp/glowhop_game_frame_video_bench.txt";

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_GameFrameVideo(benchmark::State& state) {
    SetUpGameBench(platform::Backend::Headless, 800, 600, 2, ScriptPath);
    std::vector<double> cachedMs, directMs;
    cachedMs.reserve(GameBenchFrames);
    directMs.reserve(GameBenchFrames);
    for (auto _ : state) {
        StartBenchGame(ScriptPath);
        for (int frame = 0; frame < GameBenchFrames; ++frame) {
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
