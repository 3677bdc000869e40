// The drawing layer's cost over the raw renderer: the same sprites through DrawBudgeted and
// straight through SDL, on the dummy video driver with the software renderer.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/palette.h"
#include "engine/settings.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace {

platform::ImageHandle sheet = 0;
SDL_Texture* rawTexture = nullptr;

// A 640 x 640 sheet of 64 x 64 cells with a soft disc in each, like a sprite sheet.
std::vector<uint8_t> SheetPixels() {
    std::vector<uint8_t> rgba(640 * 640 * 4, 0);
    for (int y = 0; y < 640; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int dx = x % 64 - 32, dy = y % 64 - 32;
            const int d2 = dx * dx + dy * dy;
            uint8_t* p = &rgba[(y * 640 + x) * 4];
            p[0] = 120;
            p[1] = 220;
            p[2] = 255;
            p[3] = d2 < 900 ? static_cast<uint8_t>(255 - d2 * 255 / 900) : 0;
        }
    }
    return rgba;
}

void SetUpOnce() {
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
    ResetDrawingLayer();
    ResetSettings();
    DrawBudgets[LayerSprites] = 1 << 30;

    platform::Pixmap picture{640, 640, SheetPixels()};
    const std::string path = "/tmp/glowhop_bench_sheet.png";
    platform::SavePng(picture, path, 1);
    platform::SetCentreHandles(true);
    sheet = platform::LoadImage(path, 64, 64, 100);

    rawTexture = SDL_CreateTexture(platform::internal::renderer, SDL_PIXELFORMAT_RGBA32,
                                   SDL_TEXTUREACCESS_STATIC, 640, 640);
    SDL_UpdateTexture(rawTexture, nullptr, picture.rgba.data(), 640 * 4);
    SDL_SetTextureScaleMode(rawTexture, SDL_ScaleModeLinear);
}

// Sprite i sits at a spot that depends only on i, the same for both ways of drawing.
void SpotOf(int i, int& x, int& y, int& frame) {
    x = (i * 97) % 1280;
    y = (i * 61) % 960;
    frame = i % 100;
}

// One frame of `count` sprites through the drawing layer.
void LayerFrame(int count) {
    BeginFrame(1);
    ResetDrawState();
    for (int i = 0; i < count; ++i) {
        int x, y, frame;
        SpotOf(i, x, y, frame);
        SetDrawColour(255, 200, 100, 0.8f);
        SetBlendKind(i % 2 ? 3 : 1);
        DrawBudgeted(sheet, x, y, frame, LayerSprites);
    }
    SDL_RenderFlush(platform::internal::renderer);
}

// The same frame straight through SDL.
void RawSdlFrame(int count) {
    SDL_Renderer* renderer = platform::internal::renderer;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (int i = 0; i < count; ++i) {
        int x, y, frame;
        SpotOf(i, x, y, frame);
        SDL_SetTextureColorMod(rawTexture, 255, 200, 100);
        SDL_SetTextureAlphaMod(rawTexture, 204);
        SDL_SetTextureBlendMode(rawTexture, i % 2 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        const SDL_Rect source{(frame % 10) * 64, (frame / 10) * 64, 64, 64};
        const SDL_FRect target{x - 32.0f, y - 32.0f, 64, 64};
        SDL_RenderCopyF(renderer, rawTexture, &source, &target);
    }
    SDL_RenderFlush(renderer);
}

void BM_DrawBudgeted(benchmark::State& state) {
    SetUpOnce();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) LayerFrame(count);
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_RawSdl(benchmark::State& state) {
    SetUpOnce();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) RawSdlFrame(count);
    state.SetItemsProcessed(state.iterations() * count);
}

double ThreadMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The two side by side, a layer frame and a raw frame in turn, each timed on the thread's CPU
// clock: a change in the machine's speed falls on both alike. The counters are the median frame
// of each and their ratio.
void BM_LayerOverRawSdl(benchmark::State& state) {
    SetUpOnce();
    const int count = static_cast<int>(state.range(0));
    std::vector<double> layer, raw;
    for (auto _ : state) {
        const double start = ThreadMicroseconds();
        LayerFrame(count);
        const double middle = ThreadMicroseconds();
        RawSdlFrame(count);
        layer.push_back(middle - start);
        raw.push_back(ThreadMicroseconds() - middle);
    }
    const double layerMedian = Median(layer), rawMedian = Median(raw);
    state.counters["layer_us"] = layerMedian;
    state.counters["raw_us"] = rawMedian;
    state.counters["ratio"] = layerMedian / rawMedian;
}

// The background stripes at a steady tint: copied from their picture, and drawn stripe by stripe
// as before the picture (the reference). range(0) 1: the tint moves every frame, as while it
// eases toward a new mood, so the picture is drawn again each time.
void SetBackgroundTint(float r, float g, float b) {
    BackgroundTintTarget[0] = BackgroundTint[0] = r;
    BackgroundTintTarget[1] = BackgroundTint[1] = g;
    BackgroundTintTarget[2] = BackgroundTint[2] = b;
}

void BM_BackgroundCached(benchmark::State& state) {
    SetUpOnce();
    const bool easing = state.range(0) == 1;
    SetBackgroundTint(0.35f, 0.8f, 1);
    int frame = 0;
    for (auto _ : state) {
        if (easing) SetBackgroundTint(0.35f, 0.8f, ++frame % 2 ? 1.0f : 0.5f);
        BeginFrame(1);
        DrawBackground();
        SDL_RenderFlush(platform::internal::renderer);
    }
}

void BM_BackgroundDirect(benchmark::State& state) {
    SetUpOnce();
    SetBackgroundTint(0.35f, 0.8f, 1);
    for (auto _ : state) {
        BeginFrame(1);
        DrawBackgroundDirect();
        SDL_RenderFlush(platform::internal::renderer);
    }
}

// The pause menu's backdrop: the frame grabbed at the canvas's size, drawn at 1.75 times and
// turned, at 40 % alpha. Through the drawing layer (in pieces) and as one turned copy straight
// through SDL (the reference).
platform::ImageHandle Backdrop() {
    static platform::ImageHandle backdrop = 0;
    if (backdrop == 0) {
        BeginFrame(1);
        DrawBackgroundDirect();
        backdrop = platform::GrabFrameImage(1280, 960);
    }
    return backdrop;
}

void BM_TurnedBackdrop(benchmark::State& state) {
    SetUpOnce();
    const platform::ImageHandle backdrop = Backdrop();
    float angle = 0;
    for (auto _ : state) {
        BeginFrame(1);
        ResetDrawState();
        SetDrawScale(1.75f, 1.6f);
        SetDrawRotation(angle += 0.1f);
        SetDrawColour(255, 255, 255, 0.4f);
        platform::DrawImage(backdrop, 640, 480);
        SDL_RenderFlush(platform::internal::renderer);
    }
}

void BM_TurnedBackdropRawSdl(benchmark::State& state) {
    SetUpOnce();
    SDL_Renderer* renderer = platform::internal::renderer;
    std::vector<uint8_t> rgba(1280 * 960 * 4, 200);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1280, 960);
    SDL_UpdateTexture(texture, nullptr, rgba.data(), 1280 * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(texture, 102);
    double angle = 0;
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        const SDL_FRect target{640 - 1120, 480 - 768, 2240, 1536};
        SDL_RenderCopyExF(renderer, texture, nullptr, &target, angle += 0.1, nullptr,
                          SDL_FLIP_NONE);
        SDL_RenderFlush(renderer);
    }
    SDL_DestroyTexture(texture);
}

}  // namespace

BENCHMARK(BM_TurnedBackdrop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnedBackdropRawSdl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawBudgeted)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSdl)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayerOverRawSdl)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackgroundCached)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundDirect)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
