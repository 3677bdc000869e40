/*
 * Lays out frames as equal cells of one canvas, derives a blurred glow version, and writes both as
 * PNG files. DrawSheet fills a sheet through a callback, MakeGlowSheet works cell by cell from a
 * finished sheet, and SaveSheetPair passes each result to SaveSheet, which adds a contact picture
 * when a contact folder is set. Failures come back as false, and one failed picture does not stop
 * the others from being tried. The saving functions do not call MakeFolder.
 */
#include "sheet.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/draw.h"

namespace art {

bool MakeFolder(const std::string& folder) {
    // create_directories returns false for a folder that is there already, also when it
    // appeared after it looked: only the error says it failed.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error) return true;
    std::fprintf(stderr, "assetgen: cannot make %s: %s\n", folder.c_str(), error.message().c_str());
    return false;
}

Sheet::Sheet(int cellW, int cellH, int cols, int rowCount)
    : cellWidth(cellW),
      cellHeight(cellH),
      columns(cols),
      rows(rowCount),
      canvas(cellW * cols, cellH * rowCount) {}

// Frames run left to right, then down: with 10 columns, frame 23 is column 3 of row 2, so 64 pixel
// cells put its corner at (192, 128). Put must use the same mapping.
Canvas Sheet::Cell(int frame) const {
    return Crop(canvas, (frame % columns) * cellWidth, (frame / columns) * cellHeight, cellWidth,
                cellHeight);
}

void Sheet::Put(int frame, const Canvas& cell) {
    Paste(canvas, cell, (frame % columns) * cellWidth, (frame / columns) * cellHeight);
}

Sheet DrawSheet(int cellW, int cellH, int cols, int rowCount,
                const std::function<bool(int frame, Canvas& cell)>& draw) {
    Sheet sheet(cellW, cellH, cols, rowCount);
    for (int frame = 0; frame < sheet.Frames(); ++frame) {
        // Each frame gets its own canvas, so whatever `draw` painted before returning false is
        // dropped.
        Canvas cell(cellW, cellH);
        if (draw(frame, cell)) sheet.Put(frame, cell);
    }
    return sheet;
}

Sheet MakeGlowSheet(const Sheet& raw, float sigma) {
    Sheet glow(raw.cellWidth, raw.cellHeight, raw.columns, raw.rows);
    for (int frame = 0; frame < raw.Frames(); ++frame) {
        Canvas cell = raw.Cell(frame);
        bool empty = true;
        // Alpha is every fourth float, starting at index 3. The scan stops at the first pixel that
        // is not fully transparent; cells without one skip the blur.
        for (size_t i = 3; i < cell.rgba.size() && empty; i += 4) empty = cell.rgba[i] <= 0;
        if (empty) continue;
        GaussianBlur(cell, sigma);
        Brighten(cell, 1.25f, 1.7f);
        glow.Put(frame, cell);
    }
    return glow;
}

bool SaveSheet(const Output& out, const std::string& folder, const std::string& name,
               const Sheet& sheet) {
    bool ok = SaveCanvasPng(sheet.canvas, folder + "/" + name);
    // The call stands before `&& ok` so that the contact picture is still attempted after the
    // sheet itself failed to save.
    if (!out.contactFolder.empty()) ok = SaveContactSheet(out, name, sheet) && ok;
    if (!ok) std::fprintf(stderr, "assetgen: could not write %s\n", name.c_str());
    return ok;
}

bool SaveSheetPair(const Output& out, const std::string& rawName, const std::string& glowName,
                   const Sheet& raw, float sigma) {
    bool ok = SaveSheet(out, out.gameFolder, rawName, raw);
    if (!glowName.empty())
        ok = SaveSheet(out, out.gameFolder, glowName, MakeGlowSheet(raw, sigma)) && ok;
    return ok;
}

void DrawLabel(Canvas& canvas, const std::string& fontPath, int pixelSize, int x, int y,
               const std::string& text, Colour colour, float alpha) {
    // The pen moves by each glyph's advance; a character that cannot be rasterised draws nothing
    // and takes no width. LabelWidth must skip the same ones to agree.
    int pen = x;
    // Text is read byte by byte, and unsigned char keeps codes above 127 from turning negative.
    for (unsigned char c : text) {
        platform::GlyphBitmap glyph;
        if (!platform::RasteriseGlyph(fontPath, pixelSize, c, glyph)) continue;
        // `y` is the top of the text line, so the baseline lies at y + ascent and the bitmap
        // starts glyph.top above it. With y 8, ascent 14 and top 10, the first row is 12.
        const int top = y + glyph.ascent - glyph.top;
        for (int row = 0; row < glyph.height; ++row) {
            for (int column = 0; column < glyph.width; ++column) {
                const float coverage =
                    glyph.coverage[static_cast<size_t>(row) * glyph.width + column] / 255.0f;
                if (coverage > 0)
                    Blend(canvas, pen + glyph.left + column, top + row, colour, coverage * alpha);
            }
        }
        pen += glyph.advance;
    }
}

int LabelWidth(const std::string& fontPath, int pixelSize, const std::string& text) {
    int width = 0;
    for (unsigned char c : text) {
        platform::GlyphBitmap glyph;
        if (platform::RasteriseGlyph(fontPath, pixelSize, c, glyph)) width += glyph.advance;
    }
    return width;
}

bool SaveContactSheet(const Output& out, const std::string& name, const Sheet& sheet) {
    // Small cells are shown larger so a 16 pixel icon can still be judged.
    const int scale = sheet.cellWidth <= 16 ? 4 : (sheet.cellWidth <= 32 ? 2 : 1);
    const int cellW = sheet.cellWidth * scale, cellH = sheet.cellHeight * scale;
    const int gap = 18, margin = 8;
    // Each cell takes 4 extra pixels for its outline: ten columns of 16 pixel cells, shown at 64,
    // need 16 + 10 * 68 = 696.
    const int width = margin * 2 + sheet.columns * (cellW + 4);
    // The 30 pixels hold the title, and `gap` leaves room for the frame number above each cell.
    // The `top` of each frame below relies on the same sums.
    const int height = margin * 2 + 30 + sheet.rows * (cellH + gap + 4);
    Canvas picture(width, height);
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        picture.rgba[i] = 0.05f;
        picture.rgba[i + 1] = 0.06f;
        picture.rgba[i + 2] = 0.08f;
        picture.rgba[i + 3] = 1;
    }
    DrawLabel(picture, out.labelFont, 18, margin, margin, name, {1, 1, 1});
    for (int frame = 0; frame < sheet.Frames(); ++frame) {
        const int left = margin + (frame % sheet.columns) * (cellW + 4);
        const int top = margin + 30 + (frame / sheet.columns) * (cellH + gap + 4);
        DrawLabel(picture, out.labelFont, 12, left + 2, top, std::to_string(frame),
                  {0.6f, 0.8f, 1});
        const int cellTop = top + gap;
        PlainStroke(picture,
                    {{left - 1.0f, cellTop - 1.0f},
                     {left + cellW + 1.0f, cellTop - 1.0f},
                     {left + cellW + 1.0f, cellTop + cellH + 1.0f},
                     {left - 1.0f, cellTop + cellH + 1.0f}},
                    true, 1, {0.2f, 0.25f, 0.3f});
        const Canvas cell = sheet.Cell(frame);
        for (int y = 0; y < cellH; ++y) {
            for (int x = 0; x < cellW; ++x) {
                // Integer division repeats each source pixel `scale` times both ways, so at scale
                // 4 the columns 4 to 7 all read pixel 1 and edges stay sharp.
                const float* p = cell.At(x / scale, y / scale);
                Blend(picture, left + x, cellTop + y, {p[0], p[1], p[2]}, p[3]);
            }
        }
    }
    // Cuts the extension, so "a.png" becomes "a_contact.png"; a name without a dot is kept whole,
    // as substr then gets npos.
    const std::string base = name.substr(0, name.rfind('.'));
    return SaveCanvasPng(picture, out.contactFolder + "/" + base + "_contact.png");
}

}  // namespace art
