// The star and shard sheet for bursts and background stars, and the countdown ring arcs.
#include <cmath>

#include "generators.h"

namespace art {

namespace {
constexpr Colour White{1, 1, 1};

// Shard shapes in families of four sizes or turns: stars, sparks, diamonds, rings, crosses...
bool DrawShard(int frame, Canvas& cell) {
    const Vec2 c{16, 16};
    if (frame == 0) {  // the soft round star of the background
        SoftSpot(cell, c, 15, White, 1);
        FillCircle(cell, c, 2.5f, White, 1);
        return true;
    }
    if (frame > 51) return false;
    const int family = (frame - 1) / 5, variant = (frame - 1) % 5;
    const float size = 7 + variant * 2.0f;
    switch (family) {
        case 0:  // five-pointed stars
            FillPolygon(cell, Star(c, size, size * 0.45f, 5, -90 + variant * 9), White, 0.5f);
            Stroke(cell, Star(c, size, size * 0.45f, 5, -90 + variant * 9), true, 2, White);
            break;
        case 1:  // four-pointed sparkles
            FillPolygon(cell, Star(c, size + 3, size * 0.25f, 4, -90 + variant * 11), White, 0.9f);
            SoftSpot(cell, c, size * 0.7f, White, 0.6f);
            break;
        case 2:  // diamonds
            FillPolygon(
                cell,
                {{16, 16 - size}, {16 + size * 0.6f, 16}, {16, 16 + size}, {16 - size * 0.6f, 16}},
                White, 0.45f);
            Stroke(
                cell,
                {{16, 16 - size}, {16 + size * 0.6f, 16}, {16, 16 + size}, {16 - size * 0.6f, 16}},
                true, 2, White);
            break;
        case 3:  // rings
            Stroke(cell, Circle(c, size * 0.8f), true, 2.5f, White);
            break;
        case 4:  // crosses
            Stroke(cell, {{16 - size, 16}, {16 + size, 16}}, false, 3, White);
            Stroke(cell, {{16, 16 - size}, {16, 16 + size}}, false, 3, White);
            break;
        case 5:  // streaks, turned
            Stroke(cell, Transformed({{4, 16}, {28, 16}}, {0, 0}, size / 15, variant * 36.0f, c),
                   false, 3, White);
            break;
        case 6:  // dots and small clusters
            FillCircle(cell, c, 2 + variant, White);
            SoftSpot(cell, c, 6 + variant * 2.0f, White, 0.5f);
            break;
        case 7:  // triangles
            FillPolygon(cell, Star(c, size, size * 0.5f, 3, -90 + variant * 24), White, 0.4f);
            Stroke(cell, Circle(c, size, 3), true, 2, White);
            break;
        case 8:  // petals
            for (int k = 0; k < 3 + variant % 3; ++k) {
                FillEllipse(cell,
                            {16 + std::cos(k * 2.1f + variant) * size * 0.45f,
                             16 + std::sin(k * 2.1f + variant) * size * 0.45f},
                            size * 0.45f, size * 0.2f, k * 120.0f + variant * 20, White, 0.8f);
            }
            break;
        default:  // hexagon outlines
            Stroke(cell, Circle(c, size * 0.85f, 6), true, 2, White);
            break;
    }
    return true;
}
}  // namespace

bool GenerateEffects(const Output& out) {
    const Sheet stars = DrawSheet(32, 32, 10, 10, DrawShard);
    bool ok = SaveSheet(out, out.gameFolder, "stars_32.png", stars);

    const Sheet arcs = DrawSheet(128, 128, 10, 10, [](int frame, Canvas& cell) {
        if (frame == 0) return false;
        // Clockwise from the top, covering frame percent of a full turn.
        const float sweep = 3.6f * frame;
        const auto points = Arc({64, 64}, 52, -90, -90 + sweep, std::max(4, frame));
        Stroke(cell, points, false, 10, White, 1, 0.5f);
        return true;
    });
    ok = SaveSheet(out, out.gameFolder, "arc.png", arcs) && ok;
    return ok;
}

}  // namespace art
