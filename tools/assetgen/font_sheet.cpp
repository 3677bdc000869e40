// The glow font: one 64 x 64 cell per character code 32..131, white, from the display face.
#include <algorithm>

#include "generators.h"
#include "platform/draw.h"

namespace art {

bool GenerateFontSheets(const Output& out) {
    const std::string face = out.commonFolder + "/Comfortaa-Bold.ttf";
    constexpr int PixelSize = 50;
    bool anyGlyph = false;
    Sheet raw = DrawSheet(64, 64, 10, 10, [&](int frame, Canvas& cell) {
        const int code = frame + 32;
        if (code <= 32 || code > 126) return false;  // space and codes past ASCII stay empty
        platform::GlyphBitmap glyph;
        if (!platform::RasteriseGlyph(face, PixelSize, code, glyph)) return false;
        anyGlyph = true;
        // Centred on the cell horizontally, on a shared baseline vertically.
        const int baseline = 32 + (glyph.ascent - glyph.descent) / 2;
        const int left = (64 - glyph.width) / 2;
        for (int row = 0; row < glyph.height; ++row) {
            for (int column = 0; column < glyph.width; ++column) {
                const float coverage =
                    glyph.coverage[static_cast<size_t>(row) * glyph.width + column] / 255.0f;
                if (coverage > 0) {
                    Blend(cell, left + column, baseline - glyph.top + row, {1, 1, 1}, coverage);
                }
            }
        }
        return true;
    });
    if (!anyGlyph) return false;
    // The glow of text is softer and wider than that of sprites: it is what most text shows.
    Sheet glow = MakeGlowSheet(raw, 3.5f);
    return SaveSheet(out, out.gameFolder, "FontRaw.png", raw) &&
           SaveSheet(out, out.gameFolder, "FontGlow.png", glow);
}

}  // namespace art
