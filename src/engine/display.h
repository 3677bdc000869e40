// The display step: the offered modes, the physical size, the virtual canvas, the crash guard.
#pragma once
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "platform/display.h"

// "#284 : name subtitle", set at start-up; the pause menu scatters it over its backdrop.
extern std::string WindowTitle;
extern int ScreenWidth, ScreenHeight;    // physical size in use (800 x 600 before the first step)
extern int VirtualWidth, VirtualHeight;  // the canvas: 1280 x 960, 1600 x 900 or 1440 x 900
extern int ModeCount;
extern int ModeWidths[2500], ModeHeights[2500];  // from index 1
extern bool GraphicsOpenedOnce;

void ResetDisplay();

// Fills the offered list from the hardware's modes (aspect filter, no repeats) and, when the
// requested size is offered, makes it the size in use and sets the mode index setting.
void BuildModeList(const std::vector<platform::DisplayMode>& modes);
// The canvas for a physical size: sets VirtualWidth/VirtualHeight; returns 0 (4:3 or other),
// 1 (16:9) or 2 (16:10).
int ChooseCanvas(int width, int height);
// KnownCanvas (engine/canvas.h): one of the three canvases ChooseCanvas gives.
// The canvas ChooseCanvas gives for a physical size, leaving the canvas in use as it is.
void CanvasFor(int screenWidth, int screenHeight, int& width, int& height);
// A replay's canvas: the first display step takes it whatever the physical size (0 x 0: none).
// Later steps choose the canvas from the size (see FixNextScreen for a replay's).
void FixFirstCanvas(int width, int height);

// The physical size the next display step will take with the settings as they are now.
void PredictScreen(int& width, int& height);
// A replay's physical size: the next display step lays the game out for it (the fonts, the
// title's panel) and chooses the canvas by it, whatever sizes this machine offers; the window
// itself opens at a size this machine offers. Sides outside 1 to LargestScreenSide fix nothing.
void FixNextScreen(int width, int height);

// The marker "crash.dat" in the game data folder: there only while the display opens.
std::string CrashMarkerPath();

// Opens (or re-opens) the display and has the game load its assets (Hooks.loadAssets).
void ApplyDisplayMode();
// True while ApplyDisplayMode runs: the assets and the score store are half loaded.
extern bool DisplayStepRunning;
