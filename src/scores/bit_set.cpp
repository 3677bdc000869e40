#include "scores/bit_set.h"

int GameAwardBits = 0;

void ResetAwardBits() { GameAwardBits = 0; }

int TestBit(int bits, int n) {
    // Unsigned throughout: bit 31 and any n, negative ones included, stay defined.
    const unsigned position = (static_cast<unsigned>(n) - 1u) & 31u;
    return static_cast<int>((static_cast<unsigned>(bits) >> position) & 1u);
}

int SetBit(int bits, int n, int value) {
    if (n < 1 || n > 30) return bits;
    const unsigned mask = 1u << (n - 1);
    unsigned result = static_cast<unsigned>(bits) & ~mask;
    if (value != 0) result |= mask;
    return static_cast<int>(result);
}
