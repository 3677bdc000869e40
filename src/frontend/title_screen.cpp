#include "frontend/title_screen.h"

#include <algorithm>

#include "audio/sound_effects.h"
#include "engine/assets.h"
#include "engine/debug_log.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/identity.h"
#include "engine/kept_replays.h"
#include "engine/palette.h"
#include "engine/settings.h"
#include "frontend/options_bar.h"
#include "gameplay/autoplayer.h"
#include "gameplay/game_state.h"
#include "input/controls.h"
#include "platform/draw.h"
#include "platform/http.h"
#include "platform/input.h"
#include "scores/score_table.h"

int PanelSlide = 0;
bool ClickLatch = false;
bool InputLatch = false;
bool StartHeld = false;
int NoticeX = 0;

const std::string TitleNotice =
    "                    Glowhop - Hats of the Four Worlds   *   Run, jump and throw through "
    "four worlds on every difficulty, each with a boss at its end   *   Freeze enemies with ice "
    "grass, pop them with flower stars, bubble them with spheres and wear the hats they leave "
    "behind   *   Apples and the letters of CREDIT buy lives and continues   *   Tab opens the "
    "settings: redefine every control, set the sound and the glow   *   Made with care by the "
    "Glowhop team   *   Thanks for playing!                    ";

std::string KeptReplayNotice(const std::string& lastKeptReplay, bool canSend) {
    if (lastKeptReplay.empty()) return "";
    if (!canSend) {
        return "Your last game was kept as a replay in this browser   *   send it to the shared "
               "leaderboard with Send my last game on this page";
    }
    return "Your last game was kept as a replay: " + lastKeptReplay +
           "   *   send it to the shared leaderboard with  glowhop --submit " + lastKeptReplay +
           " --server URL --name YOUR-NAME";
}

