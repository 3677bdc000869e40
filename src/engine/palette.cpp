#include "engine/palette.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/random_source.h"
#include "platform/draw.h"

int Palette[400];
float BackgroundTint[3];
float BackgroundTintTarget[3];
bool BackgroundFromPicture = true;

namespace {

constexpr int LastComponent = 90;
constexpr int AccentColour = 27;
constexpr int FallbackColour = 13;
constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;

constexpr int Greys[27] = {50,  200, 255, 200, 180, 230, 180, 150, 255, 100, 200, 220, 200, 200,
                           240, 180, 210, 255, 80,  120, 200, 180, 210, 230, 255, 200, 255};
constexpr int AccentChoices[13] = {5, 6, 7, 8, 11, 14, 16, 15, 18, 20, 23, 24, 26};

// Colour 27 is always aimed at the same pinkish red, whatever the scheme.
void TargetAccent() { SetPaletteTarget(AccentColour, 255, 100, 100); }

// Shared by both shimmer forms: the base colour is rippled unless (x, y) is the origin.
void Shimmer(float r, float g, float b, bool ripple, float x, float y, float alpha) {
    if (ripple && !(x == 0.0f && y == 0.0f)) {
        const float a = (4 * x + 7 * y) * DegreesToRadians;
        const float c = (8 * y - 3 * x) * DegreesToRadians;
        const float d = (4 * y + 7 * x) * DegreesToRadians;
        const float e = (8 * x - 3 * y) * DegreesToRadians;
        const float red = r + 55 * std::sin(a) - 65 * std::cos(c);
        const float green = g - 75 * std::sin(d) + 75 * std::cos(e);
        const float blue = b + 65 * std::cos(a) - 55 * std::sin(c);
        r = red;
        g = green;
        b = blue;
    }
    SetDrawColour(r, g, b, alpha);
}

int ColourIndex(int n) { return n < 0 || n > AccentColour ? FallbackColour : n; }

}  // namespace

void ResetPalette() {
    std::memset(Palette, 0, sizeof Palette);
    for (int i = 0; i < 3; ++i) {
        BackgroundTint[i] = 0.0f;
        BackgroundTintTarget[i] = 0.0f;
    }
    BackgroundFromPicture = true;
}

void FadePalette(int step) {
    if (step <= 0) return;
    for (int i = 0; i <= LastComponent; ++i) {
        int& current = Palette[i];
        const int target = Palette[PaletteTargets + i];
        if (current < target) {
            current += step;
            if (current > target) current = target;
        }
        if (current > target) {
            current -= step;
            if (current < target) current = target;
        }
    }
}

void SetPaletteTarget(int n, int r, int g, int b) {
    if (n < 0 || n > AccentColour) return;
    Palette[PaletteTargets + 3 * n] = r;
    Palette[PaletteTargets + 3 * n + 1] = g;
    Palette[PaletteTargets + 3 * n + 2] = b;
}

void SetCubePalette(const PaletteLevels& levels) {
    for (int n = 0; n < 27; ++n) {
        const int gi = n / 9, ri = n / 3 % 3, bi = n % 3;
        SetPaletteTarget(n, levels[ri], levels[gi], levels[bi]);
    }
    TargetAccent();
}

void SetGreyPalette(int dr, int dg, int db) {
    // Only the top clamps: a negative shift may leave a component below 0 for drawing to clip.
    auto clampTop = [](int value) { return value >= 256 ? 255 : value; };
    for (int n = 0; n < 27; ++n) {
        SetPaletteTarget(n, clampTop(Greys[n] + dr), clampTop(Greys[n] + dg),
                         clampTop(Greys[n] + db));
    }
    TargetAccent();
}

void RotatePaletteHues() {
    for (int n = 0; n < 27; ++n) {
        SetPaletteTarget(n, Palette[3 * n + 1], Palette[3 * n + 2], Palette[3 * n]);
    }
    TargetAccent();
}

int RandomPaletteColour() { return AccentChoices[RandomInt(1, 13) - 1]; }

void ShimmerColour(int n, float x, float y, float alpha) {
    n = ColourIndex(n);
    Shimmer(static_cast<float>(Palette[3 * n]), static_cast<float>(Palette[3 * n + 1]),
            static_cast<float>(Palette[3 * n + 2]), n != 26 && n != AccentColour, x, y, alpha);
}

void DimShimmerColour(int n, float x, float y, float alpha) {
    n = ColourIndex(n);
    // Colour 27 ripples here, unlike in ShimmerColour.
    Shimmer(0.3f * Palette[3 * n], 0.3f * Palette[3 * n + 1], 0.3f * Palette[3 * n + 2], n != 26, x,
            y, alpha);
}

void EaseBackgroundTint() {
    for (int i = 0; i < 3; ++i) {
        float& tint = BackgroundTint[i];
        const float target = BackgroundTintTarget[i];
        tint = tint - (tint - target) / 16.0f;
        // The snap ends the otherwise endless geometric approach.
        if (std::fabs(tint - target) < 0.005f) tint = target;
    }
}

namespace {

// The stripes cost the software renderer milliseconds a frame (long turned bars), yet change
// only with their colours or the canvas: they are drawn into a picture and copied from it.
platform::PictureHandle BackgroundPicture = 0;
// What the picture shows: the canvas and each stripe's colour as drawn.
int PictureCanvas[2] = {0, 0};
std::vector<int> PictureColours;
std::vector<int> StripeColours;

// Calls each(y) for every stripe with the draw colour set to the stripe's.
template <typename Each>
void ForEachStripe(Each each) {
    float level = 25.0f;
    for (int y = 0; y <= VirtualHeight; y += 10) {
        level += 0.3f;
        SetDrawColour(level * BackgroundTint[0], level * BackgroundTint[1],
                      level * BackgroundTint[2]);
        each(y);
    }
}

void DrawStripes() {
    SetDrawRotation(-45.0f);
    ForEachStripe([](int y) {
        platform::DrawRect(-100.0f, static_cast<float>(3 * y),
                           static_cast<float>(VirtualWidth + 1800), 30.0f);
    });
}

// Compared as the whole-number colours drawn, so the tail of an easing that no longer changes
// a single stripe costs no redraw.
bool PictureShowsStripes() {
    StripeColours.clear();
    ForEachStripe([](int) {
        int r, g, b;
        platform::GetColour(r, g, b);
        StripeColours.insert(StripeColours.end(), {r, g, b});
    });
    return platform::PictureIsCurrent(BackgroundPicture) && PictureCanvas[0] == VirtualWidth &&
           PictureCanvas[1] == VirtualHeight && PictureColours == StripeColours;
}

}  // namespace

void DrawBackgroundDirect() {
    ResetDrawState();
    EaseBackgroundTint();
    DrawStripes();
    ResetDrawState();
}

void DrawBackground() {
    ResetDrawState();
    EaseBackgroundTint();
    if (BackgroundFromPicture && !PictureShowsStripes()) {
        // 0 when nothing can be drawn offscreen (no renderer, or no render targets).
        BackgroundPicture = platform::BeginPicture(BackgroundPicture);
        if (BackgroundPicture) {
            DrawStripes();
            platform::EndPicture();
            PictureCanvas[0] = VirtualWidth;
            PictureCanvas[1] = VirtualHeight;
            PictureColours = StripeColours;
        }
    }
    if (BackgroundFromPicture && BackgroundPicture) {
        platform::DrawPicture(BackgroundPicture);
    } else {
        DrawStripes();
    }
    ResetDrawState();
}
