// How a level and a game end: the test at the end wall, the closing sequence with the results
// and the next level, the boss's defeat, and the screens of a game completed, lost (with the
// continue that a full set of letters buys) or quit.
#pragma once

// Past the wall behind the level's end the closing sequence starts (a flower star in hand is
// traded for a life: "Took a Sign").
void CheckLevelEnd();
// One frame of the closing sequence while it runs: shards, curtains, the results, and after
// frame 180 a press of the throw button (or frame 460 alone) the next level or the game's end.
void RunLevelEnd();
// The boss's defeat, while its banner lasts: "BOSS DEFEATED", fireworks where it fell.
void DrawBossBanner();
// The screens of an ended game, every frame once it has ended; the continue (Right) or the way
// back to the title (Left) when out of lives with all six letters.
void RunGameEnd();

// The frames of the closing sequence before a press moves on, and after which it moves on alone.
constexpr int ResultsSkippableFrom = 180;
constexpr int ResultsLastFrame = 460;
