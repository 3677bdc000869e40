// Helpers for the level tiles and pickups: seam-aware halos and glows for cells that join their
// neighbours in a level, masked drawing, and a few shapes both sheets share.
#pragma once
#include <functional>
#include <vector>

#include "canvas.h"

namespace art {

// A neighbour of a cell in the level: which frame lies `dx` cells across and `dy` cells down.
struct TileNeighbour {
    int frame = 0, dx = 0, dy = 0;
};

// The cell `frame` of `cells` blurred together with its neighbours, so a halo or glow runs on
// across the seam instead of fading out at the cell's edge.
Canvas BlurInContext(const std::vector<Canvas>& cells, int frame,
                     const std::vector<TileNeighbour>& neighbours, float sigma);

// Pushes colours away from their grey (factor > 1 saturates).
void Saturate(Canvas& canvas, float factor);

// `art` over a soft copy of `halo` whose alpha is scaled by `strength`.
Canvas OverHalo(const Canvas& art, const Canvas& halo, float strength);

// Runs `draw` on a scratch canvas and composites it onto `target`, keeping only what falls
// inside the rounded rectangle (x, y, w, h, radius), with an anti-aliased edge.
void DrawMasked(Canvas& target, float x, float y, float w, float h, float radius,
                const std::function<void(Canvas&)>& draw, float alpha = 1);

// A straight segment as a point list.
inline std::vector<Vec2> Seg(Vec2 a, Vec2 b) { return {a, b}; }
inline std::vector<Vec2> Seg(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y1}};
}

// A teardrop hanging from `top` (its point) down to a round end of radius `r` at `bottom`.
std::vector<Vec2> Teardrop(Vec2 top, float length, float r);
// A pointed leaf from `base` to `tip`, `width` across at its widest.
std::vector<Vec2> Leaf(Vec2 base, Vec2 tip, float width);
// A four-pointed sparkle.
std::vector<Vec2> Sparkle(Vec2 centre, float outer, float inner, float angleDegrees = 0);

// A repeatable hash of two integers in 0..1.
float Hash01(int a, int b);

}  // namespace art
