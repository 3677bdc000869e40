// The pixel-exact overlap test: two 64 x 64 frames overlapping at size 1 and at size 4 (the
// boss), and frames whose boxes are apart.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/draw.h"
#include "platform/platform.h"

namespace {

platform::ImageHandle sheet = 0;

// Frame 0 a ring (so most of the shared box is clear and the scan runs long), frame 1 a disc.
void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    platform::Options options;
    options.backend = platform::Backend::HeadlessNoVideo;
    std::string error;
    if (!platform::Init(options, error)) std::abort();
    platform::Pixmap picture;
    picture.width = 128;
    picture.height = 64;
    picture.rgba.assign(128 * 64 * 4, 255);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            const float d = std::hypot(x % 64 - 31.5f, y - 31.5f);
            const bool solid = x < 64 ? (d > 26 && d < 30) : d < 28;
            picture.rgba[(y * 128 + x) * 4 + 3] = solid ? 255 : 0;
        }
    }
    const std::string path = "/tmp/glowhop_overlap_bench.png";
    platform::SavePng(picture, path, 1);
    platform::SetCentreHandles(true);
    sheet = platform::LoadImage(path, 64, 64, 2);
}

void Run(benchmark::State& state, platform::Placement a, platform::Placement b) {
    SetUpOnce();
    a.image = b.image = sheet;
    bool hit = false;
    for (auto _ : state) {
        hit = platform::ImagesOverlap(a, b);
        benchmark::DoNotOptimize(hit);
        benchmark::ClobberMemory();
    }
    state.counters["overlap"] = hit;
}

// A small disc inside the ring's hole: the boxes overlap fully, the pictures never do.
void BM_Size1Miss(benchmark::State& state) {
    Run(state, {0, 0, 100, 100, 30, 1, 1}, {0, 1, 100, 100, 0, 0.5f, 0.5f});
}
void BM_Size1Hit(benchmark::State& state) {
    Run(state, {0, 1, 100, 100, 30, 1, 1}, {0, 1, 140, 110, 0, 1, 1});
}
void BM_Size4Miss(benchmark::State& state) {
    Run(state, {0, 0, 300, 300, 15, 4, 4}, {0, 1, 300, 300, 0, 1, 1});
}
void BM_Size4Hit(benchmark::State& state) {
    Run(state, {0, 0, 300, 300, 15, 4, 4}, {0, 1, 300, 410, 0, 1, 1});
}
void BM_BoxesApart(benchmark::State& state) {
    Run(state, {0, 1, 100, 100, 30, 1, 1}, {0, 1, 400, 100, 0, 1, 1});
}

}  // namespace

BENCHMARK(BM_Size1Miss)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Size1Hit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Size4Miss)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Size4Hit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoxesApart)->Unit(benchmark::kNanosecond);
BENCHMARK_MAIN();
