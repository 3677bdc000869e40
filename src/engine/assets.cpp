#include "engine/assets.h"

#include "audio/music_player.h"
#include "audio/sound_effects.h"
#include "engine/debug_log.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/loading_screen.h"
#include "engine/palette.h"
#include "engine/settings.h"
#include "frontend/engine_test.h"
#include "platform/display.h"
#include "platform/files.h"

platform::ImageHandle PointerIcons = 0;
platform::ImageHandle OptionIcons = 0;
platform::ImageHandle LoadingLogo = 0;
platform::ImageHandle HubLogo = 0;
platform::ImageHandle TitleLogo = 0;
platform::ImageHandle ArcSheet = 0;

namespace {
platform::ImageHandle LoadPicture(const char* file, int cellWidth = 0, int cellHeight = 0,
                                  int cellCount = 0, bool filtered = true);
}  // namespace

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

FontChoice FontSlotChoice(int slot, int screenWidth) {
    float a, b;
    FontScales(screenWidth, a, b);
    const char* primary = PrimaryFace(screenWidth);
    struct Row {
        const char* face;
        float size;
    };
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
    return {rows[slot].face, static_cast<int>(rows[slot].size)};
}

FontChoice FontTableChoice(int family, int size, int screenWidth) {
    float a, b;
    FontScales(screenWidth, a, b);
    const char* faces[3] = {PrimaryFace(screenWidth), SecondaryFace, DisplayFace};
    const int baseSizes[9] = {8, 12, 18, 24, 32, 40, 52, 64, 96};
    if (family < 1 || family > 3 || size < 0 || size > 8) return {nullptr, 0};
    return {faces[family - 1], static_cast<int>(baseSizes[size] * a)};
}

void LoadFonts() {
    for (int slot = 1; slot <= 13; ++slot) {
        const FontChoice choice = FontSlotChoice(slot, ScreenWidth);
        FontSlots[slot] = platform::LoadFont(choice.face, choice.pixelSize);
    }
    for (int family = 1; family <= 3; ++family) {
        for (int size = 0; size <= 8; ++size) {
            const FontChoice choice = FontTableChoice(family, size, ScreenWidth);
            FontTable[(family - 1) * 10 + size] = platform::LoadFont(choice.face, choice.pixelSize);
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
    PointerIcons = LoadPicture("icons.png", 16, 16, 64, true);
    OptionIcons = LoadPicture("icons.png", 16, 16, 64, false);

    LogLine("\tLogos");
    LoadingLogo = LoadPicture("logo.png");
    HubLogo = LoadPicture("Hubnet.png");

    LogLine("\tBadgeGet");
    LoadBadgeJingle();

    if (!GraphicsOpenedOnce) {
        BeginFrame(1);
        DrawBackground();
        PlayStartupChime();
        platform::PresentFrame();
        GraphicsOpenedOnce = true;
    }

    LogLine("");
    LogLine("Switching to Game Folder");
    platform::ChangeDir("../");
    platform::ChangeDir(GameDataFolderName);
    LogLine("");
    LoadSoundEffects();
    LogLine("");
}

namespace {
// A missing file is normal (the game runs without it); a file that is there but unreadable
// gets one detail line naming it.
platform::ImageHandle LoadPicture(const char* file, int cellWidth, int cellHeight, int cellCount,
                                  bool filtered) {
    const platform::ImageHandle handle =
        platform::LoadImage(file, cellWidth, cellHeight, cellCount, filtered);
    if (handle == 0 && platform::FileType(file) == platform::FileRegular) {
        LogLine(std::string("\tCould not read ") + file);
    }
    return handle;
}

void LoadSheetPair(int raw, const char* rawFile, const char* glowFile) {
    SpriteSheets[raw] = LoadPicture(rawFile, 64, 64, 100);
    SpriteSheets[raw + 25] = LoadPicture(glowFile, 64, 64, 100);
}
}  // namespace

void LoadGameAssets() {
    LoadSheetPair(1, "PlatRaw.png", "PlatGlow.png");
    RunEngineTest(60, 0);
    LoadMusicFiles();
    TitleLogo = LoadPicture("logo.png");
    LoadingFrame(1);
    LoadingFrame(2);
    StarSheet = LoadPicture("stars_32.png", 32, 32, 100);
    ArcSheet = LoadPicture("arc.png", 128, 128, 100);
    LoadSheetPair(2, "PickupRaw.png", "PickupGlow.png");
    const char* const tiles[6][2] = {
        {"BG01Raw.png", "BG01Glow.png"}, {"BG02Raw.png", "BG02Glow.png"},
        {"BG03Raw.png", "BG03Glow.png"}, {"BG04Raw.png", "BG04Glow.png"},
        {"BG05Raw.png", "BG05Glow.png"}, {"BG06Raw.png", "BG06Glow.png"}};
    for (int i = 0; i < 6; ++i) {
        LoadingFrame(i + 3);
        LoadSheetPair(3 + i, tiles[i][0], tiles[i][1]);
    }
    LoadingFrame(10);
    LoadSheetPair(9, "BG07Raw.png", "BG07Glow.png");
    LoadingFrame(11);
    LoadingFrame(12);
    LoadSheetPair(12, "BG10Raw.png", "BG10Glow.png");
    LoadingFrame(15);
    LoadSheetPair(15, "NME01Raw.png", "NME01Glow.png");
    LoadingFrame(24);
    LoadSheetPair(FontSheetRaw, "FontRaw.png", "FontGlow.png");
    LoadingFrame(25);
}
