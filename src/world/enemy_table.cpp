/*
 * Range-checked lookups of an enemy kind's name, rating and strike value.
 */
#include "world/enemy_table.h"

const char* EnemyName(int kind) {
    if (kind < 1 || kind > EnemyKindCount) return "";
    return EnemyKinds[kind].Name;
}

int EnemyRating(int kind) {
    if (kind < 1 || kind > EnemyKindCount) return 0;
    return EnemyKinds[kind].Rating;
}

// A kind outside the table also scores 10.
int EnemyScoreValue(int kind) {
    const int rating = EnemyRating(kind);
    return rating == 0 ? 10 : rating;
}
