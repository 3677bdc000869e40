// Bit sets: the award field of score records, letter boards, hats collected, reveal masks.
#pragma once

// The award bits of the game being played; set to 0 when a game starts and copied into the
// finished game's record.
extern int GameAwardBits;

void ResetAwardBits();

// 1 if bit n - 1 of bits is set, else 0; the position is taken modulo 32.
int TestBit(int bits, int n);
// bits with bit n - 1 replaced by value (nonzero counts as 1), for n from 1 to 30; any other n
// leaves bits unchanged.
int SetBit(int bits, int n, int value);
