// A float RGBA canvas with anti-aliased neon strokes and fills: the drawing kit every generated
// picture is made with. Colours are straight (not premultiplied), 0..1.
#pragma once
#include <string>
#include <vector>

namespace art {

struct Vec2 {
    float x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float k) { return {a.x * k, a.y * k}; }

// The box round `points` (at least one).
struct Bounds {
    float left, right, top, bottom;
};
Bounds BoundsOf(const std::vector<Vec2>& points);

struct Colour {
    float r = 1, g = 1, b = 1;
};
Colour Hsv(float hueDegrees, float saturation, float value);
Colour Mix(Colour a, Colour b, float t);

struct Canvas {
    int width = 0, height = 0;
    std::vector<float> rgba;  // straight alpha

    Canvas() = default;
    Canvas(int w, int h);
    float* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const float* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Source-over compositing of one pixel.
void Blend(Canvas& canvas, int x, int y, Colour colour, float alpha);

// A neon line along the points: a white-hot core shading into `colour` at the edge, round joins
// and caps, anti-aliased. `coreShare` is how much of the half-width stays white (0..1).
void Stroke(Canvas& canvas, const std::vector<Vec2>& points, bool closed, float width,
            Colour colour, float alpha = 1, float coreShare = 0.35f);
// A plain anti-aliased line of one colour (no white core).
void PlainStroke(Canvas& canvas, const std::vector<Vec2>& points, bool closed, float width,
                 Colour colour, float alpha = 1);
void FillPolygon(Canvas& canvas, const std::vector<Vec2>& points, Colour colour, float alpha = 1);
void FillCircle(Canvas& canvas, Vec2 centre, float radius, Colour colour, float alpha = 1);
void FillEllipse(Canvas& canvas, Vec2 centre, float rx, float ry, float angleDegrees, Colour colour,
                 float alpha = 1);
// A soft round spot: alpha falls from `alpha` at the centre to 0 at `radius`.
void SoftSpot(Canvas& canvas, Vec2 centre, float radius, Colour colour, float alpha = 1);

// Outlines as point lists.
std::vector<Vec2> Circle(Vec2 centre, float radius, int segments = 48);
std::vector<Vec2> Ellipse(Vec2 centre, float rx, float ry, float angleDegrees = 0,
                          int segments = 48);
std::vector<Vec2> Arc(Vec2 centre, float radius, float fromDegrees, float toDegrees,
                      int segments = 32);  // 0 degrees = right, clockwise on screen
std::vector<Vec2> Bezier(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, int segments = 24);
std::vector<Vec2> Star(Vec2 centre, float outer, float inner, int points, float angleDegrees = -90);
std::vector<Vec2> RoundedRect(float x, float y, float w, float h, float radius);
std::vector<Vec2> Transformed(const std::vector<Vec2>& points, Vec2 offset, float scale = 1,
                              float angleDegrees = 0, Vec2 pivot = {0, 0});

void GaussianBlur(Canvas& canvas, float sigma);
// Multiplies colour and alpha (alpha clamped to 1).
void Brighten(Canvas& canvas, float colourFactor, float alphaFactor);
// Copies `source` into `target` at (x, y), replacing pixels.
void Paste(Canvas& target, const Canvas& source, int x, int y);
// Composites `source` over `target` at (x, y) with a whole-picture alpha.
void Overlay(Canvas& target, const Canvas& source, int x, int y, float alpha = 1);
// A cell of a sheet as its own canvas.
Canvas Crop(const Canvas& source, int x, int y, int w, int h);

bool SaveCanvasPng(const Canvas& canvas, const std::string& path);

}  // namespace art
