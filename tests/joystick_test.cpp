// Joysticks plugged in and pulled out while the game runs, through the input script's plug and
// unplug lines and the controls' slots.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/frame.h"
#include "input/controls.h"
#include "platform/input.h"
#include "test_support.h"

namespace {

class JoystickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UseHeadlessDisplay(800, 600);
        folder = MakeTempFolder("joystick");
        path = folder + "/input.txt";
        SetDefaultBindings();
        Messages.clear();
    }
    void TearDown() override {
        platform::FlushInput();
        Messages.clear();
        RemoveTree(folder);
    }
    bool Load(const std::string& events, std::string& error) {
        std::ofstream(path) << events;
        return platform::LoadInputScript(path, KeyCodeOfName, error);
    }
    // Starts a run as the game does: frame 0's events, then the start-up calibration.
    void Start(const std::string& events) {
        platform::FlushInput();
        std::string error;
        ASSERT_TRUE(Load(events, error)) << error;
        platform::PollInput(0);
        CalibrateJoysticks();
    }
    // The frame end's input step for every frame up to `frame`.
    void RunTo(int frame) {
        for (; next <= frame; ++next) {
            platform::PollInput(next);
            UpdateJoystickSlots();
        }
    }
    std::vector<std::string> TakeMessages() {
        std::vector<std::string> texts;
        for (const ment& message : Messages) texts.push_back(message.txt);
        Messages.clear();
        return texts;
    }
    std::string folder, path;
    int next = 1;
};

using Texts = std::vector<std::string>;

TEST_F(JoystickTest, PlugAndUnplugLinesMustFitTheSlotAtTheirFrame) {
    struct Case {
        const char* script;
        const char* problem;  // empty: the script loads
    };
    const Case cases[] = {
        {"5 joy 1 button 0 down\n10 joy 1 plug Pad\n", ":2: joystick slot 1 at frame 10 already"},
        {"10 joy 2 plug A\n20 joy 2 plug B\n", ":2: joystick slot 2 at frame 20 already holds"},
        {"10 joy 1 unplug\n20 joy 1 unplug\n", ":2: joystick slot 1 at frame 20 holds no pad"},
        {"10 joy 4 plug P\n20 joy 4 unplug\n30 joy 4 button 1 down\n",
         ":3: joystick slot 4 at frame 30 holds no pad: plug one in first"},
        // Checked in the order the events happen, not the order of the lines.
        {"40 joy 3 plug B\n20 joy 3 plug A\n", ":1: joystick slot 3 at frame 40 already"},
        {"30 joy 3 unplug\n20 joy 3 plug A\n", ""},
        {"1 joy 1 unplug\n2 joy 1 plug Back Again\n3 joy 1 unplug\n", ""},
        {"10 joy 1 plug\n", ":1: missing words: expected FRAME joy SLOT plug NAME"},
        {"10 joy 1 plug   # a comment is no name\n", ":1: missing words"},
        {"10 joy 1 unplug now\n", ":1: extra word 'now'"},
        {"10 joy 1 yank\n", ":1: unknown joystick input 'yank'"},
        // A map fits an empty slot (for the next pad) as well as a taken one.
        {"5 joy 2 map a:b0\n10 joy 2 plug P\n20 joy 2 map a:b1\n", ""},
        {"5 joy 2 map a:b0\n6 joy 2 button 1 down\n10 joy 2 plug P\n",
         ":3: joystick slot 2 at frame 10 already holds a pad"},
        {"10 joy 1 map\n", ":1: missing words: expected FRAME joy SLOT map MAPPING"},
        {"10 joy 1 map # no mapping\n", ":1: missing words: expected FRAME joy SLOT map MAPPING"},
        {"10 joy 1 map a:b0,dpup:x1\n",
         ":1: the mapping's 'dpup' must be bN, aN, +aN, -aN or hN.M, not 'x1'"},
    };
    for (const Case& c : cases) {
        std::string error;
        const bool loaded = Load(c.script, error);
        const std::string problem = c.problem;
        EXPECT_EQ(loaded, problem.empty()) << c.script << error;
        if (!problem.empty()) {
            EXPECT_EQ(error.find(path + problem), 0u) << c.script << error;
        }
    }
}