namespace {

constexpr int KeyReturn = 13;
constexpr int KeyOne = 49, KeyTwo = 50, KeyThree = 51;
constexpr int KeyF1 = 112, KeyF2 = 113, KeyF3 = 114;
constexpr int SlideStep = 25;  // virtual pixels a frame
constexpr int SlideDistance = 800;

// Built once, so a frame of the title allocates nothing.
const std::string TabLabel = "1.Hiscore";
const std::string PanelHeading = "Hiscores";
const std::string SettingsHint = "Hit [Tab] for settings";
const std::string HintLines[3] = {"Redefine Controls", "Audio Options", "and Hi-Def gaming!"};
const std::string DifficultyNames[3] = {"Easy", "Medium", "Hard"};

// The title's background mood: the stripes' tint, set afresh every frame, and the target the
// panel eases it toward; the game's screens use the same strong teal.
constexpr float TitleMood[3] = {0, 3, 4};
constexpr float PanelMood[3] = {0.2f, 0, 1};

// The prompt is rebuilt only when the start key's binding changes.
int PromptCode = -1;
std::string PromptText;

const std::string& CurrentPrompt() {
    if (KeyBindings[ControlButton1] != PromptCode) {
        PromptCode = KeyBindings[ControlButton1];
        PromptText = StartPrompt(PromptCode);
    }
    return PromptText;
}

// A start must wait while the options bar covers the screen (or most of it).
bool OptionsBarClosed() { return BarOffset < -250; }

// The autoplayer presses start once the title takes one and the panel has slid in, and holds
// nothing else on the title; a game ending brings it back here to start the next.
void AutoplayTitleControls() {
    if (!AutoplayOn) return;
    const bool pressStart = !InputLatch && !StartHeld && PanelSlide >= PanelSlideFull;
    AutoplayControls = pressStart ? ControlBit(ControlButton1) : 0;
    if (pressStart) {
        LogLine("Autoplay : the title starts a game at frame " + std::to_string(FrameNumber));
    }
}

bool AnyStartInput() {
    static constexpr int StartControls[] = {ControlButton1, ControlButton2, ControlButton3,
                                            ControlButton4, ControlUp,      ControlDownKey};
    for (int control : StartControls) {
        if (ControlDown(control)) return true;
    }
    return platform::KeyDown(KeyReturn);
}

// Only the first two binding sets steer the chooser; sets 3 and 4 are left to the game.
bool ChooserControlHeld(int control) {
    return InputHeld(KeyBindings[control]) || InputHeld(KeyBindings[BindingSetSize + control]);
}

bool TabKeyHeld() { return platform::KeyDown(KeyOne) || platform::KeyDown(KeyF1); }

bool AnyPanelKeyHeld() {
    static constexpr int PanelKeys[] = {KeyOne, KeyTwo, KeyThree, KeyF1, KeyF2, KeyF3};
    for (int key : PanelKeys) {
        if (platform::KeyDown(key)) return true;
    }
    return false;
}

int SlideOffset() { return SlideDistance - SlideStep * PanelSlide; }

int PanelX() { return VirtualWidth - PanelWidth(ScreenWidth) - 5 + SlideOffset(); }

int CentreX() { return (VirtualWidth - PanelWidth(ScreenWidth)) / 2; }

void DrawSidePanel() {
    const int panelX = PanelX(), width = PanelWidth(ScreenWidth);
    SetDrawColour(0, 0, 0, 0.5f);
    platform::DrawRect(static_cast<float>(panelX), 5, static_cast<float>(width),
                       static_cast<float>(VirtualHeight - 10));
    SetDrawColour(255, 255, 255, 0.3f);
    platform::DrawRect(static_cast<float>(panelX), 5, static_cast<float>(width), 35);
    SelectFont(1, 2);
    SetDrawColour(255, 255, 255, 1);
    DrawTextAt(static_cast<int>(panelX + width * 0.2), 23, TabLabel, 1, 1);

    // The high-score tab is the only one, so choosing it only clicks.
    const bool tabChosen =
        TabKeyHeld() ||
        (OptionsBarClosed() && MouseOver(panelX, 5, static_cast<int>(width * 0.3), 50) &&
         platform::MouseDown(1));
    if (tabChosen && !ClickLatch) {
        PlaySfx(SfxMenu, 2, 1, 0);
        ClickLatch = true;
    }

    SetDrawColour(255, 255, 255, 1);
    DrawLocalTable(panelX, width, Difficulty, 0, 0, true);
    SetDrawColour(255, 255, 255, 1);
    SelectFont(1, 7);
    for (int i = 0; i < 3; ++i) BackgroundTintTarget[i] = PanelMood[i];
    DrawTextAt(panelX + width / 2, 50, PanelHeading, 1, 0);
}

void DrawSettingsHint() {
    ResetDrawState();
    const bool narrow = ScreenWidth < 900;
    SetDrawColour(255, 255, 255, 1);
    SelectFont(2, narrow ? 4 : 3);
    // At the smallest default display the hint blinks, so the settings are found.
    if (Settings[SettingWidth] == 800 && Now() % 800 < 400) SetDrawColour(255, 255, 0);
    DrawTextAt(4, 4, SettingsHint, 0, 0);
    SetDrawColour(180, 255, 180);
    SelectFont(2, narrow ? 3 : 2);
    for (int i = 0; i < 3; ++i) DrawTextAt(4, 35 + 20 * i, HintLines[i], 0, 0);
}

void DrawDifficultyItems() {
    // A game may have run since the first half of the frame.
    ResetDrawState();
    SelectFont(2, 6);
    const int x = CentreX() - 100;
    for (int item = 0; item < 3; ++item) {
        const int y = VirtualHeight / 2 - SlideOffset() + 100 + 50 * item;
        SetDrawColour(255, 255, 255, item == Difficulty ? 1.0f : 0.5f);
        DrawTextAt(x, y, DifficultyNames[item], 0, 0);
        if (OptionsBarClosed() && MouseOver(x, y, 200, 40) && platform::MouseDown(1) &&
            !ClickLatch) {
            Difficulty = item;
            PlaySfx(SfxMenu, 1, 1, 0);
            ClickLatch = true;
        }
    }
}

void ChooseByKeys() {
    if (InputLatch) return;
    // While the bar is out the arrows step its display sizes instead; still held as it goes
    // back in, they must not start a game.
    if (!OptionsBarClosed()) {
        if (ControlDown(ControlUp) || ControlDown(ControlDownKey)) InputLatch = true;
        return;
    }
    if (ChooserControlHeld(ControlUp)) {
        Difficulty = Difficulty == 0 ? 2 : Difficulty - 1;
        PlaySfx(SfxMenu, 0.95f, 1, 0);
        InputLatch = true;
    }
    if (!InputLatch && ChooserControlHeld(ControlDownKey)) {
        Difficulty = Difficulty == 2 ? 0 : Difficulty + 1;
        PlaySfx(SfxMenu, 1.05f, 1, 0);
        InputLatch = true;
    }
}

// The notice's second line, made anew only when another replay has been kept.
std::string KeptLineFor, KeptLine;

void DrawNotice() {
    SelectFont(2, 4);
    SetDrawColour(150, 255, 255, 1);
    DrawTextAt(NoticeX, VirtualHeight - 60, TitleNotice, 0, 0);
    int width = platform::TextWidth(TitleNotice);
    if (KeptLineFor != LastKeptReplay()) {
        KeptLineFor = LastKeptReplay();
        KeptLine = KeptReplayNotice(KeptLineFor, platform::HttpAvailable());
    }
    if (!KeptLine.empty()) {
        SelectFont(1, 2);
        DrawTextAt(NoticeX, VirtualHeight - 26, KeptLine, 0, 0);
        width = std::max(width, platform::TextWidth(KeptLine));
    }
    NoticeX -= 3;
    if (NoticeX + width < -20) NoticeX = VirtualWidth;
}

// The logo rests with its lower edge at the middle of the screen; it is made small enough to
// fit left of the panel, so it is drawn at its own size.
void DrawLogo() {
    ResetDrawState();
    const int height = platform::ImageHeight(TitleLogo);
    platform::DrawImage(TitleLogo, static_cast<float>(CentreX()),
                        static_cast<float>(VirtualHeight / 2 - height / 2 + SlideOffset()));
}

}  // namespace

