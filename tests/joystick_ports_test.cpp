// The real back end's joystick ports, driven by SDL's virtual pads under the dummy video driver:
// which port a pad takes as pads come and go, and what the controls make of it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/frame.h"
#include "engine/settings.h"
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
    // Pads of one model share a product number; the name tells them apart in the checks. SDL
    // makes up a mapping for a virtual pad of the game-controller type; one of no type has none
    // unless it is given one.
    void Attach(const std::string& name, Uint16 product,
                SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = type;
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
    // The id SDL gives a pad of this name and product, as a mapping line begins with it.
    std::string GuidOf(const std::string& name, Uint16 product) {
        Attach(name, product, SDL_JOYSTICK_TYPE_UNKNOWN);
        char text[64] = "";
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            if (SDL_JoystickGetDeviceInstanceID(index) == pads[name]) {
                SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), text, sizeof text);
            }
        }
        Detach(name);
        return text;
    }
    std::map<std::string, SDL_JoystickID> pads;
    int frame = 1;
};

// The raw numbers a layout names, one text per input, for comparing layouts at a glance.
std::vector<std::string> Inputs(const platform::PadLayout& layout) {
    std::vector<std::string> texts;
    for (const platform::PadInput* input :
         {&layout.south, &layout.east, &layout.west, &layout.north, &layout.start, &layout.up,
          &layout.down, &layout.left, &layout.right, &layout.stickX, &layout.stickY}) {
        switch (input->kind) {
            case platform::PadInput::Button:
                texts.push_back("b" + std::to_string(input->index));
                break;
            case platform::PadInput::Axis:
                texts.push_back("a" + std::to_string(input->index));
                break;
            case platform::PadInput::Hat:
                texts.push_back("h" + std::to_string(input->index) + "." +
                                std::to_string(input->hatMask));
                break;
            case platform::PadInput::None: texts.push_back("-"); break;
        }
    }
    return texts;
}

const char* const Fields =
    "a:b3,b:b1,x:b0,y:b2,start:b9,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,leftx:a0,lefty:"
    "a1,";
const std::vector<std::string> FieldsLayout = {"b3",   "b1",   "b0",   "b2", "b9", "h0.1",
                                               "h0.4", "h0.8", "h0.2", "a0", "a1"};

TEST_F(JoystickPortsTest, LayoutsComeFromSdlsMappingsTheirOwnAddedOrFromAFile) {
    // SDL knows the common pads from the start.
    const std::string fileGuid = GuidOf("Filed Pad", 21), addedGuid = GuidOf("Added Pad", 22);
    StartRealBackEnd();
    EXPECT_GT(platform::PadMappingCount(), 100);

    Attach("Made Up", 20);
    Attach("Filed Pad", 21, SDL_JOYSTICK_TYPE_UNKNOWN);
    Attach("Added Pad", 22, SDL_JOYSTICK_TYPE_UNKNOWN);
    platform::PollInput(frame++);
    // SDL's own mapping of a virtual pad: buttons in SDL's order, the d-pad's first button last.
    EXPECT_EQ(
        Inputs(platform::JoystickLayout(0)),
        (std::vector<std::string>{"b0", "b1", "b2", "b3", "b6", "b11", "-", "-", "-", "a0", "a1"}));
    EXPECT_FALSE(platform::JoystickLayout(1).mapped);
    EXPECT_FALSE(platform::JoystickLayout(4).mapped);

    // A file's lines (SDL takes a line's last field only with a comma after it); one for a pad that
    // is not there is taken all the same.
    const std::string folder = MakeTempFolder("pad_mappings");
    std::ofstream(folder + "/gamecontrollerdb.txt")
        << "# pads\n"
        << fileGuid << ",Filed Pad," << Fields << ",platform:Linux,\n"
        << "03000000aaaa0000bbbb000000000000,Elsewhere,a:b0,platform:Linux,\n";
    const int before = platform::PadMappingCount();
    EXPECT_EQ(platform::AddPadMappings(folder + "/gamecontrollerdb.txt"), 2);
    EXPECT_EQ(platform::PadMappingCount(), before + 2);
    EXPECT_EQ(platform::AddPadMappings(folder + "/missing.txt"), -1);
    RemoveTree(folder);
    const platform::PadLayout filed = platform::JoystickLayout(1);
    EXPECT_TRUE(filed.mapped);
    EXPECT_EQ(Inputs(filed), FieldsLayout);

    ASSERT_EQ(
        SDL_GameControllerAddMapping(
            (addedGuid + ",Added Pad,a:b1,dpup:-a1,dpdown:+a1," + "leftx:a3,lefty:a4,").c_str()),
        1)
        << SDL_GetError();
    EXPECT_EQ(
        Inputs(platform::JoystickLayout(2)),
        (std::vector<std::string>{"b1", "-", "-", "-", "-", "a1", "a1", "-", "-", "a3", "a4"}));
}

TEST_F(JoystickPortsTest, TheEnvironmentsMappingsAreSdlsToo) {
    const std::string guid = GuidOf("Env Pad", 23);
    // SDL reads the variable as its joysticks start up (the suites before may have started them
    // more than once).
    SDL_Quit();
    ASSERT_EQ(setenv("SDL_GAMECONTROLLERCONFIG", (guid + ",Env Pad," + Fields).c_str(), 1), 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    StartRealBackEnd();
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    Attach("Env Pad", 23, SDL_JOYSTICK_TYPE_UNKNOWN);
    platform::PollInput(frame++);
    EXPECT_EQ(Inputs(platform::JoystickLayout(0)), FieldsLayout);
}

TEST_F(JoystickPortsTest, AMappedPadPlayedThroughItsDefaults) {
    const std::string guid = GuidOf("Known Pad", 24);
    Attach("Known Pad", 24, SDL_JOYSTICK_TYPE_UNKNOWN);
    StartRealBackEnd();
    ASSERT_EQ(SDL_GameControllerAddMapping((guid + ",Known Pad," + Fields).c_str()), 1);
    ResetSettings();
    SetDefaultBindings();
    CalibrateJoysticks();
    OfferPadDefaultsAtStart();
    EXPECT_EQ(KeyBindings[BindingSetSize + ControlButton2], 333);
    EXPECT_EQ(KeyBindings[BindingSetSize + ControlPause], 339);
    EXPECT_EQ(KeyBindings[2 * BindingSetSize + ControlLeft], 302);

    SDL_Joystick* pad = SDL_JoystickFromInstanceID(pads["Known Pad"]);
    ASSERT_NE(pad, nullptr);
    SDL_JoystickSetVirtualButton(pad, 3, 1);
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_LEFT);
    platform::PollInput(frame++);
    EXPECT_TRUE(ControlDown(ControlButton2));
    EXPECT_TRUE(ControlDown(ControlLeft));
    EXPECT_FALSE(ControlDown(ControlButton1));
    SDL_JoystickSetVirtualButton(pad, 9, 1);
    platform::PollInput(frame++);
    EXPECT_TRUE(ControlDown(ControlPause));
    ResetSettings();
    SetDefaultBindings();
}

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
