// The spine of the program: start-up, the front-end loop, shutdown.
#pragma once
#include <string>

constexpr int WeekNumber = 284;
constexpr const char* GameName = "Glowhop";
constexpr const char* GameSubtitle = "Hats of the Four Worlds";

extern std::string WindowTitle;
extern int GamePhase;     // 0 front end, 1 game running, 2 pause menu open
extern bool EscapeLatch;  // set when a game returns; Escape cannot quit until released
extern int Difficulty;    // 0 Easy, 1 Medium, 2 Hard

void ResetStartUpState();

[[noreturn]] void StartUp();
[[noreturn]] void Shutdown();

// Step 4 of a front-end frame: true when the front end should quit.
bool FrontEndShouldQuit(bool escapeHeld);
