#include "engine/frame.h"

#include <cstdio>
#include <cstdlib>

#include "engine/assets.h"
#include "engine/debug_log.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/hooks.h"
#include "engine/replay.h"
#include "engine/screenshot.h"
#include "engine/settings.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/page.h"
#include "platform/platform.h"

int GamePhase = 0;
int FrameStartTime = 0;
int FrameDuration = 0;
int FramesPerSecond = 0;
int OddFrame = 0;
int OverlayVisible = 0;
int OptionsBarOpen = 0;
int MouseX = 0, MouseY = 0;
int PrevMouseX = 0, PrevMouseY = 0;
int MouseClicks[2] = {0, 0};
float GlowAlpha = 0.7f;
long long CollectedLast = 0;
std::vector<ment> Messages;
std::vector<ore> ScorePopups;
std::vector<std::pair<int, std::string>> ShotRequests;
int FrameLimit = 0;
int FailedShots = 0;

namespace {
// Watching a replay (see BeginFrame below).
constexpr int LongestUnshownMs = 250;
constexpr int MostBehindMs = 250;
bool watchScheduled = false;
int watchBase = 0;    // a clock reading
double watchDue = 0;  // when the frame being paced is due to end, ms after watchBase
int watchSpeed = 1;
int lastShownAt = 0;
bool frameHidden = false;

constexpr int KeyTab = 9, KeyEscape = 27, KeyF4 = 115, KeyF11 = 122, KeyF12 = 123;
constexpr int KeyLeftAlt = 164, KeyRightAlt = 165;

void DrawScorePopups() {
    float cameraX = 0, cameraY = 0;
    if (Hooks.cameraPosition) Hooks.cameraPosition(cameraX, cameraY);
    SelectFontSlot(3);
    ResetDrawState();
    size_t kept = 0;
    for (size_t i = 0; i < ScorePopups.size(); ++i) {
        ore& popup = ScorePopups[i];
        popup.t -= 1;
        popup.y -= 0.25f;
        SetDrawColour(static_cast<float>(popup.r), static_cast<float>(popup.g),
                      static_cast<float>(popup.b), popup.t / 120.0f);
        DrawTextAt(static_cast<int>(popup.x - cameraX), static_cast<int>(popup.y - cameraY),
                   std::to_string(popup.n), 1, 1);
        if (popup.t > 0) ScorePopups[kept++] = popup;
    }
    ScorePopups.resize(kept);
}

void DrawOverlay() {
    SelectFontSlot(1);
    DrawTextAt(2, 2, std::to_string(FramesPerSecond), 0, 0);
    SelectFontSlot(2);
    DrawTextAt(2, 40, "Collection : " + std::to_string(CollectedLast), 0, 0);
    DrawTextAt(2, 60, "Used Memory : " + std::to_string(platform::UsedMemoryBytes()), 0, 0);
    DrawTextAt(
        2, 80,
        "Drawn Images : " + std::to_string(DrawCounts[1]) + "/" + std::to_string(DrawBudgets[1]), 0,
        0);
    DrawTextAt(
        2, 100,
        "Drawn Glow : " + std::to_string(DrawCounts[2]) + "/" + std::to_string(DrawBudgets[2]), 0,
        0);
    DrawTextAt(
        2, 120,
        "Drawn Particles : " + std::to_string(DrawCounts[3]) + "/" + std::to_string(DrawBudgets[3]),
        0, 0);
    const int moving = Hooks.movingObjectCount ? Hooks.movingObjectCount() : 0;
    DrawTextAt(2, 140, "Moving Objects : " + std::to_string(moving) + "/999", 0, 0);
    DrawTextAt(2, 170, "Hit F12 to remove this", 0, 0);
    SetDrawScale(1.5f, 1.5f);
}

void DrawMessages() {
    SetDrawScale(1, 1);
    SelectFont(2, 4);
    int y = VirtualHeight - 8 - (platform::TextHeight("") + 8);
    size_t kept = 0;
    for (size_t i = 0; i < Messages.size(); ++i) {
        ment& message = Messages[i];
        message.tick += 1;
        const int width = platform::TextWidth(message.txt);
        const int height = platform::TextHeight(message.txt);
        const bool fresh = message.tick < 60;
        if (fresh) {
            SetDrawColour(255, 255, 100, 0.6f);
        } else {
            SetDrawColour(0, 128, 255, 0.6f);
        }
        platform::DrawRect(static_cast<float>(VirtualWidth / 2 - (width / 2 + 8)),
                           static_cast<float>(y), static_cast<float>(width + 16),
                           static_cast<float>(height + 4));
        if (fresh) {
            SetDrawColour(0, 128, 255, 1);
        } else {
            SetDrawColour(255, 255, 100, 1);
        }
        DrawTextAt(VirtualWidth / 2, y + 1, message.txt, 1, 0);
        y -= height + 8;
        if (message.tick < 180) Messages[kept++] = message;
    }
    Messages.resize(kept);
}

// A request is done once its frame was shown; those left at shutdown were never shown.
void SaveRequestedShots() {
    size_t kept = 0;
    for (size_t i = 0; i < ShotRequests.size(); ++i) {
        const auto& request = ShotRequests[i];
        if (request.first != FrameNumber) {
            ShotRequests[kept++] = request;
            continue;
        }
        platform::Pixmap picture;
        if (!platform::ReadBackBuffer(picture) || !platform::SavePng(picture, request.second, 6)) {
            std::fprintf(stderr, "glowhop: --shot could not save frame %d to %s\n", FrameNumber,
                         request.second.c_str());
            ++FailedShots;
        }
    }
    ShotRequests.resize(kept);
}
}  // namespace

