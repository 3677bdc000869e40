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

bool TitleLogo(const Output& out) {
    const int width = 1000, height = 320;
    Canvas logo(width, height);
    const std::string face = out.commonFolder + "/Comfortaa-Bold.ttf";
    const std::string small = out.commonFolder + "/BebasNeue-Regular.otf";
    Canvas word = TextMask(width, height, face, 170, "GLOWHOP", 10);
    NeonFromMask(
        logo, word,
        [&](int x, int y) {
            return Hsv(185 + 130.0f * x / width + 10 * std::sin(y * 0.05f), 0.85f, 1);
        },
        10);
    Canvas tag = TextMask(width, height, small, 54, "HATS OF THE FOUR WORLDS", 232);
    NeonFromMask(
        logo, tag,
        [](int, int) {
            return Colour{1, 0.85f, 0.35f};
        },
        5);
    // The hero leaping over the last letter, taken from his own sheet when it is there.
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
        Canvas big(128, 128);
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) {
                const float* p = jump.At(x / 2, y / 2);
                float* q = big.At(x, y);
                for (int c = 0; c < 4; ++c) q[c] = p[c];
            }
        }
        GaussianBlur(big, 0.7f);
        Canvas halo = big;
        GaussianBlur(halo, 6);
        Overlay(logo, halo, 858, 0, 0.6f);
        Overlay(logo, big, 858, 0);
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
