/*
 * Builds a level from a fresh start and reports it as lines of text or as a picture, which can
 * also be saved as a PNG. Both routes reset the shared world state, call BuildLevel and then read
 * globals such as MapTiles and LevelLength, so a call replaces the level those held. The picture
 * is layered on a Canvas: background, map codes, hero, then marker lines. Frames come scaled from
 * a PictureSheet, and a map code whose frame can't be drawn gets a plain box, so a picture is
 * still made without the image files.
 */
#include "world/level_tools.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/display.h"
#include "engine/palette.h"
#include "engine/random_source.h"
#include "world/level_builder.h"
#include "world/tile_map.h"

namespace {

// Map rows shown by both the dump and the picture; the picture's two background bands, 14 and 6
// rows, add up to it.
constexpr int DumpRows = 20;
constexpr int SheetCell = 64;

// cells must point at column 0 of a row whose MapColumns values lie side by side. The values go
// after whatever label the line already holds.
void AppendRow(std::string& line, const int* cells) {
    for (int c = 0; c < MapColumns; ++c) {
        line += ' ';
        line += std::to_string(cells[c]);
    }
}

struct Rgba {
    float r, g, b, a;  // premultiplied, 0..1
};

// A sheet of 64-pixel cells, with each frame scaled to a size once and kept.
struct PictureSheet {
    platform::Pixmap pixels;
    bool loaded = false;
    // An empty vector records a frame that can't be drawn, so it is not tried again. std::map
    // keeps references valid while entries are added, so a returned frame survives the scaling of
    // others.
    std::map<std::pair<int, int>, std::vector<Rgba>> scaled;  // (frame, size)
};

// The premultiplied frame at size x size, averaged over the source pixels; empty when the
// sheet is missing or the frame holds nothing.
const std::vector<Rgba>& ScaledFrame(PictureSheet& sheet, int frame, int size) {
    static const std::vector<Rgba> none;
    if (!sheet.loaded || size <= 0) return none;
    const auto key = std::make_pair(frame, size);
    auto found = sheet.scaled.find(key);
    if (found != sheet.scaled.end()) return found->second;
    // This creates the entry before the frame number is checked, so a frame outside the sheet is
    // remembered as empty.
    std::vector<Rgba>& out = sheet.scaled[key];
    const int columns = sheet.pixels.width / SheetCell;
    const int rows = sheet.pixels.height / SheetCell;
    if (columns <= 0 || frame < 0 || frame >= columns * rows) return out;
    // Frames are numbered along the rows: in a sheet ten cells wide, frame 23 is column 3 of row
    // 2, which starts at pixel (192, 128).
    const int originX = frame % columns * SheetCell, originY = frame / columns * SheetCell;
    out.assign(static_cast<size_t>(size) * size, Rgba{0, 0, 0, 0});
    float total = 0;
    for (int y = 0; y < size; ++y) {
        // The source rows that output row y covers: at size 16, row 1 covers rows 4 to 7. Above
        // size 64 the division can give an empty span, and the max keeps one row in it, so the
        // count below is never zero.
        const int y0 = y * SheetCell / size, y1 = std::max(y0 + 1, (y + 1) * SheetCell / size);
        for (int x = 0; x < size; ++x) {
            const int x0 = x * SheetCell / size, x1 = std::max(x0 + 1, (x + 1) * SheetCell / size);
            Rgba sum{0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                // Points at the first source pixel of the span in this row, four bytes to a pixel;
                // the inner loop moves it along with sx.
                const uint8_t* p =
                    &sheet.pixels.rgba[(static_cast<size_t>(originY + sy) * sheet.pixels.width +
                                        originX + x0) *
                                       4];
                for (int sx = x0; sx < x1; ++sx, p += 4) {
                    const float a = p[3] / 255.0f;
                    // Weighting by alpha before averaging keeps the hidden colour of transparent
                    // pixels out of the edges: red 255 with alpha 51 adds 0.2.
                    sum.r += p[0] / 255.0f * a;
                    sum.g += p[1] / 255.0f * a;
                    sum.b += p[2] / 255.0f * a;
                    sum.a += a;
                }
            }
            const float count = static_cast<float>((y1 - y0) * (x1 - x0));
            out[static_cast<size_t>(y) * size + x] =
                Rgba{sum.r / count, sum.g / count, sum.b / count, sum.a / count};
            // Sums alpha only, so a frame with colour but no opacity counts as empty.
            total += sum.a;
        }
    }
    if (total <= 0) out.clear();  // an empty frame: the caller draws its box instead
    return out;
}

// The picture being painted, stored row by row. Drawing goes through At, which gives null outside
// the picture, so callers may place shapes partly or wholly beyond its edges.
struct Canvas {
    int width, height;
    std::vector<Rgba> pixels;

