// The cost of building one level: every draw and every cell of a build, for each of the twelve
// levels. The aggregate lines give the median per level.
#include <benchmark/benchmark.h>

#include "world/level_builder.h"
#include "world/level_tools.h"

namespace {

void BM_BuildLevel(benchmark::State& state) {
    const int difficulty = static_cast<int>(state.range(0));
    const int level = static_cast<int>(state.range(1));
    ResetForLevelBuild();
    for (auto _ : state) {
        BuildLevel(difficulty, level);
        benchmark::DoNotOptimize(LevelLength);
    }
}

// All twelve levels in turn, so one figure covers them.
void BM_BuildAllTwelve(benchmark::State& state) {
    ResetForLevelBuild();
    for (auto _ : state) {
        for (int difficulty = 0; difficulty <= 2; ++difficulty) {
            for (int level = 1; level <= 4; ++level) {
                BuildLevel(difficulty, level);
                benchmark::DoNotOptimize(LevelLength);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * 12);
}

}  // namespace

BENCHMARK(BM_BuildLevel)
    ->ArgsProduct({{0, 1, 2}, {1, 2, 3, 4}})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BuildAllTwelve)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK_MAIN();
