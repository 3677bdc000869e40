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
