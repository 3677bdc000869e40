// The frame cycle: opening and ending every drawn frame, pacing, messages and score popups.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/frame_count.h"

// 0 front end, 1 game running, 2 pause menu open. The frame end opens the pause menu only in a
// game.
extern int GamePhase;

extern int FrameStartTime;
extern int FrameDuration;
extern int FramesPerSecond;
extern int OddFrame;
extern int OverlayVisible;
extern int OptionsBarOpen;
extern int MouseX, MouseY;
extern int PrevMouseX, PrevMouseY;
extern int MouseClicks[2];
extern float GlowAlpha;
extern long long CollectedLast;

// FrameNumber, the frames ended since the program started: engine/frame_count.h.

struct ment {
    int tick;
    std::string txt;
    int c;
};
struct ore {
    int n;
    float x, y;
    int t;
    int r, g, b;
};
extern std::vector<ment> Messages;
extern std::vector<ore> ScorePopups;

// Requests from the command line: pictures of given frames, and a frame count to stop after.
extern std::vector<std::pair<int, std::string>> ShotRequests;
extern int FrameLimit;  // 0 = run until quit
// Requested pictures that could not be saved: the run still shuts down normally, exit code 1.
extern int FailedShots;
// Says which requested pictures were never taken (their frame never came or was not shown), and
// counts them as failed. Called at shutdown.
void ReportShotsNeverTaken();

void ResetFrameCycle();

void BeginFrame(int clear);
// Returns the pause menu's result when Escape opened it in this frame end, else 0.
int EndFrame(int rateHint, int spare, int showPointer);
constexpr int PauseContinue = 1, PauseQuit = 99;
void PostMessage(const std::string& text, int colourCode);
void AddScorePopup(int points, float x, float y, int r, int g, int b);
int Now();
// A replay played back with video in a window (or a page): its frames follow the recorded clock
// and those that fall behind are left undrawn.
bool WatchingReplay();

// Waits, drawing nothing, until the key is let go; the window's events are still read, so a
// close request ends the program from here.
void WaitForKeyRelease(int code);
// The same for whatever `held` asks about (a key or a control).
void WaitForRelease(const std::function<bool()>& held);
// Saves everything and ends the program (Hooks.shutdown, then exit); does not return.
[[noreturn]] void EndProgram();

// The pacing wait of the frame end: sleeps a millisecond at a time until the frame has lasted
// its 1/60 s (less 2 ms).
void PaceFrame();
