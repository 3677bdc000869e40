// The level tile sheets BG01 to BG07 and BG10: one frame layout (frame = tile code - 1) drawn in
// eight styles. Tiles are drawn untinted, so each style bakes in its own hues.
//
// Where things stand: the game lifts the thin floors and the brick blocks by 8 pixels, so their
// standing edge is drawn with its top at y = 8; the unlifted solids (rungs, pillars, blocks,
// moving platforms) have theirs at the top of the cell. The hero's soles land on both.
// Everything that joins a neighbour (ground lines, platforms, ladders, pillars, brick blocks)
// repeats every 64 pixels, and its halo and glow are blurred together with the neighbours so
// no seam shows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "generators.h"
#include "tile_kit.h"

namespace art {

namespace {

constexpr float Pi = 3.14159265f;
// A 5 pixel stroke centred here covers y = 8 to 13, which puts its top on the standing line.
// Changing the width of such a stroke moves the edge unless this centre moves by half the
// difference.
constexpr float FloorY = 10.5f;  // centre of the standing edge of lifted floors
// With this sigma BlurInContext reaches 14 pixels past the cell, well under the 64 pixel cell
// size, so the directly adjoining cells are enough context and a second ring of neighbours would
// add nothing.
constexpr float HaloSigma = 4.5f, HaloStrength = 0.85f;
constexpr float GlowSigma = 4.5f;

// Picks the branch taken in Surface, Fringe, Infill and Ornament. Surface falls back to a plain
// line for a theme without a case, but the other three have no default and would draw nothing.
enum class Theme { Crystal, Circuit, Vine, Ice, Lava, Candy, Grid, Starlight };

// One row per sheet: the name becomes the start of the PNG file names, hues are in degrees and
// saturations run from 0 to 1. MakeLook turns the numbers into the colours that the drawing code
// uses.
struct Style {
    const char* name;
    Theme theme;
    float hue, saturation, accentHue, accentSaturation;
};

const Style Styles[] = {
    {"BG01", Theme::Crystal, 282, 0.78f, 322, 0.7f},
    {"BG02", Theme::Circuit, 132, 0.85f, 55, 0.85f},
    {"BG03", Theme::Vine, 88, 0.85f, 338, 0.6f},
    {"BG04", Theme::Ice, 200, 0.6f, 182, 0.35f},
    {"BG05", Theme::Lava, 356, 0.9f, 40, 0.9f},
    {"BG06", Theme::Candy, 328, 0.72f, 160, 0.6f},
    {"BG07", Theme::Grid, 28, 0.92f, 190, 0.85f},
    {"BG10", Theme::Starlight, 238, 0.75f, 46, 0.75f},
};

// The palette handed to every drawing function. Main and accent are at full brightness, deep is
// main's hue at 0.62 brightness for lines that should recede, and pale is main mixed with white.
struct Look {
    Theme theme;
    Colour main, accent, deep, pale;
};

const Colour White{1, 1, 1};

Look MakeLook(const Style& style) {
    Look look;
    look.theme = style.theme;
    look.main = Hsv(style.hue, style.saturation, 1);
    look.accent = Hsv(style.accentHue, style.accentSaturation, 1);
    look.deep = Hsv(style.hue, style.saturation, 0.62f);
    look.pale = Mix(look.main, White, 0.55f);
    return look;
}

// What a frame of the sheet is in the level.
enum class Role {
    None,
    Ground,
    Floor,
    Platform,
    Rung,
    Pillar,
    Block,
    Spring,
    MoverH,
    MoverV,
    Brick
};

// What Describe reads out of a frame number. The meaning of variant depends on the role: a second
// colour for rungs, a different emblem for blocks, an added emblem for pillars and bricks, dashes
// or a fringe for floors.
struct Tile {
    Role role = Role::None;
    int variant = 0;
    int column = 0, row = 0;  // brick blocks: 0 left/top, 1 middle, 2 right/bottom
};

// Single tiles are listed by frame in the switch, and bricks are worked out from the digits below
// it. A frame that matches neither, such as 9, 25 or 60, keeps Role::None, and DrawStyle leaves
// its cell empty.
Tile Describe(int frame) {
    Tile tile;
    switch (frame) {
        case 0: tile.role = Role::Ground; return tile;
        case 1: tile.role = Role::Platform; return tile;
        case 2:
        case 3:
        case 12:
        case 13:
            tile.role = Role::Rung;
            // Frames 2 and 12 are variant 0, frames 3 and 13 variant 1, so the second row of the
            // sheet repeats the first. Pillars and blocks use the same odd and even rule.
            tile.variant = frame % 2 == 1;
            return tile;
        case 4:
        case 5:
        case 14:
        case 15:
            tile.role = Role::Pillar;
            tile.variant = frame % 2;
            return tile;
        case 6:
        case 7:
        case 16:
        case 17:
            tile.role = Role::Block;
            tile.variant = frame % 2;
            return tile;
        case 8: tile.role = Role::Spring; return tile;
        case 10:
        case 11:
            tile.role = Role::Floor;
            tile.variant = frame - 10;
            return tile;
        case 18: tile.role = Role::MoverH; return tile;
        case 19: tile.role = Role::MoverV; return tile;
        default: break;
    }
    // The tens digit picks the brick row and the slot picks the column: slot 0 is the left end, 1
    // and 2 are middles, 3 is the right end. Frame 32 gives row 1, column 1 and, being slot 2, the
    // decorated variant.
    const int decade = frame / 10, unit = frame % 10;
    int slot = -1;
    if ((decade == 2 || decade == 3) && unit <= 3) slot = unit;
    // Frames 40 to 43 use their units digit, and 44 to 49 start the same four slots over. Frame 47
    // is slot 3, a right end, while 48 is slot 0, a left end again.
    if (decade == 4) slot = frame < 44 ? unit : (frame - 44) % 4;
    if (slot < 0) return tile;
    tile.role = Role::Brick;
    tile.row = decade == 2 ? 0 : (decade == 3 ? 1 : 2);
    tile.column = slot == 0 ? 0 : (slot == 3 ? 2 : 1);
    tile.variant = slot == 2;
    return tile;
}

int BrickFrame(int column, int row) {
    // Turns a column and row back into a frame, the reverse of Describe for undecorated bricks.
    // Column 2 in row 1 gives 20 + 10 + 3 = 33. The middle column maps to unit 1, so the decorated
    // unit 2 is not used as a neighbour.
    return 20 + 10 * row + (column == 0 ? 0 : (column == 2 ? 3 : 1));
}

// The cells a tile meets in a level, for its halo and glow.
std::vector<TileNeighbour> Neighbours(int frame) {
    const Tile tile = Describe(frame);
    switch (tile.role) {
        case Role::Ground:
        case Role::Floor:
        case Role::Platform:
        case Role::Block:
        case Role::MoverH:
        // These roles are treated as standing in a row of copies of themselves, so the halo
        // crosses the left and right seams. Their top and bottom stay open, and FadeOpenEdges
        // softens the halo there.
        case Role::MoverV: return {{frame, -1, 0}, {frame, 1, 0}};
        case Role::Rung:
        // Ladders and pillars stack, so their own frame sits above and below, and the left and
        // right sides are the open ones.
        case Role::Pillar: return {{frame, 0, -1}, {frame, 0, 1}};
        case Role::Brick: {
            std::vector<TileNeighbour> result;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    // A brick at the edge of its block has nothing beyond that edge. The top left
                    // brick therefore ends up with three neighbours: frame 21 to the right, 30
                    // below and 31 on the diagonal.
                    if ((tile.column == 0 && dx < 0) || (tile.column == 2 && dx > 0)) continue;
                    if ((tile.row == 0 && dy < 0) || (tile.row == 2 && dy > 0)) continue;
                    // A step sideways or up and down leads to a middle piece, whatever the tile
                    // itself is, which stands for a block wider and taller than three cells.
                    // Without a step in that direction the tile's own column or row is kept.
                    result.push_back(
                        {BrickFrame(dx == 0 ? tile.column : 1, dy == 0 ? tile.row : 1), dx, dy});
                }
            }
            return result;
        }
        // A spring stands alone, and an empty frame has no art, so both blur by themselves and all
        // four of their edges count as open.
        default: return {};
    }
}

