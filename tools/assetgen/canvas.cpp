/*
 * Draws into a canvas of floating point RGBA pixels. The path builders return lists of points in
 * pixels, with y growing downwards, and the drawing functions turn such lists into a coverage for
 * each pixel. That coverage goes through Blend, which lays a colour over what is already there and
 * drops pixels off the canvas, so calls made later cover earlier ones and shapes may hang over the
 * edge. Colour is stored straight, not multiplied by alpha; the blur converts to premultiplied
 * form and back. Values stay floats until SaveCanvasPng rounds them to bytes.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/display.h"

namespace art {

// The box starts from the first point, so the list must not be empty; StrokeField and FillPolygon
// check that before they call.
Bounds BoundsOf(const std::vector<Vec2>& points) {
    Bounds box{points[0].x, points[0].x, points[0].y, points[0].y};
    for (const Vec2& p : points) {
        box.left = std::min(box.left, p.x);
        box.right = std::max(box.right, p.x);
        box.top = std::min(box.top, p.y);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

namespace {
constexpr float Pi = 3.14159265358979f;

// An eased step from 0 at edge0 to 1 at edge1, flat at both ends so no crease shows. A quarter of
// the way across gives 0.0625 * 2.5, about 0.16. The edges must differ, since their difference is
// the divisor.
float Smooth(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Projects p onto the line through a and b, then clamps to the segment, which is what gives
// strokes their round ends. From (0, 0) to (10, 0), the point (13, 4) projects to t = 1.3, is held
// at 1, and lies 5 away.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a, ap = p - a;
    const float length2 = ab.x * ab.x + ab.y * ab.y;
    // A segment of no length counts as its single point and avoids dividing by zero.
    float t = length2 > 0 ? (ap.x * ab.x + ap.y * ab.y) / length2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const float dx = ap.x - ab.x * t, dy = ap.y - ab.y * t;
    return std::sqrt(dx * dx + dy * dy);
}

// The distance of every pixel near the path, for drawing the whole path in one pass.
template <typename Shade>
void StrokeField(Canvas& canvas, const std::vector<Vec2>& points, bool closed, float width,
                 Shade shade) {
    if (points.empty()) return;
    // Must stay beyond the outer end of the soft edge, which is 0.75 past half the width, or
    // strokes would be cut off hard. A width of 4 fades out at 2.75 and is searched to 3.5.
    const float reach = width / 2 + 1.5f;
    const auto [left, right, top, bottom] = BoundsOf(points);
    const int x0 = std::max(0, static_cast<int>(std::floor(left - reach)));
    const int x1 = std::min(canvas.width - 1, static_cast<int>(std::ceil(right + reach)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top - reach)));
    const int y1 = std::min(canvas.height - 1, static_cast<int>(std::ceil(bottom + reach)));
    const size_t count = points.size();
    // A closed path has one more segment, from the last point back to the first. A lone open point
    // still gets one segment, from itself to itself, and so draws as a round dot.
    const size_t segments = closed ? count : (count > 1 ? count - 1 : 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const Vec2 p{x + 0.5f, y + 0.5f};
            // Larger than any reach, so a pixel whose segments are all rejected is not shaded.
            float best = 1e9f;
            for (size_t i = 0; i < segments; ++i) {
                const Vec2 a = points[i], b = points[(i + 1) % count];
                // Cheap reject on the segment's box.
                if (p.x < std::min(a.x, b.x) - reach || p.x > std::max(a.x, b.x) + reach ||
                    p.y < std::min(a.y, b.y) - reach || p.y > std::max(a.y, b.y) + reach) {
                    continue;
                }
                // Only the nearest segment counts and the pixel is shaded once. Blending segment
                // by segment would make a translucent line denser at its joints.
                best = std::min(best, SegmentDistance(p, a, b));
            }
            if (best < reach) shade(x, y, best);
        }
    }
}

// Even-odd test: counts the edges crossed by a ray going right from the point, an odd count
// meaning inside. Where an outline overlaps itself twice, the overlap is therefore a hole.
bool Inside(const std::vector<Vec2>& points, float x, float y) {
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Vec2 a = points[i], b = points[j];
        // Comparing with > at both ends counts a corner shared by two edges consistently, and
        // skips level edges, so b.y - a.y is not zero in the division.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}
}  // namespace

// Builds the colour from its strongest channel c, its second channel x and a grey amount m added
// to all three. Hsv(210, 0.5, 1) has c = 0.5, x = 0.25 and m = 0.5, which gives (0.5, 0.75, 1).
Colour Hsv(float hueDegrees, float saturation, float value) {
    float h = std::fmod(hueDegrees, 360.0f);
    // fmod keeps the sign, so -60 has to be lifted to 300 before the sector is chosen.
    if (h < 0) h += 360;
    const float c = value * saturation;
    const float x = c * (1 - std::fabs(std::fmod(h / 60, 2.0f) - 1));
    const float m = value - c;
    float r = 0, g = 0, b = 0;
    if (h < 60) {
        r = c, g = x;
    } else if (h < 120) {
        r = x, g = c;
    } else if (h < 180) {
        g = c, b = x;
    } else if (h < 240) {
        g = x, b = c;
    } else if (h < 300) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    return {r + m, g + m, b + m};
}

// t is not clamped: values outside 0 to 1 run past a or b.
Colour Mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Starts as transparent black. The cast comes first so the product is computed in size_t and not
// in int.
Canvas::Canvas(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0.0f) {}

// Source-over for straight alpha. Half-transparent white on opaque black gives 0.5 grey at alpha
// 1; on an empty pixel the colour arrives undiluted and only the alpha is 0.5. Pixels off the
// canvas are ignored, which FillEllipse, SoftSpot and Overlay depend on for their clipping.
void Blend(Canvas& canvas, int x, int y, Colour colour, float alpha) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height || alpha <= 0) return;
    alpha = std::min(alpha, 1.0f);
    float* p = canvas.At(x, y);
    const float outAlpha = alpha + p[3] * (1 - alpha);
    if (outAlpha <= 0) return;
    // The share of the old pixel that still shows. Dividing by outAlpha below takes the combined
    // alpha back out of the colour.
    const float keep = p[3] * (1 - alpha);
    p[0] = (colour.r * alpha + p[0] * keep) / outAlpha;
    p[1] = (colour.g * alpha + p[1] * keep) / outAlpha;
    p[2] = (colour.b * alpha + p[2] * keep) / outAlpha;
    p[3] = outAlpha;
}

// A neon line: white along the middle, shading into the colour, with a soft outer edge. At width 8
// and coreShare 0.35 it is pure white to 0.7 from the centre line, pure colour from 2.8, and fades
// out between 3.25 and 4.75. Svg::Neon repeats the heat formula, so a change here has to be made
// there too.
void Stroke(Canvas& canvas, const std::vector<Vec2>& points, bool closed, float width,
            Colour colour, float alpha, float coreShare) {
    const float half = width / 2;
    const Colour white{1, 1, 1};
    StrokeField(canvas, points, closed, width, [&](int x, int y, float d) {
        const float coverage = 1 - Smooth(half - 0.75f, half + 0.75f, d);
        const float heat = 1 - Smooth(half * coreShare * 0.5f,
                                      half * std::max(coreShare, 0.05f) + half * 0.35f, d);
        Blend(canvas, x, y, Mix(colour, white, heat), coverage * alpha);
    });
}

// Stroke's coverage without the white core, for flat lines or for use as a mask, as DrawIcon does
// with the rim.
void PlainStroke(Canvas& canvas, const std::vector<Vec2>& points, bool closed, float width,
                 Colour colour, float alpha) {
    const float half = width / 2;
    StrokeField(canvas, points, closed, width, [&](int x, int y, float d) {
        Blend(canvas, x, y, colour, (1 - Smooth(half - 0.75f, half + 0.75f, d)) * alpha);
    });
}

// Tests a 4 x 4 grid of points in each pixel and uses the share that falls inside as coverage, so
// an edge crossing half a pixel gives 8 / 16 of the alpha. Fewer than three points enclose nothing
// and draw nothing.
void FillPolygon(Canvas& canvas, const std::vector<Vec2>& points, Colour colour, float alpha) {
    if (points.size() < 3) return;
    const auto [left, right, top, bottom] = BoundsOf(points);
    const int x0 = std::max(0, static_cast<int>(std::floor(left)));
    const int x1 = std::min(canvas.width - 1, static_cast<int>(std::ceil(right)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int y1 = std::min(canvas.height - 1, static_cast<int>(std::ceil(bottom)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    hits += Inside(points, x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
                }
            }
            if (hits) Blend(canvas, x, y, colour, alpha * hits / 16.0f);
        }
    }
}

void FillCircle(Canvas& canvas, Vec2 centre, float radius, Colour colour, float alpha) {
    FillEllipse(canvas, centre, radius, radius, 0, colour, alpha);
}

// Samples like FillPolygon, but tests the ellipse's equation directly. A positive angle turns it
// clockwise on screen.
void FillEllipse(Canvas& canvas, Vec2 centre, float rx, float ry, float angleDegrees, Colour colour,
                 float alpha) {
    const float a = angleDegrees * Pi / 180, c = std::cos(a), s = std::sin(a);
    // The longer radius covers every rotation; the extra pixel makes up for the casts, which cut
    // towards zero.
    const float reach = std::max(rx, ry) + 1;
    for (int y = static_cast<int>(centre.y - reach); y <= static_cast<int>(centre.y + reach); ++y) {
        for (int x = static_cast<int>(centre.x - reach); x <= static_cast<int>(centre.x + reach);
             ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const float px = x + (sx + 0.5f) / 4 - centre.x;
                    const float py = y + (sy + 0.5f) / 4 - centre.y;
                    // Turns the sample back by the angle, so the test can use the ellipse's own
                    // axes.
                    const float u = px * c + py * s, v = -px * s + py * c;
                    hits += (u * u) / (rx * rx) + (v * v) / (ry * ry) <= 1;
                }
            }
            if (hits) Blend(canvas, x, y, colour, alpha * hits / 16.0f);
        }
    }
}

// A light that fades as (1 - d)^2, leaving a quarter of the alpha at half the radius. It reaches
// zero smoothly at the rim, so one sample per pixel is enough. Svg::Fade uses the same curve.
void SoftSpot(Canvas& canvas, Vec2 centre, float radius, Colour colour, float alpha) {
    for (int y = static_cast<int>(centre.y - radius); y <= static_cast<int>(centre.y + radius);
         ++y) {
        for (int x = static_cast<int>(centre.x - radius); x <= static_cast<int>(centre.x + radius);
             ++x) {
            const float dx = x + 0.5f - centre.x, dy = y + 0.5f - centre.y;
            const float d = std::sqrt(dx * dx + dy * dy) / radius;
            if (d < 1) Blend(canvas, x, y, colour, alpha * (1 - d) * (1 - d));
        }
    }
}

std::vector<Vec2> Circle(Vec2 centre, float radius, int segments) {
    return Ellipse(centre, radius, radius, 0, segments);
}

// Stops one step short of the full turn, so the first point is not repeated; the outline is to be
// drawn as closed.
std::vector<Vec2> Ellipse(Vec2 centre, float rx, float ry, float angleDegrees, int segments) {
    std::vector<Vec2> points;
    const float a = angleDegrees * Pi / 180, c = std::cos(a), s = std::sin(a);
    for (int i = 0; i < segments; ++i) {
        const float t = 2 * Pi * i / segments;
        const float u = rx * std::cos(t), v = ry * std::sin(t);
        points.push_back({centre.x + u * c - v * s, centre.y + u * s + v * c});
    }
    return points;
}

// Includes both ends, so it returns segments + 1 points, and segments must be above zero. With y
// downwards, 0 degrees points right and 90 points down.
std::vector<Vec2> Arc(Vec2 centre, float radius, float fromDegrees, float toDegrees, int segments) {
    std::vector<Vec2> points;
    for (int i = 0; i <= segments; ++i) {
        const float t = (fromDegrees + (toDegrees - fromDegrees) * i / segments) * Pi / 180;
        points.push_back({centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)});
    }
    return points;
}

// A cubic curve from p0 to p3, pulled towards p1 and p2, with both ends included. Points are
// evenly spaced in t and not in distance, so they crowd where the curve moves slowly.
std::vector<Vec2> Bezier(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, int segments) {
    std::vector<Vec2> points;
    for (int i = 0; i <= segments; ++i) {
        const float t = static_cast<float>(i) / segments, u = 1 - t;
        points.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) +
                         p3 * (t * t * t));
    }
    return points;
}

// Alternates outer and inner corners, starting with an outer one at angleDegrees. Four points make
// eight corners, 45 degrees apart.
std::vector<Vec2> Star(Vec2 centre, float outer, float inner, int points, float angleDegrees) {
    std::vector<Vec2> result;
    for (int i = 0; i < points * 2; ++i) {
        const float radius = i % 2 ? inner : outer;
        const float t = (angleDegrees + 180.0f * i / points) * Pi / 180;
        result.push_back({centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)});
    }
    return result;
}

// Four quarter circles of seven points each, clockwise from the top right; the straight sides are
// just the gaps between them. The radius should be at most half the shorter side, or the corners
// overlap.
std::vector<Vec2> RoundedRect(float x, float y, float w, float h, float radius) {
    std::vector<Vec2> points;
    auto corner = [&](float cx, float cy, float from) {
        for (int i = 0; i <= 6; ++i) {
            const float t = (from + 90.0f * i / 6) * Pi / 180;
            points.push_back({cx + radius * std::cos(t), cy + radius * std::sin(t)});
        }
    };
    corner(x + w - radius, y + radius, -90);
    corner(x + w - radius, y + h - radius, 0);
    corner(x + radius, y + h - radius, 90);
    corner(x + radius, y + radius, 180);
    return points;
}

// Scales and turns about the pivot, then moves by the offset, which is itself neither scaled nor
// turned. The pivot therefore lands at pivot + offset whatever the scale and angle.
std::vector<Vec2> Transformed(const std::vector<Vec2>& points, Vec2 offset, float scale,
                              float angleDegrees, Vec2 pivot) {
    const float a = angleDegrees * Pi / 180, c = std::cos(a), s = std::sin(a);
    std::vector<Vec2> result;
    result.reserve(points.size());
    for (const Vec2& p : points) {
        const Vec2 d = (p - pivot) * scale;
        result.push_back(
            {pivot.x + d.x * c - d.y * s + offset.x, pivot.y + d.x * s + d.y * c + offset.y});
    }
    return result;
}

// Blurs along rows and then along columns, which equals a full square blur for far fewer reads: a
// sigma of 2.2 gives radius 7, so 2 * 15 reads per pixel instead of 225. Sigma must be above zero,
// as the weights divide by it.
void GaussianBlur(Canvas& canvas, float sigma) {
    const int radius = static_cast<int>(std::ceil(sigma * 3));
    std::vector<float> kernel(radius * 2 + 1);
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
        sum += kernel[i + radius];
    }
    // The weights must add up to 1, or the blur would also brighten or dim the picture.
    for (float& k : kernel) k /= sum;
    // Blurred in premultiplied form so transparent pixels carry no colour.
    std::vector<float> premultiplied(canvas.rgba.size());
    for (size_t i = 0; i < canvas.rgba.size(); i += 4) {
        const float a = canvas.rgba[i + 3];
        premultiplied[i] = canvas.rgba[i] * a;
        premultiplied[i + 1] = canvas.rgba[i + 1] * a;
        premultiplied[i + 2] = canvas.rgba[i + 2] * a;
        premultiplied[i + 3] = a;
    }
    // The rows need their own buffer: writing in place would feed already blurred pixels to their
    // neighbours.
    std::vector<float> pass(premultiplied.size(), 0);
    const int w = canvas.width, h = canvas.height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int k = -radius; k <= radius; ++k) {
                const int sx = x + k;
                // Beyond the edge counts as transparent and the weights are not rescaled, so
                // shapes touching the border fade there.
                if (sx < 0 || sx >= w) continue;
                const float* p = &premultiplied[(static_cast<size_t>(y) * w + sx) * 4];
                for (int c = 0; c < 4; ++c) acc[c] += p[c] * kernel[k + radius];
            }
            for (int c = 0; c < 4; ++c) pass[(static_cast<size_t>(y) * w + x) * 4 + c] = acc[c];
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int k = -radius; k <= radius; ++k) {
                const int sy = y + k;
                if (sy < 0 || sy >= h) continue;
                const float* p = &pass[(static_cast<size_t>(sy) * w + x) * 4];
                for (int c = 0; c < 4; ++c) acc[c] += p[c] * kernel[k + radius];
            }
            float* out = canvas.At(x, y);
            out[3] = acc[3];
            // Back to straight colour. Where almost no alpha is left the colour is set to black,
            // which avoids dividing by zero.
            for (int c = 0; c < 3; ++c) out[c] = acc[3] > 1e-6f ? acc[c] / acc[3] : 0;
        }
    }
}

// Each channel is capped on its own, so a strong factor can shift a colour's hue as its brightest
// channel stops at 1 while the others go on rising.
void Brighten(Canvas& canvas, float colourFactor, float alphaFactor) {
    for (size_t i = 0; i < canvas.rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c)
            canvas.rgba[i + c] = std::min(1.0f, canvas.rgba[i + c] * colourFactor);
        canvas.rgba[i + 3] = std::min(1.0f, canvas.rgba[i + 3] * alphaFactor);
    }
}

// Copies pixels as they are, alpha included, so transparent parts of the source erase the target.
// Use Overlay to keep what lies beneath.
void Paste(Canvas& target, const Canvas& source, int x, int y) {
    for (int sy = 0; sy < source.height; ++sy) {
        for (int sx = 0; sx < source.width; ++sx) {
            const int tx = x + sx, ty = y + sy;
            if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) continue;
            const float* p = source.At(sx, sy);
            float* q = target.At(tx, ty);
            for (int c = 0; c < 4; ++c) q[c] = p[c];
        }
    }
}

// Lays the source over the target, with alpha scaling the whole layer. DrawIcon uses it to put the
// faint halo down before the sharp figure.
void Overlay(Canvas& target, const Canvas& source, int x, int y, float alpha) {
    for (int sy = 0; sy < source.height; ++sy) {
        for (int sx = 0; sx < source.width; ++sx) {
            const float* p = source.At(sx, sy);
            Blend(target, x + sx, y + sy, {p[0], p[1], p[2]}, p[3] * alpha);
        }
    }
}

// The result is w by h even where the area leaves the source; those pixels stay transparent.
Canvas Crop(const Canvas& source, int x, int y, int w, int h) {
    Canvas result(w, h);
    for (int sy = 0; sy < h; ++sy) {
        for (int sx = 0; sx < w; ++sx) {
            if (x + sx < 0 || y + sy < 0 || x + sx >= source.width || y + sy >= source.height)
                continue;
            const float* p = source.At(x + sx, y + sy);
            float* q = result.At(sx, sy);
            for (int c = 0; c < 4; ++c) q[c] = p[c];
        }
    }
    return result;
}

bool SaveCanvasPng(const Canvas& canvas, const std::string& path) {
    platform::Pixmap picture;
    picture.width = canvas.width;
    picture.height = canvas.height;
    picture.rgba.resize(canvas.rgba.size());
    for (size_t i = 0; i < canvas.rgba.size(); ++i) {
        // Clamped before scaling, since a value outside 0 to 1 would wrap round in a byte. 0.5
        // becomes 127.5 and rounds to 128.
        picture.rgba[i] =
            static_cast<uint8_t>(std::lround(std::clamp(canvas.rgba[i], 0.0f, 1.0f) * 255));
    }
    return platform::SavePng(picture, path, 6);
}

}  // namespace art