void ReportShotsNeverTaken() {
    for (const auto& request : ShotRequests) {
        std::fprintf(stderr,
                     "glowhop: --shot frame %d was never shown (the run ended first, or the slow "
                     "system setting skipped it): nothing saved to %s\n",
                     request.first, request.second.c_str());
        ++FailedShots;
    }
    ShotRequests.clear();
}

void ResetFrameCycle() {
    GamePhase = 0;
    FrameStartTime = FrameDuration = FramesPerSecond = 0;
    OddFrame = OverlayVisible = OptionsBarOpen = 0;
    MouseX = MouseY = PrevMouseX = PrevMouseY = 0;
    MouseClicks[0] = MouseClicks[1] = 0;
    GlowAlpha = 0.7f;
    CollectedLast = 0;
    FrameNumber = 0;
    Messages.clear();
    ScorePopups.clear();
    watchScheduled = false;
    watchSpeed = 1;
    lastShownAt = 0;
    frameHidden = false;
    // Room enough that a frame of play never grows these lists.
    Messages.reserve(64);
    ScorePopups.reserve(512);
}

int Now() { return platform::NowMs(); }

bool WatchingReplay() {
    return CurrentReplayMode() == ReplayMode::Play && !platform::IsHeadless() &&
           platform::HasVideo();
}

namespace {
// Watching a replay in a window: the frames follow the recording's own clock, divided by the
// watcher's speed. The schedule is kept as the time each frame is due to end, counted from a
// clock reading (`watchBase`); a change of speed, a pause or a long stall starts it afresh there.
// Play never depends on drawing, so a frame that starts behind the schedule is left undrawn
// (the page's picture is the costly part), but a picture comes at least every quarter second.

void RestartWatchSchedule() {
    watchScheduled = true;
    watchBase = Now();
    watchDue = 0;
}

// Whether the frame that starts now is drawn.
bool WatchedFrameShown() {
    const int now = Now();
    if (!watchScheduled) RestartWatchSchedule();
    if (platform::ClockDiff(now, lastShownAt) >= LongestUnshownMs || watchSpeed == 0) return true;
    // A frame that takes input may open the pause menu, which shows what the frame drew.
    if (ReplayEventAt(FrameNumber)) return true;
    for (const auto& request : ShotRequests) {
        if (request.first == FrameNumber) return true;
    }
    return platform::ClockDiff(now, watchBase) <= watchDue + 1;
}

void PaceWatchedFrame() {
    const int speed = platform::WatchSpeed();
    if (!watchScheduled || speed != watchSpeed) RestartWatchSchedule();
    watchSpeed = speed;
    if (speed <= 0) return;  // the pause comes after the frame is shown
    watchDue += RecordedFrameMs(FrameNumber) / speed;
    int behind = platform::ClockDiff(Now(), watchBase) - static_cast<int>(watchDue);
    // A stall (a hidden page, a slow machine) is not made up for by racing afterwards.
    if (behind > MostBehindMs) {
        RestartWatchSchedule();
        return;
    }
    while (behind < 0) {
        platform::SleepMs(-behind);
        behind = platform::ClockDiff(Now(), watchBase) - static_cast<int>(watchDue);
    }
}

// While the watcher has paused, the game waits after a shown frame, giving the page its turns.
void HoldWhileWatchPaused() {
    if (platform::WatchSpeed() > 0) return;
    while (platform::WatchSpeed() == 0) {
        platform::SleepMs(20);
        if (platform::CloseRequested()) EndProgram();
    }
    RestartWatchSchedule();
}
}  // namespace

void BeginFrame(int clear) {
    frameHidden = WatchingReplay() && !WatchedFrameShown();
    if (clear == 1) platform::ClearFrame(frameHidden);
    for (int layer = 1; layer <= 10; ++layer) DrawCounts[layer] = 0;
}

void PostMessage(const std::string& text, int colourCode) {
    Messages.push_back(ment{0, text, colourCode});
}

