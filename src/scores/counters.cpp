#include "scores/counters.h"

#include <algorithm>
#include <iterator>

int LifetimeCounters[1000];
int LevelCounters[32];
int GameCounters[31];

void ResetCounters() {
    std::fill(std::begin(LifetimeCounters), std::end(LifetimeCounters), 0);
    std::fill(std::begin(LevelCounters), std::end(LevelCounters), 0);
    std::fill(std::begin(GameCounters), std::end(GameCounters), 0);
}

// Indexes come from the game's own constants; out-of-range ones are ignored rather than trusted.
void CountEvent(int index, int amount) {
    if (index >= 1 && index <= 30) {
        GameCounters[index] += amount;
        LevelCounters[index] += amount;
    }
}

void CountLifetime(int index, int amount) {
    if (index >= 0 && index < 1000) LifetimeCounters[index] += amount;
}
