#include "gameplay/game_loop.h"

// Replaced by the game loop itself.
void PlayGame(int /*firstLevel*/) {}
