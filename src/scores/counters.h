// Event counters: the lifetime totals and those of the current game and level.
#pragma once

extern int LifetimeCounters[1000];
extern int LevelCounters[32];
extern int GameCounters[31];

void ResetCounters();
// Adds to entry `index` of both the game's and the level's counters (entries 1..30).
void CountEvent(int index, int amount);
// Adds to entry `index` of the lifetime counters (0..999).
void CountLifetime(int index, int amount);
