/*
 * Passes draw state on to the renderer and rations the sprites drawn each frame. The blend kind
 * and scale are also remembered here, so helpers can change them and put them back. Sprites,
 * icons, stars and glow text end in DrawBudgeted, which checks the layer's count against its
 * budget; BeginFrame zeroes the counts. Helpers differ in the state they leave behind, so a caller
 * that needs a certain blend, scale or colour sets it before drawing.
 */
#include "engine/drawing.h"

#include <algorithm>
#include <cmath>

#include "engine/display.h"
#include "engine/frame.h"
#include "engine/palette.h"
#include "engine/settings.h"

int BlendKind = 1;
float CurrentScale[2] = {1, 1};
int DrawCounts[20];
int DrawBudgets[20];
platform::FontHandle FontSlots[20];
platform::FontHandle FontTable[100];
platform::ImageHandle SpriteSheets[50];
platform::ImageHandle StarSheet = 0;

// With budgets of 0, DrawBudgeted draws nothing until they are set. The handles are forgotten
// here, not released.
void ResetDrawingLayer() {
    std::fill(std::begin(DrawCounts), std::end(DrawCounts), 0);
    std::fill(std::begin(DrawBudgets), std::end(DrawBudgets), 0);
    std::fill(std::begin(FontSlots), std::end(FontSlots), 0);
    std::fill(std::begin(FontTable), std::end(FontTable), 0);
    std::fill(std::begin(SpriteSheets), std::end(SpriteSheets), 0);
    StarSheet = 0;
    ResetDrawState();
}

void ResetDrawState() {
    SetDrawRotation(0);
    SetDrawScale(1, 1);
    platform::SetColour(255, 255, 255);
    platform::SetAlpha(1);
    SetBlendKind(1);
}

void SetBlendKind(int kind) {
    // Stored for unknown kinds as well, so BlendKind can differ from the mode the renderer is
    // using.
    BlendKind = kind;
    switch (kind) {
        case 0: platform::SetBlend(platform::Blend::Solid); break;
        case 1: platform::SetBlend(platform::Blend::Alpha); break;
        case 2: platform::SetBlend(platform::Blend::Shade); break;
        case 3: platform::SetBlend(platform::Blend::Light); break;
        default: break;  // remembered, but the renderer keeps its mode
    }
}

namespace {
int ColourComponent(float value) {
    // NaN passes through std::clamp unchanged, and converting it to int is undefined, so it is
    // caught first. The clamp keeps the cast in range: 300 becomes 255, and 127.9 becomes 127.
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(value, 0.0f, 255.0f));
}
}  // namespace

// Leaves the alpha as it was; the overload below sets both.
void SetDrawColour(float r, float g, float b) {
    platform::SetColour(ColourComponent(r), ColourComponent(g), ColourComponent(b));
}

void SetDrawColour(float r, float g, float b, float alpha) {
    SetDrawColour(r, g, b);
    platform::SetAlpha(std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f));
}

void SetDrawScale(float sx) { SetDrawScale(sx, sx); }

// DrawBudgetedCorner and the glow helpers read CurrentScale, so a scale set directly on the
// renderer would put their positions off.
void SetDrawScale(float sx, float sy) {
    CurrentScale[0] = sx;
    CurrentScale[1] = sy;
    platform::SetScale(sx, sy);
}

void SetDrawRotation(float angle) { platform::SetRotation(angle); }

void SelectFont(int family, int size) {
    if (family < 1 || family > 3) family = 1;
    if (size < 0 || size > 8) size = 0;
    // Each family has a row of ten slots: family 2 at size 4 is slot 14. Values out of range were
    // turned into family 1 or size 0 above.
    platform::SetFont(FontTable[(family - 1) * 10 + size]);
}

void SelectFontSlot(int slot) {
    // A slot out of range keeps the font already selected.
    if (slot >= 0 && slot < 20) platform::SetFont(FontSlots[slot]);
}

void DrawTextAt(int x, int y, const std::string& text, int alignX, int alignY) {
    // Measured in the font selected now, so the font must be chosen before the call. A text 101
    // wide, centred on x 200, starts at 150.
    const int width = platform::TextWidth(text), height = platform::TextHeight(text);
    if (alignX == 1) x -= width / 2;
    if (alignX == 2) x -= width;
    if (alignY == 1) y -= height / 2;
    if (alignY == 2) y -= height;
    platform::DrawText(static_cast<float>(x), static_cast<float>(y), text);
}

namespace {
// The same test as in EndFrame, which does not present these frames.
bool SkippedFrame() { return Settings[SettingSlowSystem] == 1 && OddFrame == 1; }
}  // namespace

void DrawBudgeted(platform::ImageHandle image, int x, int y, int frame, int layer) {
    // The layer is checked before it indexes the tables. Skipped frames leave the counts alone.
    if (SkippedFrame() || layer < 0 || layer >= 20) return;
    if (DrawCounts[layer] >= DrawBudgets[layer]) return;
    ++DrawCounts[layer];
    platform::DrawImage(image, static_cast<float>(x), static_cast<float>(y), frame);
}

// Shifts the position by half the scaled size: an image 64 wide at scale 1.5 with its corner at x
// 100 is drawn at 148.
void DrawBudgetedCorner(platform::ImageHandle image, int x, int y, int frame, int layer) {
    const float halfWidth = platform::ImageWidth(image) * CurrentScale[0] / 2;
    const float halfHeight = platform::ImageHeight(image) * CurrentScale[1] / 2;
    DrawBudgeted(image, static_cast<int>(x + halfWidth), static_cast<int>(y + halfHeight), frame,
                 layer);
}

