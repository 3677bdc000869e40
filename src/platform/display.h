// The window (or full screen), the virtual canvas, presenting and reading frames back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct DisplayMode {
    int width = 0, height = 0, depth = 0, refresh = 0;
};

// The modes the hardware offers, in its order (headless: a fixed, typical list).
std::vector<DisplayMode> ListDisplayModes();
// Whether width x height exists at this depth (any refresh rate).
bool ModeExists(int width, int height, int depth);

void SetWindowTitle(const std::string& title);

// Render drivers in the order tried: 0 "opengl", 1 "opengles2", 2 "software".
const char* RenderDriverName(int driver);

// Opens the display; depth 0 means a window. Tries `driver`, then the next ones; returns the
// driver that opened (0..2) or -1. `failures` receives a note for every driver that failed.
int OpenDisplay(int width, int height, int depth, int driver, std::vector<std::string>& failures);
void CloseDisplay();
bool DisplayIsOpen();

// All drawing and the mouse position are in this logical size, letterboxed onto the display.
void SetVirtualResolution(int width, int height);
int VirtualResolutionWidth();
int VirtualResolutionHeight();

// Starts a frame. A hidden frame (a replay being watched that has fallen behind its speed) is
// never shown: until the next ClearFrame its draws onto the screen do nothing (offscreen
// pictures still draw), the back buffer holds no picture, and PresentFrame shows nothing new.
void ClearFrame(bool hidden = false);
void PresentFrame();

// A picture in RGBA byte order, row-major.
struct Pixmap {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};
// The back buffer at the real display size, opaque. False when there is no picture.
bool ReadBackBuffer(Pixmap& out);
// Reads a PNG into RGBA; false when it is missing, damaged, or has more than MaxPngPixels.
constexpr uint64_t MaxPngPixels = 4096 * 4096;
bool LoadPng(const std::string& path, Pixmap& out);
// zlib level 0..9. The picture is written whole to a temporary file beside `path` (through a
// symbolic link, beside its target) and renamed over it; a failed write leaves whatever was at
// `path` as it was. A character device or a pipe is written into as it is; a folder or any other
// file that is no plain file is left alone (false).
bool SavePng(const Pixmap& pixmap, const std::string& path, int compressionLevel);

// True once the window was asked to close, or SIGINT, SIGTERM or SIGHUP arrived (stays true).
bool CloseRequested();

}  // namespace platform
