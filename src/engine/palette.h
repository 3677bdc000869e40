// The 28 palette colours that tiles and objects draw through, their fading toward targets, the
// shimmer colour, and the tinted background stripes behind every screen.
#pragma once
#include <array>

// Current colour n at 3n, 3n + 1, 3n + 2 (components 0..90); its target at 200 + 3n ... .
extern int Palette[400];
extern float BackgroundTint[3];        // red, green, blue multipliers
extern float BackgroundTintTarget[3];  // set by the screen that owns the background's mood
// On (as reset): DrawBackground copies the stripes from their picture. Off: it draws them one by
// one every frame, the reference the benchmarks measure a game frame against.
extern bool BackgroundFromPicture;

constexpr int PaletteColours = 28;
constexpr int PaletteTargets = 200;

// The three levels each of red, green and blue takes in the colour cube.
using PaletteLevels = std::array<int, 3>;
constexpr PaletteLevels PlainLevels{0, 128, 255};
constexpr PaletteLevels BrightLevels{50, 200, 255};

void ResetPalette();  // all black, targets and tint included; the background from its picture

// Moves every current component toward its target by at most step (nothing for step <= 0).
void FadePalette(int step);
void SetPaletteTarget(int n, int r, int g, int b);  // n outside 0..27 is ignored
// Colour n = 9 gi + 3 ri + bi picks levels[ri], levels[gi], levels[bi]; colour 27 the accent.
void SetCubePalette(const PaletteLevels& levels);
void SetGreyPalette(int dr, int dg, int db);
// Targets of colours 0..26 become the current colours with red <- green <- blue <- red.
void RotatePaletteHues();
// A bright accent colour index; one RandomInt draw from the shared generator.
int RandomPaletteColour();

// Set the drawing colour from palette colour n (outside 0..27: 13) rippled by sine and cosine
// waves of (x, y) in degrees, and the alpha. Called per drawn object per frame.
void ShimmerColour(int n, float x, float y, float alpha);
void DimShimmerColour(int n, float x, float y, float alpha);

// One frame of the tint easing toward its target (with a final snap); part of DrawBackground.
void EaseBackgroundTint();
// Eases the tint and draws the stripes over the whole canvas, from a picture of them that is
// drawn again only when their colours, the canvas or the display change.
void DrawBackground();
// The same frame drawn stripe by stripe, as the picture is made: the reference it must match.
void DrawBackgroundDirect();
