/*
 * Turns control points and joint angles into outlines, and paints outlines, lines and eyes into a
 * Canvas in one neon style. The geometry functions only return points, so a caller can chain them:
 * pose a limb or smooth a few control points, then pass the result to Line or Body. The painting
 * functions share Neon for their edge colours and draw straight over what the cell already holds,
 * so the order of calls decides what lies in front. Nothing is kept between calls.
 */
#include "figure_kit.h"

#include <algorithm>
#include <cmath>

namespace art {

Colour Neon(float hue, float value, float saturation) {
    // Deep blue looks dim beside the other hues at the same value: lift it toward white a little.
    const float h = std::fmod(hue + 360, 360.0f);
    // Falls linearly from 1 at hue 240 to 0 at 195 and 285; at 240 the default saturation 0.88
    // drops to about 0.63.
    const float blueness = std::max(0.0f, 1 - std::abs(h - 240) / 45);
    return Hsv(hue, saturation * (1 - 0.28f * blueness), value);
}

void Body(Canvas& cell, const std::vector<Vec2>& outline, float hue, float width, float fillAlpha,
          float solid) {
    if (solid > 0 || fillAlpha > 0) {
        const auto [left, right, top, bottom] = BoundsOf(outline);
        // The outline's coverage once, then the dark base, the tint and a soft light inside,
        // brightest toward the top so the body reads as a volume.
        Canvas mask(cell.width, cell.height);
        FillPolygon(mask, outline, {1, 1, 1}, 1);
        const Colour base = Hsv(hue, 0.85f, 0.1f), tint = Hsv(hue, 0.9f, 0.55f);
        const Colour light = Hsv(hue, 0.6f, 1);
        const Vec2 centre{(left + right) / 2, top + (bottom - top) * 0.42f};
        // The floor of 1 keeps the division by radius below valid for an outline with no width or
        // height.
        const float radius = std::max(1.0f, std::min(right - left, bottom - top) * 0.42f);
        // Clamped to the cell, since an outline may reach past its edges; the +1 on the far sides
        // takes in the partly covered last pixels.
        const int x0 = std::max(0, static_cast<int>(left)), y0 = std::max(0, static_cast<int>(top));
        const int x1 = std::min(cell.width - 1, static_cast<int>(right) + 1);
        const int y1 = std::min(cell.height - 1, static_cast<int>(bottom) + 1);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float coverage = mask.At(x, y)[3];
                if (coverage <= 0) continue;
                if (solid > 0) Blend(cell, x, y, base, solid * coverage);
                if (fillAlpha <= 0) continue;
                Blend(cell, x, y, tint, fillAlpha * coverage);
                const float dx = x + 0.5f - centre.x, dy = y + 0.5f - centre.y;
                const float d = std::sqrt(dx * dx + dy * dy) / radius;
                // Squared falloff: with fillAlpha 0.24 the light has alpha 0.216 at the centre and
                // 0.054 halfway out.
                if (d < 1)
                    Blend(cell, x, y, light, fillAlpha * 0.9f * (1 - d) * (1 - d) * coverage);
            }
        }
    }
    // Drawn last so that the fill does not cover the inner half of the edge.
    Stroke(cell, outline, true, width, Neon(hue));
}

void Line(Canvas& cell, const std::vector<Vec2>& points, float hue, float width, float value) {
    Stroke(cell, points, false, width, Neon(hue, value), 1, value < 1 ? 0.2f : 0.35f);
}

void Eye(Canvas& cell, Vec2 centre, float rx, float ry, Vec2 look, float open, float hue) {
    const Colour dark{0.03f, 0.02f, 0.06f};
    if (open <= 0.05f) {
        Stroke(cell, Arc({centre.x, centre.y - ry * 0.3f}, rx * 1.05f, 20, 160, 10), false, 2.2f,
               Neon(hue, 1, 0.3f));
        return;
    }
    const float height = ry * open;
    FillEllipse(cell, centre, rx + 0.9f, height + 0.9f, 0, Neon(hue, 1, 0.35f), 0.9f);
    FillEllipse(cell, centre, rx, height, 0, {1, 1, 1}, 1);
    // At look.x = 1 the centre moves 0.42 rx and the pupil's radius is 0.58 rx, so it just touches
    // the side of the ball; a larger look would push it outside.
    const Vec2 pupil{centre.x + look.x * rx * 0.42f, centre.y + look.y * height * 0.35f};
    // The ry cap applies while open is above about 0.91; below that the pupil flattens with the
    // lid.
    FillEllipse(cell, pupil, rx * 0.58f, std::min(height * 0.68f, ry * 0.62f), 0, dark, 1);
    FillCircle(cell, {pupil.x + rx * 0.2f, pupil.y - height * 0.28f}, std::max(0.7f, rx * 0.22f),
               {1, 1, 1}, 1);
}

