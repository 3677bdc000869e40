/*
 * Turns the platform's mode list and the stored settings into a window size, a layout size and a
 * virtual canvas, then opens the display with them. ApplyDisplayMode runs the whole sequence: list
 * the modes, pick the driver and depth, open, choose the canvas, load the assets. ScreenWidth and
 * ScreenHeight carry over between steps, so a request that is not offered leaves the last size in
 * use. A replay's sizes must be handed in before the step that is to use them.
 */
#include "engine/display.h"

#include "engine/debug_log.h"
#include "engine/folders.h"
#include "engine/frame.h"
#include "engine/hooks.h"
#include "engine/settings.h"
#include "platform/files.h"

std::string WindowTitle;
int ScreenWidth = 800, ScreenHeight = 600;
int VirtualWidth = 1280, VirtualHeight = 960;
int ModeCount = 0;
int ModeWidths[2500], ModeHeights[2500];
bool GraphicsOpenedOnce = false;
bool DisplayStepRunning = false;

namespace {
// A replay's canvas, read only while GraphicsOpenedOnce is false.
int fixedWidth = 0, fixedHeight = 0;
// A replay's screen size for one display step, which zeroes it on use; 0 means none.
int fixedScreenWidth = 0, fixedScreenHeight = 0;
}  // namespace

// PlayerGameFolder ends in "/" or is empty, so the name is simply appended.
std::string CrashMarkerPath() { return PlayerGameFolder + "crash.dat"; }

// WindowTitle keeps its text, and an open display is not closed here.
void ResetDisplay() {
    ScreenWidth = 800;
    ScreenHeight = 600;
    VirtualWidth = 1280;
    VirtualHeight = 960;
    ModeCount = 0;
    for (int i = 0; i < 2500; ++i) ModeWidths[i] = ModeHeights[i] = 0;
    GraphicsOpenedOnce = false;
    DisplayStepRunning = false;
    fixedWidth = fixedHeight = 0;
    fixedScreenWidth = fixedScreenHeight = 0;
}

void BuildModeList(const std::vector<platform::DisplayMode>& modes) {
    ModeCount = 0;
    for (const platform::DisplayMode& mode : modes) {
        const int w = mode.width, h = mode.height;
        // The divisions truncate, which lets near-16:9 sizes through: 1366 * 9 / 16 gives 768, so
        // 1366x768 is kept.
        if (h != w * 10 / 16 && h != w * 9 / 16 && h != w * 3 / 4) continue;
        bool known = false;
        for (int i = 1; i <= ModeCount && !known; ++i) {
            known = ModeWidths[i] == w && ModeHeights[i] == h;
        }
        // Slot 0 stays unused, so 2499 is the last index the arrays have; further modes are
        // dropped.
        if (known || ModeCount >= 2499) continue;
        ++ModeCount;
        ModeWidths[ModeCount] = w;
        ModeHeights[ModeCount] = h;
        if (w == Settings[SettingWidth] && h == Settings[SettingHeight]) {
            Settings[SettingModeIndex] = ModeCount;
            ScreenWidth = w;
            ScreenHeight = h;
        }
    }
    // If the requested size was not offered, this replaces it in the settings with the size still
    // in use. The mode index then keeps its old value.
    Settings[SettingWidth] = ScreenWidth;
    Settings[SettingHeight] = ScreenHeight;
}

// Uses the same truncating divisions as BuildModeList, so a listed mode gets the canvas of the
// shape it passed for. 1366x768 gives 1600x900; 1280x800 fails the first test (720) and gives
// 1440x900.
int ChooseCanvas(int width, int height) {
    VirtualWidth = 1280;
    VirtualHeight = 960;
    if (height == width * 9 / 16) {
        VirtualWidth = 1600;
        VirtualHeight = 900;
        return 1;
    }
    if (height == width * 10 / 16) {
        VirtualWidth = 1440;
        VirtualHeight = 900;
        return 2;
    }
    return 0;
}

// ChooseCanvas answers through the globals, so they are saved first and put back afterwards.
void CanvasFor(int screenWidth, int screenHeight, int& width, int& height) {
    const int keptWidth = VirtualWidth, keptHeight = VirtualHeight;
    ChooseCanvas(screenWidth, screenHeight);
    width = VirtualWidth;
    height = VirtualHeight;
    VirtualWidth = keptWidth;
    VirtualHeight = keptHeight;
}

void FixFirstCanvas(int width, int height) {
    fixedWidth = width;
    fixedHeight = height;
}

// Has side effects: the mode list, the size in use and the size settings are updated too. A size
// held by FixNextScreen is not considered.
void PredictScreen(int& width, int& height) {
    // The mode list decides the physical size as the display step will; it is idempotent.
    BuildModeList(platform::ListDisplayModes());
    width = ScreenWidth;
    height = ScreenHeight;
}

