// Start and stop of the platform layer, and which back end is in use.
#pragma once
#include <string>

namespace platform {

enum class Backend {
    Real,            // SDL2 window, real input, OpenAL Soft, steady clock
    Headless,        // dummy video with the software renderer, scripted input, virtual clock
    HeadlessNoVideo  // as Headless, but nothing is drawn at all
};

struct Options {
    Backend backend = Backend::Real;
    std::string scriptPath;  // scripted input (headless only); empty = no input at all
};

// Called first of all: writes to a closed pipe or past the file-size limit fail as errors
// instead of ending the process.
void IgnoreWriteSignals();

// Starts SDL's subsystems for the chosen back end. On failure fills `error` and returns false.
bool Init(const Options& options, std::string& error);
void Quit();

Backend CurrentBackend();
bool IsHeadless();
bool HasVideo();

// True when a real desktop display can be reached (X11 or Wayland; in a browser, its canvas).
bool DesktopAvailable();

// The bytes the heap holds in use, and free for reuse, for the debug overlay.
long long UsedMemoryBytes();
long long FreeMemoryBytes();

}  // namespace platform
