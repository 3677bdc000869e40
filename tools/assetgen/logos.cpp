// The engine logo and framework badge shown while loading, and the game's title logo.
#include <algorithm>
#include <cmath>

#include "generators.h"
#include "platform/display.h"

namespace art {

namespace {

// Text as a coverage mask (alpha only) on a canvas of the given size.
Canvas TextMask(int width, int height, const std::string& face, int size, const std::string& text,
                int y) {
    Canvas mask(width, height);
    const int x = (width - LabelWidth(face, size, text)) / 2;
    DrawLabel(mask, face, size, x, y, text, {1, 1, 1});
    return mask;
}

// Neon lettering from a mask: a wide soft halo, the coloured body, a white-hot core.
void NeonFromMask(Canvas& target, const Canvas& mask,
                  const std::function<Colour(int x, int y)>& hue, float halo = 7) {
    Canvas glow = mask;
    GaussianBlur(glow, halo);
    Canvas inner = mask;
    GaussianBlur(inner, 1.2f);
    for (int y = 0; y < target.height; ++y) {
        for (int x = 0; x < target.width; ++x) {
            const Colour colour = hue(x, y);
            const float g = glow.At(x, y)[3], m = mask.At(x, y)[3], core = inner.At(x, y)[3];
            if (g > 0.002f) Blend(target, x, y, colour, std::min(1.0f, g * 1.3f) * 0.55f);
            if (m > 0) Blend(target, x, y, colour, m);
            const float heat = std::clamp((core - 0.93f) * 10, 0.0f, 1.0f);
            if (heat > 0) Blend(target, x, y, Mix(colour, {1, 1, 1}, 0.7f), heat * m);
        }
    }
}

bool EngineLogo(const Output& out) {
    Canvas logo(420, 150);
    const std::string face = out.commonFolder + "/Comfortaa-Bold.ttf";
    const std::string small = out.commonFolder + "/BebasNeue-Regular.otf";
    // An emblem: a ring with a spark through it.
    Stroke(logo, Circle({70, 75}, 46), true, 6, {0.2f, 0.7f, 1});
    Stroke(logo, {{40, 110}, {70, 40}, {82, 80}, {100, 38}}, false, 5, {1, 0.55f, 0.2f});
    Canvas word = TextMask(420, 150, face, 60, "brisko", 22);
    Canvas shifted(420, 150);
    Overlay(shifted, word, 62, 0);
    NeonFromMask(logo, shifted, [](int x, int) { return Hsv(200 - x * 0.12f, 0.8f, 1); });
    Canvas tag = TextMask(420, 150, small, 26, "ENGINE", 100);
    Canvas tagShifted(420, 150);
    Overlay(tagShifted, tag, 62, 0);
    NeonFromMask(
        logo, tagShifted,
        [](int, int) {
            return Colour{1, 0.6f, 0.25f};
        },
        4);
    return SaveSheet(out, out.commonFolder, "logo.png", [&] {
        Sheet sheet(420, 150, 1, 1);
        sheet.canvas = logo;
        return sheet;
    }());
}

bool HubBadge(const Output& out) {
    Canvas badge(320, 130);
    const std::string face = out.commonFolder + "/BebasNeue-Regular.otf";
    Stroke(badge, RoundedRect(8, 10, 304, 110, 26), true, 5, {0.75f, 0.35f, 1});
    // Three linked nodes.
    const Vec2 nodes[3] = {{48, 48}, {80, 82}, {48, 96}};
    Stroke(badge, {nodes[0], nodes[1], nodes[2], nodes[0]}, false, 3, {0.4f, 1, 0.75f});
    for (Vec2 node : nodes) FillCircle(badge, node, 7, {0.8f, 1, 0.9f});
    Canvas word = TextMask(320, 130, face, 70, "HUBNET", 22);
    Canvas shifted(320, 130);
    Overlay(shifted, word, 40, 0);
    NeonFromMask(badge, shifted, [](int x, int) { return Hsv(290 - x * 0.25f, 0.65f, 1); });
    Sheet sheet(320, 130, 1, 1);
    sheet.canvas = badge;
    return SaveSheet(out, out.commonFolder, "Hubnet.png", sheet);
}

// The box of a mask's ink (alpha above a trace), as left, top, right, bottom.
struct InkBox {
    int left, top, right, bottom;
};
InkBox InkOf(const Canvas& mask) {
    InkBox box{mask.width, mask.height, -1, -1};
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            if (mask.At(x, y)[3] < 0.1f) continue;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                   std::max(box.bottom, y)};
        }
    }
    return box;
}

