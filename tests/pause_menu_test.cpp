#include "frontend/pause_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/hooks.h"
#include "engine/random_source.h"
#include "engine/settings.h"
#include "input/controls.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "test_support.h"

namespace {

class PauseMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UseHeadlessDisplay(800, 600);
        ResetEngineHooks();
        ResetFrameCycle();
        ResetSettings();
        ResetDrawingLayer();
        ResetDisplay();
        ResetControls();
        SetDefaultBindings();
        ResetPauseMenu();
        folder = MakeTempFolder("pause");
    }
    void TearDown() override {
        platform::FlushInput();
        RemoveTree(folder);
    }

    // The menu opened by the frame end of frame 0 of a game, with this script from frame 0.
    int Open(const std::string& events) {
        platform::FlushInput();
        std::ofstream(folder + "/input.txt") << events;
        std::string error;
        EXPECT_TRUE(platform::LoadInputScript(folder + "/input.txt", KeyCodeOfName, error))
            << error;
        platform::PollInput(0);
        // The script's pads are there from the start.
        CalibrateJoysticks();
        GamePhase = 2;
        FrameStartTime = Now();
        return PauseMenu();
    }

    std::string folder;
};

TEST_F(PauseMenuTest, ChoosesByNavigationEscapeAndReleasedButtons) {
    // Escape is held at frame 0 (it opened the menu); the menu's own frames count from 0.
    struct Case {
        const char* what;
        std::string events;
        int result;
        // The frame count when the menu returns. A choice by button is made within the frame
        // whose input shows it; Escape is looked at after the frame end, which has already read
        // the next frame's input.
        int framesAfter;
    };
    const Case cases[] = {
        {"Escape again continues", "0 key Escape down\n1 key Escape up\n5 key Escape down\n", 1, 5},
        {"down, then Escape quits",
         "0 key Escape down\n1 key Escape up\n3 key Down down\n4 key Down up\n"
         "6 key Escape down\n8 key Escape up\n",
         99, 6},
        {"up on Continue selects Quit",
         "0 key Escape down\n1 key Escape up\n3 key Up down\n4 key Up up\n6 key Space down\n", 99,
         7},
        {"down on Quit comes back to Continue",
         "0 key Escape down\n1 key Escape up\n3 key Down down\n4 key Down up\n5 key Down down\n"
         "6 key Down up\n8 key X down\n",
         1, 9},
        {"a second press while the first is held moves once",
         "0 key Escape down\n1 key Escape up\n3 key Down down\n5 key Up down\n6 key Up up\n"
         "7 key Down up\n9 key Z down\n",
         99, 10},
        {"jump held into the menu waits for a release",
         "0 key X down\n0 key Escape down\n1 key Escape up\n10 key X up\n12 key X down\n", 1, 13},
        {"throw held into the menu waits for a release",
         "0 key Z down\n0 key Escape down\n1 key Escape up\n20 key Z up\n21 key Z down\n", 1, 22},
        {"the pad's buttons choose too",
         "0 key Escape down\n1 key Escape up\n3 key Down down\n4 key Down up\n"
         "6 joy 1 button 0 down\n",
         99, 7},
        {"a script that never lets Escape go cannot hang the wait", "0 key Escape down\n", 1, 1},
        // The pad's Start (button 9, the pause control) acts as Escape does.
        {"Start again continues",
         "0 joy 1 button 9 down\n1 joy 1 button 9 up\n5 joy 1 button 9 down\n", 1, 5},
        {"down, then Start quits",
         "0 joy 1 button 9 down\n1 joy 1 button 9 up\n3 key Down down\n4 key Down up\n"
         "6 joy 1 button 9 down\n8 joy 1 button 9 up\n",
         99, 6},
        {"Start held into the menu is waited for, and chooses nothing",
         "0 joy 1 button 9 down\n10 joy 1 button 9 up\n12 key X down\n", 1, 13},
    };
    for (const Case& c : cases) {
        ResetFrameCycle();
        ResetPauseMenu();
        SetDefaultBindings();
        // The pad's first button throws, as a player would set it up; its Start pauses.
        KeyBindings[BindingSetSize + ControlButton1] = 330;
        KeyBindings[BindingSetSize + ControlPause] = 339;
        EXPECT_EQ(Open(c.events), c.result) << c.what;
        EXPECT_EQ(FrameNumber, c.framesAfter) << c.what;
        EXPECT_EQ(PausePicture, 0) << c.what;
    }
}

