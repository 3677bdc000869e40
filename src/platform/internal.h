// State shared by the platform's own files; nothing outside src/platform includes this.
#pragma once
#include <SDL.h>

#include <string>

#include "platform/platform.h"

namespace platform::internal {

extern Backend backend;
extern SDL_Window* window;
extern SDL_Renderer* renderer;
extern bool closeRequested;
// SIGINT, SIGTERM or SIGHUP arrived: a close request like the window's.
bool CloseSignalled();

// GLOWHOP_HEADLESS_MODES ("WxH,WxH,..."): the sizes a headless display offers instead of a
// typical desktop's, so that a test can record on one machine's sizes and play back on another's.
bool ReadHeadlessModes(std::string& error);

// The display is closing: every image and font goes with it (a reload replaces them).
void ReleaseGraphics();
void ShutdownFonts();
void ResetInputState();
// The frame being drawn is hidden (ClearFrame): its draws onto the screen do nothing.
bool FrameHidden();

#ifdef __EMSCRIPTEN__
// In a browser (page.cpp): waits, and the frame being drawn and shown.
void BrowserSleep(int ms);
double BrowserClockAheadMs();
void BrowserFrameStarted();
void BrowserFrameShown();
// A frame left undrawn (see ClearFrame) ends.
void BrowserFrameHidden();
// A file was saved: the page keeps a copy in the browser's storage (Setup.ini, the scores).
void TellPageFileSaved(const std::string& path);
// A file was removed: the page drops its copy, if it keeps one (a pruned replay).
void TellPageFileDeleted(const std::string& path);
#endif

}  // namespace platform::internal