void DrawGlowIcon(platform::ImageHandle sheet, int x, int y, int frame,
                  platform::ImageHandle glowSheet, float grow, float glowAlpha) {
    if (SkippedFrame()) return;
    const float sx = CurrentScale[0], sy = CurrentScale[1];
    const float alpha = platform::GetAlpha();
    const int blend = BlendKind;
    DrawBudgetedCorner(sheet, x, y, frame, LayerSprites);
    SetDrawScale(sx * grow, sy * grow);
    platform::SetAlpha(alpha * glowAlpha);
    SetBlendKind(3);
    // The offset is worked out again from the enlarged scale, which keeps both pictures on the
    // same corner. Each counts against its own layer, so the glow can run out while the sprite
    // still shows.
    DrawBudgetedCorner(glowSheet != 0 ? glowSheet : sheet, x, y, frame, LayerGlow);
    SetDrawScale(sx, sy);
    platform::SetAlpha(alpha);
    SetBlendKind(blend);
}

void DrawSprite(int set, float x, float y, int frame) {
    SetBlendKind(1);
    SetDrawColour(255, 255, 255, 1);
    // Sheets 17 to 19 would hold enemy kinds the game never places; they are not made. Sheet 16
    // holds only kind 14.
    const bool onScreenish = x > -1e8f && x < 1e8f && y > -1e8f && y < 1e8f;
    // The bounds keep the casts to int in range, and NaN fails each comparison, so such a position
    // draws nothing.
    if (onScreenish && set >= 0 && set < 50 && (set < 17 || set > 19)) {
        DrawBudgeted(SpriteSheets[set], static_cast<int>(x), static_cast<int>(y), frame,
                     LayerSprites);
    }
    SetBlendKind(3);
}

// Uses the caller's colour and alpha, and leaves light blending and scale 1.25 set.
void DrawGlowStar(float x, float y, int frame) {
    SetBlendKind(3);
    SetDrawScale(1.25f);
    DrawBudgeted(StarSheet, static_cast<int>(x), static_cast<int>(y), frame, LayerGlow);
}

void DrawGlowText(int withCore, int x, int y, const std::string& text, int alignX, int alignY,
                  int colourCycle) {
    // On screens narrower than 1024 only the glow pass is drawn.
    if (ScreenWidth < 1024) withCore = 0;
    const float startAlpha = platform::GetAlpha();
    const float sx = CurrentScale[0], sy = CurrentScale[1];
    const int length = static_cast<int>(text.size());
    // Letters stand 64 apart, the first one step after x0. Three letters centred at scale 1 start
    // from x - 128 and land on x - 64, x and x + 64.
    const float x0 = x - (length + 1) * 32 * sx * alignX;
    const float y0 = y - 32 * sy * alignY;
    int cycle = colourCycle;
    // Pass 0 only moves the colour cycle on; letter i is text[i - 1].
    for (int i = 0; i <= length; ++i) {
        const float penX = x0 + i * 64 * sx;
        if (cycle > 0) {
            // Walk the palette, skipping colours too dark to read as glowing text. The walk is
            // bounded: while the palette is still fading in from black no colour qualifies.
            int f = (cycle + 7) % 26 + 1;
            ShimmerColour(f, 0, 0, 1);
            int r, g, b;
            platform::GetColour(r, g, b);
            for (int tries = 0; r + g + b < 350 && tries < 27; ++tries) {
                f = (f + 3) % 26 + 1;
                f = (f + 7) % 26 + 1;
                ShimmerColour(f, 0, 0, 1);
                platform::GetColour(r, g, b);
            }
            // The next letter walks on from the colour found here. A cycle of 1 tries 9 first,
            // then 21 if that is too dark.
            cycle = f;
        }
        if (i == 0) continue;
        // The cast keeps bytes above 127 from turning negative. "A" (65) is cell 33; a space is
        // cell 0, which draws nothing but still takes its place.
        const int cell = static_cast<unsigned char>(text[i - 1]) - 32;
        if (cell < 1 || cell > 99) continue;
        SetBlendKind(3);
        // Set again for each letter, because the colour walk above resets the alpha.
        platform::SetAlpha(startAlpha * GlowAlpha);
        DrawBudgeted(SpriteSheets[FontSheetGlow], static_cast<int>(penX), static_cast<int>(y0),
                     cell, LayerGlow);
        if (withCore == 1) {
            SetBlendKind(3);
            platform::SetAlpha(startAlpha * GlowAlpha);
            DrawBudgeted(SpriteSheets[FontSheetRaw], static_cast<int>(penX), static_cast<int>(y0),
                         cell, LayerSprites);
        }
    }
    // Callers set one opacity and draw several texts with it; the colour cycle's walk sets
    // alpha 1 on its way.
    platform::SetAlpha(startAlpha);
}

// The edges do not count: x 10 with w 20 covers 11 to 29. The position is the one EndFrame
// captured.
bool MouseOver(int x, int y, int w, int h) {
    return x < MouseX && MouseX < x + w && y < MouseY && MouseY < y + h;
}

// low must not be above high, as std::clamp requires; a NaN value comes back as NaN.
float ClampF(float value, float low, float high) { return std::clamp(value, low, high); }
