// Loading every asset the game loads (fonts, icons, logos, sheets) into the software renderer,
// without the engine test and the loading-screen frames in between.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace {

// Platform and display setup runs before the timed loop, so only freeing and reloading the
// graphics is measured. The function runs again for each repetition, setup included.
void BM_LoadAllAssets(benchmark::State& state) {
    platform::Options options;
    options.backend = platform::Backend::Headless;
    std::string error;
    if (!platform::Init(options, error)) std::abort();
    std::vector<std::string> failures;
    platform::OpenDisplay(800, 600, 0, 2, failures);
    platform::SetVirtualResolution(1280, 960);
    ResetDisplay();
    const std::string files = std::string(GLOWHOP_RUN_TREE) + "/Files/";
    const char* const sheets[] = {
        "PlatRaw.png",  "PlatGlow.png",  "PickupRaw.png", "PickupGlow.png", "BG01Raw.png",
        "BG01Glow.png", "BG02Raw.png",   "BG02Glow.png",  "BG03Raw.png",    "BG03Glow.png",
        "BG04Raw.png",  "BG04Glow.png",  "BG05Raw.png",   "BG05Glow.png",   "BG06Raw.png",
        "BG06Glow.png", "BG07Raw.png",   "BG07Glow.png",  "BG10Raw.png",    "BG10Glow.png",
        "NME01Raw.png", "NME01Glow.png", "FontRaw.png",   "FontGlow.png"};
    int loaded = 0;
    for (auto _ : state) {
        // Inside the timing: each pass drops the images of the one before, so no pass adds to an
        // earlier one's graphics.
        platform::FreeAllGraphics();
        platform::SetCentreHandles(true);
        // Starts again each pass, so the counter shows one pass's images, not the sum over all
        // five.
        loaded = 0;
        platform::ChangeDir(files + "Common");
        LoadFonts(files + "Common/");
        loaded += platform::LoadImage("icons.png", 16, 16, 64) != 0;
        loaded += platform::LoadImage("icons.png", 16, 16, 64, false) != 0;
        loaded += platform::LoadImage("logo.png") != 0;
        loaded += platform::LoadImage("Hubnet.png") != 0;
        // The bare file names below resolve against the current folder, so this must come after
        // the Common images; logo.png is loaded once from each folder.
        platform::ChangeDir(files + "284");
        for (const char* sheet : sheets) loaded += platform::LoadImage(sheet, 64, 64, 100) != 0;
        loaded += platform::LoadImage("logo.png") != 0;
        loaded += platform::LoadImage("stars_32.png", 32, 32, 100) != 0;
        loaded += platform::LoadImage("arc.png", 128, 128, 100) != 0;
    }
    // A full load gives 31: 4 from Common, the 24 sheets and 3 more from 284. A zero handle adds
    // nothing, and the fonts are not counted.
    state.counters["images"] = loaded;
}

}  // namespace

BENCHMARK(BM_LoadAllAssets)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK_MAIN();