    Rgba* At(int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
        return &pixels[static_cast<size_t>(y) * width + x];
    }
    // Lays a premultiplied colour over the pixel, with alpha fading the whole of it. Solid red at
    // alpha 0.5 over opaque black gives red 0.5, and the pixel's own alpha stays 1.
    void Over(int x, int y, Rgba colour, float alpha) {
        Rgba* p = At(x, y);
        if (!p) return;
        const float a = colour.a * alpha;
        p->r = colour.r * alpha + p->r * (1 - a);
        p->g = colour.g * alpha + p->g * (1 - a);
        p->b = colour.b * alpha + p->b * (1 - a);
        p->a = a + p->a * (1 - a);
    }
    // Brightens without covering: the pixel's alpha is left alone and each channel stops at 1, so
    // 0.8 plus 0.5 at strength 0.6 ends at 1, not 1.1.
    void Add(int x, int y, Rgba colour, float alpha) {
        Rgba* p = At(x, y);
        if (!p) return;
        p->r = std::min(1.0f, p->r + colour.r * alpha);
        p->g = std::min(1.0f, p->g + colour.g * alpha);
        p->b = std::min(1.0f, p->b + colour.b * alpha);
    }
    // A width or height of zero or less paints nothing, which small cells rely on: the enemy box
    // in DrawBox is size - 2 wide, so 0 at size 2.
    void Fill(int x, int y, int w, int h, Rgba colour, float alpha = 1) {
        for (int j = y; j < y + h; ++j) {
            for (int i = x; i < x + w; ++i) Over(i, j, colour, alpha);
        }
    }
    // The corners are painted twice, which doesn't show with opaque colours but would with
    // see-through ones.
    void Outline(int x, int y, int w, int h, Rgba colour) {
        Fill(x, y, w, 1, colour);
        Fill(x, y + h - 1, w, 1, colour);
        Fill(x, y, 1, h, colour);
        Fill(x + w - 1, y, 1, h, colour);
    }
};

// With alpha 1, plain and premultiplied colour are the same, so no weighting is needed.
Rgba Solid(int r, int g, int b) { return Rgba{r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

// The plain box that stands for a code when its picture is missing.
void DrawBox(Canvas& canvas, int code, int x, int y, int size) {
    // At size 64 the bar is 12 pixels and the inset 16; at size 2 the inset is 0 and the max keeps
    // the bar 1 pixel thick. The tests below run in order and the first match wins.
    const int bar = std::max(1, size / 5);
    const int inset = size / 4;
    if (code == 1 || code == 11 || code == 12) {
        canvas.Fill(x, y, size, bar, Solid(0, 200, 255));
    } else if (code == 2) {
        canvas.Fill(x, y, size, bar * 2, Solid(255, 200, 0));
    } else if (code == 3 || code == 4 || code == 13 || code == 14) {
        canvas.Fill(x + inset, y + size / 3, size - 2 * inset, bar, Solid(190, 120, 255));
        canvas.Fill(x + inset, y, 1, size, Solid(190, 120, 255));
        canvas.Fill(x + size - inset - 1, y, 1, size, Solid(190, 120, 255));
    } else if ((code >= 5 && code <= 6) || (code >= 15 && code <= 16)) {
        canvas.Fill(x, y, size, size, Solid(255, 80, 80));
    } else if ((code >= 7 && code <= 8) || (code >= 17 && code <= 18)) {
        canvas.Fill(x, y, size, size, Solid(255, 150, 60));
    } else if (code == TileSpring) {
        canvas.Fill(x + inset, y + size / 2, size - 2 * inset, size / 2, Solid(80, 255, 80));
    } else if (code >= 21 && code <= 50) {
        canvas.Fill(x, y, size, size, Solid(255, 100, 200));
        canvas.Outline(x, y, size, size, Solid(120, 30, 90));
    } else if (code == TileWater) {
        canvas.Fill(x, y, size, size, Solid(40, 90, 255), 0.5f);
    } else if (code == TileApple) {
        canvas.Fill(x + inset, y + inset, size - 2 * inset, size - 2 * inset, Solid(255, 60, 60));
    } else if (code >= TileFlowerStar && code <= TileSphere) {
        canvas.Fill(x + inset, y + inset, size - 2 * inset, size - 2 * inset, Solid(255, 255, 255));
    } else if (code >= TileLetter && code <= TileLetter + 5) {
        canvas.Fill(x + inset, y + inset, size - 2 * inset, size - 2 * inset, Solid(255, 255, 120));
    } else if ((code > 100 && code < 200) || (code > 3100 && code < 3500)) {
        // By example, 3105 is red, 3305 orange and 105 magenta.
        const Rgba colour = code > 3100 && code < 3200 ? Solid(255, 0, 0)
                            : code > 3200              ? Solid(255, 140, 0)
                                                       : Solid(255, 0, 255);
        canvas.Fill(x + 1, y + 1, size - 2, size - 2, colour, 0.8f);
    } else if (code != 0) {
        // A code that no branch knows still gets an outline, so it shows up in the picture.
        canvas.Outline(x, y, size, size, Solid(200, 200, 200));
    }
}

// Draws a frame centred at (centreX, centreY) at size x size; the glow sheet's frame is added on
// top, as the game's light layer does. False when there was nothing to draw.
bool DrawFrame(Canvas& canvas, PictureSheet& raw, PictureSheet& glow, int frame, int centreX,
               int centreY, int size, float alpha = 1) {
    const std::vector<Rgba>& picture = ScaledFrame(raw, frame, size);
    if (picture.empty()) return false;
    // Halves are rounded down here as in the callers' centres, so a frame of one cell lands
    // exactly on its cell even when the size is odd.
    const int left = centreX - size / 2, top = centreY - size / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            canvas.Over(left + x, top + y, picture[static_cast<size_t>(y) * size + x], alpha);
        }
    }
    // The glow is optional: without it the plain frame still counts as drawn.
    const std::vector<Rgba>& light = ScaledFrame(glow, frame, size);
    if (!light.empty()) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                canvas.Add(left + x, top + y, light[static_cast<size_t>(y) * size + x],
                           0.6f * alpha);
            }
        }
    }
    return true;
}

