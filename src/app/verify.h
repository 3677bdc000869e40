// Verifying a replay (--verify FILE): the run is played back headless, without video or sound,
// with the player's files in a temporary folder of its own, and the last game it finished is
// reported as one JSON line on stdout, every figure taken from the simulation.
#pragma once
#include <cstdint>
#include <string>

// What the simulation says about a game that has just finished (noted for every game).
struct FinishedGame {
    bool any = false;
    int difficulty = 0;
    int score = 0;
    int levelsCompleted = 0;
    bool completed = false;
    int frames = 0;  // from its start to its end, the pause menu's frames included
    int continues = 0;
    bool practice = false;
    bool autoplay = false;
    bool fromTitle = true;
    int gamesBefore = 0;
    int endFrame = 0;  // the frame number right after its last frame
    int canvasWidth = 0, canvasHeight = 0;
};
extern FinishedGame LastFinishedGame;

// A game starts at this frame (noted before PlayGame) ...
void NoteGameStarted(bool fromTitle, int gamesBefore);
// ... and PlayGame has just played it (the game state still holds it).
void NoteFinishedGame();

extern bool VerifyOn;

// Before start-up: the replay at `path` is read and judged for what it says before play (format
// and game version, an end, clock readings); the player's files are sent to a fresh temporary
// folder. A file that cannot be read at all prints its verdict and exits 2; a refused replay
// prints its verdict and exits 0. Returns only when play is to go ahead.
void StartVerify(const std::string& path, int (*keyCodeOfName)(const std::string&));
// At shutdown, once playback has said how it went: prints the verdict, removes the temporary
// folder and exits 0.
[[noreturn]] void FinishVerify();

// The verdict lines (exposed for the tests).
std::string RefusalJson(const std::string& reason, int frame);
std::string VerdictJson(const FinishedGame& game, const std::string& version, uint64_t trace);