// Calls `draw` with the horizontal offsets that repeat a 64 pixel pattern across a cell's seams.
template <typename Draw>
void Across(Draw draw) {
    // The two outer copies lie mainly outside the cell. They matter for parts near a seam: what
    // one cell cuts off at its right edge, the shifted copy supplies at the left edge of the next.
    for (float dx : {-64.0f, 0.0f, 64.0f}) draw(dx);
}
// The same in both directions.
template <typename Draw>
void Around(Draw draw) {
    // Nine copies, so parts that cross a corner are completed too. In the Ice texture a glint
    // starting at x = 61 runs on to 67, and the copy shifted by -64 draws its end at x = 3.
    for (float dy : {-64.0f, 0.0f, 64.0f})
        for (float dx : {-64.0f, 0.0f, 64.0f}) draw(dx, dy);
}

std::vector<Vec2> Rect(float x, float y, float w, float h) {
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

std::vector<Vec2> Shifted(std::vector<Vec2> points, float dx, float dy = 0) {
    // The points arrive by value, so this moves a copy. Callers can pass a brace list or keep
    // using their own points unshifted.
    for (Vec2& p : points) p = p + Vec2{dx, dy};
    return points;
}

// A pattern given over one period [0, 64) as a polyline over three periods.
std::vector<Vec2> Periodic(const std::vector<Vec2>& period) {
    // The period should start at x = 0 and leave out the matching point at x = 64, because the
    // next copy supplies it. Repeating it would put two points on the same spot.
    std::vector<Vec2> points;
    for (float dx : {-64.0f, 0.0f, 64.0f})
        for (const Vec2& p : period) points.push_back(p + Vec2{dx, 0});
    // Closes the last period with its starting height, so the line runs without a break from x =
    // -64 to 128.
    points.push_back(period.front() + Vec2{128, 0});
    return points;
}

// A sampled wave y(x) over [-8, 72].
template <typename Wave>
std::vector<Vec2> WaveLine(Wave wave) {
    // Samples 41 points, 2 pixels apart. The line runs 8 pixels past each side so that its ends
    // fall outside the cell, and the wave must repeat every 64 pixels for the heights at x = 0 and
    // x = 64 to agree.
    std::vector<Vec2> points;
    for (float x = -8; x <= 72; x += 2) points.push_back({x, wave(x)});
    return points;
}

// --- The standing edge of a floor: the brightest line of the style. ---

void Surface(Canvas& c, const Look& look, float y, float x0, float x1, float width) {
    switch (look.theme) {
        case Theme::Lava: {
            const float bumps[8] = {0, -1.1f, 0.6f, -0.4f, 1.0f, -1.3f, 0.3f, 0.8f};
            std::vector<Vec2> edge;
            // Starting on a multiple of 8 ties the bumps to cell positions instead of to x0, so
            // tiles with different ends still share one jagged line. The line can start up to 8
            // pixels before x0 and end up to 8 past x1.
            for (float x = std::floor(x0 / 8) * 8; x <= x1 + 8; x += 8) {
                // In C++ the remainder of a negative number is negative, so 64 is added before the
                // second remainder. For x = -8 this gives 56 and bump 7, the same bump as at x =
                // 56, and both x = 0 and x = 64 use bump 0.
                const int k = ((static_cast<int>(x) % 64 + 64) % 64) / 8;
                edge.push_back({x, y + bumps[k]});
            }
            Stroke(c, edge, false, width, look.main);
            break;
        }
        case Theme::Candy: {
            Stroke(c, Seg(x0, y, x1, y), false, width + 1, look.main, 1, 0.2f);
            for (float x = std::floor(x0 / 12) * 12; x <= x1; x += 12) {
                if (x - 2 < x0 || x + 2 > x1) continue;
                PlainStroke(c, Seg(x - 2, y + 2.2f, x + 2, y - 2.2f), false, 2.2f, White, 0.85f);
            }
            break;
        }
        case Theme::Ice:
            Stroke(c, Seg(x0, y, x1, y), false, width, look.main, 1, 0.5f);
            // With a width of 5 the band covers y - 2.5 to y + 2.5, so this 1 pixel line brightens
            // exactly its top pixel.
            PlainStroke(c, Seg(x0, y - 2, x1, y - 2), false, 1, White, 0.7f);
            break;
        default: Stroke(c, Seg(x0, y, x1, y), false, width, look.main); break;
    }
}

// --- What hangs under a floor's edge (repeats every 64 pixels); `depth` scales its reach. ---

void Fringe(Canvas& c, const Look& look, float y, float depth) {
    // Callers pass the underside of a line they draw afterwards: y = 13 under a floor's edge, 28.5
    // under a platform's lower line. That later line covers the roots of the pattern, so the
    // fringe has to be drawn first. Depth stretches heights and leaves horizontal positions alone,
    // which keeps the 64 pixel repeat.
    switch (look.theme) {
        case Theme::Crystal: {
            const std::vector<Vec2> period = {
                {0, y + 1},  {6, y + 1 + 11 * depth}, {13, y + 1}, {20, y + 1 + 18 * depth},
                {27, y + 1}, {34, y + 1 + 8 * depth}, {42, y + 1}, {50, y + 1 + 14 * depth},
                {58, y + 1}};
            const std::vector<Vec2> teeth = Periodic(period);
            std::vector<Vec2> body = teeth;
            // The teeth are an open line. Two points just above them at y - 1 close it into an
            // area to fill, while the outline drawn later follows the teeth alone.
            body.push_back({teeth.back().x, y - 1});
            body.push_back({teeth.front().x, y - 1});
            FillPolygon(c, body, look.accent, 0.2f);
            for (const Vec2& p : teeth) {
                // Picks out the tips, since the valleys between them sit at y + 1. Even at depth
                // 0.5 the shortest tooth reaches y + 5 and gets its highlight.
                if (p.y > y + 2)
                    PlainStroke(c, Seg(p.x, p.y - 2, p.x - 1, y + 1), false, 1, White, 0.45f);
            }
            Stroke(c, teeth, false, 2.2f, look.accent, 1, 0.3f);
            break;
        }
        case Theme::Circuit: {
            const float d = depth;
            Across([&](float dx) {
                Stroke(c,
                       Shifted({{10, y}, {10, y + 7 * d}, {16, y + 13 * d}, {25, y + 13 * d}}, dx),
                       false, 2, look.deep, 1, 0.3f);
                // The trace above ends at x = 25 and this ring of radius 3 begins at 25.5, so the
                // two read as joined. Ring sizes do not shrink with depth.
                Stroke(c, Circle({28.5f + dx, y + 13 * d}, 3, 16), true, 2, look.accent, 1, 0.3f);
                Stroke(c,
                       Shifted({{46, y}, {46, y + 5 * d}, {52, y + 11 * d}, {52, y + 16 * d}}, dx),
                       false, 2, look.deep, 1, 0.3f);
                Stroke(c, Circle({52 + dx, y + 19.5f * d}, 3, 16), true, 2, look.accent, 1, 0.3f);
                FillCircle(c, {36 + dx, y + 5 * d}, 1.8f, look.accent, 0.9f);
                FillCircle(c, {60 + dx, y + 6 * d}, 1.4f, look.main, 0.8f);
            });
            break;
        }
        case Theme::Vine: {
            // One full sine over 64 pixels, so the stem is at the same height on both seams. It
            // swings 3 pixels either way around y + 4 * depth, and leaves, blossom and tendril all
            // take their heights from it.
            auto vineY = [&](float x) { return y + 4 * depth + 3 * std::sin(2 * Pi * x / 64); };
            Across([&](float dx) {
                // The height is looked up at the unshifted x. The wave repeats every 64 pixels, so
                // that is also the right height for the shifted copies.
                const Vec2 a{12 + dx, vineY(12)}, b{41 + dx, vineY(41)};
                const std::vector<Vec2> leafA = Leaf(a, a + Vec2{-6, 15 * depth}, 7);
                const std::vector<Vec2> leafB = Leaf(b, b + Vec2{7, 17 * depth}, 7);
                FillPolygon(c, leafA, look.main, 0.3f);
                FillPolygon(c, leafB, look.main, 0.3f);
                Stroke(c, leafA, true, 1.7f, look.main, 1, 0.2f);
                Stroke(c, leafB, true, 1.7f, look.main, 1, 0.2f);
                PlainStroke(c, Seg(a, a + Vec2{-4, 10 * depth}), false, 0.8f, White, 0.5f);
                PlainStroke(c, Seg(b, b + Vec2{5, 11 * depth}), false, 0.8f, White, 0.5f);
                // A small blossom and a curling tendril.
                const Vec2 bloom{27 + dx, vineY(27) + 6 * depth};
                for (int i = 0; i < 5; ++i) {
                    const float t = (i * 72 - 90) * Pi / 180;
                    FillCircle(c, bloom + Vec2{3.2f * std::cos(t), 3.2f * std::sin(t)}, 2.3f,
                               look.accent, 0.85f);
                }
                FillCircle(c, bloom, 1.6f, Hsv(52, 0.6f, 1), 1);
                Stroke(c, Arc({56 + dx, vineY(56) + 6 * depth}, 4, -90, 200, 14), false, 1.5f,
                       look.main, 0.9f, 0.2f);
            });
            // Drawn after the leaves so that the stem covers the points where they are attached.
            Stroke(c, WaveLine(vineY), false, 2.4f, look.deep, 1, 0.15f);
            break;
        }
        case Theme::Ice: {
            // Each pair is the centre x and the length at depth 1. Under the ground line, where y
            // is 13, the longest icicle ends at y = 34.
            const float icicles[5][2] = {{5, 9}, {17, 17}, {29, 7}, {43, 21}, {55, 11}};
            Across([&](float dx) {
                for (const auto& icicle : icicles) {
                    const float x = icicle[0] + dx, length = icicle[1] * depth;
                    const std::vector<Vec2> shape = {{x - 3.6f, y},
                                                     {x + 3.6f, y},
                                                     {x + 0.6f, y + length * 0.8f},
                                                     {x, y + length}};
                    FillPolygon(c, shape, look.pale, 0.35f);
                    Stroke(c, shape, true, 1.6f, look.main, 1, 0.2f);
                    PlainStroke(c, Seg(x - 1.2f, y + 2, x - 0.4f, y + length * 0.55f), false, 1,
                                White, 0.75f);
                }
                FillCircle(c, {36 + dx, y + 6 * depth}, 1.1f, White, 0.8f);
            });
            break;
        }
        case Theme::Lava: {
            PlainStroke(c, Seg(-8, y + 1.5f, 72, y + 1.5f), false, 4, look.accent, 0.3f);
            const float drips[3][2] = {{14, 10}, {37, 16}, {54, 7}};
            Across([&](float dx) {
                for (const auto& drip : drips) {
                    // The point starts 1 pixel above the fringe line so that the edge drawn later
                    // hides it. The extra 3 pixels of length do not scale, which keeps the
                    // shortest drip visible at half depth.
                    const std::vector<Vec2> shape =
                        Teardrop({drip[0] + dx, y - 1}, drip[1] * depth + 3, 2.6f);
                    FillPolygon(c, shape, look.accent, 0.45f);
                    Stroke(c, shape, true, 1.6f, look.accent, 1, 0.35f);
                }
                FillCircle(c, {24 + dx, y + 15 * depth}, 1.5f, Hsv(52, 0.5f, 1), 0.9f);
                FillCircle(c, {47 + dx, y + 23 * depth}, 1.2f, look.accent, 0.8f);
            });
            break;
        }
        case Theme::Candy: {
            std::vector<Vec2> frosting;
            for (float x = -64; x < 128; x += 16) {
                // Angles grow downward from the right, so going from 180 to 0 passes through 90,
                // the bottom, and the scallop hangs down while running left to right. At 16 pixels
                // each, four scallops fill a cell exactly.
                const std::vector<Vec2> arc = Arc({x + 8, y + 1}, 8, 180, 0, 10);
                frosting.insert(frosting.end(), arc.begin(), arc.end());
            }
            std::vector<Vec2> body = frosting;
            // Closes the open row of scallops along a line above them so that it can be filled.
            // The outline is stroked later from the scallops alone.
            body.push_back({128, y - 2});
            body.push_back({-64, y - 2});
            FillPolygon(c, body, look.pale, 0.3f);
            Across([&](float dx) {
                for (const Vec2 drip : {Vec2{24, 14}, Vec2{56, 10}}) {
                    const std::vector<Vec2> shape =
                        Teardrop({drip.x + dx, y + 4}, drip.y * depth + 4, 2.8f);
                    FillPolygon(c, shape, look.pale, 0.35f);
                    Stroke(c, shape, true, 1.8f, look.main, 1, 0.3f);
                }
                const Colour sprinkles[3] = {look.accent, Hsv(52, 0.7f, 1), Hsv(200, 0.6f, 1)};
                const Vec2 spots[3] = {{10, 4}, {38, 5}, {47, 3}};
                for (int i = 0; i < 3; ++i) {
                    const Vec2 p = spots[i] + Vec2{dx, y};
                    PlainStroke(c, Seg(p, p + Vec2{2.5f, i == 1 ? -1.5f : 1.5f}), false, 1.8f,
                                sprinkles[i], 1);
                }
            });
            Stroke(c, frosting, false, 2.2f, look.main, 1, 0.3f);
            break;
        }
        case Theme::Grid: {
            const float base = y + 5 * depth;
            PlainStroke(c, Seg(-8, base, 72, base), false, 1.5f, look.accent, 0.85f);
            for (float x = 0; x <= 64; x += 8) {
                // Ticks at 0, 32 and 64 are long and those between are half as long. The loop
                // includes 64 because that tick lies on the seam, where each cell draws its own
                // half.
                const float length = (static_cast<int>(x) % 32 == 0) ? 7 : 3.5f;
                PlainStroke(c, Seg(x, base, x, base + length * depth), false, 1.3f, look.accent,
                            0.8f);
            }
            Across([&](float dx) {
                FillPolygon(c, Rect(14 + dx, base + 9 * depth, 4, 4), look.main, 0.75f);
                FillPolygon(c, Rect(46 + dx, base + 12 * depth, 3, 3), look.accent, 0.7f);
                for (float x = 4; x < 64; x += 8) {
                    FillCircle(c, {x + dx, base + 16 * depth}, 0.9f, look.pale, 0.55f);
                }
            });
            break;
        }
        case Theme::Starlight: {
            const Colour gold = look.accent;
            Across([&](float dx) {
                PlainStroke(c, Seg(20 + dx, y, 20 + dx, y + 12 * depth), false, 1, gold, 0.55f);
                const std::vector<Vec2> star = Star({20 + dx, y + 12 * depth + 4}, 5, 2.2f, 5);
                FillPolygon(c, star, gold, 0.5f);
                Stroke(c, star, true, 1.5f, gold, 1, 0.4f);
                PlainStroke(c, Seg(49 + dx, y, 49 + dx, y + 7 * depth), false, 1, gold, 0.5f);
                Stroke(c, Sparkle({49 + dx, y + 7 * depth + 3.5f}, 4, 1.2f), true, 1.2f, White, 1);
                for (const Vec2 dust : {Vec2{8, 7}, Vec2{34, 12}, Vec2{60, 5}}) {
                    FillCircle(c, {dust.x + dx, y + dust.y * depth}, 1, White, 0.7f);
                }
            });
            break;
        }
    }
}

// --- The texture inside blocks, slabs and pillars (repeats every 64 pixels both ways). ---

void Infill(Canvas& c, const Look& look) {
    // The pattern is placed by cell coordinates and runs past the cell, with no regard for the
    // shape of the tile. Callers pass it through DrawMasked, which cuts it to the slab, pillar or
    // block, and the textures of adjoining cells line up.
    switch (look.theme) {
        case Theme::Crystal: {
            Around([&](float dx, float dy) {
                for (const Vec2 centre : {Vec2{0, 0}, Vec2{32, 32}}) {
                    const Vec2 o = centre + Vec2{dx, dy};
                    FillPolygon(
                        c, {{o.x, o.y - 16}, {o.x + 16, o.y}, {o.x, o.y + 16}, {o.x - 16, o.y}},
                        look.accent, 0.13f);
                    PlainStroke(c, Seg(o.x - 11, o.y - 3, o.x - 3, o.y - 11), false, 1.2f, White,
                                0.45f);
                }
            });
            // Two families of diagonals 32 pixels apart, one with x - y = b and one with x + y =
            // 64 + b. Since 32 divides 64 they repeat at the seams, and they cross at the sparkle
            // positions below: at (48, 16), x - y is 32 and x + y is 64.
            for (float b = -64; b <= 64; b += 32) {
                PlainStroke(c, Seg(-8, -8 - b, 72, 72 - b), false, 1.5f, look.accent, 0.55f);
                PlainStroke(c, Seg(-8, 72 + b, 72, -8 + b), false, 1.5f, look.accent, 0.55f);
            }
            for (const Vec2 node : {Vec2{16, 16}, Vec2{48, 16}, Vec2{16, 48}, Vec2{48, 48}}) {
                FillPolygon(c, Sparkle(node, 3.2f, 0.9f), White, 0.75f);
            }
            break;
        }
        case Theme::Circuit: {
            const Colour trace = Mix(look.deep, look.main, 0.4f);
            // This trace leaves the cell at y = 20 on both sides, so it connects to itself in the
            // next cell. A new trace that crosses a seam needs the same coordinate at both ends.
            Stroke(c, {{-8, 20}, {24, 20}, {32, 28}, {44, 28}, {52, 20}, {72, 20}}, false, 2, trace,
                   0.9f, 0.2f);
            Stroke(c, Seg(12, -8, 12, 72), false, 2, trace, 0.9f, 0.2f);
            // The line at y = 46 breaks off at x = 42 and goes on at 58, the two sides of the 16
            // pixel chip drawn below. Moving the chip means moving both ends.
            Stroke(c, Seg(-8, 46, 42, 46), false, 2, trace, 0.9f, 0.2f);
            Stroke(c, Seg(58, 46, 72, 46), false, 2, trace, 0.9f, 0.2f);
            Stroke(c, {{32, 28}, {26, 34}, {26, 36}}, false, 1.6f, trace, 0.9f, 0.2f);
            FillPolygon(c, Rect(42, 38, 16, 16), look.main, 0.18f);
            Stroke(c, RoundedRect(42, 38, 16, 16, 2), true, 1.8f, look.main, 0.95f, 0.2f);
            for (float k = 0; k < 3; ++k) {
                PlainStroke(c, Seg(45 + k * 5, 35, 45 + k * 5, 38), false, 1.2f, look.main, 0.8f);
                PlainStroke(c, Seg(45 + k * 5, 54, 45 + k * 5, 57), false, 1.2f, look.main, 0.8f);
            }
            Stroke(c, Circle({26, 39}, 2.8f, 14), true, 1.6f, look.accent, 1, 0.3f);
            FillCircle(c, {12, 20}, 2.6f, look.accent, 0.95f);
            FillCircle(c, {12, 46}, 2.2f, look.accent, 0.9f);
            FillCircle(c, {50, 46}, 2, look.accent, 0.9f);
            break;
        }
        case Theme::Vine: {
            const Colour mortar = look.deep;
            for (float y : {16.0f, 48.0f}) {
                PlainStroke(c, Seg(-8, y, 72, y), false, 1.4f, mortar, 0.5f);
            }
            PlainStroke(c, Seg(16, 16, 16, 48), false, 1.4f, mortar, 0.5f);
            // This joint belongs to the course from y = 48 to 80, which wraps over the seam. It is
            // drawn here down to 72, and the next line draws the rest from the top of the cell to
            // y = 16.
            PlainStroke(c, Seg(48, 48, 48, 72), false, 1.4f, mortar, 0.5f);
            PlainStroke(c, Seg(48, -8, 48, 16), false, 1.4f, mortar, 0.5f);
            auto vineY = [](float x) { return 36 + 11 * std::sin(2 * Pi * x / 64 + 0.6f); };
            Across([&](float dx) {
                const float xs[3] = {8, 30, 52};
                for (int i = 0; i < 3; ++i) {
                    const Vec2 base{xs[i] + dx, vineY(xs[i])};
                    // The middle leaf hangs down and to the right, and the outer two point up and
                    // to the left.
                    const Vec2 tip = base + Vec2{i == 1 ? 5.0f : -4.0f, i == 1 ? 10.0f : -10.0f};
                    const std::vector<Vec2> leaf = Leaf(base, tip, 6);
                    FillPolygon(c, leaf, look.main, 0.3f);
                    Stroke(c, leaf, true, 1.5f, look.main, 1, 0.2f);
                }
                FillCircle(c, {40 + dx, 10}, 2.2f, look.accent, 0.8f);
            });
            Stroke(c, WaveLine(vineY), false, 2.2f, Mix(look.deep, look.main, 0.5f), 1, 0.15f);
            break;
        }
        case Theme::Ice: {
            const Colour line = look.pale;
            for (float y : {16.0f, 48.0f})
                PlainStroke(c, Seg(-8, y, 72, y), false, 1.3f, line, 0.5f);
            PlainStroke(c, Seg(24, 16, 24, 48), false, 1.3f, line, 0.5f);
            // As in the Vine brickwork, the course that wraps over the seam needs its joint in two
            // parts, one at the bottom and one at the top of the cell.
            PlainStroke(c, Seg(56, 48, 56, 72), false, 1.3f, line, 0.5f);
            PlainStroke(c, Seg(56, -8, 56, 16), false, 1.3f, line, 0.5f);
            Around([&](float dx, float dy) {
                for (const Vec2 glint : {Vec2{29, 27}, Vec2{61, 59}}) {
                    const Vec2 g = glint + Vec2{dx, dy};
                    PlainStroke(c, Seg(g, g + Vec2{6, -6}), false, 1.4f, White, 0.7f);
                    PlainStroke(c, Seg(g + Vec2{4, 1}, g + Vec2{8, -3}), false, 1.1f, White, 0.5f);
                }
                FillCircle(c, {44 + dx, 36 + dy}, 1, White, 0.6f);
            });
            break;
        }
        case Theme::Lava: {
            const Colour crack = look.accent;
            const std::vector<std::vector<Vec2>> cracks = {
                {{-4, 20}, {18, 14}, {30, 30}, {50, 22}, {68, 20}},
                {{40, -8}, {40, -4}, {44, 8}, {50, 22}},
                {{30, 30}, {24, 48}, {40, 64}, {40, 72}},
                {{-8, 52}, {-4, 52}, {24, 48}},
                {{68, 52}, {56, 40}, {50, 22}},
            };
            for (const auto& path : cracks) {
                // The wide, faint stroke goes down first, so that it shows as warmth on both sides
                // of the thin bright crack drawn over it.
                PlainStroke(c, path, false, 4.5f, crack, 0.25f);
                Stroke(c, path, false, 1.9f, crack, 0.95f, 0.35f);
            }
            for (const Vec2 ember : {Vec2{12, 32}, Vec2{40, 40}, Vec2{58, 8}}) {
                FillCircle(c, ember, 1.3f, Hsv(50, 0.5f, 1), 0.85f);
            }
            break;
        }
        case Theme::Candy: {
            int k = 0;
            // Stripes 16 pixels apart alternate between a wide accent and a thin white one, so the
            // pattern repeats every 32 pixels. That divides 64 evenly: the stripes at -64, 0 and
            // 64 are all accents, and the seams match.
            for (float b = -64; b <= 64; b += 16, ++k) {
                if (k % 2 == 0) {
                    PlainStroke(c, Seg(b - 8, -8, b + 72, 72), false, 4.5f, look.accent, 0.4f);
                } else {
                    PlainStroke(c, Seg(b - 8, -8, b + 72, 72), false, 2, White, 0.3f);
                }
            }
            break;
        }
        case Theme::Grid: {
            // Lines fall on 8, 24, 40 and 56, half a step away from the seam. The next cell's
            // first line lies 16 pixels after 56, so the spacing holds and no line is split
            // between two cells.
            for (float v = 8; v < 64; v += 16) {
                PlainStroke(c, Seg(-8, v, 72, v), false, 1.1f, look.accent, 0.4f);
                PlainStroke(c, Seg(v, -8, v, 72), false, 1.1f, look.accent, 0.4f);
            }
            FillPolygon(c, Rect(24, 24, 16, 16), look.main, 0.22f);
            FillPolygon(c, Rect(56, 8, 16, 16), look.accent, 0.15f);
            // The accent square at x = 56 reaches to 72. This second copy, shifted by 64, supplies
            // the 8 pixels that the seam cuts off.
            FillPolygon(c, Rect(-8, 8, 16, 16), look.accent, 0.15f);
            for (float y = 8; y < 64; y += 16)
                for (float x = 8; x < 64; x += 16) FillCircle(c, {x, y}, 1.3f, White, 0.6f);
            break;
        }
        case Theme::Starlight: {
            // Each row is x, y and outer radius. The thin line below repeats four of these
            // positions as its corners, so moving one of those stars means moving the line as
            // well.
            const float stars[6][3] = {{10, 14, 3.5f}, {40, 8, 2},  {52, 30, 4.5f},
                                       {22, 40, 2.5f}, {36, 54, 3}, {60, 56, 2}};
            PlainStroke(c, {{10, 14}, {22, 40}, {36, 54}, {52, 30}}, false, 1, look.pale, 0.3f);
            Around([&](float dx, float dy) {
                for (int i = 0; i < 6; ++i) {
                    const Vec2 p{stars[i][0] + dx, stars[i][1] + dy};
                    const Colour colour = i % 2 ? White : look.accent;
                    FillPolygon(c, Sparkle(p, stars[i][2], stars[i][2] * 0.3f), colour, 0.9f);
                }
            });
            for (const Vec2 dust : {Vec2{28, 22}, Vec2{6, 50}, Vec2{46, 44}, Vec2{58, 14}}) {
                FillCircle(c, dust, 0.9f, White, 0.6f);
            }
            break;
        }
    }
}

// --- A small emblem for blocks and decorated cells. ---

void Ornament(Canvas& c, const Look& look, Vec2 o, float s, int variant) {
    // Draws around the centre o, with s as the rough distance from there to the outer edge. Blocks
    // ask for 13, pillars and bricks for 10. Variant 0 is one picture and any other value gives
    // the second.
    switch (look.theme) {
        case Theme::Crystal: {
            // A six-sided stone 2r high and 1.1r wide. The outline is stroked last so that it
            // covers the ends of the white facet lines.
            auto gem = [&](Vec2 p, float r) {
                const std::vector<Vec2> shape = {{p.x, p.y - r},
                                                 {p.x + 0.55f * r, p.y - 0.45f * r},
                                                 {p.x + 0.55f * r, p.y + 0.45f * r},
                                                 {p.x, p.y + r},
                                                 {p.x - 0.55f * r, p.y + 0.45f * r},
                                                 {p.x - 0.55f * r, p.y - 0.45f * r}};
                FillPolygon(c, shape, look.accent, 0.3f);
                PlainStroke(c, Seg(p.x, p.y - r, p.x, p.y + r), false, 1, White, 0.55f);
                PlainStroke(c,
                            {{p.x - 0.55f * r, p.y - 0.45f * r},
                             {p.x, p.y - 0.1f * r},
                             {p.x + 0.55f * r, p.y - 0.45f * r}},
                            false, 1, White, 0.55f);
                Stroke(c, shape, true, 2.6f, look.accent, 1, 0.3f);
            };
            if (variant == 0) {
                gem(o, s);
            } else {
                gem(o + Vec2{0, -s * 0.15f}, s * 0.8f);
                gem(o + Vec2{-s * 0.65f, s * 0.3f}, s * 0.5f);
                gem(o + Vec2{s * 0.65f, s * 0.35f}, s * 0.45f);
            }
            break;
        }
        case Theme::Circuit: {
            if (variant == 0) {
                const float h = s * 0.6f;
                FillPolygon(c, Rect(o.x - h, o.y - h, 2 * h, 2 * h), look.main, 0.25f);
                for (float k = -1; k <= 1; ++k) {
                    // Spreads three pins along each side of the chip. With s = 13 the half width h
                    // is 7.8, so the pins sit at -4.68, 0 and 4.68 from the centre, and each
                    // sticks out 4 pixels.
                    const float t = k * h * 0.6f;
                    PlainStroke(c, Seg(o.x + t, o.y - h - 4, o.x + t, o.y - h), false, 1.6f,
                                look.accent, 0.9f);
                    PlainStroke(c, Seg(o.x + t, o.y + h, o.x + t, o.y + h + 4), false, 1.6f,
                                look.accent, 0.9f);
                    PlainStroke(c, Seg(o.x - h - 4, o.y + t, o.x - h, o.y + t), false, 1.6f,
                                look.accent, 0.9f);
                    PlainStroke(c, Seg(o.x + h, o.y + t, o.x + h + 4, o.y + t), false, 1.6f,
                                look.accent, 0.9f);
                }
                Stroke(c, RoundedRect(o.x - h, o.y - h, 2 * h, 2 * h, 2.5f), true, 2.6f, look.main);
                FillCircle(c, o, 2.4f, look.accent, 1);
            } else {
                // The arc leaves a 70 degree gap centred on straight up, from 235 to 305 degrees,
                // and the upright bar drawn next passes through it.
                Stroke(c, Arc(o, s * 0.7f, -55, 235, 28), false, 3, look.accent);
                Stroke(c, Seg(o.x, o.y - s * 0.95f, o.x, o.y - s * 0.1f), false, 3, look.accent);
            }
            break;
        }
        case Theme::Vine: {
            if (variant == 0) {
                for (int i = 0; i < 5; ++i) {
                    const float a = i * 72.0f - 90;
                    const float t = a * Pi / 180;
                    // The first petal points straight up and the others follow at 72 degrees. The
                    // same angle also turns the ellipse, so its long axis points outward and the
                    // petal covers 0.08 s to 0.92 s from the centre.
                    const Vec2 petal = o + Vec2{std::cos(t), std::sin(t)} * (s * 0.5f);
                    const std::vector<Vec2> shape = Ellipse(petal, s * 0.42f, s * 0.27f, a, 20);
                    FillPolygon(c, shape, look.accent, 0.35f);
                    Stroke(c, shape, true, 1.8f, look.accent, 1, 0.25f);
                }
                FillCircle(c, o, s * 0.22f, Hsv(50, 0.65f, 1), 1);
            } else {
                const std::vector<Vec2> a =
                    Leaf(o + Vec2{0, s * 0.6f}, o + Vec2{-s * 0.8f, -s * 0.7f}, s * 0.7f);
                const std::vector<Vec2> b =
                    Leaf(o + Vec2{0, s * 0.6f}, o + Vec2{s * 0.8f, -s * 0.5f}, s * 0.7f);
                for (const auto& leaf : {a, b}) {
                    FillPolygon(c, leaf, look.main, 0.3f);
                    Stroke(c, leaf, true, 2, look.main, 1, 0.25f);
                }
                FillCircle(c, o + Vec2{0, -s * 0.1f}, 2.4f, look.accent, 1);
            }
            break;
        }
        case Theme::Ice: {
            if (variant == 0) {
                for (int i = 0; i < 6; ++i) {
                    const float t = (i * 60.0f - 90) * Pi / 180;
                    const Vec2 dir{std::cos(t), std::sin(t)};
                    // The arm's direction turned by a quarter. Adding and subtracting it gives the
                    // two mirrored barbs, which leave the arm at 0.55 s.
                    const Vec2 side{-dir.y, dir.x};
                    Stroke(c, Seg(o, o + dir * s), false, 2.4f, look.main, 1, 0.4f);
                    const Vec2 m = o + dir * (s * 0.55f);
                    Stroke(c, Seg(m, m + dir * (s * 0.25f) + side * (s * 0.28f)), false, 1.8f,
                           look.main, 1, 0.4f);
                    Stroke(c, Seg(m, m + dir * (s * 0.25f) - side * (s * 0.28f)), false, 1.8f,
                           look.main, 1, 0.4f);
                }
                FillCircle(c, o, 2, White, 1);
            } else {
                // A circle with very few segments serves as a polygon: 6 gives this hexagon, 9 the
                // rough rock in Lava and 4 the diamond in Grid. Raising the count would round the
                // shape off.
                const std::vector<Vec2> hex = Circle(o, s * 0.85f, 6);
                FillPolygon(c, hex, look.pale, 0.25f);
                Stroke(c, hex, true, 2.6f, look.main, 1, 0.4f);
                PlainStroke(c,
                            Seg(o + Vec2{-s * 0.4f, -s * 0.1f}, o + Vec2{-s * 0.05f, -s * 0.45f}),
                            false, 1.5f, White, 0.8f);
            }
            break;
        }
        case Theme::Lava: {
            if (variant == 0) {
                SoftSpot(c, o, s * 1.1f, look.accent, 0.6f);
                const std::vector<Vec2> rock = Circle(o, s * 0.75f, 9);
                FillPolygon(c, rock, look.main, 0.3f);
                Stroke(c, rock, true, 2.4f, look.main);
                for (int i = 0; i < 3; ++i) {
                    const float t = (i * 120.0f + 20) * Pi / 180;
                    Stroke(c, Seg(o, o + Vec2{std::cos(t), std::sin(t)} * (s * 0.7f)), false, 1.6f,
                           look.accent, 1, 0.5f);
                }
            } else {
                const std::vector<Vec2> flame =
                    Bezier(o + Vec2{0, s}, o + Vec2{s * 1.1f, s * 0.4f},
                           o + Vec2{s * 0.2f, -s * 0.4f}, o + Vec2{0, -s}, 14);
                std::vector<Vec2> shape = flame;
                const std::vector<Vec2> back =
                    Bezier(o + Vec2{0, -s}, o + Vec2{-s * 0.5f, -s * 0.2f},
                           o + Vec2{-s * 1.1f, s * 0.5f}, o + Vec2{0, s}, 14);
                // The second curve starts where the first ends and returns to its start, so both
                // shared points are left out of the closed outline.
                shape.insert(shape.end(), back.begin() + 1, back.end() - 1);
                FillPolygon(c, shape, look.accent, 0.35f);
                Stroke(c, shape, true, 2.4f, look.accent, 1, 0.35f);
                const std::vector<Vec2> inner = Transformed(shape, {0, s * 0.3f}, 0.45f, 0, o);
                Stroke(c, inner, true, 1.6f, Hsv(52, 0.5f, 1), 1, 0.5f);
            }
            break;
        }
        case Theme::Candy: {
            if (variant == 0) {
                const std::vector<Vec2> disc = Circle(o, s * 0.85f, 32);
                FillPolygon(c, disc, look.main, 0.22f);
                std::vector<Vec2> spiral;
                for (int i = 0; i <= 40; ++i) {
                    // The angle and the distance grow together, giving 2.3 turns that end at 0.75
                    // s, inside the disc's radius of 0.85 s. About 17 points fall on each turn,
                    // enough for a smooth curve.
                    const float t = i / 40.0f, a = t * 2.3f * 2 * Pi;
                    spiral.push_back(o + Vec2{std::cos(a), std::sin(a)} * (s * 0.75f * t));
                }
                Stroke(c, spiral, false, 2.2f, look.accent, 1, 0.3f);
                Stroke(c, disc, true, 2.6f, look.main, 1, 0.3f);
            } else {
                const std::vector<Vec2> sweet = Ellipse(o, s * 0.6f, s * 0.45f, 0, 28);
                const std::vector<Vec2> left = {o + Vec2{-s * 0.55f, 0},
                                                o + Vec2{-s * 1.05f, -s * 0.45f},
                                                o + Vec2{-s * 1.05f, s * 0.45f}};
                // Half a turn around the centre makes the right wrapper end from the left one.
                // Both are drawn before the sweet, whose body reaches 0.6 s and covers their inner
                // corners at 0.55 s.
                const std::vector<Vec2> right = Transformed(left, {0, 0}, 1, 180, o);
                for (const auto& end : {left, right}) {
                    FillPolygon(c, end, look.accent, 0.3f);
                    Stroke(c, end, true, 1.8f, look.accent, 1, 0.3f);
                }
                FillPolygon(c, sweet, look.main, 0.3f);
                Stroke(c, sweet, true, 2.4f, look.main, 1, 0.3f);
                PlainStroke(c, Arc(o, s * 0.35f, 200, 260, 8), false, 1.4f, White, 0.8f);
            }
            break;
        }
        case Theme::Grid: {
            if (variant == 0) {
                const std::vector<Vec2> diamond = Circle(o, s * 0.9f, 4);
                Stroke(c, diamond, true, 2.4f, look.main);
                Stroke(c, Circle(o, s * 0.38f, 20), true, 1.8f, look.accent, 1, 0.3f);
                for (int i = 0; i < 4; ++i) {
                    const float t = i * Pi / 2;
                    const Vec2 d{std::cos(t), std::sin(t)};
                    PlainStroke(c, Seg(o + d * (s * 0.5f), o + d * (s * 0.75f)), false, 1.4f,
                                look.accent, 0.9f);
                }
            } else {
                for (float k : {0.85f, 0.5f}) {
                    const float h = s * k;
                    Stroke(c, RoundedRect(o.x - h, o.y - h, 2 * h, 2 * h, 2), true, 2.2f,
                           k > 0.6f ? look.main : look.accent, 1, 0.3f);
                }
                FillPolygon(c, Rect(o.x - 2.5f, o.y - 2.5f, 5, 5), White, 0.9f);
            }
            break;
        }
        case Theme::Starlight: {
            if (variant == 0) {
                const std::vector<Vec2> star = Star(o, s, s * 0.45f, 5);
                FillPolygon(c, star, look.accent, 0.3f);
                Stroke(c, star, true, 2.4f, look.accent, 1, 0.35f);
            } else {
                std::vector<Vec2> moon = Arc(o, s * 0.85f, 60, 300, 24);
                const std::vector<Vec2> inner =
                    Arc(o + Vec2{-s * 0.35f, 0}, s * 0.62f, 290, 70, 20);
                moon.insert(moon.end(), inner.begin(), inner.end());
                FillPolygon(c, moon, look.accent, 0.3f);
                Stroke(c, moon, true, 2.2f, look.accent, 1, 0.35f);
                FillPolygon(c, Sparkle(o + Vec2{s * 0.45f, -s * 0.35f}, 3.5f, 1), White, 1);
            }
            break;
        }
    }
}

// --- The tiles. ---

void DrawGround(Canvas& c, const Look& look) {
    // The fill spans x = -1 to 65. The extra pixel on each side keeps its soft edge outside the
    // cell, where it would otherwise show as a thin gap between two tiles.
    FillPolygon(c, Rect(-1, 8, 66, 7), look.main, 0.16f);
    Fringe(c, look, FloorY + 2.5f, 1);
    // Drawn last so that the standing edge lies over the fill and the roots of the fringe.
    Surface(c, look, FloorY, -8, 72, 5);
}

void DrawFloor(Canvas& c, const Look& look, int variant) {
    FillPolygon(c, Rect(-1, 8, 66, 8), look.main, 0.14f);
    if (variant == 0) {
        // Dashes start at 4, 20, 36 and 52 and are 8 pixels long. The last one ends at 60 and the
        // next cell's first begins at 68, so the gap of 8 also holds across the seam.
        for (float x = 4; x < 64; x += 16) {
            Stroke(c, Seg(x, FloorY + 6.5f, x + 8, FloorY + 6.5f), false, 2.2f, look.accent, 0.9f,
                   0.3f);
        }
    } else {
        Fringe(c, look, FloorY + 2.5f, 0.5f);
    }
    Surface(c, look, FloorY, -8, 72, 4.5f);
}

void DrawPlatform(Canvas& c, const Look& look) {
    const float bottom = 27;
    FillPolygon(c, Rect(-1, FloorY, 66, bottom - FloorY), look.main, 0.16f);
    // The texture is limited to y = 13 to 24.5. That places it between the standing edge, which
    // ends at 13, and the lower line, which begins at 25.5.
    DrawMasked(
        c, -1, FloorY + 2.5f, 66, bottom - FloorY - 5, 0, [&](Canvas& s) { Infill(s, look); },
        0.85f);
    Fringe(c, look, bottom + 1.5f, 0.55f);
    Stroke(c, Seg(-8, bottom, 72, bottom), false, 3, Mix(look.main, look.deep, 0.3f), 1, 0.25f);
    Surface(c, look, FloorY, -8, 72, 5);
}

void DrawBlock(Canvas& c, const Look& look, int variant) {
    // The outline is 4.5 pixels wide and centred 3 pixels in, so it begins at 0.75, close to the
    // top of the cell as an unlifted solid requires. The inner edge is at 5.25, and the texture
    // mask below starts just inside it at 6.
    const std::vector<Vec2> shape = RoundedRect(3, 3, 58, 58, 9);
    FillPolygon(c, shape, look.main, 0.15f);
    DrawMasked(
        c, 6, 6, 52, 52, 7, [&](Canvas& s) { Infill(s, look); }, 0.7f);
    SoftSpot(c, {32, 34}, 20, Mix(look.main, look.accent, 0.5f), 0.25f);
    Ornament(c, look, {32, 34}, 13, variant);
    PlainStroke(c, Seg(13, 9.5f, 51, 9.5f), false, 1.6f, White, 0.55f);
    // The outline goes on last and covers the outer rim of the fill.
    Stroke(c, shape, true, 4.5f, look.main);
}

void DrawPillar(Canvas& c, const Look& look, int variant) {
    FillPolygon(c, Rect(11, -1, 42, 66), look.main, 0.12f);
    DrawMasked(
        c, 13, -1, 38, 66, 0, [&](Canvas& s) { Infill(s, look); }, 0.6f);
    // The two bands lie 3 pixels from the top and bottom seams. Where pillars stack, the lower
    // band at 61 and the next cell's upper one, at 67, form a pair 6 pixels apart.
    for (float y : {3.0f, 61.0f}) {
        Stroke(c, Seg(11, y, 53, y), false, 2.4f, look.accent, 0.95f, 0.3f);
    }
    if (variant == 1) {
        SoftSpot(c, {32, 32}, 15, look.accent, 0.25f);
        // The emblem is fixed at picture 0, because variant here only decides whether there is
        // one.
        Ornament(c, look, {32, 32}, 10, 0);
    }
    // The sides run from -8 to 72 so that the stroke ends lie outside the cell and stacked pillars
    // show unbroken lines.
    for (float x : {11.0f, 53.0f}) Stroke(c, Seg(x, -8, x, 72), false, 4, look.main);
}

void DrawRung(Canvas& c, const Look& look, int variant) {
    const Colour rail = Mix(look.main, look.deep, 0.35f);
    for (float x : {10.0f, 54.0f}) Stroke(c, Seg(x, -8, x, 72), false, 3, rail, 1, 0.2f);
    FillPolygon(c, Rect(10, 1, 44, 6), look.main, 0.15f);
    // The rung covers y = 1 to 6, so its top is the standing edge of an unlifted tile. The rails
    // are drawn earlier and the rivets later, which hides the ends of the rung.
    Stroke(c, Seg(10, 3.5f, 54, 3.5f), false, 5, variant ? look.accent : look.main);
    for (float x : {10.0f, 54.0f}) {
        FillCircle(c, {x, 3.5f}, 3.4f, look.accent, 1);
        FillCircle(c, {x, 3.5f}, 1.5f, White, 1);
    }
    // A faint second rail line inside keeps tall ladders from reading as bare poles.
    for (float x : {15.0f, 49.0f}) PlainStroke(c, Seg(x, -8, x, 72), false, 1, rail, 0.3f);
}

void DrawSpring(Canvas& c, const Look& look) {
    SoftSpot(c, {32, 40}, 22, look.accent, 0.18f);
    Stroke(c, Seg(13, 60, 51, 60), false, 4.5f, look.main);
    std::vector<Vec2> coil;
    const int turns = 6;
    for (int i = 0; i <= turns; ++i) {
        // Climbs 5 pixels per step from 57, just above the base line, to 27, the underside of the
        // pad. Both ends are centred at x = 32, and the points between swing to 46 and 18 in turn.
        const float y = 57 - 30.0f * i / turns;
        coil.push_back({i == 0 || i == turns ? 32.0f : (i % 2 ? 46.0f : 18.0f), y});
    }
    Stroke(c, coil, false, 3, look.accent, 1, 0.3f);
    const std::vector<Vec2> pad = RoundedRect(10, 20, 44, 7, 3.5f);
    FillPolygon(c, pad, look.main, 0.4f);
    Stroke(c, pad, true, 3.5f, look.main);
    for (int i = 0; i < 2; ++i) {
        // The chevrons stand at 13 and 6, both above the pad. The upper one is fainter, so the
        // pair fades in the direction of the push.
        const float y = 13 - 7.0f * i;
        Stroke(c, {{24, y + 4}, {32, y - 1}, {40, y + 4}}, false, 2.4f, look.accent,
               i == 0 ? 0.85f : 0.45f, 0.3f);
    }
}

void DrawMover(Canvas& c, const Look& look, bool vertical) {
    // The 4 pixel outline starts at y = 0.5, so the standing edge is at the top of the cell.
    const std::vector<Vec2> shape = RoundedRect(2, 2.5f, 60, 21, 9);
    SoftSpot(c, {32, 29}, 14, look.accent, 0.45f);
    for (float x : {18.0f, 46.0f}) {
        // The jets begin at y = 22, above the hull's lower edge at 23.5. They must be drawn before
        // the hull so that its fill and outline cover their tops.
        const std::vector<Vec2> jet = {{x - 4, 22}, {x + 4, 22}, {x, 33}};
        FillPolygon(c, jet, look.accent, 0.35f);
        Stroke(c, jet, true, 1.5f, look.accent, 0.9f, 0.4f);
    }
    FillPolygon(c, shape, look.main, 0.22f);
    DrawMasked(
        c, 5, 5.5f, 54, 15, 6, [&](Canvas& s) { Infill(s, look); }, 0.55f);
    Stroke(c, shape, true, 4, look.main);
    // Builds an arrowhead from its tip and a unit direction: 6 pixels long, 9 wide at the back. A
    // direction of another length would scale both.
    auto arrow = [&](Vec2 tip, Vec2 dir) {
        const Vec2 side{-dir.y, dir.x};
        const std::vector<Vec2> head = {tip, tip - dir * 6 + side * 4.5f,
                                        tip - dir * 6 - side * 4.5f};
        FillPolygon(c, head, look.accent, 0.6f);
        Stroke(c, head, true, 1.8f, look.accent, 1, 0.35f);
    };
    if (vertical) {
        arrow({12, 8}, {0, -1});
        arrow({52, 18}, {0, 1});
    } else {
        arrow({9, 13}, {-1, 0});
        arrow({55, 13}, {1, 0});
    }
    FillCircle(c, {32, 13}, 2.4f, White, 1);
}

void DrawBrick(Canvas& c, const Look& look, const Tile& tile) {
    // A side on the rim of the block gets its real position, and a side that continues is pushed
    // 14 pixels outside the cell. That hides the 9 pixel corners and the outline there, so a
    // middle brick shows bare texture and no frame.
    const float left = tile.column == 0 ? 5 : -14, right = tile.column == 2 ? 59 : 78;
    const float top = tile.row == 0 ? FloorY : -14, bottom = tile.row == 2 ? 56 : 78;
    const std::vector<Vec2> shape = RoundedRect(left, top, right - left, bottom - top, 9);
    FillPolygon(c, shape, look.main, 0.14f);
    // The mask is inset 3 pixels on each side. On a continuing side it still ends 11 pixels
    // outside the cell, so its rounded corners do not cut into the texture at a seam.
    DrawMasked(
        c, left + 3, top + 3, right - left - 6, bottom - top - 6, 7,
        [&](Canvas& s) { Infill(s, look); }, 0.75f);
    if (tile.variant == 1) {
        SoftSpot(c, {32, 34}, 16, Mix(look.main, look.accent, 0.5f), 0.3f);
        // Decorated bricks in the middle row show the second emblem, those in the top and bottom
        // rows the first.
        Ornament(c, look, {32, 34}, 10, tile.row == 1 ? 1 : 0);
    }
    if (tile.row == 0) {
        // The accent line stops at 13 or 51 on an outer side, clear of the rounded corner, and
        // runs past the cell on a side that continues.
        const float x0 = tile.column == 0 ? 13 : -8, x1 = tile.column == 2 ? 51 : 72;
        Stroke(c, Seg(x0, FloorY + 6.5f, x1, FloorY + 6.5f), false, 1.8f, look.accent, 0.8f, 0.3f);
    }
    // Applies to the plain middles of the bottom row, frames 41, 45 and 49.
    if (tile.row == 2 && tile.column == 1 && tile.variant == 0) {
        // The middle of the bottom row is where drips gather.
        const std::vector<Vec2> drop = Teardrop({32, 57}, 7, 2.4f);
        FillPolygon(c, drop, look.accent, 0.45f);
        Stroke(c, drop, true, 1.5f, look.accent, 1, 0.35f);
    }
    Stroke(c, shape, true, 5, look.main);
    // Goes over the outline, whose top is centred on the same FloorY, so that the theme's own edge
    // replaces the plain line. The 9 pixels at each end leave out the rounded corners: a top left
    // brick asks for x = 14 to 69.
    if (tile.row == 0) Surface(c, look, FloorY, left + 9, right - 9, 5);
}

// Returns whether the frame holds a tile. DrawStyle keeps the answer and skips the halo, glow and
// sheet copy for frames without one.
bool DrawTile(Canvas& c, const Look& look, int frame) {
    const Tile tile = Describe(frame);
    switch (tile.role) {
        case Role::Ground: DrawGround(c, look); return true;
        case Role::Floor: DrawFloor(c, look, tile.variant); return true;
        case Role::Platform: DrawPlatform(c, look); return true;
        case Role::Rung: DrawRung(c, look, tile.variant); return true;
        case Role::Pillar: DrawPillar(c, look, tile.variant); return true;
        case Role::Block: DrawBlock(c, look, tile.variant); return true;
        case Role::Spring: DrawSpring(c, look); return true;
        case Role::MoverH: DrawMover(c, look, false); return true;
        case Role::MoverV: DrawMover(c, look, true); return true;
        case Role::Brick: DrawBrick(c, look, tile); return true;
        case Role::None: return false;
    }
    return false;
}

// Lets a halo or glow fade out toward the edges where no neighbour continues the tile, so it
// ends softly instead of in a straight cut at the cell's border.
void FadeOpenEdges(Canvas& c, const std::vector<TileNeighbour>& neighbours) {
    bool joined[4] = {false, false, false, false};  // left, right, top, bottom
    for (const TileNeighbour& n : neighbours) {
        // Only neighbours straight across or straight up and down join a side. A diagonal one
        // matches neither test, so it adds to the blur without marking an edge as joined.
        if (n.dy == 0) joined[n.dx < 0 ? 0 : 1] = true;
        if (n.dx == 0) joined[n.dy < 0 ? 2 : 3] = true;
    }
    const float ramp = 9;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            float keep = 1;
            const float distances[4] = {x + 0.5f, c.width - x - 0.5f, y + 0.5f,
                                        c.height - y - 0.5f};
            for (int side = 0; side < 4; ++side) {
                // The factors multiply, so a corner between two open sides fades faster than
                // either side alone. A pixel whose centre is 9 or more from the open edges is left
                // unchanged.
                if (!joined[side]) keep *= std::min(1.0f, distances[side] / ramp);
            }
            // Smooths the linear ramp so that it starts and ends without a visible kink: 0.5 stays
            // 0.5, while the outermost pixel, with 0.5 / 9 or about 0.056, drops to about 0.009.
            c.At(x, y)[3] *= keep * keep * (3 - 2 * keep);
        }
    }
}

