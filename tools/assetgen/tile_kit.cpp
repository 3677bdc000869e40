/*
 * Blurs a cell on a padded canvas that also holds its neighbours, lays art over a halo, clips
 * drawing to a rounded rectangle and builds outlines for drops, leaves and sparkles. Canvas pixels
 * are four floats, red, green, blue and alpha, which the loops index directly. No function keeps
 * state between calls.
 */
#include "tile_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace art {

Canvas BlurInContext(const std::vector<Canvas>& cells, int frame,
                     const std::vector<TileNeighbour>& neighbours, float sigma) {
    const Canvas& self = cells[frame];
    // Three sigmas hold nearly all of a Gaussian's weight. A sigma of 4.5 gives a 14 pixel margin,
    // so a 64 pixel cell is blurred on a 92 pixel canvas.
    const int pad = static_cast<int>(std::ceil(sigma * 3));
    Canvas wide(self.width + 2 * pad, self.height + 2 * pad);
    Paste(wide, self, pad, pad);
    for (const TileNeighbour& n : neighbours) {
        if (n.frame < 0 || n.frame >= static_cast<int>(cells.size())) continue;
        // With a 14 pixel margin, the left neighbour of a 64 pixel cell lands at x = -50, so just
        // its last 14 columns show.
        Overlay(wide, cells[n.frame], pad + n.dx * self.width, pad + n.dy * self.height);
    }
    GaussianBlur(wide, sigma);
    return Crop(wide, pad, pad, self.width, self.height);
}

void Saturate(Canvas& canvas, float factor) {
    for (size_t i = 0; i < canvas.rgba.size(); i += 4) {
        float* p = &canvas.rgba[i];
        const float grey = (p[0] + p[1] + p[2]) / 3;
        for (int c = 0; c < 3; ++c) p[c] = std::clamp(grey + (p[c] - grey) * factor, 0.0f, 1.0f);
    }
}

Canvas OverHalo(const Canvas& art, const Canvas& halo, float strength) {
    Canvas result = halo;
    for (size_t i = 3; i < result.rgba.size(); i += 4) {
        result.rgba[i] = std::min(1.0f, result.rgba[i] * strength);
    }
    Overlay(result, art, 0, 0);
    return result;
}

void DrawMasked(Canvas& target, float x, float y, float w, float h, float radius,
                const std::function<void(Canvas&)>& draw, float alpha) {
    Canvas scratch(target.width, target.height);
    draw(scratch);
    const float cx = x + w / 2, cy = y + h / 2, hx = w / 2 - radius, hy = h / 2 - radius;
    for (int py = 0; py < target.height; ++py) {
        for (int px = 0; px < target.width; ++px) {
            const float* p = scratch.At(px, py);
            if (p[3] <= 0) continue;
            // Signed distance to the rounded rectangle's edge.
            const float qx = std::fabs(px + 0.5f - cx) - hx, qy = std::fabs(py + 0.5f - cy) - hy;
            const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
            // Negative inside, zero on the edge, positive outside. A pixel centre exactly on the
            // edge gives a keep of 0.5 below.
            const float distance = outside + std::min(std::max(qx, qy), 0.0f) - radius;
            const float keep = std::clamp(0.5f - distance, 0.0f, 1.0f);
            if (keep > 0) Blend(target, px, py, {p[0], p[1], p[2]}, p[3] * keep * alpha);
        }
    }
}

std::vector<Vec2> Teardrop(Vec2 top, float length, float r) {
    // The floor of 1.05 r keeps the point outside the round end, so r / d stays below 1 for acos
    // even when length is short.
    const float d = std::max(length - r, r * 1.05f);
    const Vec2 centre{top.x, top.y + d};
    // The straight sides touch the circle phi degrees either side of straight up (-90). With d =
    // 2r, phi is 60 and the arc runs from -30 to 210.
    const float phi = std::acos(r / d) * 180 / 3.14159265f;
    std::vector<Vec2> points{top};
    const std::vector<Vec2> arc = Arc(centre, r, -90 + phi, 270 - phi, 24);
    points.insert(points.end(), arc.begin(), arc.end());
    return points;
}

std::vector<Vec2> Leaf(Vec2 base, Vec2 tip, float width) {
    const Vec2 along = tip - base;
    const float length = std::sqrt(along.x * along.x + along.y * along.y);
    const Vec2 normal = length > 0 ? Vec2{-along.y / length, along.x / length} : Vec2{0, 0};
    const float bulge = width * 0.66f;
    std::vector<Vec2> points = Bezier(base, base + along * 0.3f + normal * bulge,
                                      base + along * 0.75f + normal * (bulge * 0.6f), tip, 12);
    const std::vector<Vec2> back = Bezier(tip, base + along * 0.75f - normal * (bulge * 0.6f),
                                          base + along * 0.3f - normal * bulge, base, 12);
    // Both curves share base and tip, so the return curve drops its two end points to avoid
    // duplicates in the closed outline.
    points.insert(points.end(), back.begin() + 1, back.end() - 1);
    return points;
}

std::vector<Vec2> Sparkle(Vec2 centre, float outer, float inner, float angleDegrees) {
    return Star(centre, outer, inner, 4, angleDegrees - 90);
}

float Hash01(int a, int b) {
    uint32_t h = static_cast<uint32_t>(a) * 374761393u + static_cast<uint32_t>(b) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 24 bits fit a float exactly, so the result can reach 0 but stays below 1.
    return (h & 0xffffff) / static_cast<float>(0x1000000);
}

}  // namespace art
