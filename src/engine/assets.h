// Every image, font and sound handle, loaded in two batches whenever the display opens.
#pragma once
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

void LoadFonts();
void LoadCommonAssets();
void LoadGameAssets();