// Made anew for each picture, so the scaled frames are dropped when the rendering ends.
struct Sheets {
    PictureSheet tilesRaw, tilesGlow, pickupRaw, pickupGlow, heroRaw, heroGlow;
    // Enemy sheets 15 and 16: kinds 1 to 10, then 11 to 20 (of which kind 14 is drawn).
    PictureSheet enemyRaw[2], enemyGlow[2];
};

// A file that can't be read, or is smaller than one cell, just leaves the sheet unloaded; its
// frames then come back empty and the fallback shapes are used.
void Load(PictureSheet& sheet, const std::string& path) {
    sheet.loaded = platform::LoadPng(path, sheet.pixels) && sheet.pixels.width >= SheetCell &&
                   sheet.pixels.height >= SheetCell;
}

// Vertical marker line across the whole picture through the middle of a column.
void ColumnLine(Canvas& canvas, int column, int firstColumn, int cell, Rgba colour) {
    // With 16-pixel cells and first column 10, column 12 gives x 40, and the line covers pixels 39
    // and 40.
    const int x = (column - firstColumn) * cell + cell / 2;
    canvas.Fill(x - 1, 0, 2, canvas.height, colour, 0.85f);
}

}  // namespace

// Puts the shared state back to one fixed start, so the result does not depend on levels built
// earlier in the same run. It must come before BuildLevel.
void ResetForLevelBuild() {
    VirtualWidth = 1280;
    VirtualHeight = 960;
    ResetRandomSource();
    ResetPalette();
    ResetTileMap();
    ResetLevelBuilder();
}

