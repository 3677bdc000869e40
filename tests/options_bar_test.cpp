// The options bar, pass by pass on the headless display with scripted input: the slide, the
// display items and their stand-in during a game, the binding buttons, the sliders, the audio
// driver item, the joystick switches, and what a closed bar leaves alone.
#include "frontend/options_bar.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/hooks.h"
#include "engine/settings.h"
#include "input/controls.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "test_support.h"

namespace {

// The bar fully out sits this far below its layout.
constexpr int Open = 20;
// The right column on the 1280-wide canvas.
constexpr int RightX = 1280 - 280;

class OptionsBarTest : public ::testing::Test {
  protected:
    std::string folder;

    void SetUp() override {
        folder = MakeTempFolder("bar");
        ASSERT_FALSE(folder.empty());
        UseHeadlessDisplay(1280, 960);
        ResetDisplay();
        ScreenWidth = VirtualWidth = 1280;
        ScreenHeight = VirtualHeight = 960;
        ResetSettings();
        ResetFrameCycle();
        ResetEngineHooks();
        SetDefaultBindings();
        for (JoystickSlot& pad : Joysticks) pad = JoystickSlot();
        // The bar's font and icons as the game loads them.
        const std::string common = RunTreeCommonFolder() + "/";
        const FontChoice font = FontTableChoice(1, 2, ScreenWidth);
        FontTable[2] = platform::LoadFont(common + font.face, font.pixelSize);
        ASSERT_NE(FontTable[2], 0);
        platform::SetCentreHandles(true);
        PointerIcons = LoadPicture(common, "icons.png", 16, 16, 64, true);
        OptionIcons = LoadPicture(common, "icons.png", 16, 16, 64, false);
        ASSERT_NE(OptionIcons, 0);
        DrawBudgets[LayerSprites] = DrawBudgets[LayerGlow] = 50000;
        // Fully out, unless a case says otherwise.
        ResetOptionsBar();
        OptionsBarOpen = 1;
        BarOffset = Open;
    }
    void TearDown() override {
        platform::FlushInput();
        platform::FreeAllGraphics();
        AudioDriverNames.clear();
        ResetEngineHooks();
        ResetOptionsBar();
        ResetFrameCycle();
        ResetDisplay();
        RemoveTree(folder);
    }

    void Script(const std::string& events) {
        platform::FlushInput();
        const std::string path = folder + "/input.txt";
        std::ofstream(path) << events;
        std::string error;
        ASSERT_TRUE(platform::LoadInputScript(path, KeyCodeOfName, error)) << error;
    }
    // Bar passes for frames first..last, each after that frame's input.
    void Passes(int first, int last) {
        for (int frame = first; frame <= last; ++frame) {
            platform::PollInput(frame);
            DrawOptionsBar();
        }
    }
    // A left click at (x, y) on frame 1, then passes up to frame 4.
    void ClickAt(int x, int y, const std::string& more = "") {
        Script("0 mouse " + std::to_string(x) + " " + std::to_string(y) +
               "\n1 button 1 down\n2 button 1 up\n" + more);
        Passes(0, 4);
    }
};

struct Ink {
    int orange = 0, yellow = 0, green = 0, any = 0;
};
// Text colours of the bar counted in a box of the frame drawn so far.
Ink InkIn(int x0, int y0, int x1, int y1) {
    const platform::Pixmap frame = ReadFrame();
    Ink ink;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb p = PixelAt(frame, x, y);
            ink.orange += p.r > 220 && p.g > 150 && p.g < 210 && p.b < 120;
            ink.yellow += p.r > 220 && p.g > 220 && p.b < 120;
            ink.green += p.r < 120 && p.g > 220 && p.b < 120;
            ink.any += p.r + p.g + p.b > 0;
        }
    }
    return ink;
}

TEST_F(OptionsBarTest, SlidesInAndOutInStepsAndStopsDrawingWhenClosed) {
    // From the start-up position it closes by itself; Tab's flag brings it out 14 passes later.
    ResetOptionsBar();
    OptionsBarOpen = 0;
    std::vector<int> offsets;
    for (int pass = 0; pass < 5; ++pass) {
        DrawOptionsBar();
        offsets.push_back(BarOffset);
    }
    EXPECT_EQ(offsets, (std::vector<int>{-332, -364, -396, -428, -428}));
    OptionsBarOpen = 1;
    for (int pass = 1; pass <= 14; ++pass) {
        DrawOptionsBar();
        EXPECT_EQ(BarOffset, pass < 14 ? -428 + 32 * pass : Open) << pass;
    }
    DrawOptionsBar();
    EXPECT_EQ(BarOffset, Open);
    OptionsBarOpen = 0;
    DrawOptionsBar();
    EXPECT_EQ(BarOffset, Open - 32);
}

