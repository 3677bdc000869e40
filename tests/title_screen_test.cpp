// The title screen's chooser, start latch and hand-off, driven frame by frame with scripted
// input on the headless layer, with the menu sound recorded.
#include "frontend/title_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "audio_test_support.h"
#include "engine/display.h"
#include "engine/frame.h"
#include "engine/hooks.h"
#include "frontend/options_bar.h"
#include "gameplay/game_state.h"
#include "input/controls.h"
#include "platform/draw.h"
#include "platform/input.h"

namespace {

using platform::AudioCallKind;

class TitleScreenTest : public ::testing::Test {
  protected:
    ScratchFolder folder{"title"};
    void SetUp() override {
        ASSERT_FALSE(folder.path.empty());
        ResetAudioWorld();
        ASSERT_TRUE(WriteWave("098.wav", 50));
        LoadSoundEffects();
        ASSERT_NE(SoundTable[SfxMenu], 0);
        ResetDisplay();
        ScreenWidth = 800;
        VirtualWidth = 800;
        VirtualHeight = 600;
        ResetFrameCycle();
        ResetStartUpState();
        SetDefaultBindings();
        ResetTitleScreen();
        PanelSlide = PanelSlideFull;  // settled, unless a case says otherwise
        platform::ClearRecordedAudioCalls();
    }
    void TearDown() override {
        platform::FlushInput();
        ResetAudioWorld();
        ResetDisplay();
        ResetFrameCycle();
        ResetEngineHooks();
        ResetOptionsBar();
    }

