// The state of the game being played (one game at a time).
#pragma once

#include <string>

extern int Score;
extern int HatId;
extern float CameraX, CameraY;

extern int DifficultyRank;  // Difficulty + 1, set by the level builder
extern int HatTimer;
extern int HeldWeapon;  // 0 none, 1 flower star, 2 ice grass, 3 sphere
extern int SafeTimer;   // frames of invulnerability left
extern int AliveAllLevel;
extern int GameEndState;  // 0 playing, 1 all levels done, 2 out of lives, 3 quit
extern int DeathX, DeathY;
extern int LevelIntroTimer, LevelEndTimer;
extern float CameraTargetX;
extern float BigMessageTimer;
extern std::string BannerName, BannerText;
extern float BannerTimer;
extern int PopupColour[3];  // red, green, blue of the score popups at the hero

// The hero: the player step moves him; the level builder puts him at the start.
extern float PlayerX, PlayerY;
extern int PlayerFacing;  // -1 left, +1 right
extern float TopSpeed;
extern float JumpPhase;
extern int GroundFrames;

// Held for the Down control (8) until the controls module answers ControlDown; the cell
// questions read it.
extern bool DownHeld;

// The boss flags and the boss bar's shown health, reset by every level build.
extern int BossSeen, BossSeenBefore, BossActive, BossHealthShown;

// The drifting star field behind a level, filled by the level builder.
struct BackgroundStar {
    float x, y, speed, angle;
    int red, green, blue;
};
constexpr int BackgroundStarCount = 50;
extern BackgroundStar BackgroundStars[BackgroundStarCount];

void ResetGameState();
