#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "input/controls.h"
#include "platform/input.h"
#include "test_support.h"

namespace {

// Input comes from a script as in a headless run: the events of frame 0 are applied at once.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseHeadlessDisplay(800, 600);
        folder = MakeTempFolder("controls");
        SetDefaultBindings();
    }
    void TearDown() override {
        platform::FlushInput();
        RemoveTree(folder);
    }
    void Hold(const std::string& events) {
        platform::FlushInput();
        const std::string path = folder + "/input.txt";
        std::ofstream(path) << events;
        std::string error;
        ASSERT_TRUE(platform::LoadInputScript(path, KeyCodeOfName, error)) << error;
        platform::PollInput(0);
        CalibrateJoysticks();
    }
    std::string folder;
};

TEST_F(ControlsTest, DefaultsAndAJoystickBinding) {
    Hold("0 key X down\n");
    EXPECT_TRUE(ControlDown(ControlButton2));
    EXPECT_FALSE(ControlDown(ControlUp));
    Hold("0 key Up down\n");
    EXPECT_TRUE(ControlDown(ControlUp));
    EXPECT_FALSE(ControlDown(ControlButton2));

    // Set 2's jump on pad 1 button 0: either the key or the button holds the control.
    KeyBindings[BindingSetSize + ControlButton2] = 330;
    Hold("0 joy 1 button 0 down\n");
    EXPECT_TRUE(ControlDown(ControlButton2));
    Hold("0 joy 1 button 1 down\n");
    EXPECT_FALSE(ControlDown(ControlButton2));
    EXPECT_FALSE(ControlDown(99));
}

TEST_F(ControlsTest, AxesAndHatsAgainstTheirRestValues) {
    struct Case {
        const char* events;
        int code;
        bool held;
    };
    // Calibration happens with the script's frame-0 state: the axis rests at 0, the hat centred,
    // then frame 1 moves them.
    const Case cases[] = {
        {"1 joy 1 axis X -0.35\n", 302, true},
        {"1 joy 1 axis X -0.3\n", 302, false},
        {"1 joy 1 axis X 0.35\n", 303, true},
        {"1 joy 1 axis Y 0.9\n", 301, true},
        {"1 joy 1 axis R -0.5\n", 310, true},
        {"1 joy 1 axis U 0.5\n", 307, true},
        {"1 joy 1 hat 0.95\n", 320, true},
        {"1 joy 1 hat 0.35\n", 325, true},
        {"1 joy 1 hat 0.35\n", 328, true},
        {"1 joy 1 hat 0.35\n", 323, false},
        {"1 joy 1 hat -1\n", 320, false},
        {"1 joy 2 hat 0\n", 370, true},
        {"1 joy 1 hat 0\n", 370, false},  // pad 2 is not there
        {"1 joy 1 hat 0\n", 312, false},  // a kind that means nothing
    };
    for (const Case& c : cases) {
        Hold(std::string("0 joy 1 hat -1\n0 joy 2 hat -1\n") + c.events);
        platform::PollInput(1);
        EXPECT_EQ(InputHeld(c.code), c.held) << c.events << " code " << c.code;
    }
    // A stick held off-centre at start-up moves its rest value.
    Hold("0 joy 1 axis X -0.5\n1 joy 1 axis X -0.7\n");
    platform::PollInput(1);
    EXPECT_FALSE(InputHeld(302));
    // A hat that is not centred at start-up never reports directions.
    Hold("0 joy 1 hat 0.5\n");
    EXPECT_FALSE(InputHeld(328));
}

TEST_F(ControlsTest, CaptureTakesTheFirstHeldInput) {
    struct Case {
        const char* events;
        int code;
    };
    const Case cases[] = {
        {"0 key A down\n0 key Z down\n", 65},
        {"0 key F12 down\n0 key A down\n", 0},
        {"0 key F11 down\n", 0},
        {"", 0},
        {"0 joy 1 hat -1\n0 joy 1 button 4 down\n", 334},
        {"0 joy 1 hat -1\n1 joy 1 hat 0.75\n", 323},
        {"0 joy 1 hat -1\n1 joy 1 axis Y 0.8\n1 joy 1 button 2 down\n", 301},
    };
    for (const Case& c : cases) {
        Hold(c.events);
        platform::PollInput(1);
        EXPECT_EQ(CaptureInput(), c.code) << c.events;
    }
}

}  // namespace