TEST_F(OptionsBarTest, AClosedBarDrawsNothingAndLeavesClicksAndKeysToTheScreens) {
    Hooks.runOptionsBar = DrawOptionsBar;
    struct Case {
        const char* what;
        int open, offset;
        bool drawn;
    };
    const Case cases[] = {
        {"closed", 0, -428, false},
        {"open", 1, Open, true},
        {"sliding out, still on screen", 0, Open, true},
    };
    for (const Case& c : cases) {
        // A click on an empty part of the bar, and an arrow press.
        const std::string events = "0 mouse 600 380\n0 button 1 down\n0 key Right down\n";
        OptionsBarOpen = c.open;
        BarOffset = c.offset;
        Script(events);
        platform::PollInput(0);
        platform::ClearFrame();
        DrawOptionsBar();
        EXPECT_EQ(InkIn(0, 0, 1280, 430).any > 0, c.drawn) << c.what;

        // Through the frame end, which hands the clicks the bar left to the screens.
        OptionsBarOpen = c.open;
        BarOffset = c.offset;
        Script(events);
        platform::PollInput(0);
        EndFrame(60, 0, 0);
        EXPECT_EQ(MouseClicks[0], c.drawn ? 0 : 1) << c.what;
        // Arrows are the title's resolution keys: the bar takes their presses every frame, so
        // none waits for a later pass.
        EXPECT_EQ(platform::KeyHit(39), 0) << c.what;
    }
}

TEST_F(OptionsBarTest, ResolutionItemStepsThroughTheModesWrappingBothWays) {
    ModeCount = 3;
    const int widths[] = {0, 800, 1024, 1280}, heights[] = {0, 600, 768, 960};
    for (int mode = 1; mode <= 3; ++mode) {
        ModeWidths[mode] = widths[mode];
        ModeHeights[mode] = heights[mode];
    }
    // Pointer on the item's icon, or in the area under it that holds the size text.
    const std::string onIcon = "0 mouse 36 106\n", inArea = "0 mouse 180 150\n";
    const std::string away = "0 mouse 600 600\n";
    struct Case {
        const char* what;
        int from;
        std::string events;
        int to;
    };
    const Case cases[] = {
        {"click on the icon: next", 1, onIcon + "1 button 1 down\n", 2},
        {"click after the last: the first", 3, inArea + "1 button 1 down\n", 1},
        {"right click before the first: the last", 1, inArea + "1 button 2 down\n", 3},
        {"Right arrow", 1, inArea + "1 key Right down\n", 2},
        {"Up arrow", 2, inArea + "1 key Up down\n", 3},
        {"Left arrow before the first", 1, inArea + "1 key Left down\n", 3},
        {"Down arrow", 3, inArea + "1 key Down down\n", 2},
        {"one step per press", 1, inArea + "1 key Right down\n2 key Right up\n3 key Right down\n",
         3},
        {"a size not in the list steps to the first", 0, inArea + "1 key Right down\n", 1},
        {"pointer elsewhere", 2, away + "1 key Right down\n2 button 1 down\n", 2},
        {"a press made elsewhere does not step later", 2,
         away + "1 key Right down\n2 key Right up\n3 mouse 180 150\n", 2},
    };
    for (const Case& c : cases) {
        Settings[SettingModeIndex] = c.from;
        Settings[SettingWidth] = 640;
        Settings[SettingHeight] = 480;
        Script(c.events);
        Passes(0, 4);
        EXPECT_EQ(Settings[SettingModeIndex], c.to) << c.what;
        const int width = c.to == c.from ? 640 : widths[c.to];
        const int height = c.to == c.from ? 480 : heights[c.to];
        EXPECT_EQ(Settings[SettingWidth], width) << c.what;
        EXPECT_EQ(Settings[SettingHeight], height) << c.what;
    }
}

