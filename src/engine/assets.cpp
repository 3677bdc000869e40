/*
 * Chooses font faces and pixel sizes from the screen width, and loads fonts, pictures and sprite
 * sheets into shared handle tables. LoadFonts asks FontSlotChoice and FontTableChoice for each
 * entry, and both build on FontScales and PrimaryFace. ScreenWidth must therefore be set before
 * LoadFonts runs, and a new width needs another load. A failed load stores an empty handle, and
 * loading goes on with the next entry.
 */
#include "engine/assets.h"

#include <algorithm>
#include <vector>

#include "engine/debug_log.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "platform/display.h"
#include "platform/files.h"

platform::ImageHandle PointerIcons = 0;
platform::ImageHandle OptionIcons = 0;
platform::ImageHandle LoadingLogo = 0;
platform::ImageHandle HubLogo = 0;
platform::ImageHandle TitleLogo = 0;
platform::ImageHandle ArcSheet = 0;

// The tests run from wide to narrow and the second overwrites the first: 1024 gives 1 and 1, 800
// gives 1.2 and 1.4, 500 gives 1.5 and 2. Swapping them would give the narrowest screens the
// middle scales.
void FontScales(int screenWidth, float& scaleA, float& scaleB) {
    scaleA = scaleB = 1;
    if (screenWidth < 900) {
        scaleA = 1.2f;
        scaleB = 1.4f;
    }
    if (screenWidth < 600) {
        scaleA = 1.5f;
        scaleB = 2;
    }
}

const char* PrimaryFace(int screenWidth) {
    // The limit differs from the one in FontScales: a width of 850 gets the wide face and still
    // the enlarged sizes.
    return screenWidth > 800 ? PrimaryFaceWide : PrimaryFaceNarrow;
}

FontChoice FontSlotChoice(int slot, int screenWidth) {
    float a, b;
    FontScales(screenWidth, a, b);
    const char* primary = PrimaryFace(screenWidth);
    struct Row {
        const char* face;
        float size;
    };
    // Row 0 is a filler so that a slot number indexes its row directly. The DisplayFace rows carry
    // no scale and keep their size at every width.
    const Row rows[14] = {{nullptr, 0},
                          {primary, 24 * a},
                          {primary, 16 * b},
                          {primary, 16 * b},
                          {primary, 20 * a},
                          {SecondaryFace, 96 * a},
                          {SecondaryFace, 72 * a},
                          {SecondaryFace, 32 * a},
                          {primary, 32 * a},
                          {primary, 14 * a},
                          {DisplayFace, 112},
                          {DisplayFace, 96},
                          {DisplayFace, 32},
                          {DisplayFace, 20}};
    if (slot < 1 || slot > 13) return {nullptr, 0};
    // The fraction is cut off, not rounded: slot 2 at width 800 is 16 * 1.4 = 22.4, so 22 pixels.
    return {rows[slot].face, static_cast<int>(rows[slot].size)};
}

FontChoice FontTableChoice(int family, int size, int screenWidth) {
    float a, b;
    FontScales(screenWidth, a, b);
    const char* faces[3] = {PrimaryFace(screenWidth), SecondaryFace, DisplayFace};
    const int baseSizes[9] = {8, 12, 18, 24, 32, 40, 52, 64, 96};
    if (family < 1 || family > 3 || size < 0 || size > 8) return {nullptr, 0};
    // Only scale A applies here: size index 3 at width 800 is 24 * 1.2 = 28.8, so 28 pixels.
    return {faces[family - 1], static_cast<int>(baseSizes[size] * a)};
}

void LoadFonts(const std::string& folder) {
    // Each face serves many slots and sizes: one that is missing or will not open is named once,
    // not per size.
    std::vector<std::string> named;
    const auto load = [&](const FontChoice& choice) {
        // The face must not be null here, so the loops below have to stay within the slots,
        // families and sizes that the choice functions accept.
        const std::string path = folder + choice.face;
        const platform::FontHandle font = platform::LoadFont(path, choice.pixelSize);
        // The file type is looked up only after a failed load, to tell a missing face from one
        // that will not open.
        if (font == 0 && platform::FileType(path) != platform::FileRegular) {
            LogMissingFile(choice.face);
        } else if (font == 0 && std::find(named.begin(), named.end(), choice.face) == named.end()) {
            named.push_back(choice.face);
            LogLine(std::string("\tCould not read ") + choice.face);
        }
        return font;
    };
    for (int slot = 1; slot <= 13; ++slot) {
        FontSlots[slot] = load(FontSlotChoice(slot, ScreenWidth));
    }
    for (int family = 1; family <= 3; ++family) {
        for (int size = 0; size <= 8; ++size) {
            // Families start 10 apart but have 9 sizes, so they fill 0 to 8, 10 to 18 and 20 to
            // 28; entries 9 and 19 are not written here.
            FontTable[(family - 1) * 10 + size] = load(FontTableChoice(family, size, ScreenWidth));
        }
    }
}

platform::ImageHandle LoadPicture(const std::string& folder, const char* file, int cellWidth,
                                  int cellHeight, int cellCount, bool filtered) {
    const std::string path = folder + file;
    const platform::ImageHandle handle =
        platform::LoadImage(path, cellWidth, cellHeight, cellCount, filtered);
    // Only a file that is present gets a line, so optional pictures can be absent without filling
    // the log.
    if (handle == 0 && platform::FileType(path) == platform::FileRegular) {
        LogLine(std::string("\tCould not read ") + file);
    }
    return handle;
}

void LoadSheetPair(const std::string& folder, int raw, const char* rawFile, const char* glowFile) {
    // The glow sheet sits 25 entries after its raw sheet: raw 3 pairs with 28. Both use the same
    // cell grid, so one cell number fits either.
    SpriteSheets[raw] = LoadPicture(folder, rawFile, 64, 64, 100);
    SpriteSheets[raw + 25] = LoadPicture(folder, glowFile, 64, 64, 100);
}
