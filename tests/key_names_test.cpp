#include <gtest/gtest.h>

#include <string>

#include "input/controls.h"

namespace {

TEST(KeyNamesTest, NamesFromTheTable) {
    struct Case {
        int code;
        const char* name;
    };
    const Case cases[] = {
        {1, "Left Mousebutton"},
        {3, "Middle Mousebutton"},
        {8, "Backspace"},
        {13, "Return"},
        {32, "Space"},
        {33, "Page Up"},
        {37, "Left"},
        {38, "Up"},
        {46, "Delete"},
        {48, "0"},
        {57, "9"},
        {65, "A"},
        {90, "Z"},
        {91, "Sys Left"},
        {92, "Sys Right"},
        {96, "0"},  // keypad digits share the main digits' names
        {101, "5"},
        {105, "9"},
        {106, "*"},
        {109, "-"},
        {111, "/"},
        {112, "F1"},
        {121, "F10"},
        {123, "F12"},
        {144, "NumLock"},
        {160, "LShift"},
        {165, "RAlt"},
        {174, "Volume Down"},
        {175, "Volume Up"},
        {186, ";"},
        {189, "-"},
        {192, "'"},
        {219, "["},
        {220, "\\"},
        {222, "#"},
        {223, "`"},
        {226, "\\"},
        // Joystick inputs are named by kind alone.
        {300, "Y-"},
        {303, "X+"},
        {311, "R+"},
        {320, "Up"},
        {323, "Left"},
        {325, "Right"},
        {328, "Down"},
        {330, "0"},
        {345, "15"},
        {499, "19"},
        {312, "-18"},  // a kind with no input still gets a name
        // Codes with no key of their own fall through to the same rule.
        {0, "Y-"},
        {10, "R-"},
        {93, "13"},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyName(c.code), c.name) << "code " << c.code;
}

TEST(KeyNamesTest, CodeOfNameRoundTripsEveryKeyCode) {
    for (int code = 1; code <= 254; ++code) {
        const std::string name = KeyName(code);
        const int found = KeyCodeOfName(name);
        ASSERT_GE(found, 1) << name;
        EXPECT_EQ(KeyName(found), name) << "code " << code;
    }
}

TEST(KeyNamesTest, CodeOfNamePrefersKeysNamedInTheirOwnRight) {
    struct Case {
        const char* name;
        int code;
    };
    const Case cases[] = {
        {"5", 53},    // main digit before keypad 101
        {"-", 109},   // keypad minus before 189
        {"\\", 220},  // before 226
        {"Up", 38},   // the arrow keys, not codes whose joystick-style names read the same
        {"Left", 37},   {"Right", 39}, {"Down", 40}, {"0", 48},
        {"9", 57},      {"Z", 90},     {"F11", 122}, {"Left Mousebutton", 1},
        {"Y-", 150},  // the first code without a key name whose kind is 0
        {"Nothing", 0}, {"", 0},       {"up", 0},  // names are matched exactly
    };
    for (const Case& c : cases) EXPECT_EQ(KeyCodeOfName(c.name), c.code) << c.name;
}

TEST(KeyNamesTest, DefaultBindingsAreSetOneOnly) {
    for (int& binding : KeyBindings) binding = 7;
    SetDefaultBindings();
    const int expected[][2] = {{0, 38},  {3, 37},  {5, 39},  {8, 40},
                               {10, 90}, {11, 88}, {12, 67}, {13, 86}};
    int bound = 0;
    for (int index = 0; index <= 100; ++index) {
        if (KeyBindings[index] != 0) ++bound;
    }
    EXPECT_EQ(bound, 8);
    for (const auto& pair : expected) EXPECT_EQ(KeyBindings[pair[0]], pair[1]) << pair[0];
    ResetControls();
}

}  // namespace