std::vector<std::string> LevelDumpLines(int difficulty, int level) {
    ResetForLevelBuild();
    const LevelStart start = BuildLevel(difficulty, level);
    // Taken right after the build, before anything else can draw, so the dump can reveal a changed
    // draw sequence even where the map came out the same.
    const int state = RandomState;
    std::vector<std::string> lines;
    // Eight heading lines, then one line per row for the tiles and one per row for the colours: 48
    // in all.
    lines.reserve(8 + 2 * DumpRows);
    lines.push_back("level " + std::to_string(difficulty) + " " + std::to_string(level));
    lines.push_back("title " + start.title);
    std::string roster = "roster";
    // Entry 0 is left out, as the roster counts from 1.
    for (int i = 1; i <= 6; ++i) roster += " " + std::to_string(EnemyRoster[i]);
    lines.push_back(roster);
    lines.push_back("length " + std::to_string(LevelLength));
    lines.push_back("boss " + std::to_string(BossTriggerColumn));
    lines.push_back(
        "flags drip=" + std::to_string(DripFlag) + " water=" + std::to_string(WaterLevel) +
        " colour=" + std::to_string(LevelColour) + " shade=" + std::to_string(LevelShade));
    lines.push_back("music " + std::to_string(LevelTuneSeed) + " " + std::to_string(LevelTempo));
    lines.push_back("state " + std::to_string(state));
    for (int r = 0; r < DumpRows; ++r) {
        std::string line = "row " + std::to_string(r);
        line.reserve(5 * MapColumns);
        // Passing the address of column 0 lets AppendRow walk the rest of the row.
        AppendRow(line, &MapTiles[MapIndex(r, 0)]);
        lines.push_back(std::move(line));
    }
    for (int r = 0; r < DumpRows; ++r) {
        std::string line = "colours " + std::to_string(r);
        line.reserve(3 * MapColumns);
        AppendRow(line, &MapColours[MapIndex(r, 0)]);
        lines.push_back(std::move(line));
    }
    return lines;
}

