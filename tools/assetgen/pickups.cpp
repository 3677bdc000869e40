// The pickup sheet: the three weapons (on the map, in the hand and thrown), the capture bubble,
// the CREDIT letter boards, the progress-bar hero marker and goal flag, the water strip, the
// apple and the drip. Drawn untinted with their own hues; the glow sheet doubles as the
// collision picture of the thrown weapons, the bubble and the drip, so those stay compact.
#include <algorithm>
#include <cmath>
#include <string>

#include "generators.h"
#include "platform/files.h"
#include "tile_kit.h"

namespace art {

namespace {

// Paints the pickup sheet cell by cell from small neon drawing helpers, then derives a glow sheet
// from it and saves both. The helpers work in the coordinates of a 64 by 64 cell with y growing
// downward, and mostly layer a faint fill, a coloured outline and white highlights, so later calls
// cover earlier ones. The frame switch in GeneratePickups chooses the helper and its placing,
// which lets one weapon drawing serve both its still and its thrown frame. The water cell's glow
// is made separately, after the general glow pass, and replaces the one from that pass.
constexpr float Pi = 3.14159265f;
const Colour White{1, 1, 1};

// Each weapon hue is used by the weapon's drawing and by the trails of its thrown frame, and the
// sphere's also tints the bubble, so a change here moves them together.
constexpr float StarHue = 46, GrassHue = 188, SphereHue = 300, AppleHue = 354, WaterHue = 198;

Colour Neon(float hue, float saturation = 0.9f, float value = 1) {
    return Hsv(hue, saturation, value);
}

// A sharp little four-pointed twinkle.
void Twinkle(Canvas& c, Vec2 p, float size, float alpha = 1) {
    FillPolygon(c, Sparkle(p, size, size * 0.28f), White, alpha);
}

// --- Weapons. ---

void FlowerStar(Canvas& c, Vec2 o, float r, float angle) {
    const Colour gold = Neon(StarHue, 0.85f), heart = Neon(18, 0.8f);
    SoftSpot(c, o, r * 1.15f, gold, 0.3f);
    // Rounded star petals: a star whose points are softened by a second, smaller star.
    const std::vector<Vec2> star = Star(o, r, r * 0.5f, 5, angle - 90);
    // Pink petals peek out between the star's rays.
    for (int i = 0; i < 5; ++i) {
        // The 36 degrees are half the 72 between rays, which puts each petal in a notch. For angle
        // 0 the first petal points to -54, up and to the right. Its outer end reaches 0.55 + 0.32
        // = 0.87 of the radius, past the notch at 0.5 but short of the ray tips.
        const float a = angle - 90 + 36 + i * 72.0f, t = a * Pi / 180;
        const std::vector<Vec2> petal =
            Ellipse(o + Vec2{std::cos(t), std::sin(t)} * (r * 0.55f), r * 0.32f, r * 0.2f, a, 18);
        FillPolygon(c, petal, Neon(335, 0.6f), 0.45f);
        Stroke(c, petal, true, 1.6f, Neon(335, 0.65f), 0.95f, 0.3f);
    }
    FillPolygon(c, star, gold, 0.3f);
    for (int i = 0; i < 5; ++i) {
        // The same angles as the rays, without the petals' half step. The line starts at 0.3 of
        // the radius, just outside the middle disc of 0.27 drawn later.
        const float t = (angle - 90 + i * 72.0f) * Pi / 180;
        const Vec2 dir{std::cos(t), std::sin(t)};
        PlainStroke(c, Seg(o + dir * (r * 0.3f), o + dir * (r * 0.78f)), false, 1.4f, White, 0.6f);
    }
    Stroke(c, star, true, 3.6f, gold, 1, 0.35f);
    const std::vector<Vec2> middle = Circle(o, r * 0.27f, 20);
    FillPolygon(c, middle, heart, 0.7f);
    Stroke(c, middle, true, 2.2f, heart, 1, 0.4f);
    FillCircle(c, o + Vec2{-r * 0.08f, -r * 0.08f}, r * 0.09f, White, 0.9f);
}

// The base is the point the blades grow up from, not the centre of the picture. Scale resizes the
// shapes but not the stroke widths, so a smaller clump keeps lines of the same weight. Angle leans
// the blades only; their roots and the clump stay put.
void IceGrass(Canvas& c, Vec2 base, float scale, float angle) {
    const Colour ice = Neon(GrassHue, 0.5f), frost = Neon(GrassHue, 0.3f);
    SoftSpot(c, base + Vec2{0, -14 * scale}, 22 * scale, ice, 0.25f);
    // Each row holds a blade's lean from upright in degrees, its length and its width.
    const float blades[5][3] = {
        {-42, 20, 5.5f}, {-18, 27, 6.5f}, {2, 31, 7}, {22, 26, 6.5f}, {44, 19, 5.5f}};
    for (const auto& blade : blades) {
        // Subtracting 90 makes a lean of 0 point straight up. At scale 1 and angle 0 the first
        // blade, leaning -42, has its root 5 pixels left of the base and its tip about 13.4
        // further left and 14.9 up.
        const float t = (blade[0] + angle - 90) * Pi / 180;
        const Vec2 root = base + Vec2{blade[0] * 0.12f * scale, 0};
        const Vec2 tip = root + Vec2{std::cos(t), std::sin(t)} * (blade[1] * scale);
        const std::vector<Vec2> leaf = Leaf(root, tip, blade[2] * scale);
        FillPolygon(c, leaf, frost, 0.35f);
        Stroke(c, leaf, true, 2.2f, ice, 1, 0.35f);
        PlainStroke(c, Seg(root + (tip - root) * 0.15f, root + (tip - root) * 0.7f), false, 1,
                    White, 0.7f);
    }
    // An icy clump the blades grow from.
    const std::vector<Vec2> clump = Ellipse(base + Vec2{0, 1.5f * scale}, 12 * scale, 4.5f * scale);
    FillPolygon(c, clump, ice, 0.4f);
    Stroke(c, clump, true, 2.6f, ice, 1, 0.35f);
}

// Spin turns only the inner orbit. The highlights keep their place at the upper left, so the light
// seems to stay still while the ball rolls.
void Sphere(Canvas& c, Vec2 o, float r, float spin) {
    const Colour rim = Neon(SphereHue, 0.75f), inner = Neon(SphereHue + 40, 0.6f);
    SoftSpot(c, o, r * 1.25f, rim, 0.3f);
    FillCircle(c, o, r, rim, 0.22f);
    SoftSpot(c, o + Vec2{-r * 0.3f, -r * 0.3f}, r * 0.8f, White, 0.35f);
    const std::vector<Vec2> orbit = Ellipse(o, r * 0.95f, r * 0.35f, -25 + spin, 36);
    Stroke(c, orbit, true, 1.6f, inner, 0.85f, 0.3f);
    Stroke(c, Circle(o, r, 48), true, 4, rim, 1, 0.3f);
    PlainStroke(c, Arc(o, r * 0.68f, 195, 255, 10), false, 2.2f, White, 0.85f);
    FillCircle(c, o + Vec2{r * 0.42f, r * 0.4f}, 1.4f, White, 0.7f);
}

// Swept arcs that show a thrown weapon turning.
void SpinTrails(Canvas& c, Vec2 o, float r, Colour colour) {
    for (int i = 0; i < 3; ++i) {
        // Three arcs of 55 degrees, 120 apart. The first runs from 10 to 65 and its last 15
        // degrees, 50 to 65, are whitened as the leading end. Angles grow clockwise on screen, so
        // the trails read as a clockwise turn.
        const float from = i * 120.0f + 10;
        PlainStroke(c, Arc(o, r, from, from + 55, 12), false, 2, colour, 0.55f);
        PlainStroke(c, Arc(o, r, from + 40, from + 55, 4), false, 2, White, 0.5f);
    }
}

// --- Boards, markers and the rest. ---

void LetterBoard(Canvas& c, const std::string& font, char letter, float hue) {
    const Colour edge = Neon(hue, 0.85f);
    const std::vector<Vec2> board = RoundedRect(9, 8, 46, 48, 11);
    SoftSpot(c, {32, 32}, 30, edge, 0.22f);
    FillPolygon(c, board, edge, 0.2f);
    Stroke(c, RoundedRect(14, 13, 36, 38, 7), true, 1.2f, edge, 0.45f);
    Stroke(c, board, true, 4, edge, 1, 0.3f);
    // The letter: drawn once, centred by its inked box, over a coloured halo of itself.
    Canvas glyph(64, 64);
    DrawLabel(glyph, font, 36, 12, 2, std::string(1, letter), White);
    // The box starts inside out, so any inked pixel replaces all four sides and a glyph without
    // ink leaves right at -1.
    int left = 64, right = -1, top = 64, bottom = -1;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (glyph.At(x, y)[3] < 0.1f) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // Without ink there is nothing to centre, and the cell keeps its blank board.
    if (right < 0) return;
    Canvas centred(64, 64);
    // Moves the middle of the ink to column 32 and row 33. Ink in columns 20 to 40 gives 32 - 61 /
    // 2 = 2, a shift of two pixels to the right.
    Paste(centred, glyph, 32 - (left + right + 1) / 2, 33 - (top + bottom + 1) / 2);
    Canvas halo = centred;
    // Recolours every pixel, transparent ones included, and leaves alpha alone, which turns the
    // white letter into a silhouette in the board's colour.
    for (size_t i = 0; i < halo.rgba.size(); i += 4) {
        halo.rgba[i] = edge.r;
        halo.rgba[i + 1] = edge.g;
        halo.rgba[i + 2] = edge.b;
    }
    // Copied before the next line blurs the halo in place, because the rim needs the sharp
    // silhouette for its own, narrower blur.
    Canvas rim = halo;
    GaussianBlur(halo, 2.2f);
    Brighten(halo, 1, 2.2f);
    GaussianBlur(rim, 0.8f);
    Brighten(rim, 1, 3);
    // Widest layer first, so the rim lies over the halo and the sharp white letter stays on top.
    Overlay(c, halo, 0, 0, 0.9f);
    Overlay(c, rim, 0, 0, 1);
    Overlay(c, centred, 0, 0, 1);
}

void HeroMarker(Canvas& c) {
    const Colour cyan = Neon(186, 0.8f);
    const Vec2 head{32, 22};
    // The arc runs from 140 degrees over the top to 400, which is 40, leaving an 80 degree gap at
    // the bottom. It ends near (22, 30) and (42, 30), and the added point at (32, 45) closes it
    // into a map pin.
    std::vector<Vec2> pin = Arc(head, 13, 140, 400, 30);
    pin.push_back({32, 45});
    FillPolygon(c, pin, cyan, 0.25f);
    Stroke(c, pin, true, 3.6f, cyan, 1, 0.3f);
    for (const Vec2 eye : {Vec2{29, 21}, Vec2{37, 21}}) {
        FillEllipse(c, eye, 2.6f, 3.6f, 0, White, 1);
        FillCircle(c, eye + Vec2{0.9f, 0.4f}, 1.4f, Neon(186, 0.9f, 0.25f), 1);
    }
    PlainStroke(c, Arc({33, 26}, 4, 30, 150, 8), false, 1.5f, White, 0.8f);
}

void GoalFlag(Canvas& c) {
    const Colour gold = Neon(48, 0.8f), pole = Neon(48, 0.35f);
    SoftSpot(c, {36, 20}, 22, gold, 0.2f);
    const std::vector<Vec2> top = Bezier({22, 8}, {32, 3}, {42, 13}, {54, 7}, 16);
    // Runs from right to left, the opposite way to the top edge, so that joining the two lists
    // gives one closed outline that does not cross itself.
    const std::vector<Vec2> bottom = Bezier({54, 27}, {42, 33}, {32, 23}, {22, 28}, 16);
    std::vector<Vec2> flag = top;
    flag.insert(flag.end(), bottom.begin(), bottom.end());
    FillPolygon(c, flag, gold, 0.25f);
    // A checker of four squares along the wave.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 2; ++j) {
            if ((i + j) % 2) continue;
            // Columns are 8 wide and span 22 to 54, the width of the flag. The sine only shifts
            // each square up or down to follow the cloth: for i = 1 and j = 1 the corner is (30,
            // 20.4).
            const float x0 = 22 + i * 8, y0 = 8 + j * 10 + 2.5f * std::sin(i * 1.3f);
            FillPolygon(c, {{x0, y0}, {x0 + 8, y0}, {x0 + 8, y0 + 10}, {x0, y0 + 10}}, White,
                        0.45f);
        }
    }
    Stroke(c, flag, true, 2.6f, gold, 1, 0.3f);
    Stroke(c, Seg(22, 6, 22, 46), false, 3.2f, pole, 1, 0.4f);
    FillCircle(c, {22, 5}, 3, gold, 1);
    Stroke(c, Seg(15, 46, 29, 46), false, 3, pole, 1, 0.4f);
}