// A mask moved onto a canvas of the given size, so its ink's top-left corner lands at (x, y).
Canvas Placed(const Canvas& mask, int x, int y, int width, int height) {
    const InkBox box = InkOf(mask);
    Canvas placed(width, height);
    Overlay(placed, mask, x - box.left, y - box.top);
    return placed;
}

// Neon tubes from a mask: a soft halo, the coloured glass, and a white-hot core that shades into
// the colour toward the edges (thick strokes get a thin core, so they read as tubes, not slabs).
void NeonTubes(Canvas& target, const Canvas& mask, const std::function<Colour(int x, int y)>& hue,
               float halo, float depthSigma) {
    Canvas glow = mask;
    GaussianBlur(glow, halo);
    Canvas depth = mask;
    GaussianBlur(depth, depthSigma);
    for (int y = 0; y < target.height; ++y) {
        for (int x = 0; x < target.width; ++x) {
            const float g = glow.At(x, y)[3], m = mask.At(x, y)[3], d = depth.At(x, y)[3];
            if (g < 0.002f) continue;
            const Colour colour = hue(x, y);
            Blend(target, x, y, colour, std::min(1.0f, g * 1.4f) * 0.6f);
            if (m <= 0) continue;
            Blend(target, x, y, Mix(colour, {0, 0, 0}, 0.15f), m);
            const float t = std::clamp((d - 0.55f) / 0.4f, 0.0f, 1.0f);
            const float heat = t * t * (3 - 2 * t);
            if (heat > 0)
                Blend(target, x, y, Mix(colour, {1, 1, 1}, 0.35f + 0.6f * heat), heat * m);
        }
    }
}

// A canvas enlarged with bilinear sampling in premultiplied form, so edges stay clean.
Canvas Enlarged(const Canvas& source, float factor) {
    Canvas result(static_cast<int>(source.width * factor),
                  static_cast<int>(source.height * factor));
    auto sample = [&](int x, int y, int c) {
        x = std::clamp(x, 0, source.width - 1);
        y = std::clamp(y, 0, source.height - 1);
        const float* p = source.At(x, y);
        return c == 3 ? p[3] : p[c] * p[3];
    };
    for (int y = 0; y < result.height; ++y) {
        for (int x = 0; x < result.width; ++x) {
            const float sx = (x + 0.5f) / factor - 0.5f, sy = (y + 0.5f) / factor - 0.5f;
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const float fx = sx - x0, fy = sy - y0;
            float value[4];
            for (int c = 0; c < 4; ++c) {
                value[c] = (sample(x0, y0, c) * (1 - fx) + sample(x0 + 1, y0, c) * fx) * (1 - fy) +
                           (sample(x0, y0 + 1, c) * (1 - fx) + sample(x0 + 1, y0 + 1, c) * fx) * fy;
            }
            float* q = result.At(x, y);
            q[3] = value[3];
            for (int c = 0; c < 3; ++c) q[c] = value[3] > 1e-5f ? value[c] / value[3] : 0;
        }
    }
    return result;
}

