#include "input/controls.h"

#include <cstring>

int KeyBindings[101];

namespace {

struct NamedKey {
    int code;
    const char* name;
};

// Keys with a name of their own; ranges (digits, letters, F keys) are handled in KeyName.
constexpr NamedKey NamedKeys[] = {
    {1, "Left Mousebutton"},
    {2, "Right Mousebutton"},
    {3, "Middle Mousebutton"},
    {8, "Backspace"},
    {9, "Tab"},
    {12, "Clear"},
    {13, "Return"},
    {19, "Pause"},
    {20, "CapsLock"},
    {27, "Escape"},
    {32, "Space"},
    {33, "Page Up"},
    {34, "Page Down"},
    {35, "End"},
    {36, "Home"},
    {37, "Left"},
    {38, "Up"},
    {39, "Right"},
    {40, "Down"},
    {41, "Select"},
    {42, "Print"},
    {43, "Execute"},
    {44, "Screen"},
    {45, "Insert"},
    {46, "Delete"},
    {91, "Sys Left"},
    {92, "Sys Right"},
    {106, "*"},
    {107, "+"},
    {109, "-"},
    {110, "."},
    {111, "/"},
    {144, "NumLock"},
    {145, "ScrollLock"},
    {160, "LShift"},
    {161, "RShift"},
    {162, "LControl"},
    {163, "RControl"},
    {164, "LAlt"},
    {165, "RAlt"},
    {173, "Mute"},
    {174, "Volume Down"},
    {175, "Volume Up"},
    {186, ";"},
    {187, "="},
    {188, ","},
    {189, "-"},
    {190, "."},
    {191, "/"},
    {192, "'"},
    {219, "["},
    {220, "\\"},
    {221, "]"},
    {222, "#"},
    {223, "`"},
    {226, "\\"},
};

struct DefaultBinding {
    int control;
    int code;
};

// Set 1: arrows to move, Z X C V for the four buttons.
constexpr DefaultBinding DefaultBindings[] = {
    {0, 38}, {3, 37}, {5, 39}, {8, 40}, {10, 90}, {11, 88}, {12, 67}, {13, 86},
};

}  // namespace

void ResetControls() { std::memset(KeyBindings, 0, sizeof KeyBindings); }

void SetDefaultBindings() {
    ResetControls();
    for (const DefaultBinding& binding : DefaultBindings)
        KeyBindings[binding.control] = binding.code;
}

std::string KeyName(int code) {
    for (const NamedKey& key : NamedKeys) {
        if (key.code == code) return key.name;
    }
    if (code >= 48 && code <= 57) return std::string(1, static_cast<char>('0' + code - 48));
    if (code >= 65 && code <= 90) return std::string(1, static_cast<char>('A' + code - 65));
    // The keypad digits carry the same names as the main ones.
    if (code >= 96 && code <= 105) return std::string(1, static_cast<char>('0' + code - 96));
    if (code >= 112 && code <= 123) return "F" + std::to_string(code - 111);

    // Joystick inputs (and unnamed keys) by kind alone; the controls page adds the icon.
    const int kind = code % 50;
    switch (kind) {
        case 0: return "Y-";
        case 1: return "Y+";
        case 2: return "X-";
        case 3: return "X+";
        case 4: return "Z-";
        case 5: return "Z+";
        case 6: return "U-";
        case 7: return "U+";
        case 8: return "V-";
        case 9: return "V+";
        case 10: return "R-";
        case 11: return "R+";
        case 20: return "Up";
        case 25: return "Right";
        case 28: return "Down";
        case 23: return "Left";
        default: return std::to_string(kind - 30);
    }
}

int KeyCodeOfName(const std::string& name) {
    for (int code = 1; code <= 254; ++code) {
        if (KeyName(code) == name) return code;
    }
    return 0;
}