void WaterStrip(Canvas& c) {
    const Colour water = Neon(WaterHue, 0.8f);
    // The period of 32 fits the 64 pixel cell exactly twice, so both side edges have the same
    // height for any phase and the strip joins itself. Another period must also divide 64.
    auto wave = [](float x, float base, float amplitude, float phase) {
        return base + amplitude * std::sin(2 * Pi * x / 32 + phase);
    };
    // The body: faint, fading with depth, under the bright surface line.
    for (int y = 18; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float surface = wave(x + 0.5f, 26, 3, 0);
            const float depth = y + 0.5f - surface;
            if (depth <= 0) continue;
            // The first factor softens the surface: a pixel centre 0.4 below the line gets 40
            // percent of the body's alpha. The second thins the water downward, to 0.22 at row 41
            // and about 0.12 at the last row.
            const float alpha = std::min(1.0f, depth) * (0.32f - 0.2f * (y - 18) / 46.0f);
            Blend(c, x, y, Mix(water, Neon(WaterHue + 20, 0.9f, 0.6f), (y - 18) / 46.0f), alpha);
        }
    }
    std::vector<Vec2> under, surface;
    // The lines start and end 4 pixels outside the cell, so their ends do not show at the seams.
    for (float x = -4; x <= 68; x += 2) {
        surface.push_back({x, wave(x, 26, 3, 0)});
        under.push_back({x, wave(x, 40, 2, 2.2f)});
    }
    PlainStroke(c, under, false, 1.5f, Mix(water, White, 0.3f), 0.4f);
    Stroke(c, surface, false, 3.4f, water, 1, 0.3f);
    // The two highlights are one period, 32 pixels, apart, so they sit on the same part of each
    // wave.
    for (float x : {6.0f, 38.0f}) {
        PlainStroke(c,
                    Seg(x + 1, wave(x + 1, 26, 3, 0) - 3.2f, x + 8, wave(x + 8, 26, 3, 0) - 3.2f),
                    false, 1.4f, White, 0.7f);
    }
    for (const Vec2 bubble : {Vec2{20, 50}, Vec2{47, 56}, Vec2{55, 46}}) {
        Stroke(c, Circle(bubble, 1.8f, 12), true, 1, Mix(water, White, 0.5f), 0.6f);
    }
}

