// Reading and writing a score file of 10,000 records: as the game saves it (newest first) and
// with its record lines shuffled (each record then goes into the middle of the list). The
// aggregate lines give the median.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/folders.h"
#include "platform/files.h"
#include "scores/counters.h"
#include "scores/score_store.h"

namespace {

constexpr int RecordCount = 10000;
constexpr size_t RecordsStart = 42;

// A fresh folder holding a saved store of RecordCount records; shuffled puts the record lines
// in random order.
std::string MakeScoreFile(bool shuffled) {
    char pattern[] = "/tmp/glowhop_score_bench_XXXXXX";
    if (!mkdtemp(pattern)) return std::string();
    PlayerGameFolder = std::string(pattern) + "/";
    ResetScoreStore();
    ResetCounters();
    std::mt19937 random(284);
    for (int i = 0; i < RecordCount; ++i) {
        Scores record;
        record.Score = random() % 1000000;
        record.Timestamp = 62800000000LL + random() % 5000000;
        record.GameMode = static_cast<int32_t>(random() % 3);
        for (int n = 1; n <= 30; ++n) record.Best[n] = static_cast<int32_t>(random() % 500);
        ScoreList.push_back(record);
    }
    SaveScores();
    if (shuffled) {
        std::vector<std::string> lines;
        platform::ReadTextLines(ScoreFilePath(), lines);
        std::shuffle(lines.begin() + RecordsStart, lines.end(), random);
        platform::WriteTextFileAtomic(ScoreFilePath(), lines);
    }
    return pattern;
}

void BM_LoadScores(benchmark::State& state) {
    const std::string folder = MakeScoreFile(state.range(0) != 0);
    for (auto _ : state) {
        LoadScores();
        benchmark::DoNotOptimize(ScoreList.data());
    }
    if (ScoreRecordCount != RecordCount) state.SkipWithError("the file did not load in full");
    std::filesystem::remove_all(folder);
}

void BM_SaveScores(benchmark::State& state) {
    const std::string folder = MakeScoreFile(false);
    LoadScores();
    for (auto _ : state) benchmark::DoNotOptimize(SaveScores());
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_LoadScores)
    ->ArgName("shuffled")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveScores)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
