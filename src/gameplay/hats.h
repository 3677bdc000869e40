// Hats: a captured enemy collected from its sphere is worn as a hat for a while, and the hat
// changes a rule of play (the rules that read HatId live where they act: the player step, the
// object pass, the cell pass and the points).
#pragma once

constexpr int HatFrames = 1200;   // how long a new hat lasts
constexpr int HatExtraLife = 14;  // the one capture that is no hat but a life

// What a hat is called on its banner.
struct HatEntry {
    int Kind;
    const char* Name;
    const char* Text;
};
inline constexpr HatEntry HatTable[] = {
    {1, "Flower Hat", "Balls Galore"},
    {2, "Puffer Hat", "Air Jumping"},
    {3, "Prickly Hat", "Drop through floors"},
    {5, "Shooty Hat", "Bullet You"},
    {6, "Shooty Hat", "Bullet You"},
    {7, "Turlo Hat", "x2 Multiplier"},
    {8, "Blobby Hat", "Extra Safety"},
    {9, "Spiked Hat", "Floaty"},
    {14, "Extra Life!", ""},
};
// The entry of a kind, or nullptr for a kind that makes no hat of its own.
const HatEntry* FindHat(int kind);

// The hero puts on the hat of a captured enemy of this kind: the hat, its timer, its banner and
// sound, the level's roster marks in the game's counters; kind 14 gives a life instead.
void WearHat(int kind);
