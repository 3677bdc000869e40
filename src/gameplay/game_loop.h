// The game: from the first level to the last (or to the end of the lives), frame by frame, with
// the camera that follows the hero and never turns back.
#pragma once

// Plays a whole game at `Difficulty`, starting at `firstLevel` (1 from the title; the
// command line may ask for another, with the state of a game that reached it and a fresh score).
// Returns when the game ends or is quit.
void PlayGame(int firstLevel);

// The parts of PlayGame, open to tests and benchmarks.
// A fresh game (lives, score, counters) at `firstLevel` (1..4), whose level is built.
void StartGame(int firstLevel);
// Level `LevelNumber` of `GameDifficulty` begins: the level's state reset, the object table
// cleared, the map built, the banner, the stars, the hero and the camera at the start.
void StartLevel();
// Everything of a game frame before EndFrame: background, camera, stars, the passes, the
// player step, the level-end test and the display, the palette, the game-end screens and the
// clocks.
void RunGameFrame();
// Everything after EndFrame (whose result is given): a quit, the F5+K lives, the letters sound.
// False once the game is over.
bool FinishGameFrame(int endFrameResult);
// Whether the game's last frame has just been played (true from its last frame end on: a run
// that stops at that frame end, as a replay of it does, has seen the whole game), and whether F5
// and K are held now (FinishGameFrame would mark the game as practice).
bool GameOverAtFrameEnd();
bool PracticeKeysHeld();

// Camera target and camera for this frame (the boss holds it while its battle runs).
void UpdateCamera();
// The 50 background stars drifting with the camera.
void DrawBackgroundStars();
