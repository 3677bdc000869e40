// The spine of the program: start-up, the front-end loop, the hand-off into a game, shutdown.
#pragma once
#include <string>

#include "engine/identity.h"

extern bool EscapeLatch;  // set when a game returns; Escape cannot quit until released

// A game the command line asked for (--level D L): started at once after loading, before the
// first title frame. Level 0 means none. Set before StartUp and left alone by its resets.
extern int CommandLineDifficulty;
extern int CommandLineLevel;
// --games N: after the Nth game has returned to the title the program shuts down through the
// normal shutdown, so a run of whole games ends on its own (0: no limit).
extern int GameLimit;
extern int GamesPlayed;  // games that have returned to the front end since start-up

void ResetStartUpState();

// Hands the engine the game's procedures it calls (the asset lists, the music step, points and
// camera for the popups, the controls lines of the settings file, shutdown).
void InstallGameHooks();

[[noreturn]] void StartUp();
// Right after the settings file is read: a recording notes the settings that change play (Run,
// the slow-system flag, the bindings, the joystick switches), a replay puts back the recorded ones.
void ExchangeReplaySettings();
[[noreturn]] void Shutdown();
// Memory ran out (an allocation threw std::bad_alloc): says "out of memory while ..." on stderr
// and in the log and exits 1, through Shutdown when the game was under way (settings and scores
// saved). Before StartUp, `activity` says what the program was doing.
[[noreturn]] void ExitOutOfMemory(const char* activity);

// Step 4 of a front-end frame: true when the front end should quit.
bool FrontEndShouldQuit(bool escapeHeld);

// The hand-off from the front end into a game at `Difficulty` from `firstLevel`, and back; the
// finished game is noted for the verifier (`fromTitle` false for the command line's game).
void PlayFromFrontEnd(int firstLevel, bool fromTitle = true);
// Its two halves around the game: the start sound, the title's tune stopped, GamePhase 1, the
// pointer moved to the bottom-right corner ...
void LeaveFrontEnd();
// ... and, when the game returns, the front end's side: Escape must be released before it can
// quit, the start inputs too before the next game, and the title slides in again.
void BackToFrontEnd();
