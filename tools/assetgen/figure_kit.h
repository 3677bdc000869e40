// Small helpers for drawing the characters: neon outlines with a faint body fill, limbs, eyes
// and a little geometry for posing. Angles are in degrees, clockwise on screen; a "leg angle"
// measures from straight down, positive toward the figure's front (right).
#pragma once
#include <vector>

#include "canvas.h"

namespace art {

constexpr float FigurePi = 3.14159265358979f;

// The saturated edge colour of a character's hue; `value` below 1 gives a deeper shade for limbs
// on the far side.
Colour Neon(float hue, float value = 1, float saturation = 0.88f);

// A closed body: a dark glassy base (`solid` is its opacity, so parts behind it are hidden), a
// faint fill of the hue with a soft inner light, and the neon outline on top.
void Body(Canvas& cell, const std::vector<Vec2>& outline, float hue, float width = 4,
          float fillAlpha = 0.24f, float solid = 0.85f);
// An open neon line in the character's hue.
void Line(Canvas& cell, const std::vector<Vec2>& points, float hue, float width = 3.5f,
          float value = 1);
// A cartoon eye: a white-hot ball, a dark pupil shifted by `look` (-1..1 in each axis) and a
// tiny highlight. `open` 0 draws a closed lid line instead.
void Eye(Canvas& cell, Vec2 centre, float rx, float ry, Vec2 look, float open = 1, float hue = 0);
// An angry brow over an eye: a short slanted stroke.
void Brow(Canvas& cell, Vec2 from, Vec2 to, float hue);

// A point `length` away from `from` at `degrees` (screen angle: 0 right, 90 down).
Vec2 Polar(Vec2 from, float length, float degrees);
// A point `length` away from `from` along a leg angle (0 straight down, + toward the front).
Vec2 Swing(Vec2 from, float length, float legDegrees);
// A two-part limb from `root`: upper part at `upperDegrees`, lower part at `lowerDegrees`
// (leg angles). Returns root, joint and end.
std::vector<Vec2> Limb(Vec2 root, float upperLength, float upperDegrees, float lowerLength,
                       float lowerDegrees);
// A smooth closed outline through control points (Catmull-Rom), for organic bodies.
std::vector<Vec2> SmoothClosed(const std::vector<Vec2>& points, int perSegment = 6);
// A smooth open curve through points.
std::vector<Vec2> SmoothOpen(const std::vector<Vec2>& points, int perSegment = 6);
// Mirrors points about the vertical line x = axis.
std::vector<Vec2> MirrorX(const std::vector<Vec2>& points, float axis);
// Adds `offset` to every point.
std::vector<Vec2> Shifted(const std::vector<Vec2>& points, Vec2 offset);

// Short motion streaks behind a figure (to its left), fading away from it.
void SpeedLines(Canvas& cell, float rightX, float length, const std::vector<float>& rows, float hue,
                float alpha = 0.7f);

}  // namespace art