void Brow(Canvas& cell, Vec2 from, Vec2 to, float hue) {
    Stroke(cell, {from, to}, false, 2.6f, Neon(hue, 1, 0.6f));
}

Vec2 Polar(Vec2 from, float length, float degrees) {
    const float a = degrees * FigurePi / 180;
    return {from.x + length * std::cos(a), from.y + length * std::sin(a)};
}

// Sine and cosine trade places compared with Polar because 0 points down: 0 degrees adds length to
// y, 90 adds it to x.
Vec2 Swing(Vec2 from, float length, float legDegrees) {
    const float a = legDegrees * FigurePi / 180;
    return {from.x + length * std::sin(a), from.y + length * std::cos(a)};
}

// lowerDegrees is measured from straight down too, not from the upper part, so equal angles give a
// straight limb.
std::vector<Vec2> Limb(Vec2 root, float upperLength, float upperDegrees, float lowerLength,
                       float lowerDegrees) {
    const Vec2 joint = Swing(root, upperLength, upperDegrees);
    return {root, joint, Swing(joint, lowerLength, lowerDegrees)};
}

namespace {
// Gives p1 at t = 0 and p2 at t = 1; p0 and p3 only bend the curve between them.
Vec2 CatmullRom(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 +
            (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
           0.5f;
}
}  // namespace

std::vector<Vec2> SmoothClosed(const std::vector<Vec2>& points, int perSegment) {
    std::vector<Vec2> result;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        // Stops short of t = 1, as the next segment starts with that point: 7 points at 5 steps
        // give 35, with no repeated closing point.
        for (int s = 0; s < perSegment; ++s) {
            result.push_back(CatmullRom(points[(i + n - 1) % n], points[i], points[(i + 1) % n],
                                        points[(i + 2) % n], static_cast<float>(s) / perSegment));
        }
    }
    return result;
}

std::vector<Vec2> SmoothOpen(const std::vector<Vec2>& points, int perSegment) {
    std::vector<Vec2> result;
    const size_t n = points.size();
    if (n < 3) return points;
    for (size_t i = 0; i + 1 < n; ++i) {
        // The end points stand in for their missing neighbours.
        const Vec2 p0 = points[i == 0 ? 0 : i - 1], p3 = points[std::min(n - 1, i + 2)];
        for (int s = 0; s < perSegment; ++s) {
            result.push_back(
                CatmullRom(p0, points[i], points[i + 1], p3, static_cast<float>(s) / perSegment));
        }
    }
    // No later segment supplies the final point, so it is added here.
    result.push_back(points.back());
    return result;
}

// Point order is kept, so a mirrored outline winds the other way; with axis 32, x = 20 becomes 44.
std::vector<Vec2> MirrorX(const std::vector<Vec2>& points, float axis) {
    std::vector<Vec2> result;
    for (const Vec2& p : points) result.push_back({2 * axis - p.x, p.y});
    return result;
}

std::vector<Vec2> Shifted(const std::vector<Vec2>& points, Vec2 offset) {
    std::vector<Vec2> result;
    for (const Vec2& p : points) result.push_back(p + offset);
    return result;
}

void SpeedLines(Canvas& cell, float rightX, float length, const std::vector<float>& rows, float hue,
                float alpha) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const float shift = (i % 2) * length * 0.3f;
        // Odd rows start 0.3 length further left but are only 0.7 as long, so all streaks end at
        // the same left edge.
        const float x1 = rightX - shift, x0 = x1 - length * (i % 2 ? 0.7f : 1.0f);
        const int steps = 6;
        for (int s = 0; s < steps; ++s) {
            const float a = x0 + (x1 - x0) * s / steps, b = x0 + (x1 - x0) * (s + 1) / steps;
            // Each piece has one alpha, rising from a sixth of `alpha` at the left to the full
            // value beside the figure.
            Stroke(cell, {{a, rows[i]}, {b, rows[i]}}, false, 2.2f, Neon(hue, 1, 0.5f),
                   alpha * (s + 1) / steps, 0.2f);
        }
    }
}

}  // namespace art