TEST_F(OptionsBarTest, ArrowPressesMadeAwayFromTheTitlesBarNeverStepTheResolution) {
    ModeCount = 3;
    const int widths[] = {0, 800, 1024, 1280}, heights[] = {0, 600, 768, 960};
    for (int mode = 1; mode <= 3; ++mode) {
        ModeWidths[mode] = widths[mode];
        ModeHeights[mode] = heights[mode];
    }
    struct Case {
        const char* what;
        int phase, open, offset;
    };
    const Case cases[] = {
        {"in a game, the bar out", 1, 1, Open},
        {"in a game, the bar closed", 1, 0, -428},
        {"on the title, the bar closed", 0, 0, -428},
    };
    for (const Case& c : cases) {
        Settings[SettingModeIndex] = 1;
        Settings[SettingWidth] = 800;
        Settings[SettingHeight] = 600;
        // Ten Right presses with the pointer resting where the resolution item will be.
        std::string events = "0 mouse 180 150\n";
        for (int press = 0; press < 10; ++press) {
            events += std::to_string(1 + 2 * press) + " key Right down\n" +
                      std::to_string(2 + 2 * press) + " key Right up\n";
        }
        Script(events);
        GamePhase = c.phase;
        OptionsBarOpen = c.open;
        BarOffset = c.offset;
        Passes(0, 22);
        // Then back on the title with the bar out, nothing pressed.
        GamePhase = 0;
        OptionsBarOpen = 1;
        BarOffset = Open;
        Passes(23, 26);
        EXPECT_EQ(Settings[SettingModeIndex], 1) << c.what;
        EXPECT_EQ(Settings[SettingWidth], 800) << c.what;
    }
    GamePhase = 0;
}

TEST_F(OptionsBarTest, DuringAGameTheNoticeStandsInForTheDisplayItems) {
    // Clicks on where the title has its full screen item, and where each screen has the frame
    // skip item (lower on the title, which also shows the size text).
    struct Case {
        const char* what;
        int phase;
        int x, y;
        int fullscreen, frameSkip;
    };
    const Case cases[] = {
        {"title: full screen item", 0, 36, 30 + Open + 16, 1, 0},
        {"game: no full screen item", 1, 36, 30 + Open + 16, 0, 0},
        {"title: frame skip below the size text", 0, 36, 146 + Open + 16, 0, 1},
        {"game: frame skip right under the notice", 1, 36, 128 + Open + 16, 0, 1},
    };
    for (const Case& c : cases) {
        GamePhase = c.phase;
        Settings[SettingFullscreen] = Settings[SettingSlowSystem] = 0;
        ClickAt(c.x, c.y);
        EXPECT_EQ(Settings[SettingFullscreen], c.fullscreen) << c.what;
        EXPECT_EQ(Settings[SettingSlowSystem], c.frameSkip) << c.what;
    }

    // The notice lines: orange, then yellow, where the title has only green items.
    for (int phase : {0, 1}) {
        GamePhase = phase;
        platform::ClearFrame();
        Passes(5, 5);
        const Ink first = InkIn(5, 50 + Open, 240, 70 + Open);
        const Ink second = InkIn(5, 70 + Open, 240, 90 + Open);
        EXPECT_EQ(first.orange > 20, phase == 1) << phase;
        EXPECT_EQ(second.yellow > 20, phase == 1) << phase;
        EXPECT_EQ(first.green > 20, phase == 0) << phase;
    }
    GamePhase = 0;
}

