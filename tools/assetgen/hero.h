// The hero's head and scarf as shapes, shared by his sprite sheet and the application icon.
#pragma once
#include <vector>

#include "canvas.h"

namespace art {

constexpr float HeroHue = 186;
constexpr float ScarfHue = 172;

// Sizes are the sprite's at `scale` 1: a head of radius 11.5 pixels in a 64 pixel cell.
struct HeroHead {
    Vec2 centre;
    float scale = 1;
    std::vector<Vec2> tuft, face;  // closed outlines
    Vec2 eyes[2];                  // near (larger) eye first
    float eyeRx[2], eyeRy[2];
    Vec2 look{0.75f, 0.1f};
    std::vector<Vec2> smile, shine;  // open lines
    Vec2 cheek;
    float cheekRadius = 0;
};
HeroHead HeroHeadAt(Vec2 centre, float scale = 1);

// How much of the head to draw: all of it, without the smile, shine and cheek (they only blur
// at a few pixels), or only the tuft and face for a caller that draws its own eyes.
enum class HeadDetail { Full, Plain, NoEyes };
// Draws the head. `lineFloor` keeps strokes at least that wide (small icons).
void DrawHeroHead(Canvas& canvas, const HeroHead& head, float squint = 1, float lineFloor = 0,
                  HeadDetail detail = HeadDetail::Full);

// The scarf's tail from its knot: a tapering ribbon with a notched end that hangs (`run` 0) or
// streams behind (`run` 1), fluttering with `phase`.
std::vector<Vec2> ScarfTail(Vec2 knot, float phase, float run, float scale = 1);

}  // namespace art
