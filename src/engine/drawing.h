// The drawing layer every screen uses: draw state, text, budgeted sprites, glow text.
#pragma once
#include <string>

#include "platform/draw.h"

extern int BlendKind;          // 0 solid, 1 alpha, 2 shade, 3 light
extern float CurrentScale[2];  // the last scale set through SetDrawScale
extern int DrawCounts[20];     // sprites drawn this frame, per layer
extern int DrawBudgets[20];    // most sprites a layer may draw per frame
extern platform::FontHandle FontSlots[20];
extern platform::FontHandle FontTable[100];
extern platform::ImageHandle SpriteSheets[50];  // raw sheet n, its glow sheet n + 25
extern platform::ImageHandle StarSheet;

constexpr int LayerSprites = 1, LayerGlow = 2, LayerParticles = 3;
constexpr int FontSheetRaw = 24, FontSheetGlow = 49;

void ResetDrawingLayer();  // start-up values of every table here

void ResetDrawState();
void SetBlendKind(int kind);
void SetDrawColour(float r, float g, float b);
void SetDrawColour(float r, float g, float b, float alpha);
void SetDrawScale(float sx);
void SetDrawScale(float sx, float sy);
void SetDrawRotation(float angle);
void SelectFont(int family, int size);
void SelectFontSlot(int slot);
void DrawTextAt(int x, int y, const std::string& text, int alignX, int alignY);
void DrawBudgeted(platform::ImageHandle image, int x, int y, int frame, int layer);
void DrawBudgetedCorner(platform::ImageHandle image, int x, int y, int frame, int layer);
void DrawGlowStar(float x, float y, int frame);
// Frame `frame` of `sheet` with its top-left corner at (x, y) on the sprite layer, and over it the
// same frame of `glowSheet` (of `sheet` when 0) from the same corner, `grow` times larger, in light
// blending at `glowAlpha` times the alpha, on the glow layer. Keeps the scale, alpha and blend; the
// skipped frames of slow-system mode draw nothing.
void DrawGlowIcon(platform::ImageHandle sheet, int x, int y, int frame,
                  platform::ImageHandle glowSheet, float grow, float glowAlpha);
// Frame `frame` of raw sheet `set` at (trunc x, trunc y) on the sprite layer, untinted, at the
// current scale and rotation. Sheets 17 to 19 do not exist and draw nothing. Leaves light blending
// selected.
void DrawSprite(int set, float x, float y, int frame);
// Text from the font sheets in light blending at GlowAlpha times the current alpha, which it
// leaves as it found it (the colour is left as the cycle last set it).
void DrawGlowText(int withCore, int x, int y, const std::string& text, int alignX, int alignY,
                  int colourCycle);
bool MouseOver(int x, int y, int w, int h);
float ClampF(float value, float low, float high);
