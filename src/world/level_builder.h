// Builds a level from the difficulty and the level number alone: the grid, the enemy roster,
// the title, the palette, the star field and the hero's start.
// Every decision is a draw from the shared generator after re-seeding it, so the draw order
// below is what makes a level the same on every machine.
#pragma once
#include <string>

constexpr int RosterSize = 20;

// A star drifting behind the level.
struct BackgroundStar {
    float x, y, speed, angle;
    int red, green, blue;
};
constexpr int BackgroundStarCount = 50;

// What a build hands to the game that plays it.
struct LevelStart {
    std::string title;   // the banner text, made from the roster
    float heroX, heroY;  // the hero's start (a world x and a screen y)
    BackgroundStar stars[BackgroundStarCount];
};

// Outputs of the last build.
extern int LevelLength;                  // playable columns, 120..950
extern int EnemyRoster[RosterSize + 1];  // entries 1..5 the level's kinds, entry 6 kind 14
extern int LevelColour;                  // palette index of the ground
extern int LevelShade;                   // 1..24
extern int DripFlag;                     // 1: bricks drip
extern int WaterLevel;                   // 1: pits are flooded
extern int BossTriggerColumn;
extern float EnemySpeed;
// The zone of the level (type 1, 2 or 3 makes one; both bounds 1000 when the level is short).
// Only the level picture reads them.
extern int LevelZoneStart, LevelZoneEnd, LevelZoneType;
// The level's music request, read by the music player when the level starts.
extern std::string LevelTuneName;
extern int LevelTuneSeed;
extern int LevelTempo;

void ResetLevelBuilder();

LevelStart BuildLevel(int difficulty, int level);
// Fills EnemyRoster for a level; also used by the score tables to show a level's enemies.
void ChooseRoster(int difficulty, int level, int rank);
// The kind of an enemy placed at a column: the roster widens toward the level's end.
int PickEnemyKind(int column);