void AddScorePopup(int points, float x, float y, int r, int g, int b) {
    if (Hooks.awardPoints) points = Hooks.awardPoints(points);
    ScorePopups.push_back(ore{points, x, y - 32, 120, r, g, b});
}

void PaceFrame() {
    if (WatchingReplay()) {
        PaceWatchedFrame();
        return;
    }
    int t;
    do {
        platform::SleepMs(1);
        t = Now();
    } while (platform::ClockDiff(t, FrameStartTime) < 1000.0 / 60 - 2);
}

void EndProgram() {
    if (Hooks.shutdown) Hooks.shutdown();
    ReportShotsNeverTaken();
    std::exit(FailedShots > 0 || ReplayFailed() ? 1 : 0);
}

void WaitForKeyRelease(int code) {
    WaitForRelease([code] { return platform::KeyDown(code); });
}

void WaitForRelease(const std::function<bool()>& held) {
    while (held()) {
        platform::SleepMs(1);
        const bool more = ReadWaitInput();
        if (platform::CloseRequested()) EndProgram();
        // A script that has run out can never let go.
        if (!more) return;
    }
}

int EndFrame(int /*rateHint*/, int /*spare*/, int showPointer) {
    int pauseResult = 0;
    GlowAlpha = Settings[SettingGlowy] / 100.0f;

    DrawScorePopups();

    if (platform::KeyHit(KeyTab)) {
        OptionsBarOpen = 1 - OptionsBarOpen;
        WriteSettings();
    }

    if (OddFrame == 1) {
        // No collector to run: report what the allocator holds free instead.
        CollectedLast = platform::FreeMemoryBytes();
    }

    // Skipped frames of slow-system mode read no keys and are never shown.
    const bool skipped = Settings[SettingSlowSystem] == 1 && OddFrame == 1;
    if (!skipped) {
        if (platform::KeyHit(KeyF11)) TakeScreenshot();
        // A game pauses by Escape, and when the window loses the focus to another.
        const bool focusLost = platform::TakeFocusLoss();
        const bool pauseHeld = Hooks.pauseHeld && Hooks.pauseHeld();
        if ((platform::KeyDown(KeyEscape) || pauseHeld || focusLost) && GamePhase == 1 &&
            Hooks.runPauseMenu) {
            GamePhase = 2;
            pauseResult = Hooks.runPauseMenu();
            GamePhase = 1;
        }
    }

    if (Hooks.runOptionsBar) Hooks.runOptionsBar();

    ResetDrawState();
    SetDrawScale(1.5f, 1.5f);
    SelectFontSlot(1);

    if (platform::KeyHit(KeyF12)) OverlayVisible = 1 - OverlayVisible;
    if (OverlayVisible) DrawOverlay();

    // The pointer is never rationed by the sprite budget, and it sits where the pointer is now,
    // not where this frame's capture (below) last saw it.
    if (showPointer == 1 || OptionsBarOpen == 1) {
        platform::DrawImage(PointerIcons, platform::MouseXVirtual() + 12,
                            platform::MouseYVirtual() + 12, 63);
    }

    PrevMouseX = MouseX;
    PrevMouseY = MouseY;
    MouseX = static_cast<int>(platform::MouseXVirtual());
    MouseY = static_cast<int>(platform::MouseYVirtual());
    MouseClicks[0] = platform::MouseHit(1);
    MouseClicks[1] = platform::MouseHit(2);

    PaceFrame();

    if (Hooks.updateMusic) Hooks.updateMusic();

    DrawMessages();

    if (!skipped) {
        SaveRequestedShots();
        platform::PresentFrame();
        if (!frameHidden) lastShownAt = Now();
        if (WatchingReplay() && !frameHidden) HoldWhileWatchPaused();
    }

    FlushDebugLog();

    FrameDuration = platform::ClockDiff(Now(), FrameStartTime);
    FramesPerSecond = (1000 / (FrameDuration > 0 ? FrameDuration : 1) + 2 * FramesPerSecond) / 3;
    FrameStartTime = Now();
    OddFrame = 1 - OddFrame;
    ++FrameNumber;
    if (WatchingReplay()) platform::TellPageWatchedFrame(FrameNumber, ReplayEndFrame());
    if (ReplayFrameEnded()) EndProgram();

    const bool altHeld = platform::KeyDown(KeyLeftAlt) || platform::KeyDown(KeyRightAlt);
    if ((platform::KeyDown(KeyF4) && altHeld) || platform::CloseRequested() ||
        (FrameLimit > 0 && FrameNumber >= FrameLimit)) {
        EndProgram();
    }
    // The input seen by the next frame.
    ReadFrameInput();
    if (Hooks.updateJoysticks) Hooks.updateJoysticks();
    return pauseResult;
}
