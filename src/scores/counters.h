// Event counters: the lifetime totals and those of the current game and level.
#pragma once

extern int LifetimeCounters[1000];
extern int LevelCounters[32];
extern int GameCounters[31];

void ResetCounters();
