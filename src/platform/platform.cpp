#include "platform/platform.h"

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

bool DesktopAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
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
    // Draw calls are batched even when a render driver is named.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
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