struct StyleSheets {
    // Ten by ten cells hold the 100 frames that DrawStyle loops over, so these sizes and its frame
    // count have to change together.
    Sheet raw{64, 64, 10, 10}, glow{64, 64, 10, 10};
};

// Line art, then a soft halo under it (blurred with the neighbours so it runs across seams),
// then the glow sheet made the same way from the finished raw cells.
StyleSheets DrawStyle(const Style& style) {
    const Look look = MakeLook(style);
    const int frames = 100;
    std::vector<Canvas> art(frames, Canvas(64, 64));
    std::vector<bool> used(frames, false);
    // The art of all cells must be finished before the first halo is made, because a halo also
    // reads the cells next to it, including ones with a higher frame number.
    for (int frame = 0; frame < frames; ++frame) used[frame] = DrawTile(art[frame], look, frame);
    std::vector<Canvas> raw(frames, Canvas(64, 64));
    for (int frame = 0; frame < frames; ++frame) {
        if (!used[frame]) continue;
        Canvas halo = BlurInContext(art, frame, Neighbours(frame), HaloSigma);
        // Blurring mixes white highlights into the line colours and dulls them, and this brings
        // the hue back.
        Saturate(halo, 1.8f);
        // Fading comes after the blur and before the art is laid on top. Only the halo softens at
        // open edges, and the lines themselves keep their full strength.
        FadeOpenEdges(halo, Neighbours(frame));
        raw[frame] = OverHalo(art[frame], halo, HaloStrength);
    }
    // The glow grows from the strong lines only: the faint fills and textures would otherwise
    // blur into a flat bright slab inside the blocks.
    std::vector<Canvas> lit = raw;
    for (Canvas& cell : lit) {
        for (size_t i = 3; i < cell.rgba.size(); i += 4) {
            // Rescales alpha so that 0.55 and below becomes 0, 0.75 becomes 0.5 and 0.95 and above
            // becomes 1. Colours are left as they are.
            cell.rgba[i] = std::clamp((cell.rgba[i] - 0.55f) / 0.4f, 0.0f, 1.0f);
        }
    }
    StyleSheets sheets;
    for (int frame = 0; frame < frames; ++frame) {
        if (!used[frame]) continue;
        sheets.raw.Put(frame, raw[frame]);
        // Reads the neighbours from the thresholded copies, so all cells have to go through the
        // loop above before the first glow is made.
        Canvas glow = BlurInContext(lit, frame, Neighbours(frame), GlowSigma);
        Brighten(glow, 1.25f, 1.7f);
        FadeOpenEdges(glow, Neighbours(frame));
        sheets.glow.Put(frame, glow);
    }
    return sheets;
}

}  // namespace