TEST_F(PauseMenuTest, TheWaitsTakeTheNextFramesEventsWithoutCountingFrames) {
    // Escape is let go three frames on and pressed again in the menu; its second release comes
    // two frames after the choice, and the frames after the menu see the rest of the script.
    const std::string events =
        "0 key Escape down\n3 key Escape up\n5 key Escape down\n7 key Escape up\n8 key Left down\n";
    EXPECT_EQ(Open(events), PauseContinue);
    // The opening wait took frames 1 to 3, so the menu's frames 0 to 3 saw nothing new; Escape
    // at 5 was seen at the end of menu frame 4, and the closing wait took frames 6 and 7.
    EXPECT_EQ(FrameNumber, 5);
    EXPECT_FALSE(platform::KeyDown(27));
    EXPECT_FALSE(platform::KeyDown(37));
    platform::PollInput(FrameNumber);
    EXPECT_FALSE(platform::KeyDown(37));
    platform::PollInput(8);
    EXPECT_TRUE(platform::KeyDown(37));
}

TEST_F(PauseMenuTest, TheGeneratorIsReseededFromTheClockWhenTheMenuCloses) {
    struct Run {
        int clock;
        int32_t stateBefore;
    };
    const Run runs[] = {{100000, 5}, {100000, 77777}, {250000, 5}};
    int32_t after[3];
    for (int i = 0; i < 3; ++i) {
        ResetFrameCycle();
        ResetPauseMenu();
        platform::SetVirtualTime(runs[i].clock);
        SeedRandom(runs[i].stateBefore);
        Open("0 key Escape down\n1 key Escape up\n4 key Escape down\n5 key Escape up\n");
        after[i] = RandomState;
    }
    // Where the game's generator stood before does not matter; when the menu closed does.
    EXPECT_EQ(after[0], after[1]);
    EXPECT_NE(after[0], after[2]);
}

TEST_F(PauseMenuTest, TheMenuShowsTheFrozenGameTheBoxAndTheHighlightedItem) {
    // The game's frame: one red block on black, at a canvas larger than the display.
    platform::SetVirtualResolution(1280, 960);
    ResetDisplay();
    VirtualWidth = 1280;
    VirtualHeight = 960;
    FontSlots[7] = platform::LoadFont(RunTreeCommonFolder() + "/BebasNeue-Regular.otf", 40);
    ASSERT_NE(FontSlots[7], 0);
    platform::ClearFrame();
    ResetDrawState();
    SetDrawColour(255, 0, 0);
    platform::DrawRect(900, 700, 200, 100);

    // Grabbed at the canvas's size, the picture lands where it was taken when drawn centred.
    const platform::ImageHandle grabbed = platform::GrabFrameImage(1280, 960);
    ASSERT_NE(grabbed, 0);
    EXPECT_EQ(platform::ImageWidth(grabbed), 1280);
    EXPECT_EQ(platform::ImageHeight(grabbed), 960);
    platform::ClearFrame();
    ResetDrawState();
    platform::DrawImage(grabbed, 640, 480);
    platform::Pixmap frame = ReadFrame();
    const Rgb inside = PixelAt(frame, 1000 * 800 / 1280, 750 * 600 / 960);
    const Rgb outside = PixelAt(frame, 500 * 800 / 1280, 750 * 600 / 960);
    EXPECT_GT(inside.r, 200);
    EXPECT_LT(inside.g, 40);
    EXPECT_LT(outside.r, 40);
    platform::FreeImage(grabbed);

    // The menu's last frame: the box darkens its corner and "Continue" is in yellow within it.
    // Escape at 3 is seen at the end of menu frame 2, the last one shown.
    ShotRequests.push_back({2, folder + "/menu.png"});
    platform::ClearFrame();
    ResetDrawState();
    SetDrawColour(255, 255, 255);
    platform::DrawRect(0, 0, 1280, 960);
    EXPECT_EQ(Open("0 key Escape down\n1 key Escape up\n3 key Escape down\n"), PauseContinue);
    platform::Pixmap menu;
    ASSERT_TRUE(platform::LoadPng(folder + "/menu.png", menu));
    int yellow = 0;
    // The box: x 128..341, y 360..600 of the canvas.
    for (int y = 360 * 600 / 960; y < 600 * 600 / 960; ++y) {
        for (int x = 128 * 800 / 1280; x < 341 * 800 / 1280; ++x) {
            const Rgb p = PixelAt(menu, x, y);
            yellow += p.r > 200 && p.g > 200 && p.b < 90;
        }
    }
    EXPECT_GT(yellow, 30);
    platform::FreeFont(FontSlots[7]);
    FontSlots[7] = 0;
    UseHeadlessDisplay(800, 600);
}

