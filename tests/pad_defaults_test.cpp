// A pad's default bindings: what a layout gives, when they are offered (a pad plugged in with set 2
// unbound, once), and how they reach the settings file. The pads are the input script's, with and
// without a "map" line; the SDL side of the layouts is in joystick_ports_test.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/debug_log.h"
#include "engine/folders.h"
#include "engine/frame.h"
#include "engine/hooks.h"
#include "engine/settings.h"
#include "input/controls.h"
#include "platform/input.h"
#include "test_support.h"

namespace {

using Bindings = std::vector<Binding>;

// A layout unlike the plain one: south is button 3, west button 0, the d-pad a hat.
const char* const TestMapping =
    "a:b3,b:b1,x:b0,y:b2,start:b9,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,leftx:a0,lefty:a1";

platform::PadLayout Parsed(const std::string& mapping) {
    platform::PadLayout layout;
    std::string error;
    EXPECT_TRUE(platform::ParsePadMapping(mapping, layout, error)) << mapping << ": " << error;
    return layout;
}

// Set 2 of TestMapping's pad in slot 1, and the stick in set 3.
const Bindings TestMappingSetTwo = {{20, 320}, {23, 323}, {25, 325}, {28, 328}, {30, 330},
                                    {31, 333}, {32, 331}, {33, 332}, {34, 339}};
const Bindings StickSetThree = {{40, 300}, {43, 302}, {45, 303}, {48, 301}};

Bindings Joined(Bindings a, const Bindings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(PadDefaultBindingsTest, EachKindOfLayoutGivesItsCodes) {
    struct Case {
        const char* what;
        int slot;
        platform::PadLayout layout;
        bool setThreeFree;
        Bindings expected;
    };
    const Case cases[] = {
        {"a hat d-pad", 1, Parsed(TestMapping), true, Joined(TestMappingSetTwo, StickSetThree)},
        {"set 3 taken: the stick stays out", 1, Parsed(TestMapping), false, TestMappingSetTwo},
        // The browser's standard mapping: the d-pad is four buttons.
        {"a d-pad of buttons, in slot 2",
         2,
         Parsed("a:b0,b:b1,x:b2,y:b3,start:b9,dpup:b12,dpdown:b13,dpleft:b14,dpright:b15,"
                "leftx:a0,lefty:a1"),
         true,
         {{20, 392},
          {23, 394},
          {25, 395},
          {28, 393},
          {30, 382},
          {31, 380},
          {32, 381},
          {33, 383},
          {34, 389},
          {40, 350},
          {43, 352},
          {45, 353},
          {48, 351}}},
        // Half axes as the mapping names them; U and V are kinds 6 to 9, a whole axis is split
        // up/left negative.
        {"a d-pad of axes",
         1,
         Parsed("a:b0,dpup:-a5,dpdown:+a5,dpleft:-a4,dpright:a4"),
         false,
         {{20, 308}, {23, 306}, {25, 307}, {28, 309}, {31, 330}}},
        {"inputs no code names are left out",
         1,
         Parsed("a:b20,x:b19,start:h1.1,dpup:a6,leftx:b4,lefty:a2"),
         true,
         {{30, 349}, {40, 304}, {48, 305}}},
        {"no mapping: the hat, buttons 0 and 2, the X and Y axes",
         3,
         platform::PadLayout(),
         true,
         {{20, 420},
          {23, 423},
          {25, 425},
          {28, 428},
          {30, 432},
          {31, 430},
          {40, 400},
          {43, 402},
          {45, 403},
          {48, 401}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PadDefaultBindings(c.slot, c.layout, c.setThreeFree), c.expected) << c.what;
    }
}

TEST(PadMappingTest, MappingsParseAsSdlWritesThem) {
    struct Case {
        const char* text;
        const char* error;  // empty: parses
    };
    const Case cases[] = {
        {"a:b0", ""},
        // A whole line: its id and name are no fields; fields the game does not use are skipped.
        {"03000000de280000ff11000001000000,Pad, Name,a:b1,guide:b8,platform:Linux,", ""},
        {"leftx:a0~,dpup:+a1", ""},
        {"a:b", "the mapping's 'a' must be bN, aN, +aN, -aN or hN.M, not 'b'"},
        {"dpup:h0.3", "the mapping's 'dpup' must be bN, aN, +aN, -aN or hN.M, not 'h0.3'"},
        {"start:-b9", "the mapping's 'start' must be bN, aN, +aN, -aN or hN.M, not '-b9'"},
        {"Just a name", "no field NAME:INPUT in the mapping 'Just a name'"},
    };
    for (const Case& c : cases) {
        platform::PadLayout layout;
        std::string error;
        EXPECT_EQ(platform::ParsePadMapping(c.text, layout, error), c.error[0] == '\0') << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    const platform::PadLayout layout = Parsed("x,y,a:b1,dpleft:h0.8,lefty:-a1~");
    EXPECT_TRUE(layout.mapped);
    EXPECT_EQ(layout.south.kind, platform::PadInput::Button);
    EXPECT_EQ(layout.south.index, 1);
    EXPECT_EQ(layout.left.kind, platform::PadInput::Hat);
    EXPECT_EQ(layout.left.hatMask, 8);
    EXPECT_EQ(layout.stickY.sign, -1);
    EXPECT_EQ(layout.east.kind, platform::PadInput::None);
}

// Whole runs of the controls through an input script, with the log and the settings file in a
// folder of their own.
class PadDefaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UseHeadlessDisplay(800, 600);
        folder = MakeTempFolder("pad_defaults");
        PlayerFilesFolder = folder + "/";
        ResetEngineHooks();
        Hooks.readControlsLine = ReadControlsLine;
        Hooks.writeControlsLines = WriteControlsLines;
        ResetSettings();
        SetDefaultBindings();
        Messages.clear();
        OpenDebugLog();
    }
    void TearDown() override {
        CloseDebugLog();
        platform::FlushInput();
        Messages.clear();
        ResetSettings();
        ResetControls();
        ResetFolders();
        ResetEngineHooks();
        RemoveTree(folder);
    }
    // A start-up as the game makes it: frame 0's events, the calibration, the settings file, the
    // defaults for the pads there now.
    void Start(const std::string& events) {
        platform::FlushInput();
        std::ofstream(folder + "/input.txt") << events;
        std::string error;
        ASSERT_TRUE(platform::LoadInputScript(folder + "/input.txt", KeyCodeOfName, error))
            << error;
        platform::PollInput(0);
        CalibrateJoysticks();
        ReadSettings();
        OfferPadDefaultsAtStart();
    }
    void RunTo(int frame) {
        for (; next <= frame; ++next) {
            platform::PollInput(next);
            UpdateJoystickSlots();
        }
    }
    static Bindings SetsTwoAndThree() {
        Bindings bound;
        for (int index = 20; index < 60; ++index) {
            if (KeyBindings[index] != 0) bound.push_back({index, KeyBindings[index]});
        }
        return bound;
    }
    std::string Log() {
        FlushDebugLog();
        std::ifstream in(folder + "/Debug.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string folder;
    int next = 1;
};

TEST_F(PadDefaultsTest, APadWithAMappingGetsItsLayoutAndJumpFollowsItsSouthButton) {
    Start(std::string("50 joy 1 map ") + TestMapping +
          "\n50 joy 1 plug Mapped Pad\n"
          "60 joy 1 button 3 down\n70 joy 1 button 3 up\n70 joy 1 button 0 down\n");
    EXPECT_EQ(SetsTwoAndThree(), Bindings{});
    RunTo(50);
    EXPECT_EQ(SetsTwoAndThree(), Joined(TestMappingSetTwo, StickSetThree));
    EXPECT_EQ(Settings[SettingPadDefaults], 1);
    EXPECT_FALSE(ControlDown(ControlButton2));
    RunTo(60);
    EXPECT_TRUE(ControlDown(ControlButton2));
    EXPECT_FALSE(ControlDown(ControlButton1));
    RunTo(70);
    EXPECT_FALSE(ControlDown(ControlButton2));
    EXPECT_TRUE(ControlDown(ControlButton1));
    // The keyboard's set is as it was.
    EXPECT_EQ(KeyBindings[ControlButton2], 88);
    EXPECT_EQ(Log().find("has no mapping"), std::string::npos);
}

TEST_F(PadDefaultsTest, APadWithoutAMappingGetsThePlainLayoutAndALogLine) {
    Start("20 joy 2 plug Plain Pad\n30 joy 2 button 0 down\n40 joy 2 hat 0.75\n");
    RunTo(20);
    EXPECT_EQ(SetsTwoAndThree(), (Bindings{{20, 370},
                                           {23, 373},
                                           {25, 375},
                                           {28, 378},
                                           {30, 382},
                                           {31, 380},
                                           {40, 350},
                                           {43, 352},
                                           {45, 353},
                                           {48, 351}}));
    EXPECT_NE(Log().find("Joystick 2 has no mapping (Plain Pad)"), std::string::npos) << Log();
    RunTo(40);
    EXPECT_TRUE(ControlDown(ControlButton2));
    EXPECT_TRUE(ControlDown(ControlLeft));
}

TEST_F(PadDefaultsTest, PadsThereAtStartGetThemBeforeAnythingElseHappens) {
    // A map line alone names a slot that holds a pad from the start.
    Start(std::string("0 joy 1 map ") + TestMapping + "\n");
    EXPECT_TRUE(Joysticks[1].connected);
    EXPECT_EQ(SetsTwoAndThree(), Joined(TestMappingSetTwo, StickSetThree));
    EXPECT_TRUE(Messages.empty());
}

TEST_F(PadDefaultsTest, ThePlayersBindingsAndAnEarlierOfferAreNeverOverwritten) {
    struct Case {
        const char* what;
        std::vector<std::string> setup;  // Setup.ini's lines
        Bindings expected;
    };
    const Case cases[] = {
        {"one binding in set 2", {"Key=33,86"}, {{33, 86}}},
        {"set 3 taken: only set 2", {"Key=45,68"}, Joined(TestMappingSetTwo, {{45, 68}})},
        {"offered before, set 2 cleared since", {"[Nice]", "PadDefaults = 1"}, {}},
    };
    for (const Case& c : cases) {
        ResetSettings();
        SetDefaultBindings();
        next = 1;
        std::ofstream setup(folder + "/Setup.ini");
        for (const std::string& line : c.setup) setup << line << "\r\n";
        setup.close();
        Start(std::string("5 joy 1 map ") + TestMapping + "\n5 joy 1 plug Pad\n");
        RunTo(5);
        EXPECT_EQ(SetsTwoAndThree(), c.expected) << c.what;
    }
}

TEST_F(PadDefaultsTest, ASecondPadAndAPadComingBackChangeNothing) {
    Start(std::string("0 joy 3 map ") + TestMapping + "\n" +
          "10 joy 2 plug Second Pad\n20 joy 3 unplug\n30 joy 3 plug Scripted Pad 3\n");
    const Bindings first = SetsTwoAndThree();
    ASSERT_EQ(first.size(), 13u);
    EXPECT_EQ(first[0], (Binding{20, 420}));
    RunTo(30);
    EXPECT_TRUE(Joysticks[2].connected && Joysticks[3].connected);
    EXPECT_EQ(SetsTwoAndThree(), first);
}

TEST_F(PadDefaultsTest, TheDefaultsAreWrittenToTheSettingsFileAndReadBackUnchanged) {
    Start(std::string("0 joy 1 map ") + TestMapping + "\n");
    WriteSettings();
    std::ifstream in(folder + "/Setup.ini");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("PadDefaults = 1"));
    EXPECT_TRUE(has("Key=31,333"));
    EXPECT_TRUE(has("Key=34,339"));
    EXPECT_TRUE(has("Key=48,301"));
    const std::vector<int> written(KeyBindings, KeyBindings + 101);

    // The next start: no pad now, everything read back as it was.
    ResetSettings();
    SetDefaultBindings();
    Start("");
    EXPECT_EQ(std::vector<int>(KeyBindings, KeyBindings + 101), written);
    EXPECT_EQ(Settings[SettingPadDefaults], 1);
}

}  // namespace