    // Loads `events` as an input script; Play then runs title frames against it.
    void Script(const std::string& events) {
        platform::FlushInput();
        std::ofstream("input.txt") << events;
        std::string error;
        ASSERT_TRUE(platform::LoadInputScript(folder.path + "/input.txt", KeyCodeOfName, error))
            << error;
    }
    // Runs frames first..last as the front-end loop does, with each game returning at once;
    // returns the frames on which a game started. With `frameEnd` each frame also goes through
    // the engine's frame end, which is what reads Tab.
    std::vector<int> Play(int first, int last, bool frameEnd = false) {
        std::vector<int> starts;
        for (int frame = first; frame <= last; ++frame) {
            platform::PollInput(frame);
            MouseX = static_cast<int>(platform::MouseXVirtual());
            MouseY = static_cast<int>(platform::MouseYVirtual());
            if (TitleFrame()) {
                starts.push_back(frame);
                BackToFrontEnd();
            }
            TitleFrameFinish();
            if (frameEnd) EndFrame(60, 0, 0);
        }
        return starts;
    }
    std::vector<float> MenuRates() {
        std::vector<float> rates;
        for (const platform::AudioCall& call : CallsOf(AudioCallKind::Rate))
            rates.push_back(call.value);
        return rates;
    }
};

TEST_F(TitleScreenTest, KeysMoveTheChoiceWithWrapAroundOncePerPress) {
    // Set 2 steers too; set 3 does not. "S" stands in for a second down key.
    KeyBindings[BindingSetSize + ControlDownKey] = KeyCodeOfName("S");
    KeyBindings[2 * BindingSetSize + ControlUp] = KeyCodeOfName("W");
    struct Case {
        const char* what;
        int from;
        std::string events;
        int to;
        std::vector<float> rates;
    };
    const Case cases[] = {
        {"up on Easy wraps to Hard", 0, "2 key Up down\n", 2, {0.95f}},
        {"up on Medium", 1, "2 key Up down\n", 0, {0.95f}},
        {"down on Hard wraps to Easy", 2, "2 key S down\n", 0, {1.05f}},
        {"held for many frames moves once", 0, "2 key S down\n40 key S up\n", 1, {1.05f}},
        {"pressed again after a release",
         0,
         "2 key Up down\n5 key Up up\n8 key Up down\n",
         1,
         {0.95f, 0.95f}},
        {"up and down together: up wins", 1, "2 key Up down\n2 key S down\n", 0, {0.95f}},
        {"set 3 is not read by the chooser", 1, "2 key W down\n3 key W up\n", 1, {}},
    };
    for (const Case& c : cases) {
        ResetTitleScreen();
        PanelSlide = PanelSlideFull;
        Difficulty = c.from;
        platform::ClearRecordedAudioCalls();
        Script(c.events);
        Play(0, 50);
        EXPECT_EQ(Difficulty, c.to) << c.what;
        EXPECT_EQ(MenuRates(), c.rates) << c.what;
    }
}

TEST_F(TitleScreenTest, StartNeedsAFreshPressAndActsTheFrameAfter) {
    KeyBindings[2 * BindingSetSize + ControlButton1] = KeyCodeOfName("W");
    // The pause control (a pad's Start) has no part on the title.
    KeyBindings[BindingSetSize + ControlPause] = KeyCodeOfName("P");
    struct Case {
        const char* what;
        std::string events;
        std::vector<int> starts;
    };
    const Case cases[] = {
        {"Z", "10 key Z down\n11 key Z up\n", {11}},
        {"Return", "10 key Return down\n11 key Return up\n", {11}},
        {"jump key X", "10 key X down\n11 key X up\n", {11}},
        {"set 3 binding of button 1", "10 key W down\n11 key W up\n", {11}},
        // Up also starts, but the choice it makes blocks the start until it is released.
        {"Up only moves the choice", "10 key Up down\n30 key Up up\n", {}},
        {"Up then Z while Up held", "10 key Up down\n12 key Z down\n", {}},
        {"Up released, then Z", "10 key Up down\n12 key Up up\n20 key Z down\n", {21}},
        {"nothing pressed", "", {}},
        {"the pause control", "10 key P down\n11 key P up\n", {}},
    };
    for (const Case& c : cases) {
        ResetTitleScreen();
        PanelSlide = PanelSlideFull;
        Script(c.events);
        EXPECT_EQ(Play(0, 40), c.starts) << c.what;
    }

    // A start key held on after a game does not start the next one.
    ResetTitleScreen();
    Script("5 key Z down\n");
    EXPECT_EQ(Play(0, 40), std::vector<int>{6});
}

TEST_F(TitleScreenTest, TabBringsTheBarOutAndTheStartWaitsUntilItIsBack) {
    // Tab brings the options bar out over the title, and a start waits while it is out; once it
    // is nearly back in (offset below -250), a start input still held goes through.
    ResetEngineHooks();
    Hooks.runOptionsBar = DrawOptionsBar;
    struct Case {
        const char* what;
        std::string events;
        int barOpen;
        std::vector<int> starts;
    };
    const Case cases[] = {
        {"Tab, then Return while the bar is out",
         "5 key Tab down\n6 key Tab up\n10 key Return down\n",
         1,
         {}},
        {"Tab twice, then Z once it is back",
         "5 key Tab down\n6 key Tab up\n8 key Tab down\n9 key Tab up\n12 key Z down\n",
         0,
         {13}},
        {"Return held until the bar is back in",
         "5 key Tab down\n6 key Tab up\n12 key Return down\n20 key Tab down\n21 key Tab up\n",
         0,
         {29}},
        {"Return while Tab is held", "5 key Tab down\n10 key Return down\n", 1, {}},
        // Up and Down step the bar's display sizes; held as it goes back in they start nothing.
        {"Up held until the bar is back in",
         "5 key Tab down\n6 key Tab up\n12 key Up down\n20 key Tab down\n21 key Tab up\n",
         0,
         {}},
        {"Down held until the bar is back in, released, then Z",
         "5 key Tab down\n6 key Tab up\n12 key Down down\n20 key Tab down\n21 key Tab up\n"
         "34 key Down up\n36 key Z down\n",
         0,
         {37}},
    };
    for (const Case& c : cases) {
        ResetFrameCycle();
        ResetOptionsBar();
        ResetTitleScreen();
        PanelSlide = PanelSlideFull;
        Script(c.events);
        EXPECT_EQ(Play(0, 40, true), c.starts) << c.what;
        EXPECT_EQ(OptionsBarOpen, c.barOpen) << c.what;
    }
}

TEST_F(TitleScreenTest, AGameReturningWithStartAndEscapeHeldNeedsReleases) {
    // Z starts a game at frame 6 and Escape is pressed during it; both are held on the return.
    Script(
        "5 key Z down\n6 key Escape down\n50 key Z up\n50 key Escape up\n60 key Z down\n"
        "62 key Escape down\n");
    Play(0, 5);
    platform::PollInput(6);
    ASSERT_TRUE(TitleFrame());
    // The hand-off as the front-end loop does it, with the game itself skipped.
    LeaveFrontEnd();
    EXPECT_EQ(GamePhase, 1);
    BackToFrontEnd();
    TitleFrameFinish();
    EXPECT_EQ(GamePhase, 0);
    EXPECT_EQ(PanelSlide, 0);
    EXPECT_TRUE(EscapeLatch);

    // No new game and no quit while they are held; the panel slides in again from the start.
    for (int frame = 7; frame < 50; ++frame) {
        EXPECT_TRUE(Play(frame, frame).empty()) << frame;
        EXPECT_FALSE(FrontEndShouldQuit(platform::KeyDown(27))) << frame;
        EXPECT_EQ(PanelSlide, std::min(frame - 6, PanelSlideFull)) << frame;
    }
    // Released, then pressed again: Z starts the next game, Escape quits.
    EXPECT_EQ(Play(50, 61), std::vector<int>{61});
    EXPECT_FALSE(FrontEndShouldQuit(platform::KeyDown(27)));
    Play(62, 62);
    EXPECT_TRUE(FrontEndShouldQuit(platform::KeyDown(27)));
}

TEST_F(TitleScreenTest, LeavingStopsTheTitleTuneAndParksThePointer) {
    // Voice 1 playing a long sample, voice 2 too: only voice 1 is stopped.
    ASSERT_TRUE(WriteWave("long.wav", 5000));
    const platform::SoundHandle tune = platform::LoadSound("long.wav", 0);
    for (int slot : {1, 2}) {
        AudioChannels[slot] = platform::CueSound(tune, 0);
        platform::ResumeChannel(AudioChannels[slot]);
    }
    platform::ClearRecordedAudioCalls();
    LeaveFrontEnd();
    EXPECT_EQ(AudioChannels[1], 0);
    EXPECT_NE(AudioChannels[2], 0);
    EXPECT_EQ(MenuRates(), std::vector<float>{1.5f});
    EXPECT_EQ(platform::MouseXVirtual(), 800);
    EXPECT_EQ(platform::MouseYVirtual(), 600);

    // A voice that has finished is left in its slot.
    platform::SleepMs(6000);
    AudioChannels[1] = AudioChannels[2];
    LeaveFrontEnd();
    EXPECT_NE(AudioChannels[1], 0);
}

TEST_F(TitleScreenTest, MousePicksItemsOncePerClick) {
    // Settled at 800 x 600 the panel is 415 wide: items at x 92, y 400, 450, 500, 200 x 40.
    ASSERT_EQ(PanelWidth(ScreenWidth), 415);
    Script(
        "2 mouse 150 470\n3 button 1 down\n"    // Medium
        "6 mouse 150 520\n9 button 1 up\n"      // dragged onto Hard: still Medium
        "12 button 1 down\n13 button 1 up\n"    // clicked on Hard
        "16 mouse 150 549\n17 button 1 down\n"  // below the items: nothing
        "20 button 1 up\n21 mouse 500 400\n"    // right of the boxes: nothing
        "22 button 1 down\n23 button 1 up\n");
    Play(0, 5);
    EXPECT_EQ(Difficulty, 1);
    Play(6, 11);
    EXPECT_EQ(Difficulty, 1);
    Play(12, 30);
    EXPECT_EQ(Difficulty, 2);
    EXPECT_EQ(MenuRates(), (std::vector<float>{1, 1}));

    // While the items are still sliding in, their resting boxes are empty.
    ResetTitleScreen();
    Difficulty = 0;
    Script("0 mouse 150 470\n0 button 1 down\n");
    Play(0, 3);
    EXPECT_EQ(Difficulty, 0);

    // The high-score tab (F1 or a click on it) only clicks, once per press.
    ResetTitleScreen();
    PanelSlide = PanelSlideFull;
    platform::ClearRecordedAudioCalls();
    Script(
        "2 key F1 down\n10 key F1 up\n12 key F1 down\n13 key F1 up\n15 mouse 400 20\n"
        "16 button 1 down\n25 button 1 up\n");
    Play(0, 30);
    EXPECT_EQ(MenuRates(), (std::vector<float>{2, 2, 2}));
    EXPECT_EQ(Difficulty, 0);
}

TEST_F(TitleScreenTest, WhileTheBarIsOutTheTitleLeavesItsArrowsAndClicksToIt) {
    // The same presses and clicks that choose Hard, click the tab and start nothing, with the bar
    // out and with it back in.
    struct Case {
        int barOffset;
        int difficulty;
        std::vector<float> rates;
    };
    const Case cases[] = {{20, 2, {}}, {-251, 1, {0.95f, 1, 2}}};
    for (const Case& c : cases) {
        ResetTitleScreen();
        PanelSlide = PanelSlideFull;
        Difficulty = 2;
        BarOffset = c.barOffset;
        platform::ClearRecordedAudioCalls();
        Script(
            "2 key Up down\n3 key Up up\n5 mouse 150 470\n6 button 1 down\n7 button 1 up\n"
            "10 mouse 400 20\n11 button 1 down\n12 button 1 up\n");
        Play(0, 20);
        EXPECT_EQ(Difficulty, c.difficulty) << c.barOffset;
        EXPECT_EQ(MenuRates(), c.rates) << c.barOffset;
    }
}

TEST_F(TitleScreenTest, LayoutPromptAndNotice) {
    EXPECT_EQ(PanelWidth(899), 415);
    EXPECT_EQ(PanelWidth(900), 335);
    EXPECT_EQ(StartPrompt(KeyBindings[ControlButton1]), "Press Start (Z) To Begin");
    EXPECT_EQ(StartPrompt(13), "Press Start (Return) To Begin");
    // Unbound, the prompt names Return, which starts a game whatever the bindings.
    EXPECT_EQ(StartPrompt(0), "Press Start (Return) To Begin");
    EXPECT_EQ(TitleNotice.front(), ' ');
    EXPECT_EQ(TitleNotice.back(), ' ');

    // The notice moves 3 a frame and re-enters once its right end is past x = -20.
    EXPECT_EQ(NoticeX, VirtualWidth);
    Play(0, 0);
    EXPECT_EQ(NoticeX, VirtualWidth - 3);
    const int width = platform::TextWidth(TitleNotice);
    NoticeX = -width - 17;
    Play(1, 1);
    EXPECT_EQ(NoticeX, -width - 20);
    Play(2, 2);
    EXPECT_EQ(NoticeX, VirtualWidth);
}

// After a game the notice gains a line: where its replay was kept and how to send it, the
// command on the desktop, the page's button in the browser.
TEST_F(TitleScreenTest, TheNoticeTellsWhereTheLastGamesReplayIsAndHowToSendIt) {
    const std::string path = "/home/ann/.local/share/glowhop/Files/284/replays/x_easy_70.rpl";
    struct Case {
        std::string kept;
        bool canSend;
        std::vector<std::string> says, saysNot;
    };
    const Case cases[] = {
        {path, true,
         {"Your last game was kept as a replay: " + path,
          "glowhop --submit " + path + " --server URL --name YOUR-NAME"},
         {"this browser"}},
        {path, false, {"kept as a replay in this browser", "Send my last game on this page"},
         {path, "--submit"}},
    };
    EXPECT_EQ(KeptReplayNotice("", true), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.canSend ? "desktop" : "browser");
        const std::string notice = KeptReplayNotice(c.kept, c.canSend);
        for (const std::string& text : c.says) EXPECT_NE(notice.find(text), std::string::npos);
        for (const std::string& text : c.saysNot) EXPECT_EQ(notice.find(text), std::string::npos);
    }
}

}  // namespace
