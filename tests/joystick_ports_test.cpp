// The real back end's joystick ports, driven by SDL's virtual pads under the dummy video driver:
// which port a pad takes as pads come and go, and what the controls make of it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/frame.h"
#include "input/controls.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

using Change = std::pair<int, bool>;  // port, plugged
using Changes = std::vector<Change>;
using Names = std::vector<std::string>;  // by port 0..3, empty for an empty port

class JoystickPortsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        // A pad really plugged into this machine would take ports the cases count on.
        if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a joystick is plugged into this machine";
        Messages.clear();
    }
    void TearDown() override {
        for (int index = SDL_NumJoysticks() - 1; index >= 0; --index) {
            if (SDL_JoystickIsVirtual(index)) SDL_JoystickDetachVirtual(index);
        }
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        Messages.clear();
        // Back to the headless back end the other suites expect.
        platform::Options options;
        options.backend = platform::Backend::Headless;
        std::string error;
        ASSERT_TRUE(platform::Init(options, error)) << error;
    }
    void StartRealBackEnd() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        platform::Options options;
        options.backend = platform::Backend::Real;
        std::string error;
        ASSERT_TRUE(platform::Init(options, error)) << error;
    }
    // Pads of one model share a product number; the name tells them apart in the checks.
    void Attach(const std::string& name, Uint16 product) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = 6;
        desc.nbuttons = 12;
        desc.nhats = 1;
        desc.vendor_id = 0x1209;
        desc.product_id = product;
        desc.name = name.c_str();
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        pads[name] = SDL_JoystickGetDeviceInstanceID(index);
    }
    void Detach(const std::string& name) {
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            if (SDL_JoystickGetDeviceInstanceID(index) == pads[name]) {
                ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
                return;
            }
        }
        FAIL() << name << " is not attached";
    }
    Changes TakeChanges() {
        Changes changes;
        int port = 0;
        bool plugged = false;
        while (platform::NextJoystickChange(port, plugged)) changes.push_back({port, plugged});
        return changes;
    }
    Names PortNames() {
        Names names;
        for (int port = 0; port < 4; ++port) names.push_back(platform::JoystickName(port));
        return names;
    }
    std::map<std::string, SDL_JoystickID> pads;
    int frame = 1;
};

TEST_F(JoystickPortsTest, PadsKeepTheirPortsAndComeBackToThem) {
    StartRealBackEnd();
    struct Step {
        const char* pad;  // attached, or detached when `attach` is false
        Uint16 product;
        bool attach;
        Changes changes;
        Names names;
    };
    const Step steps[] = {
        {"A", 1, true, {{0, true}}, {"A", "", "", ""}},
        {"B", 2, true, {{1, true}}, {"A", "B", "", ""}},
        {"C", 3, true, {{2, true}}, {"A", "B", "C", ""}},
        {"B", 2, false, {{1, false}}, {"A", "", "C", ""}},
        // A new pad keeps off the port B had while another is free.
        {"D", 4, true, {{3, true}}, {"A", "", "C", "D"}},
        {"B", 2, true, {{1, true}}, {"A", "B", "C", "D"}},
        // A fifth pad waits for a free port, and gets the first that comes free.
        {"E", 5, true, {}, {"A", "B", "C", "D"}},
        {"A", 1, false, {{0, false}, {0, true}}, {"E", "B", "C", "D"}},
        {"C", 3, false, {{2, false}}, {"E", "B", "", "D"}},
        // A's port went to E: with only C's port free, A takes that.
        {"A", 1, true, {{2, true}}, {"E", "B", "A", "D"}},
        {"D", 4, false, {{3, false}}, {"E", "B", "A", ""}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.attach ? "attach " : "detach ") + step.pad);
        if (step.attach) {
            Attach(step.pad, step.product);
        } else {
            Detach(step.pad);
        }
        platform::PollInput(frame++);
        EXPECT_EQ(TakeChanges(), step.changes);
        EXPECT_EQ(PortNames(), step.names);
    }
    EXPECT_EQ(platform::JoystickCount(), 3);

    // Readings come from the pad in the port; an empty port reads as nothing.
    SDL_Joystick* b = SDL_JoystickFromInstanceID(pads["B"]);
    ASSERT_NE(b, nullptr);
    SDL_JoystickSetVirtualButton(b, 3, 1);
    SDL_JoystickSetVirtualAxis(b, 0, -32768);
    SDL_JoystickSetVirtualHat(b, 0, SDL_HAT_LEFT);
    platform::PollInput(frame++);
    EXPECT_TRUE(platform::JoystickButtonDown(1, 3));
    EXPECT_FLOAT_EQ(platform::JoystickAxis(1, 0), -1.0f);
    EXPECT_FLOAT_EQ(platform::JoystickHat(1), 0.75f);
    EXPECT_EQ(platform::JoystickButtons(1), 12);
    EXPECT_FALSE(platform::JoystickConnected(3));
    EXPECT_FALSE(platform::JoystickButtonDown(3, 3));
    EXPECT_EQ(platform::JoystickAxis(3, 0), 0.0f);
    EXPECT_EQ(platform::JoystickHat(3), -1.0f);
    EXPECT_EQ(platform::JoystickButtons(3), 0);
}

TEST_F(JoystickPortsTest, PadsFoundAtStartAreCalibratedOnceAndChangesSurviveAFlush) {
    Attach("Early Pad", 1);
    StartRealBackEnd();
    CalibrateJoysticks();
    EXPECT_TRUE(Joysticks[1].connected && Joysticks[1].present);
    EXPECT_EQ(Joysticks[1].name, "Early Pad");
    // SDL's own word that the pad is there arrives now: the pad is open already.
    platform::PollInput(frame++);
    UpdateJoystickSlots();
    EXPECT_TRUE(Messages.empty());
    EXPECT_TRUE(platform::JoystickConnected(0));
    EXPECT_FALSE(platform::JoystickConnected(1));

    // Dropping the keys held must not drop a pad plugged in meanwhile.
    Attach("Late Pad", 2);
    platform::FlushInput();
    platform::PollInput(frame++);
    UpdateJoystickSlots();
    EXPECT_TRUE(Joysticks[2].connected && Joysticks[2].present);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].txt, "Joystick connected: Late Pad");

    Messages.clear();
    Detach("Early Pad");
    platform::PollInput(frame++);
    UpdateJoystickSlots();
    EXPECT_FALSE(Joysticks[1].connected);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].txt, "Joystick removed: Early Pad");
}

}  // namespace
