#include "app/game_assets.h"

#include "app/verify.h"
#include "audio/music_player.h"
#include "audio/sound_effects.h"
#include "engine/assets.h"
#include "engine/debug_log.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/folders.h"
#include "engine/frame.h"
#include "engine/loading_screen.h"
#include "engine/palette.h"
#include "frontend/engine_test.h"
#include "platform/display.h"
#include "scores/score_store.h"
#include "scores/score_table.h"

namespace {

// A verification loads what play depends on: the pictures objects collide by (the hero's, the
// items' and the enemies' sheets, raw and glow) and the fonts the options bar measures its
// buttons with; the rest is only seen or heard.
void LoadVerifyAssets() {
    const std::string& game = GameDataFolder;
    // The collision pictures are placed by their centres, as the game loads them.
    platform::SetCentreHandles(true);
    LoadFonts(CommonFolder);
    GraphicsOpenedOnce = true;
    LoadScores();
    LoadSheetPair(game, 1, "PlatRaw.png", "PlatGlow.png");
    RunEngineTest(60, 0);
    // The groups' sample counts are play (the music's draws), the samples are not.
    LoadMusicFiles();
    LoadingFrame(1);
    LoadingFrame(2);
    LoadSheetPair(game, 2, "PickupRaw.png", "PickupGlow.png");
    for (int frame : {3, 4, 5, 6, 7, 8, 10, 11, 12, 15}) LoadingFrame(frame);
    LoadSheetPair(game, 15, "NME01Raw.png", "NME01Glow.png");
    LoadSheetPair(game, 16, "NME02Raw.png", "NME02Glow.png");
    LoadingFrame(24);
    LoadingFrame(25);
    SelectionMark = SelectBestRow;
}

}  // namespace

void LoadCommonAssets() {
    const bool reopening = GraphicsOpenedOnce;
    platform::SetCentreHandles(true);
    LogLine("");
    LogLine("Loading : Common Objects");
    LogLine("");
    LogLine("Switching to Default Folder");
    LogLine("");
    const std::string& common = CommonFolder;

    LogLine("\tDefault Fonts");
    LoadFonts(common);

    LogLine("\tDefault Icons");
    PointerIcons = LoadPicture(common, "icons.png", 16, 16, 64, true);
    OptionIcons = LoadPicture(common, "icons.png", 16, 16, 64, false);

    LogLine("\tLogos");
    LoadingLogo = LoadPicture(common, "logo.png");
    HubLogo = LoadPicture(common, "Hubnet.png");

    LogLine("\tBadgeGet");
    LoadBadgeJingle(common);

    if (!GraphicsOpenedOnce) {
        BeginFrame(1);
        DrawBackground();
        PlayStartupChime();
        platform::PresentFrame();
        GraphicsOpenedOnce = true;
    }

    LogLine("");
    LogLine("Switching to Game Folder");
    LogLine("");
    LoadSoundEffects(GameDataFolder);
    LogLine("");
    // Also at every display-mode change: what was gathered since the last save (lifetime
    // counters, a record a failed save kept) is saved first, or kept in memory if that fails.
    if (reopening) {
        ReloadScores();
    } else {
        LoadScores();
    }
}

void LoadGameAssets() {
    const std::string& game = GameDataFolder;
    LoadSheetPair(game, 1, "PlatRaw.png", "PlatGlow.png");
    RunEngineTest(60, 0);
    LoadMusicFiles();
    TitleLogo = LoadPicture(game, "logo.png");
    LoadingFrame(1);
    LoadingFrame(2);
    StarSheet = LoadPicture(game, "stars_32.png", 32, 32, 100);
    ArcSheet = LoadPicture(game, "arc.png", 128, 128, 100);
    LoadSheetPair(game, 2, "PickupRaw.png", "PickupGlow.png");
    const char* const tiles[6][2] = {
        {"BG01Raw.png", "BG01Glow.png"}, {"BG02Raw.png", "BG02Glow.png"},
        {"BG03Raw.png", "BG03Glow.png"}, {"BG04Raw.png", "BG04Glow.png"},
        {"BG05Raw.png", "BG05Glow.png"}, {"BG06Raw.png", "BG06Glow.png"}};
    for (int i = 0; i < 6; ++i) {
        LoadingFrame(i + 3);
        LoadSheetPair(game, 3 + i, tiles[i][0], tiles[i][1]);
    }
    LoadingFrame(10);
    LoadSheetPair(game, 9, "BG07Raw.png", "BG07Glow.png");
    LoadingFrame(11);
    LoadingFrame(12);
    LoadSheetPair(game, 12, "BG10Raw.png", "BG10Glow.png");
    LoadingFrame(15);
    LoadSheetPair(game, 15, "NME01Raw.png", "NME01Glow.png");
    LoadSheetPair(game, 16, "NME02Raw.png", "NME02Glow.png");
    LoadingFrame(24);
    LoadSheetPair(game, FontSheetRaw, "FontRaw.png", "FontGlow.png");
    LoadingFrame(25);
    // The best game of the shown difficulty is chosen until the player points at another.
    SelectionMark = SelectBestRow;
}

void LoadAllAssets() {
    if (VerifyOn && !GraphicsOpenedOnce) {
        LoadVerifyAssets();
        return;
    }
    LoadCommonAssets();
    LoadGameAssets();
}