// A replay's head or the settings file may give a cycled setting the largest number a setting
// holds: the item is still drawn (pointer away and over it) and a click steps on from there.
TEST_F(OptionsBarTest, CycledSettingsAtTheLargestNumberStepOnWithoutOverflow) {
    struct Case {
        const char* what;
        int setting;
        int x, y;
        int after;  // (2147483647 + 1) mod the number of labels
    };
    const Case cases[] = {
        {"full screen", SettingFullscreen, 36, 30 + Open + 16, 0},
        {"frame skip", SettingSlowSystem, 36, 146 + Open + 16, 0},
        {"graphics engine", SettingGfxEngine, 36, 184 + Open + 16, 2},
        {"Run", SettingRun, 1280 / 2 + 10, 270 + Open + 16, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings[c.setting] = 2147483647;
        Script("0 mouse 700 900\n");
        Passes(0, 1);
        EXPECT_EQ(Settings[c.setting], 2147483647);
        ClickAt(c.x, c.y);
        EXPECT_EQ(Settings[c.setting], c.after);
    }
}

TEST_F(OptionsBarTest, SlidersFollowTheDragAndSnapAtTheEnds) {
    // The Music slider: the value is the pointer's distance from the track's start, plus 2.
    const int musicX = RightX, musicY = 170 + Open;
    struct Case {
        int dragged, stored;
    };
    const Case cases[] = {{97, 100}, {95, 100}, {94, 94}, {50, 50}, {6, 6}, {5, 0}, {4, 0}};
    for (const Case& c : cases) {
        Settings[SettingMusic] = 30;
        Script("0 mouse " + std::to_string(musicX + c.dragged - 2) + " " +
               std::to_string(musicY + 8) + "\n0 button 1 down\n");
        Passes(0, 1);
        EXPECT_EQ(Settings[SettingMusic], c.stored) << c.dragged;
        EXPECT_EQ(Settings[SettingMaster], 50) << c.dragged;
        EXPECT_EQ(Settings[SettingSound], 50) << c.dragged;
    }
    // Hovering without the button held moves nothing.
    Settings[SettingMusic] = 30;
    Script("0 mouse " + std::to_string(musicX + 60) + " " + std::to_string(musicY + 8) + "\n");
    Passes(0, 1);
    EXPECT_EQ(Settings[SettingMusic], 30);
}

// Set 1's button 1 (throw, start) rests at (440, 70) in the layout; set 3's at (840, 70).
constexpr int Button1X = 440 + 24, Button1Y = 70 + Open + 24;

TEST_F(OptionsBarTest, BindingButtonsTakeTheInputHeldOverThem) {
    struct Case {
        const char* what;
        int control;
        std::string events;
        int bound;
    };
    const std::string overButton1 =
        "0 mouse " + std::to_string(Button1X) + " " + std::to_string(Button1Y) + "\n";
    const Case cases[] = {
        {"a key", ControlButton1, overButton1 + "1 key K down\n", KeyCodeOfName("K")},
        {"Backspace unbinds", ControlButton1, overButton1 + "1 key Backspace down\n", 0},
        {"nothing held", ControlButton1, overButton1, KeyCodeOfName("Z")},
        {"a pad button", ControlButton1, overButton1 + "1 joy 1 button 2 down\n", 300 + 30 + 2},
        {"set 3's button", 2 * BindingSetSize + ControlButton1,
         "0 mouse " + std::to_string(Button1X + 400) + " " + std::to_string(Button1Y) +
             "\n1 key J down\n",
         KeyCodeOfName("J")},
        {"pointer beside the button", ControlButton1,
         "0 mouse " + std::to_string(Button1X + 30) + " " + std::to_string(Button1Y) +
             "\n1 key K down\n",
         KeyCodeOfName("Z")},
    };
    for (const Case& c : cases) {
        SetDefaultBindings();
        KeyBindings[c.control] = KeyCodeOfName("Z");
        Script(c.events);
        CalibrateJoysticks();
        Passes(0, 3);
        EXPECT_EQ(KeyBindings[c.control], c.bound) << c.what;
    }
    // Unbound, the button shows "?!".
    EXPECT_EQ(BindingButtonLook(KeyBindings[ControlButton1]).caption, "Z");
    Script(overButton1 + "1 key Backspace down\n");
    Passes(0, 2);
    EXPECT_EQ(BindingButtonLook(KeyBindings[ControlButton1]).caption, "?!");
}

TEST_F(OptionsBarTest, ABindingCannotChangeWhileTheBarSlidesIn) {
    // The pointer is where button 1 passes on its way down (at offset -12), above where
    // it comes to rest; K is held all along.
    ResetOptionsBar();
    BarOffset = -428;
    OptionsBarOpen = 1;
    Script("0 mouse " + std::to_string(Button1X) + " 80\n0 key K down\n");
    Passes(0, 20);
    EXPECT_EQ(BarOffset, Open);
    EXPECT_EQ(KeyBindings[ControlButton1], KeyCodeOfName("Z"));
    // Once the bar is out, the same key binds it.
    Script("0 mouse " + std::to_string(Button1X) + " " + std::to_string(Button1Y) +
           "\n0 key K down\n");
    Passes(0, 1);
    EXPECT_EQ(KeyBindings[ControlButton1], KeyCodeOfName("K"));
}

TEST_F(OptionsBarTest, ABindingButtonShowsItsInputByKind) {
    struct Case {
        int code;
        int frame;
        const char* caption;
        bool centred;
    };
    const Case cases[] = {
        {0, 3, "?!", true},       {90, 3, "Z", true},    {9, 3, "Tab", true},
        {303, 9, "X+", false},    {361, 9, "R+", false}, {320, 8, "Up", false},
        {375, 8, "Right", false}, {332, 10, "2", true},  {1, 0, "", true},
        {8, 0, "", true},         {255, 0, "", true},    {299, 0, "", true},
    };
    for (const Case& c : cases) {
        const BindingLook look = BindingButtonLook(c.code);
        EXPECT_EQ(look.frame, c.frame) << c.code;
        EXPECT_EQ(look.caption, c.caption) << c.code;
        if (look.frame != 0) {
            EXPECT_EQ(look.centred, c.centred) << c.code;
        }
    }
}

TEST_F(OptionsBarTest, AudioDriverItemCyclesTheListedDrivers) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        int from, clicks, to;
        const char* firstLine;
        const char* secondLine;
    };
    const std::vector<std::string> eight = {"a", "b", "c", "d", "e", "f", "g", "h"};
    const Case cases[] = {
        {"no drivers", {}, 0, 1, 0, "AUDIO", ""},
        {"two drivers", {"alsa", "pulse"}, 0, 1, 1, "Audio Driver", "alsa"},
        {"two drivers, round", {"alsa", "pulse"}, 0, 2, 0, "Audio Driver", "alsa"},
        {"only six offered", eight, 5, 1, 0, "Audio Driver", "a"},
    };
    for (const Case& c : cases) {
        AudioDriverNames = c.names;
        Settings[SettingAudioDriver] = c.from;
        std::string events =
            "0 mouse " + std::to_string(RightX + 10) + " " + std::to_string(20 + Open + 16) + "\n";
        for (int click = 0; click < c.clicks; ++click) {
            events += std::to_string(1 + 2 * click) + " button 1 down\n" +
                      std::to_string(2 + 2 * click) + " button 1 up\n";
        }
        Script(events);
        Passes(0, 6);
        EXPECT_EQ(Settings[SettingAudioDriver], c.to) << c.what;
        const CyclerLabels& labels = AudioDriverLabels();
        EXPECT_EQ(labels[0].first, c.firstLine) << c.what;
        EXPECT_EQ(labels[0].second, c.secondLine) << c.what;
    }
}

