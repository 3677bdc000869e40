// The browser build's side of waiting and frame times. A browser shows a frame only when the
// game gives control back, and throws the drawing away then, so a wait in the middle of a
// frame (the pacing before each present) would show half a frame. Waits asked for while a
// frame is being drawn are therefore kept: the game's clock runs ahead by them at once, and
// they are waited out, giving control to the page, as soon as the frame is shown. The page
// also learns the lines of the log and each frame's times, and offers screenshots as downloads.
// Elsewhere none of this does anything.
#include "platform/page.h"

#include "platform/internal.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace platform {

#ifdef __EMSCRIPTEN__
namespace {
bool frameOpen = false;  // drawn into since the last present
double keptMs = 0;       // waits kept for after the present
// Beyond this a wait happens where it is asked for (two frames: slow-system mode shows every
// other frame only).
constexpr double MostKeptMs = 50;
double waitedSincePresent = 0;  // ms spent giving control to the page since the last present
double lastPresent = 0;
double lastTurn = 0;  // when the page last had its turn
// Hidden frames give the page a turn at least this often (its clicks and the bar stay prompt).
constexpr double MostMsWithoutTurn = 8;
}  // namespace

// Gives control to the page for one turn of its event loop (a message, not a timer: timers
// wait at least 4 ms once they follow one another).
// clang-format off
EM_ASYNC_JS(void, YieldToPage, (), {
    await new Promise(function(resolve) {
        const channel = new MessageChannel();
        channel.port1.onmessage = function() { resolve(); };
        channel.port2.postMessage(0);
    });
});
// clang-format on

namespace {
void WaitOutKeptTime() {
    const double start = emscripten_get_now();
    const double until = start + keptMs;
    do {
        const double left = until - emscripten_get_now();
        if (left > 6) {
            emscripten_sleep(static_cast<unsigned>(left - 5));
        } else {
            YieldToPage();
        }
    } while (emscripten_get_now() < until);
    keptMs = 0;
    lastTurn = emscripten_get_now();
    waitedSincePresent += lastTurn - start;
}
}  // namespace

namespace {
// Calls the page's Module.<hook>(text), when the page has that hook.
void CallPage(const char* hook, const std::string& text) {
    EM_ASM(
        {
            const call = Module[UTF8ToString($0)];
            if (call) call(UTF8ToString($1));
        },
        hook, text.c_str());
}
}  // namespace

void TellPageLogLine(const std::string& line) { CallPage("glowhopLog", line); }

void OfferFileToPlayer(const std::string& path) { CallPage("glowhopOffer", path); }

void internal::TellPageFileSaved(const std::string& path) { CallPage("glowhopSaved", path); }

void internal::TellPageFileDeleted(const std::string& path) { CallPage("glowhopDeleted", path); }

double internal::BrowserClockAheadMs() { return keptMs; }

void internal::BrowserSleep(int ms) {
    keptMs += ms;
    if (!frameOpen || keptMs > MostKeptMs) WaitOutKeptTime();
}

void internal::BrowserFrameStarted() { frameOpen = true; }

int WatchSpeed() {
    return EM_ASM_INT({ return Module.glowhopWatchSpeed ? Module.glowhopWatchSpeed() : 1; });
}

void TellPageWatchedFrame(int frame, int lastFrame) {
    EM_ASM(
        {
            if (Module.glowhopWatchedFrame) Module.glowhopWatchedFrame($0, $1);
        },
        frame, lastFrame);
}

void internal::BrowserFrameHidden() {
    // Nothing was drawn onto the page's canvas: the page gets its turn without a new picture,
    // though not after every hidden frame (a turn costs more than the frame at 4x speed).
    frameOpen = false;
    if (keptMs <= 0 && emscripten_get_now() - lastTurn < MostMsWithoutTurn) return;
    WaitOutKeptTime();
}

void internal::BrowserFrameShown() {
    frameOpen = false;
    WaitOutKeptTime();
    const double now = emscripten_get_now();
    if (lastPresent > 0) {
        const double paced = now - lastPresent;
        EM_ASM(
            {
                if (Module.glowhopFrame) Module.glowhopFrame($0, $1);
            },
            paced - waitedSincePresent, paced);
    }
    lastPresent = now;
    waitedSincePresent = 0;
}
#else
void TellPageLogLine(const std::string&) {}
void OfferFileToPlayer(const std::string&) {}
int WatchSpeed() { return 1; }
void TellPageWatchedFrame(int, int) {}
#endif

}  // namespace platform
