// What the engine asks of the game above it. The engine never includes the layers above; the
// program's spine fills these in at start-up with the game's own procedures. An entry left empty
// means the engine does without it, which is how the engine's own tests run it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct EngineHooks {
    // The display step, once the display is open: every image, font and sound of the game, with
    // the loading screen and the engine test.
    void (*loadAssets)();
    // The music's step at every frame end.
    void (*updateMusic)();
    // Joysticks plugged in or pulled out, taken right after the frame end has read the input.
    void (*updateJoysticks)();
    // A score popup's points as the game counts them (a hat may double them); the game adds them
    // to its score and counters and returns what the popup shows.
    int (*awardPoints)(int points);
    // The world position of the screen's top-left corner, for the score popups.
    void (*cameraPosition)(float& x, float& y);
    // The objects the last object pass met, the statistics overlay's "Moving Objects" (not the
    // slots in use at the frame's end, which counts what was made after the pass too).
    int (*movingObjectCount)();
    // A sound effect by number (the loading screen's crackle).
    void (*playSound)(int id, float rate, float volume, float pan);
    // The settings file's "Key=" lines: one read (the text after "="), and all written.
    void (*readControlsLine)(const std::string& value);
    void (*writeControlsLines)(std::vector<std::string>& lines);
    // The options bar, run at every frame end, and the pause menu, opened by Escape in a game; it
    // returns its result (99: quit the game).
    void (*runOptionsBar)();
    int (*runPauseMenu)();
    // The game's own pause control held (a pad's Start): it opens the pause menu as Escape does.
    bool (*pauseHeld)();
    // Saves everything and ends the program (closing the window, Alt+F4, the frame limit). It
    // does not return; without it the process just ends.
    void (*shutdown)();
    // A checksum of the state play has reached (objects, hero, counters, camera, score), for the
    // replays' checkpoints.
    uint64_t (*playChecksum)();
    // The same checksum put off: the state copied as it is now (cheap), and later the checksum
    // of that copy.
    void (*keepPlayState)();
    uint64_t (*keptPlayChecksum)();
};

extern EngineHooks Hooks;

// All entries empty.
void ResetEngineHooks();
