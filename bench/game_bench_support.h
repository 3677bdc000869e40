// What the game-frame benchmarks share: the platform and the game brought up from the run tree,
// and the scripted play they time (level 4 of Hard, the hero running right on D, jumping and
// throwing every second or so).
#pragma once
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

constexpr int GameBenchFrames = 1800;

inline double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Once per process: the platform on `backend` with a width x height display on the 1280 x 960
// canvas, every asset loaded as the game loads them, unlimited sprite budgets, and the play's
// script written to scriptPath.
inline void SetUpGameBench(platform::Backend backend, int width, int height, int driver,
                           const std::string& scriptPath) {
    static bool done = false;
    if (done) return;
    done = true;
    platform::Options options;
    options.backend = backend;
    std::string error;
    if (!platform::Init(options, error)) std::abort();
    std::vector<std::string> failures;
    if (platform::OpenDisplay(width, height, 0, driver, failures) < 0 &&
        backend != platform::Backend::HeadlessNoVideo) {
        std::abort();
    }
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
    UsePortableFolders(GLOWHOP_RUN_TREE);
    InstallGameHooks();
    LoadCommonAssets();
    LoadGameAssets();
    DrawBudgets[LayerSprites] = DrawBudgets[LayerGlow] = DrawBudgets[LayerParticles] = 50000;
    // Right on D (a letter key every script can name).
    KeyBindings[ControlRight] = KeyCodeOfName("D");
    std::ofstream script(scriptPath);
    script << "0 key D down\n";
    for (int frame = 130; frame < GameBenchFrames; frame += 70) {
        script << frame << " key X down\n" << frame + 35 << " key X up\n";
        script << frame + 10 << " key Z down\n" << frame + 15 << " key Z up\n";
        script << frame + 45 << " key Z down\n" << frame + 50 << " key Z up\n";
    }
}

// A fresh game at level 4 of Hard, with the play's script from its first frame.
inline void StartBenchGame(const std::string& scriptPath) {
    platform::FlushInput();
    std::string error;
    if (!platform::LoadInputScript(scriptPath, KeyCodeOfName, error)) std::abort();
    FrameNumber = 0;  // the script counts frames from here; the frame end polls it
    platform::PollInput(0);
    Difficulty = 2;
    StartGame(4);
    FrameStartTime = Now();
}