bool GenerateTiles(const Output& out) {
    const size_t count = sizeof(Styles) / sizeof(Styles[0]);
    // Sized before the threads start, so each worker fills its own elements and the vector does
    // not move while they run.
    std::vector<StyleSheets> sheets(count);
    // Holds int and not bool because a vector of bool packs its elements into shared words, and
    // two threads setting neighbouring flags would then race.
    std::vector<int> written(count, 0);
    // The styles are independent: two workers draw and write them. Contact pictures use the
    // shared label font, so they are made afterwards on this thread.
    std::vector<std::thread> workers;
    for (size_t w = 0; w < 2; ++w) {
        // The worker number is captured by value, since the loop variable changes while the thread
        // runs. Everything else is captured by reference, which holds because both threads are
        // joined before this function returns.
        workers.emplace_back([&, w] {
            // Worker 0 takes the rows with even index, BG01, BG03, BG05 and BG07, and worker 1 the
            // odd ones, so no style is drawn twice or left out.
            for (size_t i = w; i < count; i += 2) {
                sheets[i] = DrawStyle(Styles[i]);
                const std::string base = out.gameFolder + "/" + Styles[i].name;
                // If the raw sheet cannot be written, the glow sheet is not attempted. That is why
                // the message further down names both files.
                written[i] = SaveCanvasPng(sheets[i].raw.canvas, base + "Raw.png") &&
                             SaveCanvasPng(sheets[i].glow.canvas, base + "Glow.png");
            }
        });
    }
    // Both workers must have finished before the sheets and the written flags are read below.
    for (std::thread& worker : workers) worker.join();
    bool ok = true;
    for (size_t i = 0; i < count; ++i) {
        const std::string name = Styles[i].name;
        if (!written[i]) {
            std::fprintf(stderr, "assetgen: could not write %sRaw.png or %sGlow.png\n",
                         name.c_str(), name.c_str());
            ok = false;
        }
        // Without a contact folder the function only writes and reports on the sheets. This check
        // comes after the error report, so a failed write is still counted.
        if (out.contactFolder.empty()) continue;
        // The call stands before "&& ok" so that it still runs after an earlier failure, and one
        // bad file does not stop the remaining contact pictures.
        ok = SaveContactSheet(out, name + "Raw.png", sheets[i].raw) && ok;
        ok = SaveContactSheet(out, name + "Glow.png", sheets[i].glow) && ok;
    }
    return ok;
}

}  // namespace art
