#include "engine/assets.h"

#include "engine/debug_log.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/palette.h"
#include "engine/settings.h"
#include "platform/display.h"
#include "platform/files.h"

platform::ImageHandle PointerIcons = 0;
platform::ImageHandle OptionIcons = 0;
platform::ImageHandle LoadingLogo = 0;
platform::ImageHandle HubLogo = 0;
platform::ImageHandle TitleLogo = 0;
platform::ImageHandle ArcSheet = 0;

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
    return screenWidth > 800 ? PrimaryFaceWide : PrimaryFaceNarrow;
}

void LoadFonts() {
    float a, b;
    FontScales(ScreenWidth, a, b);
    const char* primary = PrimaryFace(ScreenWidth);
    struct SlotFont {
        const char* face;
        float size;
    };
    const SlotFont slots[14] = {{nullptr, 0},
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
    for (int slot = 1; slot <= 13; ++slot) {
        FontSlots[slot] = platform::LoadFont(slots[slot].face, static_cast<int>(slots[slot].size));
    }
    const char* families[3] = {primary, SecondaryFace, DisplayFace};
    const int baseSizes[9] = {8, 12, 18, 24, 32, 40, 52, 64, 96};
    for (int family = 1; family <= 3; ++family) {
        for (int size = 0; size <= 8; ++size) {
            FontTable[(family - 1) * 10 + size] =
                platform::LoadFont(families[family - 1], static_cast<int>(baseSizes[size] * a));
        }
    }
}

void LoadCommonAssets() {
    platform::SetCentreHandles(true);
    LogLine("");
    LogLine("Loading : Common Objects");
    LogLine("");
    LogLine("Switching to Default Folder");
    LogLine("");
    platform::ChangeDir("../");
    platform::ChangeDir("Common/");

    LogLine("\tDefault Fonts");
    LoadFonts();

    LogLine("\tDefault Icons");
    PointerIcons = platform::LoadImage("icons.png", 16, 16, 64, true);
    OptionIcons = platform::LoadImage("icons.png", 16, 16, 64, false);

    LogLine("\tLogos");
    LoadingLogo = platform::LoadImage("logo.png");
    HubLogo = platform::LoadImage("Hubnet.png");

    LogLine("\tBadgeGet");

    if (!GraphicsOpenedOnce) {
        BeginFrame(1);
        DrawBackground();
        platform::PresentFrame();
        GraphicsOpenedOnce = true;
    }

    LogLine("");
    LogLine("Switching to Game Folder");
    platform::ChangeDir("../");
    platform::ChangeDir(GameDataFolderName);
    LogLine("");
    LogLine("");
}

namespace {
void LoadSheetPair(int raw, const char* rawFile, const char* glowFile) {
    SpriteSheets[raw] = platform::LoadImage(rawFile, 64, 64, 100);
    SpriteSheets[raw + 25] = platform::LoadImage(glowFile, 64, 64, 100);
}
}  // namespace

void LoadGameAssets() {
    LoadSheetPair(1, "PlatRaw.png", "PlatGlow.png");
    TitleLogo = platform::LoadImage("logo.png");
    StarSheet = platform::LoadImage("stars_32.png", 32, 32, 100);
    ArcSheet = platform::LoadImage("arc.png", 128, 128, 100);
    LoadSheetPair(2, "PickupRaw.png", "PickupGlow.png");
    const char* const tiles[6][2] = {
        {"BG01Raw.png", "BG01Glow.png"}, {"BG02Raw.png", "BG02Glow.png"},
        {"BG03Raw.png", "BG03Glow.png"}, {"BG04Raw.png", "BG04Glow.png"},
        {"BG05Raw.png", "BG05Glow.png"}, {"BG06Raw.png", "BG06Glow.png"}};
    for (int i = 0; i < 6; ++i) LoadSheetPair(3 + i, tiles[i][0], tiles[i][1]);
    LoadSheetPair(9, "BG07Raw.png", "BG07Glow.png");
    LoadSheetPair(12, "BG10Raw.png", "BG10Glow.png");
    LoadSheetPair(15, "NME01Raw.png", "NME01Glow.png");
    LoadSheetPair(FontSheetRaw, "FontRaw.png", "FontGlow.png");
}