void Apple(Canvas& c) {
    const Colour red = Neon(AppleHue, 0.85f), leafGreen = Neon(112, 0.8f);
    SoftSpot(c, {32, 38}, 24, red, 0.25f);
    std::vector<Vec2> right = Bezier({32, 25}, {40, 17}, {54, 22}, {52, 38}, 14);
    const std::vector<Vec2> rightLow = Bezier({52, 38}, {50, 51}, {40, 57}, {32, 53}, 14);
    // Skips the first point of the lower curve, which repeats the joint at (52, 38).
    right.insert(right.end(), rightLow.begin() + 1, rightLow.end());
    std::vector<Vec2> body = right;
    // Walks the right half backwards and mirrors it about x = 32, so (52, 38) becomes (12, 38).
    // Both end points lie on that axis and are left out, as they would otherwise be doubled.
    for (auto it = right.rbegin() + 1; it != right.rend() - 1; ++it)
        body.push_back({64 - it->x, it->y});
    FillPolygon(c, body, red, 0.3f);
    Stroke(c, body, true, 4, red, 1, 0.3f);
    PlainStroke(c, Arc({31, 38}, 11, 195, 250, 10), false, 2.4f, White, 0.85f);
    Stroke(c, Bezier({32, 26}, {32, 21}, {33, 17}, {35, 13}, 8), false, 2.6f, Neon(28, 0.7f), 1,
           0.3f);
    const std::vector<Vec2> leaf = Leaf({35, 17}, {48, 11}, 7.5f);
    FillPolygon(c, leaf, leafGreen, 0.35f);
    Stroke(c, leaf, true, 2, leafGreen, 1, 0.3f);
    Twinkle(c, {49, 27}, 4.5f);
}