void FixNextScreen(int width, int height) {
    // One side out of range drops both, so 1920x0 is stored as 0x0 and also cancels an earlier
    // size.
    const bool usable =
        width >= 1 && width <= LargestScreenSide && height >= 1 && height <= LargestScreenSide;
    fixedScreenWidth = usable ? width : 0;
    fixedScreenHeight = usable ? height : 0;
}

void ApplyDisplayMode() {
    DisplayStepRunning = true;
    BuildModeList(platform::ListDisplayModes());
    // The window opens at a size this machine offers. The size the game lays itself out for (the
    // fonts, the title's panel, and so where a click lands) and chooses its canvas by is the
    // replay's where it recorded one: the sizes on offer are the recording machine's.
    const int windowWidth = ScreenWidth, windowHeight = ScreenHeight;
    if (fixedScreenWidth > 0) {
        ScreenWidth = Settings[SettingWidth] = fixedScreenWidth;
        ScreenHeight = Settings[SettingHeight] = fixedScreenHeight;
        fixedScreenWidth = fixedScreenHeight = 0;
    }

    LogLine("");
    LogLine("-=-=-=-=-=-=-=-=-=-=-=-=-=-");
    LogLine("Applying Graphical Settings");
    if (GraphicsOpenedOnce) {
        platform::CloseDisplay();
        LogLine("\tChanged Graphics Mode ingame.");
    }

    // A marker left behind means the last attempt died while opening with OpenGL.
    const std::string crashMarker = CrashMarkerPath();
    // This test must come before the new marker is created below, or it would find this attempt's
    // own. Only setting 0 is switched; 1 and 2 stay as chosen.
    if (platform::FileType(crashMarker) == platform::FileRegular &&
        Settings[SettingGfxEngine] == 0) {
        Settings[SettingGfxEngine] = 1;
    }
    switch (Settings[SettingGfxEngine]) {
        case 1: LogLine("\tUsing DirectX 9 Driver"); break;
        case 2: LogLine("\tUsing DirectX 7 Driver"); break;
        default: LogLine("\tUsing OpenGL Driver"); break;
    }

    // Stays 0 outside fullscreen, and also when the window size exists at none of the three
    // depths. Otherwise the deepest one wins.
    int depth = 0;
    if (Settings[SettingFullscreen] == 1) {
        for (int candidate : {32, 24, 16}) {
            if (platform::ModeExists(windowWidth, windowHeight, candidate)) {
                depth = candidate;
                break;
            }
        }
        if (depth == 0) PostMessage("Can't set to fullscreen in this resolution.", 1);
    }
    LogLine("\tResolution : " + std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight) +
            "," + std::to_string(depth));

    // Written just before the risky part and deleted after the assets load, so a crash in either
    // leaves it for the next start.
    if (PlayerFilesWritable()) platform::CreateEmptyFile(crashMarker);

    std::vector<std::string> failures;
    const int opened = platform::OpenDisplay(windowWidth, windowHeight, depth,
                                             Settings[SettingGfxEngine], failures);
    for (const std::string& failure : failures) LogLine("\t" + failure);
    // The setting keeps the driver that was asked for; only the log tells of the fallback.
    if (opened >= 0 && opened != Settings[SettingGfxEngine]) {
        LogLine(std::string("\tFell back to the ") + platform::RenderDriverName(opened) +
                " renderer");
    }

    int shape = ChooseCanvas(ScreenWidth, ScreenHeight);
    if (!GraphicsOpenedOnce && KnownCanvas(fixedWidth, fixedHeight)) {
        // Play depends on the canvas (the map's top, the spawn window, culling): a replay plays
        // on the one it was recorded on, letterboxed into whatever the window is.
        VirtualWidth = fixedWidth;
        VirtualHeight = fixedHeight;
        // Worked out again from the replay's canvas, so that the widescreen setting follows the
        // canvas and not the window.
        shape = VirtualWidth == 1600 ? 1 : VirtualWidth == 1440 ? 2 : 0;
    }
    Settings[SettingWidescreen] = shape != 0 ? 1 : 0;
    if (shape == 1) LogLine("\tWidescreen mode!");
    if (shape == 2) LogLine("\tWidescreen mode B (10:16)!");
    platform::SetVirtualResolution(VirtualWidth, VirtualHeight);

    // Comes after the canvas and the widescreen setting are settled, so the loader sees their
    // final values.
    if (Hooks.loadAssets) Hooks.loadAssets();

    LogLine("-=-=-=-=-=-=-=-=-=-=-=-=-=-");
    platform::DeleteFile(crashMarker);
    DisplayStepRunning = false;
}