TEST_F(OptionsBarTest, AClickOnAPadsNameSwitchesItOnAndOff) {
    // Two pads plugged in; pad 1 may be unplugged, which takes its line away.
    struct Case {
        const char* what;
        bool firstConnected;
        int line;  // clicked line, from 0
        bool firstPresent, secondPresent;
    };
    const Case cases[] = {
        {"first line is pad 1", true, 0, false, true},
        {"second line is pad 2", true, 1, true, false},
        {"pad 1 unplugged: pad 2 moves up", false, 0, true, false},
    };
    const int lineY = 330 + Open + 7;
    for (const Case& c : cases) {
        Script("0 joy 1 button 5 up\n0 joy 2 button 5 up\n");
        CalibrateJoysticks();
        ASSERT_TRUE(Joysticks[2].connected);
        Joysticks[1].connected = c.firstConnected;
        ClickAt(RightX + 5, lineY + JoystickLineStep() * c.line);
        EXPECT_EQ(Joysticks[1].present, c.firstPresent) << c.what;
        EXPECT_EQ(Joysticks[2].present, c.secondPresent) << c.what;
    }
    // A second click switches it back on; a switched-off pad's inputs never count as held.
    Script("0 joy 1 button 0 down\n");
    CalibrateJoysticks();
    ClickAt(RightX + 5, lineY, "0 joy 1 button 0 down\n");
    EXPECT_FALSE(Joysticks[1].present);
    EXPECT_FALSE(InputHeld(300 + 30));
    ClickAt(RightX + 5, lineY, "0 joy 1 button 0 down\n");
    EXPECT_TRUE(Joysticks[1].present);
    EXPECT_TRUE(InputHeld(300 + 30));
    // Its name shows yellow while its button 0 is held.
    platform::ClearFrame();
    DrawOptionsBar();
    const Ink name = InkIn(RightX, lineY - 7, RightX + 200, lineY + 8);
    EXPECT_GT(name.yellow, 20);
    EXPECT_EQ(name.green, 0);
}

TEST_F(OptionsBarTest, TheBarsIconsNeverLoseToTheSceneBehind) {
    // The scene has used up both budgets; the bar counts its own icons from nothing.
    DrawBudgets[LayerSprites] = DrawBudgets[LayerGlow] = 200;
    DrawCounts[LayerSprites] = DrawCounts[LayerGlow] = 200;
    Script("0 mouse " + std::to_string(Button1X) + " " + std::to_string(Button1Y) + "\n");
    Passes(0, 0);
    EXPECT_GT(DrawCounts[LayerSprites], 30);
    EXPECT_LT(DrawCounts[LayerSprites], 200);
    EXPECT_GT(DrawCounts[LayerGlow], 30);
}

}  // namespace