// The glow sheet is built from the raw one, so ink added outside the drop spreads there too.
void Drip(Canvas& c) {
    const Colour water = Neon(WaterHue - 8, 0.75f);
    const std::vector<Vec2> drop = Teardrop({32, 20}, 22, 6.5f);
    FillPolygon(c, drop, water, 0.35f);
    Stroke(c, drop, true, 3, water, 1, 0.35f);
    PlainStroke(c, Arc({32, 35.5f}, 3.6f, 170, 240, 6), false, 1.6f, White, 0.85f);
}

void Bubble(Canvas& c) {
    const Colour rim = Neon(SphereHue, 0.6f);
    FillCircle(c, {32, 32}, 28, rim, 0.08f);
    Stroke(c, Circle({32, 32}, 28, 64), true, 3, rim, 0.95f, 0.25f);
    PlainStroke(c, Arc({32, 32}, 23, 198, 245, 12), false, 3, White, 0.8f);
    PlainStroke(c, Arc({32, 32}, 23, 255, 265, 4), false, 3, White, 0.7f);
    FillEllipse(c, {46, 44}, 3, 1.6f, -40, White, 0.5f);
    Twinkle(c, {50, 14}, 4, 0.9f);
}

}  // namespace

bool GeneratePickups(const Output& out) {
    std::string boardFont = out.commonFolder + "/Comfortaa-Bold.ttf";
    // Falls back to the label font when the rounded face is not a regular file, so the letter
    // boards do not depend on it.
    if (platform::FileType(boardFont) != platform::FileRegular) boardFont = out.labelFont;
    const char letters[] = "CREDIT";
    const float letterHues[6] = {0, 28, 52, 130, 198, 280};
    const Sheet raw = DrawSheet(64, 64, 10, 10, [&](int frame, Canvas& c) {
        switch (frame) {
            case 0: FlowerStar(c, {32, 33}, 19, 0); return true;
            case 1: IceGrass(c, {32, 50}, 1, 0); return true;
            case 2: Sphere(c, {32, 33}, 16, 0); return true;
            case 45: HeroMarker(c); return true;
            case 46: GoalFlag(c); return true;
            case 47: WaterStrip(c); return true;
            case 49: Apple(c); return true;
            case 50:
                SpinTrails(c, {32, 32}, 24, Neon(StarHue, 0.8f));
                FlowerStar(c, {32, 32}, 19, 0);
                return true;
            case 51:
                SpinTrails(c, {32, 32}, 24, Neon(GrassHue, 0.5f));
                // The base is raised and the clump shrunk against frame 1, which centres it in the
                // trails: it spans about rows 18 to 49.
                IceGrass(c, {32, 44}, 0.85f, 0);
                return true;
            case 52:
                SpinTrails(c, {32, 32}, 22, Neon(SphereHue, 0.7f));
                Sphere(c, {32, 32}, 16, 0);
                return true;
            case 53: Bubble(c); return true;
            case 61: Drip(c); return true;
            default: break;
        }
        // The range must match the six letters and six hues. Frame 24 has index 3 and gives D in
        // hue 130.
        if (frame >= 21 && frame <= 26) {
            LetterBoard(c, boardFont, letters[frame - 21], letterHues[frame - 21]);
            return true;
        }
        return false;
    });
    // The water strip runs on from column to column, so its glow is blurred across the seams.
    Sheet glow = MakeGlowSheet(raw);
    const int water = 47;
    // Only the water slot is filled. The list handed to the blur names that same cell as its left
    // and right neighbour, so the glow carries over the seams as if the strip repeated.
    std::vector<Canvas> cells(water + 1, Canvas(64, 64));
    cells[water] = raw.Cell(water);
    Canvas waterGlow = BlurInContext(cells, water, {{water, -1, 0}, {water, 1, 0}}, 4.5f);
    Brighten(waterGlow, 1.25f, 1.7f);
    glow.Put(water, waterGlow);
    const bool ok = SaveSheet(out, out.gameFolder, "PickupRaw.png", raw);
    // The save comes before the check of ok, so the glow sheet is still written when the raw one
    // failed.
    return SaveSheet(out, out.gameFolder, "PickupGlow.png", glow) && ok;
}

}  // namespace art