platform::Pixmap RenderLevelPicture(int difficulty, int level, const std::string& gameFolder,
                                    const LevelPictureOptions& options) {
    ResetForLevelBuild();
    const LevelStart start = BuildLevel(difficulty, level);

    // Every level draws its tiles from image set 3, the first tile sheet.
    Sheets sheets;
    // Without this an empty folder would give paths starting with "/", at the root of the disk.
    const std::string folder = gameFolder.empty() ? std::string(".") : gameFolder;
    Load(sheets.tilesRaw, folder + "/BG01Raw.png");
    Load(sheets.tilesGlow, folder + "/BG01Glow.png");
    Load(sheets.pickupRaw, folder + "/PickupRaw.png");
    Load(sheets.pickupGlow, folder + "/PickupGlow.png");
    Load(sheets.enemyRaw[0], folder + "/NME01Raw.png");
    Load(sheets.enemyGlow[0], folder + "/NME01Glow.png");
    Load(sheets.enemyRaw[1], folder + "/NME02Raw.png");
    Load(sheets.enemyGlow[1], folder + "/NME02Glow.png");
    Load(sheets.heroRaw, folder + "/PlatRaw.png");
    Load(sheets.heroGlow, folder + "/PlatGlow.png");

    // The lower limit of 2 keeps half a cell at one pixel or more. The scale turns full-size
    // pixels into picture pixels: 16-pixel cells give 0.25.
    const int cell = std::clamp(options.cellPixels, 2, 64);
    const float scale = cell / static_cast<float>(SheetCell);
    // Shows up to 20 columns past the playable length, but stays on the map: a length of 120 gives
    // 140.
    const int endWall = std::min(MapColumns - 1, LevelLength + 20);
    // first is settled before last, which may not fall below it, so the picture is at least one
    // column wide. With an end wall of 140, a request for 200 to 50 becomes column 140 alone.
    const int first = std::clamp(options.firstColumn, 0, endWall);
    const int last = std::clamp(options.lastColumn, first, endWall);
    Canvas canvas{(last - first + 1) * cell, DumpRows * cell, {}};
    // Starts opaque, and neither Over nor Add can make an opaque pixel see-through, which is why
    // the final copy can write full alpha.
    canvas.pixels.assign(static_cast<size_t>(canvas.width) * canvas.height, Rgba{0, 0, 0, 1});
    // The rows play uses on a dark blue, the rows under the floor line darker still.
    canvas.Fill(0, 0, canvas.width, 14 * cell, Solid(12, 10, 28));
    canvas.Fill(0, 14 * cell, canvas.width, 6 * cell, Solid(5, 4, 10));

    const auto lift = [&](int pixels) { return static_cast<int>(std::lround(pixels * scale)); };
    // Goes column by column from the left, so a platform piece or wide enemy that spills to the
    // right can be painted over by the next columns.
    for (int c = first; c <= last; ++c) {
        for (int r = 0; r < DumpRows; ++r) {
            const int code = MapTiles[MapIndex(r, c)];
            if (code == 0) continue;
            const int x = (c - first) * cell, y = r * cell;
            const int centreX = x + cell / 2, centreY = y + cell / 2;
            bool drawn = false;
            if (code >= 1 && code <= 49) {
                // These tiles are drawn 8 full-size pixels higher than their cell, which is 2
                // pixels with 16-pixel cells.
                const bool lifted =
                    code == 1 || code == 2 || code == 11 || code == 12 || code >= 21;
                drawn = DrawFrame(canvas, sheets.tilesRaw, sheets.tilesGlow, code - 1, centreX,
                                  centreY - (lifted ? lift(8) : 0), cell);
            } else if (code >= 201 && code <= 299) {
                // Water goes up by 40 full-size pixels less half a cell: 8 pixels with 64-pixel
                // cells, 2 with 16-pixel ones.
                const int dy = code == TileWater ? lift(40) - cell / 2 : 0;
                drawn = DrawFrame(canvas, sheets.pickupRaw, sheets.pickupGlow, code - 201, centreX,
                                  centreY - dy, cell);
            } else if ((code > 100 && code < 200) || (code > 3100 && code < 3500)) {
                // The last two digits hold the kind: 107 is kind 7, 3114 kind 14.
                const int kind = code < 200 ? code - 100 : code % 100;
                const bool boss = code > 3100 && code < 3200;
                // Codes 3101 to 3199 are drawn two cells wide. Above 3200 the hundreds give the
                // size: 3312 is 33 - 30 = 3 cells.
                const int size = boss ? 2 * cell : code > 3200 ? cell * (code / 100 - 30) : cell;
                // The two enemy sheets hold ten kinds each, so a kind outside 1 to 20 would index
                // past them; it gets a box instead.
                if (kind >= 1 && kind <= 20) {
                    const int sheet = (kind - 1) / 10;
                    // Kinds are ten frames apart within their sheet: kind 12 uses the second
                    // sheet, frame 110 % 100 = 10. The shifted centre keeps the feet of a large
                    // enemy on the bottom edge of its cell.
                    drawn = DrawFrame(canvas, sheets.enemyRaw[sheet], sheets.enemyGlow[sheet],
                                      (kind - 1) * 10 % 100, centreX, centreY + cell / 2 - size / 2,
                                      size);
                }
                if (drawn && code > 3100) {
                    // A large picture covers neighbouring cells, so the outline marks the one cell
                    // that holds the code.
                    canvas.Outline(x, y, cell, cell, boss ? Solid(255, 0, 0) : Solid(255, 140, 0));
                }
            } else if (code > 5000 && code < 5020) {
                // A moving platform trigger: its pieces as they will appear, half see-through.
                const bool vertical = code > 5010;
                // 5003 and 5013 both mean three pieces; the second is vertical, which changes the
                // frame used, but the pieces are still laid side by side.
                const int pieces = code - (vertical ? 5010 : 5000);
                for (int i = 0; i < pieces; ++i) {
                    if (!DrawFrame(canvas, sheets.tilesRaw, sheets.tilesGlow, vertical ? 19 : 18,
                                   centreX + i * cell, centreY, cell, 0.6f)) {
                        canvas.Outline(x + i * cell, y + cell / 4, cell, cell / 2,
                                       Solid(255, 255, 0));
                    }
                }
                canvas.Outline(x, y, cell, cell, Solid(255, 255, 0));
                // The outlines already stand in for missing frames, so DrawBox must not add
                // another.
                drawn = true;
            }
            if (!drawn) DrawBox(canvas, code, x, y, cell);
        }
    }

    // The hero where the level starts him.
    const int heroX = static_cast<int>((start.heroX + 32) * scale) - first * cell;
    // heroY is a screen position, so MapTop is taken off to count from the top row of the map.
    const int heroY = static_cast<int>((start.heroY - MapTop + 32) * scale);
    if (!DrawFrame(canvas, sheets.heroRaw, sheets.heroGlow, 0, heroX, heroY, cell)) {
        canvas.Fill(heroX - cell / 4, heroY - cell / 2, cell / 2, cell, Solid(255, 255, 255));
    }

    // A zone start beyond the map's columns means there is no zone to mark. The lines are painted
    // last, over tiles and hero, and where two share a column the later one mostly hides the
    // earlier.
    if (LevelZoneStart < MapColumns) {
        const Rgba zone =
            LevelZoneType >= 1 && LevelZoneType <= 3 ? Solid(0, 255, 255) : Solid(90, 120, 120);
        for (int column : {LevelZoneStart, LevelZoneEnd}) {
            if (column >= first && column <= last) ColumnLine(canvas, column, first, cell, zone);
        }
    }
    if (LevelLength >= first && LevelLength <= last) {
        ColumnLine(canvas, LevelLength, first, cell, Solid(0, 255, 80));
    }
    if (BossTriggerColumn >= first && BossTriggerColumn <= last) {
        ColumnLine(canvas, BossTriggerColumn, first, cell, Solid(255, 40, 40));
    }

    platform::Pixmap picture;
    picture.width = canvas.width;
    picture.height = canvas.height;
    // The pixels keep the same order in both buffers, so canvas pixel i becomes the four bytes
    // from 4 * i.
    picture.rgba.resize(static_cast<size_t>(canvas.width) * canvas.height * 4);
    for (size_t i = 0; i < canvas.pixels.size(); ++i) {
        const Rgba& p = canvas.pixels[i];
        // Clamped first so that rounding can't leave the byte range and wrap; 0.5 becomes 128.
        picture.rgba[4 * i] = static_cast<uint8_t>(std::lround(std::clamp(p.r, 0.0f, 1.0f) * 255));
        picture.rgba[4 * i + 1] =
            static_cast<uint8_t>(std::lround(std::clamp(p.g, 0.0f, 1.0f) * 255));
        picture.rgba[4 * i + 2] =
            static_cast<uint8_t>(std::lround(std::clamp(p.b, 0.0f, 1.0f) * 255));
        picture.rgba[4 * i + 3] = 255;
    }
    return picture;
}

// Fails only when the file can't be written, and error is set only then; missing image files are
// not reported, since the picture falls back to plain shapes.
bool SaveLevelPicture(int difficulty, int level, const std::string& gameFolder,
                      const std::string& path, const LevelPictureOptions& options,
                      std::string& error) {
    const platform::Pixmap picture = RenderLevelPicture(difficulty, level, gameFolder, options);
    if (!platform::SavePng(picture, path, 6)) {
        error = "cannot write the picture '" + path + "'";
        return false;
    }
    return true;
}