// The title logo. It is made small enough to sit left of the high-score panel on the smallest
// display (a 1280 x 960 canvas with a 415 pixel panel leaves about 800 pixels), so the title
// draws it at its own size. The title rests its lower edge on the middle of the screen, where
// the start prompt is centred, so its lowest rows stay empty.
bool TitleLogo(const Output& out) {
    const int width = 780, heroBand = 108, promptRoom = 48;
    const std::string face = out.commonFolder + "/Comfortaa-Bold.ttf";
    const std::string small = out.commonFolder + "/BebasNeue-Regular.otf";
    const std::string title = "GLOWHOP", tagline = "HATS OF THE FOUR WORLDS";

    // The word as large as fits with room for its halo, under a band left for the hero's leap.
    int size = 150;
    while (size > 60 && LabelWidth(face, size, title) > width - 90) size -= 2;
    const Canvas word = TextMask(width, 2 * size, face, size, title, 0);
    const InkBox wordInk = InkOf(word);
    const int wordWidth = wordInk.right - wordInk.left + 1;
    const int wordLeft = (width - wordWidth) / 2, wordTop = heroBand;
    const int wordBottom = wordTop + wordInk.bottom - wordInk.top;

    // The tagline between two short rules, in warm gold under the cool word.
    const Canvas tag = TextMask(width, 100, small, 46, tagline, 0);
    const InkBox tagInk = InkOf(tag);
    const int tagWidth = tagInk.right - tagInk.left + 1;
    const int tagLeft = (width - tagWidth) / 2, tagTop = wordBottom + 26;
    const int tagBottom = tagTop + tagInk.bottom - tagInk.top;
    const int tagMiddle = (tagTop + tagBottom) / 2;
    if (wordInk.right < 0 || tagInk.right < 0) return false;  // a face is missing

    const int height = tagBottom + promptRoom;
    Canvas logo(width, height);
    const Colour gold{1, 0.78f, 0.3f};
    for (int side : {-1, 1}) {
        const float inner = side < 0 ? tagLeft - 18.0f : tagLeft + tagWidth + 18.0f;
        const float outer = inner + side * 70.0f;
        Stroke(logo, {{inner, tagMiddle + 0.5f}, {outer, tagMiddle + 0.5f}}, false, 4, gold, 0.9f);
        Stroke(logo, Star({outer + side * 12.0f, tagMiddle + 0.5f}, 7, 2.6f, 4, -90), true, 2.4f,
               gold);
    }

    NeonTubes(
        logo, Placed(word, wordLeft, wordTop, width, height),
        [&](int x, int y) {
            return Hsv(185 + 130.0f * (x - wordLeft) / wordWidth + 8 * std::sin(y * 0.05f), 0.9f,
                       1);
        },
        9, 3.5f);
    NeonTubes(
        logo, Placed(tag, tagLeft, tagTop, width, height), [&](int, int) { return gold; }, 4, 1.6f);

    // The hero in mid-leap over the end of the word, taken from his own sheet when it is there,
    // with the dashed arc of his hop rising from the middle of the word.
    platform::Pixmap hero;
    if (platform::LoadPng(out.gameFolder + "/PlatRaw.png", hero) && hero.width >= 192) {
        Canvas jump(64, 64);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const uint8_t* p = &hero.rgba[(static_cast<size_t>(y) * hero.width + 128 + x) * 4];
                float* q = jump.At(x, y);
                for (int c = 0; c < 4; ++c) q[c] = p[c] / 255.0f;
            }
        }
        const Canvas big = Enlarged(jump, 1.75f);
        const int heroX = wordLeft + wordWidth - big.width + 4, heroY = wordTop - big.height + 2;
        const Colour trail = Hsv(186, 0.8f, 1);
        const std::vector<Vec2> arc =
            Bezier({wordLeft + wordWidth * 0.52f, wordTop - 6.0f},
                   {wordLeft + wordWidth * 0.6f, wordTop - 80.0f}, {heroX + 4.0f, heroY + 30.0f},
                   {heroX + 36.0f, heroY + 66.0f}, 12);
        for (size_t i = 1; i + 1 < arc.size(); i += 2) {
            const float fade = 0.25f + 0.75f * i / arc.size();
            Stroke(logo, {arc[i], arc[i + 1]}, false, 3.6f, trail, fade);
        }
        Canvas halo = big;
        GaussianBlur(halo, 5);
        Overlay(logo, halo, heroX, heroY, 0.7f);
        Overlay(logo, big, heroX, heroY);
    }
    Sheet sheet(width, height, 1, 1);
    sheet.canvas = logo;
    return SaveSheet(out, out.gameFolder, "logo.png", sheet);
}

}  // namespace

bool GenerateLogos(const Output& out) {
    bool ok = EngineLogo(out);
    ok = HubBadge(out) && ok;
    ok = TitleLogo(out) && ok;
    return ok;
}

}  // namespace art
