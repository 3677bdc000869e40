// Every level's generated title, the second line of its banner and its name in the score
// tables. It depends only on the difficulty, the level and the level's roster.
#pragma once
#include <string>

// Needs EnemyRoster to hold the level's roster (the builder chooses it just before). Re-seeds
// the shared generator, so the same level always gets the same words.
std::string LevelTitle(int difficulty, int level);