int PauseOpenings = 0;
int CountingPause() {
    ++PauseOpenings;
    return PauseQuit;
}

TEST_F(PauseMenuTest, LosingTheFocusPausesAGameOnly) {
    Hooks.runPauseMenu = CountingPause;
    struct Case {
        const char* what;
        int phase;
        int result;
    };
    // The focus is lost before frame 1 in each run; frame 1 is on the title or in a game, and
    // a loss seen on the title does not linger into the game that follows.
    const Case cases[] = {{"in a game", 1, PauseQuit}, {"on the title", 0, 0}};
    for (const Case& c : cases) {
        ResetFrameCycle();
        PauseOpenings = 0;
        std::ofstream(folder + "/input.txt") << "1 focus lost\n";
        std::string error;
        ASSERT_TRUE(platform::LoadInputScript(folder + "/input.txt", KeyCodeOfName, error));
        platform::PollInput(0);
        GamePhase = 0;
        EXPECT_EQ(EndFrame(60, 0, 0), 0) << c.what;
        GamePhase = c.phase;
        EXPECT_EQ(EndFrame(60, 0, 0), c.result) << c.what;
        GamePhase = 1;
        EXPECT_EQ(EndFrame(60, 0, 0), 0) << c.what;
        EXPECT_EQ(PauseOpenings, c.result != 0 ? 1 : 0) << c.what;
    }
}

TEST(PauseScriptTest, FocusLinesParse) {
    const std::string folder = MakeTempFolder("pause_script");
    struct Case {
        std::string line;
        std::string error;  // empty: parses
    };
    const Case cases[] = {
        {"3 focus lost", ""},
        {"3 focus", "missing words: expected FRAME focus lost"},
        {"3 focus gained", "missing words: expected FRAME focus lost"},
        {"3 focus lost now", "extra word 'now' at the end of the line"},
    };
    for (const Case& c : cases) {
        std::ofstream(folder + "/s.txt") << c.line << "\n";
        std::string error;
        const bool ok = platform::LoadInputScript(folder + "/s.txt", KeyCodeOfName, error);
        EXPECT_EQ(ok, c.error.empty()) << c.line;
        if (!c.error.empty()) {
            EXPECT_EQ(error, folder + "/s.txt:1: " + c.error) << c.line;
        }
    }
    RemoveTree(folder);
}

}  // namespace

// The built game, headless, an autoplayed game of the first level interrupted by the player.
class PauseEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = MakeLinkedRunTree("pause_e2e");
        ASSERT_FALSE(root.empty());
    }
    void TearDown() override { RemoveTree(root); }

    // Runs the script; returns Debug.txt.
    std::string Run(const std::string& script, const std::string& more) {
        std::ofstream(root + "/script.txt") << script;
        const RunResult run = RunCommand(std::string(GLOWHOP_BINARY) + " --data " + root +
                                         " --headless --autoplay --level 0 1 --script " + root +
                                         "/script.txt " + more + " 2>&1");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::ifstream in(root + "/Files/Debug.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    platform::Pixmap Shot(const std::string& name) {
        platform::Pixmap picture;
        EXPECT_TRUE(platform::LoadPng(root + "/" + name, picture)) << name;
        return picture;
    }
    // Pixels of the canvas box (1280 x 960 shown at 800 x 600) that are the menu's yellow.
    static int YellowIn(const platform::Pixmap& picture, int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0 * 5 / 8; y < y1 * 5 / 8; ++y) {
            for (int x = x0 * 5 / 8; x < x1 * 5 / 8; ++x) {
                const Rgb p = PixelAt(picture, x, y);
                count += p.r > 200 && p.g > 200 && p.b < 90;
            }
        }
        return count;
    }
    // The mean brightness of an empty stretch of the menu box (below its items).
    static int BoxFloorBrightness(const platform::Pixmap& picture) {
        long sum = 0, count = 0;
        for (int y = 545 * 5 / 8; y < 595 * 5 / 8; ++y) {
            for (int x = 135 * 5 / 8; x < 335 * 5 / 8; ++x, ++count) {
                const Rgb p = PixelAt(picture, x, y);
                sum += p.r + p.g + p.b;
            }
        }
        return static_cast<int>(sum / count);
    }

    std::string root;
};

