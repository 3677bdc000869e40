// Sprite sheets: cells of one size in rows, their glow sheets, and contact pictures.
#pragma once
#include <functional>
#include <string>

#include "canvas.h"

namespace art {

struct Sheet {
    int cellWidth = 64, cellHeight = 64, columns = 10, rows = 10;
    Canvas canvas;

    Sheet(int cellW, int cellH, int cols, int rowCount);
    int Frames() const { return columns * rows; }
    Canvas Cell(int frame) const;
    void Put(int frame, const Canvas& cell);
};

// Where generated files go.
struct Output {
    std::string gameFolder;     // Files/284
    std::string commonFolder;   // Files/Common
    std::string contactFolder;  // empty: no contact pictures
    std::string labelFont;      // a TrueType face for labels
};

// Makes `folder` and the folders above it; one that is there already is no failure (another
// build step may make it at the same moment). Says why on stderr when it cannot.
bool MakeFolder(const std::string& folder);

// Draws every frame that `draw` knows (it returns false for frames left empty).
Sheet DrawSheet(int cellW, int cellH, int cols, int rowCount,
                const std::function<bool(int frame, Canvas& cell)>& draw);

// The glow picture of a raw sheet: each cell blurred on its own, a little brighter, its alpha
// raised so the opaque part hugs the line art (it is also the collision picture).
Sheet MakeGlowSheet(const Sheet& raw, float sigma = 4.5f);

// Saves raw and glow sheets (glowName may be empty) and, when asked, their contact pictures.
bool SaveSheet(const Output& out, const std::string& folder, const std::string& name,
               const Sheet& sheet);
bool SaveSheetPair(const Output& out, const std::string& rawName, const std::string& glowName,
                   const Sheet& raw, float sigma = 4.5f);

// A labelled picture of every cell of a sheet on a dark ground, scaled to `cellView` pixels.
bool SaveContactSheet(const Output& out, const std::string& name, const Sheet& sheet);

// Text for labels and logos, drawn with a TrueType face.
void DrawLabel(Canvas& canvas, const std::string& fontPath, int pixelSize, int x, int y,
               const std::string& text, Colour colour, float alpha = 1);
int LabelWidth(const std::string& fontPath, int pixelSize, const std::string& text);

}  // namespace art