void ResetTitleScreen() {
    PanelSlide = 0;
    ClickLatch = false;
    InputLatch = false;
    StartHeld = false;
    NoticeX = VirtualWidth;
    // The score table's selection is the loading's (the best game) until a game returns.
    GraphScroll = 0;
    PromptCode = -1;
    PromptText.clear();
}

int PanelWidth(int screenWidth) { return screenWidth >= 900 ? 335 : 415; }

std::string StartPrompt(int code) {
    return "Press Start (" + KeyName(code == 0 ? KeyReturn : code) + ") To Begin";
}

bool TitleFrame() {
    if (PanelSlide < PanelSlideFull) ++PanelSlide;

    // The title's own mood for the next frame's background; the panel moves the target on.
    for (int i = 0; i < 3; ++i) BackgroundTint[i] = BackgroundTintTarget[i] = TitleMood[i];

    DrawSidePanel();
    DrawSettingsHint();

    SetDrawColour(255, 255, 255, 1);
    SelectFontSlot(7);
    DrawTextAt(CentreX(), VirtualHeight / 2 + SlideOffset(), CurrentPrompt(), 1, 1);

    return StartHeld && !InputLatch && OptionsBarClosed();
}

void TitleFrameFinish() {
    // A start needs every start input released and pressed again, and acts a frame later.
    AutoplayTitleControls();
    StartHeld = AnyStartInput();
    InputLatch = InputLatch && StartHeld;

    DrawDifficultyItems();
    ChooseByKeys();
    if (!platform::MouseDown(1) && !AnyPanelKeyHeld()) ClickLatch = false;

    DrawNotice();
    DrawLogo();
}

void TitleBackFromGame() {
    GraphScroll = 0;
    SelectionMark = 0;
    InputLatch = true;
    PanelSlide = 0;
}