TEST_F(PauseEndToEndTest, QuittingFromTheMenuEndsTheGameAsQuit) {
    // The level opens at frame 444; Escape at 700, then Down to "Quit" and Space.
    const std::string log =
        Run("700 key Escape down\n701 key Escape up\n720 key Down down\n722 key Down up\n"
            "740 key Space down\n742 key Space up\n",
            "--frames 800 --shot 699:" + root + "/game.png --shot 710:" + root +
                "/continue.png --shot 730:" + root + "/quit.png");
    const size_t quit = log.find("Autoplay : game quit at frame ");
    ASSERT_NE(quit, std::string::npos) << log;
    const int frame = std::atoi(log.c_str() + quit + 30);
    EXPECT_GE(frame, 741);
    EXPECT_LE(frame, 745);
    // "Continue" is lit first (canvas y 420..470), then "Quit" (480..530).
    const platform::Pixmap game = Shot("game.png"), continuing = Shot("continue.png"),
                           quitting = Shot("quit.png");
    EXPECT_GT(YellowIn(continuing, 128, 415, 341, 475), 40);
    EXPECT_LT(YellowIn(continuing, 128, 478, 341, 535), 5);
    EXPECT_GT(YellowIn(quitting, 128, 478, 341, 535), 20);
    EXPECT_LT(YellowIn(quitting, 128, 415, 341, 475), 5);
    EXPECT_GT(BoxFloorBrightness(game), 2 * BoxFloorBrightness(continuing));
}

TEST_F(PauseEndToEndTest, LosingTheFocusPausesAndEscapeContinues) {
    const std::string log =
        Run("700 focus lost\n730 key Escape down\n732 key Escape up\n",
            "--frames 800 --shot 710:" + root + "/paused.png --shot 760:" + root + "/back.png");
    EXPECT_EQ(log.find("Autoplay : game quit"), std::string::npos) << log;
    const platform::Pixmap paused = Shot("paused.png"), back = Shot("back.png");
    EXPECT_GT(YellowIn(paused, 128, 415, 341, 475), 40);
    EXPECT_GT(BoxFloorBrightness(back), 2 * BoxFloorBrightness(paused));
}

TEST_F(PauseEndToEndTest, APadsStartPausesAndContinues) {
    // The pad is there from the start with a known layout: its Start is button 9.
    const std::string log =
        Run("0 joy 1 map a:b0,b:b1,x:b2,y:b3,start:b9,leftx:a0,lefty:a1\n"
            "700 joy 1 button 9 down\n705 joy 1 button 9 up\n730 joy 1 button 9 down\n"
            "740 joy 1 button 9 up\n",
            "--frames 800 --shot 699:" + root + "/game.png --shot 710:" + root +
                "/paused.png --shot 760:" + root + "/back.png");
    EXPECT_EQ(log.find("Autoplay : game quit"), std::string::npos) << log;
    const platform::Pixmap game = Shot("game.png"), paused = Shot("paused.png"),
                           back = Shot("back.png");
    EXPECT_LT(YellowIn(game, 128, 415, 341, 475), 5);
    EXPECT_GT(YellowIn(paused, 128, 415, 341, 475), 40);
    EXPECT_GT(BoxFloorBrightness(back), 2 * BoxFloorBrightness(paused));
    std::ifstream setup(root + "/Files/Setup.ini");
    std::stringstream text;
    text << setup.rdbuf();
    EXPECT_NE(text.str().find("Key=34,339"), std::string::npos) << text.str();
}

TEST_F(PauseEndToEndTest, ClosingTheWindowWhileEscapeIsHeldEndsTheProgram) {
    // Escape is never let go: the close request arrives during the wait and shuts down as usual.
    const std::string log = Run("700 key Escape down\n705 close\n", "--no-video --frames 5000");
    EXPECT_NE(log.find("Play again, soon!!"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists(root + "/Files/Setup.ini"));
}
