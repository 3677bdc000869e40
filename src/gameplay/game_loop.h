// The game: from the first level to the last (or to the end of the lives), frame by frame.
#pragma once

// Plays a whole game at `Difficulty`, starting at `firstLevel` (1 from the title; the
// command line may ask for another, with the state of a game that reached it and a fresh score).
// Returns when the game ends or is quit.
void PlayGame(int firstLevel);
