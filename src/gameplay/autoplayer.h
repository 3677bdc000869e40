// The autoplayer: a simple player for tests and soak runs. Once a frame it reads the tile map,
// the object table and the hero as a player reads the screen, and holds controls through the
// input layer's autoplayer set, so the hero moves exactly as he does for a pad. It keeps its own
// state and draws no random numbers: an autoplayed run is reproducible, and a game it plays
// follows the same random numbers a player's would for the same inputs.
#pragma once

// --autoplay: the autoplayer plays every game, and the title starts the next one by itself.
extern bool AutoplayOn;

struct AutoplayerState {
    int Controls;          // what it held last frame (bit n for control n)
    int JumpHold;          // frames the jump button stays held yet
    int ThrowStep;         // 0 no throw under way; 1 letting go of the throw button; 2 pressing it
    float BestX;           // the furthest PlayerX of this level
    int StuckFrames;       // frames since BestX last grew
    int EscapeFrames;      // frames left of the escape under way
    int EscapeKind;        // which escape that is
    int EscapeColumn;      // the hero's column when it began
    int Escapes;           // escapes tried since BestX last grew by a cell
    float EscapeFromX;     // BestX when the first of them began
    bool Waiting;          // last frame it stood still on purpose (riding, or waiting for a ride)
    float BossY;           // the boss's Y last frame
    int BossRow;           // the floor row the boss last rested on (0 before it has)
    int DropToRow;         // the row a drop through rungs in the boss fight is for (0 none)
    bool BossResting;      // the boss has not moved since last frame
    int Lives;             // Lives last frame, to notice one lost
    int LevelStartFrame;   // FrameNumber of the level's first frame
    bool EndNoted;         // the level's end is in the log
    bool BossDefeatNoted;  // the boss's defeat is in the log
    bool GameEndNoted;     // the game's end is in the log
};
extern AutoplayerState Autoplayer;

// The autoplayer's start-up state (it plays nothing until AutoplayOn).
void ResetAutoplayer();

// The controls the autoplayer holds this frame (bit n for control n), its state moved on a
// frame. It reads the game's state only and changes nothing but its own.
int AutoplayChoice();

// The game loop's call, once a frame right before the player step: with AutoplayOn, the
// autoplayer set of the input layer becomes this frame's choice; otherwise nothing happens.
void AutoplayerStep();
