// The hero: running, jumping, falling, standing on the tile map, throwing, springs, crumbling
// floors, his deaths and his drawing. His state is the handful of globals in game_state.h.
#pragma once

// The controls the hero reads in one frame.
struct HeroInput {
    bool Up = false;       // control 0, a second jump button
    bool Left = false;     // control 3
    bool Right = false;    // control 5
    bool Down = false;     // control 8, drops through ladder rungs
    bool Button1 = false;  // control 10: throw, and run with the Run setting 1
    bool Button2 = false;  // control 11: jump
    bool Button3 = false;  // control 12: run with the Run setting 0
};

// The hero's ways to die. Water and a touch cost a life only while he is not invulnerable.
constexpr int DeathByWater = 1;  // fell out of the bottom over water
constexpr int DeathCrushed = 2;  // crushed against a wall
constexpr int DeathPushed = 3;   // pushed into a wall by the screen's left edge
constexpr int DeathByTouch = 4;  // touched by an enemy or a drip

// The frame's controls through the bindings.
HeroInput ReadHeroInput();

// One frame of the player step as the game loop runs it: move, tick the level intro, draw.
void PlayerStep();
// The hero's movement for one frame with the given controls (everything but the drawing).
void MoveHero(const HeroInput& input);
// The level intro's countdown (stops at -90); the level's song starts when it reaches -40.
void TickLevelIntro();
// The invulnerability and hat rings, the hero (a beam while a level starts or ends), the held
// weapon and the hat; sets PlayerScreenX and PlayerScreenY.
void DrawHero();

// A death of the given kind: the common loss of a life, then that death's shards and sound.
// Returns false (and does nothing) when the hero was invulnerable to it.
bool LoseLife(int death);