// A pad plugged in mid-run in slot 1, bound as set 2's jump by its button 0, next to a pad the
// script holds from the start in slot 3.
TEST_F(JoystickTest, PadPluggedInMidRunComesAndGoesWithItsSlot) {
    KeyBindings[BindingSetSize + ControlButton2] = 330;
    Start(
        "0 joy 3 hat -1\n"
        "10 joy 1 plug   Retro  Pad   \n"
        "12 joy 1 button 0 down\n"
        "20 joy 1 unplug\n"
        "30 joy 1 plug Retro  Pad\n"
        "32 joy 1 button 0 down\n");
    EXPECT_FALSE(Joysticks[1].connected);
    EXPECT_FALSE(ControlDown(ControlButton2));
    EXPECT_TRUE(Joysticks[3].present && Joysticks[3].connected);
    EXPECT_EQ(Joysticks[3].name, "Scripted Pad 3");
    EXPECT_EQ(JoystickCount, 3);

    RunTo(9);
    EXPECT_FALSE(Joysticks[1].connected);
    EXPECT_EQ(TakeMessages(), Texts{});
    RunTo(10);
    EXPECT_TRUE(Joysticks[1].connected && Joysticks[1].present);
    EXPECT_EQ(Joysticks[1].name, "Retro  Pad");
    EXPECT_EQ(TakeMessages(), Texts{"Joystick connected: Retro  Pad"});
    EXPECT_FALSE(ControlDown(ControlButton2));
    RunTo(12);
    EXPECT_TRUE(ControlDown(ControlButton2));
    // The player's switch: off, a plugged-in pad holds nothing.
    Joysticks[1].present = false;
    EXPECT_FALSE(ControlDown(ControlButton2));
    Joysticks[1].present = true;

    RunTo(20);
    EXPECT_FALSE(Joysticks[1].connected);
    EXPECT_FALSE(ControlDown(ControlButton2));
    EXPECT_EQ(CaptureInput(), 0);
    EXPECT_EQ(TakeMessages(), Texts{"Joystick removed: Retro  Pad"});
    EXPECT_EQ(KeyBindings[BindingSetSize + ControlButton2], 330);

    // Switched off while away, the pad comes back switched off, with its button let go.
    Joysticks[1].present = false;
    RunTo(30);
    EXPECT_TRUE(Joysticks[1].connected);
    EXPECT_FALSE(Joysticks[1].present);
    EXPECT_FALSE(platform::JoystickButtonDown(0, 0));
    EXPECT_EQ(TakeMessages(), Texts{"Joystick connected: Retro  Pad"});
    RunTo(32);
    EXPECT_FALSE(ControlDown(ControlButton2));
    Joysticks[1].present = true;
    EXPECT_TRUE(ControlDown(ControlButton2));
    EXPECT_EQ(CaptureInput(), 330);

    EXPECT_TRUE(Joysticks[3].present && Joysticks[3].connected);
    EXPECT_EQ(JoystickCount, 3);
}

TEST_F(JoystickTest, APadIsCalibratedAsItComesIn) {
    // The stick is off-centre in the frame the pad comes in: that is its rest from then on.
    Start(
        "5 joy 2 plug Stick\n5 joy 2 axis X -0.5\n"
        "6 joy 2 axis X -0.7\n"
        "7 joy 2 axis X -0.9\n");
    RunTo(6);
    EXPECT_FLOAT_EQ(Joysticks[2].rest[0], -0.5f);
    EXPECT_FALSE(InputHeld(352));
    RunTo(7);
    EXPECT_TRUE(InputHeld(352));
    EXPECT_TRUE(Joysticks[2].hasHat);
    EXPECT_FALSE(Joysticks[1].connected);
}

TEST_F(JoystickTest, PadsAtStartAreNoNewsAndQuickVisitsGoUnseen) {
    // A pad plugged in at frame 0 is there when the game calibrates; one plugged in and out
    // within a frame never was.
    Start("0 joy 4 plug Early\n8 joy 2 plug Fleeting\n8 joy 2 unplug\n");
    EXPECT_TRUE(Joysticks[4].connected && Joysticks[4].present);
    EXPECT_EQ(Joysticks[4].name, "Early");
    RunTo(10);
    EXPECT_EQ(TakeMessages(), Texts{});
    EXPECT_FALSE(Joysticks[2].connected || Joysticks[2].used);
    EXPECT_EQ(JoystickCount, 4);
}

}  // namespace
