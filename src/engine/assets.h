// The handles of the images every screen shares, and the machinery that loads images and fonts.
// The game says what to load, and in which order, whenever the display opens.
#pragma once
#include <string>

#include "platform/draw.h"

extern platform::ImageHandle PointerIcons;
extern platform::ImageHandle OptionIcons;
extern platform::ImageHandle LoadingLogo;
extern platform::ImageHandle HubLogo;
extern platform::ImageHandle TitleLogo;
extern platform::ImageHandle ArcSheet;

// The faces, as files in the common folder. The primary face changes with the display width.
constexpr const char* PrimaryFaceNarrow = "DejaVuSans-Bold.ttf";
constexpr const char* PrimaryFaceWide = "Quicksand-Bold.ttf";
constexpr const char* SecondaryFace = "BebasNeue-Regular.otf";
constexpr const char* DisplayFace = "Comfortaa-Bold.ttf";

// Text scales A and B for a physical width.
void FontScales(int screenWidth, float& scaleA, float& scaleB);
const char* PrimaryFace(int screenWidth);

struct FontChoice {
    const char* face;
    int pixelSize;
};
// The face and pixel size of a fixed font slot (1..13), and of a family (1..3) and size index
// (0..8) of the font table, for a physical width.
FontChoice FontSlotChoice(int slot, int screenWidth);
FontChoice FontTableChoice(int family, int size, int screenWidth);

// Every font slot and the font table from the faces in `folder` (a path ending in "/"). A face
// that is missing leaves its slots empty without a word; one that is there but will not open
// gets one log line, however many slots it serves.
void LoadFonts(const std::string& folder);
// An image from `folder`, whole or as cellCount cells of cellWidth x cellHeight. A missing file
// gives an empty handle without a word; a file that is there but unreadable gets a log line.
platform::ImageHandle LoadPicture(const std::string& folder, const char* file, int cellWidth = 0,
                                  int cellHeight = 0, int cellCount = 0, bool filtered = true);
// Raw sprite sheet `raw` and its glow sheet raw + 25, 100 cells of 64 x 64 each.
void LoadSheetPair(const std::string& folder, int raw, const char* rawFile, const char* glowFile);
