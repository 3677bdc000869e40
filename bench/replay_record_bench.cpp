// What recording a run costs a frame: the same scripted play through level 4 of Hard (as the
// game-frame benchmark plays it, without video) played twice in each iteration, once recorded
// into a replay and once not, in turn, every frame timed as the game loop runs it (the frame end
// included). Reports the median frame of each and their difference, the recording's cost.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/replay.h"
#include "game_bench_support.h"

namespace {

const char* const ScriptPath = "/tmp/glowhop_replay_record_bench.txt";
const char* const RecordingPath = "/tmp/glowhop_replay_record_bench.rpl";

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One scripted game; every frame's CPU time appended to `frameMs`.
void PlayTimed(bool recording, std::vector<double>& frameMs) {
    StartBenchGame(ScriptPath);
    if (recording) {
        std::string error;
        if (!StartRecording(RecordingPath, KeyName, KeyCodeOfName, error)) std::abort();
        ReplaySettingsDone();
    }
    for (int frame = 0; frame < GameBenchFrames; ++frame) {
        const double start = ThreadCpuMs();
        RunGameFrame();
        const bool goesOn = FinishGameFrame(EndFrame(60, 0, 0));
        frameMs.push_back(ThreadCpuMs() - start);
        if (Lives < 3) Lives = 5;  // keep him playing, as the game-frame benchmark does
        if (!goesOn) break;
    }
    if (recording) FinishReplay();
    ResetReplay();
}

void BM_RecordingFrameCost(benchmark::State& state) {
    SetUpGameBench(platform::Backend::HeadlessNoVideo, 1280, 960, 0, ScriptPath);
    std::vector<double> plain, recorded;
    plain.reserve(2 * GameBenchFrames);
    recorded.reserve(2 * GameBenchFrames);
    bool recordFirst = false;
    for (auto _ : state) {
        // Each side first in turn, so neither always meets a warm or a cold machine.
        PlayTimed(recordFirst, recordFirst ? recorded : plain);
        PlayTimed(!recordFirst, recordFirst ? plain : recorded);
        recordFirst = !recordFirst;
    }
    const double plainMs = Median(plain), recordedMs = Median(recorded);
    state.counters["plain_frame_ms"] = plainMs;
    state.counters["recorded_frame_ms"] = recordedMs;
    state.counters["recording_ms"] = recordedMs - plainMs;
    std::remove(RecordingPath);
}

}  // namespace

BENCHMARK(BM_RecordingFrameCost)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);
BENCHMARK_MAIN();
