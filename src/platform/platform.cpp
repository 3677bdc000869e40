#include "platform/platform.h"

#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/clock.h"
#include "platform/internal.h"

namespace platform {

namespace internal {
Backend backend = Backend::Real;
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
bool closeRequested = false;
}  // namespace internal

using namespace internal;

namespace {
volatile sig_atomic_t signalsReceived = 0;

// Ctrl+C, a polite kill and a closed terminal or ended session close the program like its
// window: the next frame end shuts down in order. A second one, while that is under way, ends
// the process at once.
void OnCloseSignal(int signal) {
    if (signalsReceived > 0) _exit(128 + signal);
    signalsReceived = 1;
}

void CatchCloseSignals() {
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Started by nohup (the hang-up ignored), the game is meant to outlive its terminal.
    struct sigaction hangUp {};
    if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN) {
        sigaction(SIGHUP, &action, nullptr);
    }
}

// GLOWHOP_CLOCK_START sets what the millisecond clock reads at the start, so that a test can
// play across the clock's wrap without waiting 24.8 days for it.
bool ReadClockStart(std::string& error) {
    const char* text = std::getenv("GLOWHOP_CLOCK_START");
    long long start = 0;
    if (text && *text) {
        char* end = nullptr;
        start = std::strtoll(text, &end, 10);
        if (*text < '0' || *text > '9' || *end != '\0' || start >= ClockRange) {
            error = std::string(
                        "GLOWHOP_CLOCK_START must be a whole number of milliseconds from "
                        "0 to 2147483647, not '") +
                    text + "'";
            return false;
        }
    }
    SetClockStart(static_cast<int>(start));
    return true;
}
}  // namespace

bool internal::CloseSignalled() { return signalsReceived > 0; }

void IgnoreWriteSignals() {
    // A write to a closed pipe, or past the file-size limit, then fails with an error that the
    // writer handles (a save keeps the old file) instead of killing the process.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

bool DesktopAvailable() {
#ifdef __EMSCRIPTEN__
    return true;
#endif
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

long long UsedMemoryBytes() {
#ifdef __EMSCRIPTEN__
    const struct mallinfo memory = mallinfo();
    return memory.uordblks;
#else
    const struct mallinfo2 memory = mallinfo2();
    return static_cast<long long>(memory.uordblks + memory.hblkhd);
#endif
}

long long FreeMemoryBytes() {
#ifdef __EMSCRIPTEN__
    return mallinfo().fordblks;
#else
    return static_cast<long long>(mallinfo2().fordblks);
#endif
}

bool Init(const Options& options, std::string& error) {
    backend = options.backend;
    closeRequested = false;
    Uint32 systems = 0;
    if (backend == Backend::Real) {
        systems = SDL_INIT_VIDEO | SDL_INIT_JOYSTICK;
    } else if (backend == Backend::Headless) {
        // The dummy driver with the software renderer gives real pixels without a desktop.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        systems = SDL_INIT_VIDEO;
    }
    UseVirtualClock(backend != Backend::Real);
    SetVirtualTime(0);
    if (!ReadClockStart(error) || !ReadHeadlessModes(error)) return false;
    // Draw calls are batched even when a render driver is named.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // In a browser the frame is handed over where the game presents it (see page.cpp), not by
    // SDL as well.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Our own handlers, the same in every mode (SDL's turn the signals into events that a
    // scripted run never reads).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    CatchCloseSignals();
    if (systems != 0 && SDL_Init(systems) != 0) {
        error = std::string("cannot start SDL: ") + SDL_GetError();
        return false;
    }
    internal::ResetInputState();
    if (backend == Backend::Real) {
        SDL_JoystickEventState(SDL_ENABLE);
    }
    return true;
}

void Quit() {
    ReleaseGraphics();
    ShutdownFonts();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    renderer = nullptr;
    window = nullptr;
    SDL_Quit();
}

Backend CurrentBackend() { return backend; }
bool IsHeadless() { return backend != Backend::Real; }
bool HasVideo() { return backend != Backend::HeadlessNoVideo; }

}  // namespace platform
