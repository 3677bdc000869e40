// The 16 x 16 icon sheet of the options bar, the score tables and the mouse pointer.
#include "generators.h"

namespace art {

namespace {
constexpr Colour White{1, 1, 1};
constexpr float Line = 1.4f;

void Speaker(Canvas& cell, int waves, bool muted) {
    FillPolygon(cell, {{2, 6}, {5, 6}, {9, 2.5f}, {9, 13.5f}, {5, 10}, {2, 10}}, White, 0.9f);
    if (muted) {
        PlainStroke(cell, {{11, 5}, {15, 11}}, false, Line, {1, 0.4f, 0.4f});
        PlainStroke(cell, {{15, 5}, {11, 11}}, false, Line, {1, 0.4f, 0.4f});
        return;
    }
    for (int k = 0; k < waves; ++k) {
        PlainStroke(cell, Arc({9, 8}, 2.5f + k * 2.2f, -50, 50, 8), false, 1.2f, White);
    }
}

bool DrawIcon(int frame, Canvas& cell) {
    switch (frame) {
        case 3:  // key cap
            PlainStroke(cell, RoundedRect(1.5f, 2.5f, 13, 11, 2.5f), true, Line, White);
            PlainStroke(cell, RoundedRect(3.5f, 3.5f, 9, 7, 1.5f), true, 1, White, 0.6f);
            return true;
        case 7:  // graph dot
            FillCircle(cell, {8, 8}, 3.2f, White);
            SoftSpot(cell, {8, 8}, 7, White, 0.5f);
            return true;
        case 8:  // joystick hat: a cross of arrows
            FillPolygon(cell, {{8, 1}, {11, 5}, {5, 5}}, White);
            FillPolygon(cell, {{8, 15}, {11, 11}, {5, 11}}, White);
            FillPolygon(cell, {{1, 8}, {5, 5}, {5, 11}}, White);
            FillPolygon(cell, {{15, 8}, {11, 5}, {11, 11}}, White);
            return true;
        case 9:  // joystick axis: a stick on a base
            PlainStroke(cell, {{8, 3}, {8, 11}}, false, 1.6f, White);
            FillCircle(cell, {8, 3.5f}, 2.5f, White);
            PlainStroke(cell, Ellipse({8, 12.5f}, 6, 2), true, Line, White);
            return true;
        case 10:  // joystick button: a round cap, lightly filled so its number reads on it
            PlainStroke(cell, Circle({8, 8}, 6.5f), true, Line, White);
            FillCircle(cell, {8, 8}, 5.5f, White, 0.18f);
            return true;
        case 11:  // screen size: a monitor
            PlainStroke(cell, RoundedRect(1.5f, 2.5f, 13, 9, 1), true, Line, White);
            PlainStroke(cell, {{8, 11.5f}, {8, 13.5f}}, false, Line, White);
            PlainStroke(cell, {{5, 14}, {11, 14}}, false, Line, White);
            return true;
        case 13:  // windowed: a window with a title bar
            PlainStroke(cell, RoundedRect(1.5f, 3.5f, 13, 10, 1), true, Line, White);
            FillPolygon(cell, {{1.5f, 3.5f}, {14.5f, 3.5f}, {14.5f, 6}, {1.5f, 6}}, White);
            return true;
        case 14:  // full screen: four corners
            for (Vec2 corner : {Vec2{2, 2}, Vec2{14, 2}, Vec2{14, 14}, Vec2{2, 14}}) {
                const float dx = corner.x < 8 ? 4 : -4, dy = corner.y < 8 ? 4 : -4;
                PlainStroke(cell, {{corner.x + dx, corner.y}, corner, {corner.x, corner.y + dy}},
                            false, 1.6f, White);
            }
            return true;
        case 18:
        case 19:
        case 20: {  // a three-state switch: knob left, middle, right
            PlainStroke(cell, RoundedRect(1, 4.5f, 14, 7, 3.5f), true, Line, White);
            const float knob = 4.5f + (frame - 18) * 3.5f;
            FillCircle(cell, {knob, 8}, 2.6f, White);
            return true;
        }
        case 21:  // slider track, left end
            PlainStroke(cell, {{3, 8}, {16, 8}}, false, 2, White, 0.8f);
            FillCircle(cell, {3, 8}, 1.5f, White);
            return true;
        case 22:  // slider track, middle
            PlainStroke(cell, {{0, 8}, {16, 8}}, false, 2, White, 0.8f);
            return true;
        case 23:  // slider knob
            FillPolygon(cell, RoundedRect(5, 2, 6, 12, 2), White);
            return true;
        case 24: Speaker(cell, 0, true); return true;  // muted
        case 25: Speaker(cell, 0, false); return true;
        case 26: Speaker(cell, 1, false); return true;
        case 27: Speaker(cell, 2, false); return true;
        case 28: Speaker(cell, 3, false); return true;
        case 29:
            Speaker(cell, 3, false);
            SoftSpot(cell, {12, 8}, 5, White, 0.4f);
            return true;
        case 63: {  // the mouse pointer, tip at the top left of the cell
            const std::vector<Vec2> arrow = {{1, 1},  {1, 13},   {4.5f, 10}, {7, 15},
                                             {9, 14}, {6.5f, 9}, {11, 9}};
            FillPolygon(cell, arrow, {0.35f, 0.9f, 1}, 0.55f);
            PlainStroke(cell, arrow, true, 1.3f, White);
            return true;
        }
        default: return false;
    }
}
}  // namespace

bool GenerateIcons(const Output& out) {
    const Sheet icons = DrawSheet(16, 16, 8, 8, DrawIcon);
    return SaveSheet(out, out.commonFolder, "icons.png", icons);
}

}  // namespace art
