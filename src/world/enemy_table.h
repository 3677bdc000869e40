// The enemy names and ratings: an enemy's kind is its position in this table, counted from 1.
// The roster chooser matches ratings against a level's target, the titles and the boss bar
// show the names, and strike scores start from the rating.
#pragma once

struct EnemyKindEntry {
    const char* Name;
    int Rating;
};

constexpr int EnemyKindCount = 50;

// Entry 0 is left empty so that entry k is kind k. The roster chooser draws kinds by position,
// so the order is part of every level's layout. Kind 6 repeats the name of kind 5 (the same duck,
// shooting the other way).
inline constexpr EnemyKindEntry EnemyKinds[EnemyKindCount + 1] = {
    {"", 0},          {"Bat", 1},       {"Jack", 1},
    {"J-Walker", 1},  {"Spinner", 0},   {"Duckie", 2},
    {"Duckie", 0},    {"Fred", 1},      {"Blobby", 1},
    {"Gilbert", 3},   {"Melly", 0},     {"Crab", 5},
    {"Oscar", 3},     {"Blockman", 2},  {"Pinko", 0},
    {"Steve", 4},     {"Unicorn", 5},   {"Idigidragon", 0},
    {"Munky", 0},     {"Robo", 4},      {"Mr Flingo", 6},
    {"Sticky", 5},    {"Sheepy", 6},    {"Wooly", 4},
    {"Squiggly", 6},  {"Key", 2},       {"Bo", 3},
    {"Ard", 4},       {"Mr Plod", 4},   {"Gee", 5},
    {"Skippy", 3},    {"Fez", 7},       {"Boomer", 6},
    {"Terry", 4},     {"Flora", 0},     {"Elf", 5},
    {"FruitFace", 7}, {"Chumpo", 0},    {"Hoppit", 2},
    {"Cloaky", 5},    {"Neonic", 1},    {"Plumby", 4},
    {"Zombie", 8},    {"Carmel", 5},    {"Invisible Munky", 0},
    {"Splodergy", 0}, {"Tentacles", 0}, {"Bibbleman", 4},
    {"Bobbleman", 4}, {"Bad Santa", 0}, {"Hat", 3},
};
static_assert(sizeof EnemyKinds / sizeof EnemyKinds[0] == EnemyKindCount + 1,
              "one entry per enemy kind, plus the empty entry 0");

// Kinds outside 1..50 have the empty name and rating 0.
const char* EnemyName(int kind);
int EnemyRating(int kind);
// The base value of a strike: the rating, or 10 for a kind rated 0.
int EnemyScoreValue(int kind);
