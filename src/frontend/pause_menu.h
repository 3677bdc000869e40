// The pause menu: Escape in a game (or the window losing the focus) freezes the game behind a
// turning, breathing picture of itself, with "Continue" and "Quit".
#pragma once
#include "engine/frame.h"
#include "platform/draw.h"

extern int PauseSelection;  // 0 "Continue", 1 "Quit"
extern bool PauseNavLatch;  // a menu input acted; cleared once none is held
// 51 runners of ten ints each (the first five used): scale, x, y, dx, animation counter.
extern int PauseRunners[1000];
extern platform::ImageHandle PausePicture;
extern float PausePhase, PauseAngle;

// Start-up values (and the values a fresh opening starts from).
void ResetPauseMenu();

// Runs the menu until a choice: PauseContinue or PauseQuit (engine/frame.h). Called by the frame
// end.
int PauseMenu();

// The parts of one menu frame that tests drive directly: the choice from the held inputs
// (0 while none is made), given the selection and latch as they stand.
int PauseMenuChoice();
