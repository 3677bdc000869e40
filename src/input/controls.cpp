#include "input/controls.h"

#include <algorithm>
#include <cstring>

#include "engine/debug_log.h"
#include "engine/folders.h"
#include "engine/frame.h"
#include "engine/replay.h"
#include "engine/settings.h"
#include "platform/files.h"
#include "platform/input.h"

int KeyBindings[101];

namespace {
// A joystick input's code is 250 + 50 x slot + its kind: the axes' halves in pairs (0..11), the
// first hat's four directions, and the buttons from KindButton0 on.
constexpr int KindHatUp = 20, KindHatLeft = 23, KindHatRight = 25, KindHatDown = 28;
constexpr int KindButton0 = 30;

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

void ResetControls() {
    std::memset(KeyBindings, 0, sizeof KeyBindings);
    AutoplayControls = 0;
}

void SetDefaultBindings() {
    ResetControls();
    for (const DefaultBinding& binding : DefaultBindings)
        KeyBindings[binding.control] = binding.code;
}

namespace {
// The name of a keyboard key, or an empty text for codes without a key name of their own.
std::string KeyboardName(int code) {
    for (const NamedKey& key : NamedKeys) {
        if (key.code == code) return key.name;
    }
    if (code >= 48 && code <= 57) return std::string(1, static_cast<char>('0' + code - 48));
    if (code >= 65 && code <= 90) return std::string(1, static_cast<char>('A' + code - 65));
    // The keypad digits carry the same names as the main ones.
    if (code >= 96 && code <= 105) return std::string(1, static_cast<char>('0' + code - 96));
    if (code >= 112 && code <= 123) return "F" + std::to_string(code - 111);
    return std::string();
}
}  // namespace

std::string KeyName(int code) {
    std::string keyboard = KeyboardName(code);
    if (!keyboard.empty()) return keyboard;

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
        case KindHatUp: return "Up";
        case KindHatRight: return "Right";
        case KindHatDown: return "Down";
        case KindHatLeft: return "Left";
        default: return std::to_string(kind - KindButton0);
    }
}

int KeyCodeOfName(const std::string& name) {
    // Keys named in their own right come first: "Left" is the arrow key, not the code whose
    // joystick-style name happens to read "Left".
    if (name.empty()) return 0;
    for (int code = 1; code <= 254; ++code) {
        if (KeyboardName(code) == name) return code;
    }
    for (int code = 1; code <= 254; ++code) {
        if (KeyName(code) == name) return code;
    }
    return 0;
}

// ---- Holding controls and reading joysticks ----

JoystickSlot Joysticks[5];
int JoystickCount = 0;
int AutoplayControls = 0;

namespace {
// Axis numbers of the platform, and which axis each pair of joystick kinds asks about.
constexpr int AxisX = 0, AxisY = 1, AxisZ = 2, AxisR = 3, AxisU = 4, AxisV = 5;
constexpr int AxisOfKindPair[6] = {AxisY, AxisX, AxisZ, AxisU, AxisV, AxisR};
constexpr float Margin = 0.3f;

bool HatHolds(int kind, float hat) {
    switch (kind) {
        case KindHatUp: return hat > 0.8f || (hat >= 0 && hat < 0.2f);
        case KindHatRight: return hat > 0.1f && hat < 0.4f;
        case KindHatDown: return hat > 0.3f && hat < 0.7f;
        case KindHatLeft: return hat > 0.6f && hat < 0.9f;
        default: return false;
    }
}
}  // namespace

namespace {
// Reads the pad in `slot` as it is now: its sticks' positions are their rest from here on, and a
// hat that is not centred now is taken for no hat.
void CalibrateSlot(int slot) {
    const int port = slot - 1;
    JoystickSlot& pad = Joysticks[slot];
    if (!pad.used) pad.present = true;
    pad.used = pad.connected = true;
    pad.buttons = platform::JoystickButtons(port);
    pad.name = platform::JoystickName(port);
    for (int axis = 0; axis < 6; ++axis) pad.rest[axis] = platform::JoystickAxis(port, axis);
    pad.hasHat = platform::JoystickHat(port) == -1;
    JoystickCount = std::max(JoystickCount, slot);
}

void TellJoystick(int slot, const char* what) {
    PostMessage("Joystick " + std::string(what) + ": " + Joysticks[slot].name, 1);
    LogLine("Joystick " + std::to_string(slot) + " " + what + " : " + Joysticks[slot].name +
            " (frame " + std::to_string(FrameNumber) + ")");
}
}  // namespace

void CalibrateJoysticks() {
    for (JoystickSlot& slot : Joysticks) slot = JoystickSlot();
    JoystickCount = 0;
    for (int slot = 1; slot <= 4; ++slot) {
        if (platform::JoystickConnected(slot - 1)) CalibrateSlot(slot);
    }
    // Whatever came and went before now is in the readings above already: no news.
    int port = 0;
    bool plugged = false;
    while (platform::NextJoystickChange(port, plugged)) continue;
}

void UpdateJoystickSlots() {
    int port = 0;
    bool plugged = false;
    while (platform::NextJoystickChange(port, plugged)) {
        const int slot = port + 1;
        if (slot < 1 || slot > 4) continue;
        if (plugged) {
            // Gone again already: its readings would be an empty port's.
            if (!platform::JoystickConnected(port)) continue;
            CalibrateSlot(slot);
            TellJoystick(slot, "connected");
            OfferPadDefaults(slot, false);
        } else if (Joysticks[slot].connected) {
            Joysticks[slot].connected = false;
            TellJoystick(slot, "removed");
        }
    }
}

bool InputHeld(int code) {
    if (code >= 10 && code <= 254) return platform::KeyDown(code);
    if (code < 300) return false;
    const int slot = code / 50 - 5, port = slot - 1, kind = code % 50;
    if (slot < 1 || slot > 4 || !Joysticks[slot].present || !Joysticks[slot].connected) {
        return false;
    }
    const JoystickSlot& pad = Joysticks[slot];
    if (kind <= 11) {
        const int axis = AxisOfKindPair[kind / 2];
        const float reading = platform::JoystickAxis(port, axis);
        return kind % 2 == 0 ? reading < pad.rest[axis] - Margin
                             : reading > pad.rest[axis] + Margin;
    }
    if (kind == KindHatUp || kind == KindHatLeft || kind == KindHatRight || kind == KindHatDown) {
        return pad.hasHat && HatHolds(kind, platform::JoystickHat(port));
    }
    if (kind >= KindButton0) return platform::JoystickButtonDown(port, kind - KindButton0);
    return false;
}

bool ControlDown(int control) {
    if (control < 0 || control >= BindingSetSize) return false;
    if ((AutoplayControls & ControlBit(control)) != 0) return true;
    for (int set = 0; set < 4; ++set) {
        if (InputHeld(KeyBindings[set * BindingSetSize + control])) return true;
    }
    return false;
}

int CaptureInput() {
    if (platform::KeyDown(122) || platform::KeyDown(123)) return 0;
    for (int code = 1; code <= 255; ++code) {
        if (platform::KeyDown(code)) return code;
    }
    for (int slot = 1; slot <= JoystickCount; ++slot) {
        if (!Joysticks[slot].present || !Joysticks[slot].connected) continue;
        const int base = 250 + 50 * slot;
        for (int kind = 0; kind <= 11; ++kind) {
            if (InputHeld(base + kind)) return base + kind;
        }
        const float hat = platform::JoystickHat(slot - 1);
        const struct {
            float reading;
            int kind;
        } hats[4] = {{0, KindHatUp}, {0.25f, KindHatRight}, {0.5f, KindHatDown},
                     {0.75f, KindHatLeft}};
        for (const auto& direction : hats) {
            if (hat == direction.reading) return base + direction.kind;
        }
        for (int button = 0; button < Joysticks[slot].buttons && button < 19; ++button) {
            if (platform::JoystickButtonDown(slot - 1, button)) return base + KindButton0 + button;
        }
    }
    return 0;
}

void ReadControlsLine(const std::string& value) {
    if (value.find(',') == std::string::npos) return;
    const int index = ReadSettingNumber(Field(value, ",", 1, 0));
    const int code = ReadSettingNumber(Field(value, ",", 2, 0));
    if (index <= 99) KeyBindings[index] = code;
}

void WriteControlsLines(std::vector<std::string>& lines) {
    for (int index = 0; index <= 99; ++index) {
        if (KeyBindings[index] > 0) {
            lines.push_back("Key=" + std::to_string(index) + "," +
                            std::to_string(KeyBindings[index]));
        }
    }
}

// ---- A pad's default bindings ----

namespace {
constexpr int SetTwo = BindingSetSize, SetThree = 2 * BindingSetSize;

bool SetUnbound(int first) {
    return std::all_of(KeyBindings + first, KeyBindings + first + BindingSetSize,
                       [](int code) { return code == 0; });
}

// The code of a raw input of the pad in `slot`, or 0 when no code names it. `half` is the half
// of an axis meant where the mapping does not say: -1 up or left, +1 down or right.
int CodeOfPadInput(int slot, const platform::PadInput& input, int half) {
    const int base = 250 + 50 * slot;
    switch (input.kind) {
        case platform::PadInput::Button:
            return input.index >= 0 && input.index < 20 ? base + KindButton0 + input.index : 0;
        case platform::PadInput::Axis: {
            // The kinds come in pairs, negative then positive, one pair an axis.
            const int sign = input.sign != 0 ? input.sign : half;
            const int* const pair = std::find(AxisOfKindPair, AxisOfKindPair + 6, input.index);
            if (pair == AxisOfKindPair + 6 || sign == 0) return 0;
            return base + 2 * static_cast<int>(pair - AxisOfKindPair) + (sign > 0 ? 1 : 0);
        }
        case platform::PadInput::Hat:
            // Only the first hat is read.
            if (input.index != 0) return 0;
            switch (input.hatMask) {
                case 1: return base + KindHatUp;
                case 2: return base + KindHatRight;
                case 4: return base + KindHatDown;
                case 8: return base + KindHatLeft;
                default: return 0;
            }
        case platform::PadInput::None: return 0;
    }
    return 0;
}

platform::PadInput Button(int index) {
    platform::PadInput input;
    input.kind = platform::PadInput::Button;
    input.index = index;
    return input;
}
platform::PadInput Hat(int mask) {
    platform::PadInput input;
    input.kind = platform::PadInput::Hat;
    input.hatMask = mask;
    return input;
}
platform::PadInput Axis(int index) {
    platform::PadInput input;
    input.kind = platform::PadInput::Axis;
    input.index = index;
    return input;
}

// What a pad without a mapping is taken to be: a stick on X and Y, a hat, and buttons 0 and 2
// for jump and throw (on most such pads the bottom and left face buttons, or the first two).
platform::PadLayout PlainLayout() {
    platform::PadLayout layout;
    layout.south = Button(0);
    layout.west = Button(2);
    layout.up = Hat(1);
    layout.right = Hat(2);
    layout.down = Hat(4);
    layout.left = Hat(8);
    layout.stickX = Axis(0);
    layout.stickY = Axis(1);
    return layout;
}
}  // namespace

std::vector<Binding> PadDefaultBindings(int slot, const platform::PadLayout& layout,
                                        bool setThreeFree) {
    const platform::PadLayout pad = layout.mapped ? layout : PlainLayout();
    // The stick by its halves; a stick the mapping puts on anything but an axis stays out.
    const platform::PadInput none;
    const platform::PadInput& stickX =
        pad.stickX.kind == platform::PadInput::Axis ? pad.stickX : none;
    const platform::PadInput& stickY =
        pad.stickY.kind == platform::PadInput::Axis ? pad.stickY : none;
    const struct {
        int index;
        platform::PadInput input;
        int half;
    } places[] = {
        {SetTwo + ControlUp, pad.up, -1},       {SetTwo + ControlLeft, pad.left, -1},
        {SetTwo + ControlRight, pad.right, 1},  {SetTwo + ControlDownKey, pad.down, 1},
        {SetTwo + ControlButton1, pad.west, 0}, {SetTwo + ControlButton2, pad.south, 0},
        {SetTwo + ControlButton3, pad.east, 0}, {SetTwo + ControlButton4, pad.north, 0},
        {SetTwo + ControlPause, pad.start, 0},  {SetThree + ControlUp, stickY, -1},
        {SetThree + ControlLeft, stickX, -1},   {SetThree + ControlRight, stickX, 1},
        {SetThree + ControlDownKey, stickY, 1},
    };
    std::vector<Binding> bindings;
    for (const auto& place : places) {
        if (place.index >= SetThree && !setThreeFree) continue;
        // A whole axis: its halves are the two directions, whatever half the mapping names.
        platform::PadInput input = place.input;
        if (place.index >= SetThree) input.sign = 0;
        const int code = CodeOfPadInput(slot, input, place.half);
        if (code != 0) bindings.push_back({place.index, code});
    }
    return bindings;
}

void OfferPadDefaults(int slot, bool atStart) {
    if (slot < 1 || slot > 4) return;
    std::vector<Binding> bindings;
    if (CurrentReplayMode() == ReplayMode::Play) {
        // What the recording machine gave the pad; at start-up the head's bindings are read next.
        std::vector<std::pair<int, int>> recorded;
        if (atStart || !RecordedPadBindings(slot, recorded)) return;
        for (const auto& [index, code] : recorded) bindings.push_back({index, code});
    } else {
        if (Settings[SettingPadDefaults] != 0 || !SetUnbound(SetTwo)) return;
        const platform::PadLayout layout = platform::JoystickLayout(slot - 1);
        if (!layout.mapped) {
            LogLine("\tJoystick " + std::to_string(slot) + " has no mapping (" +
                    Joysticks[slot].name + "): its stick, hat and buttons 0 and 2 are bound");
        }
        bindings = PadDefaultBindings(slot, layout, SetUnbound(SetThree));
    }
    if (bindings.empty()) return;
    std::vector<std::pair<int, int>> noted;
    for (const Binding& binding : bindings) {
        KeyBindings[binding.index] = binding.code;
        noted.push_back({binding.index, binding.code});
    }
    Settings[SettingPadDefaults] = 1;
    if (!atStart) RecordPadBindings(slot, noted);
    LogLine("\tJoystick " + std::to_string(slot) +
            "'s default bindings set: " + std::to_string(bindings.size()));
}

void OfferPadDefaultsAtStart() {
    for (int slot = 1; slot <= 4; ++slot) {
        if (Joysticks[slot].connected) OfferPadDefaults(slot, true);
    }
}

void LoadPadMappingFiles() {
    std::vector<std::string> files;
    for (const std::string& folder : {DataFolder + "Files/", PlayerFilesFolder}) {
        const std::string path = folder + "gamecontrollerdb.txt";
        if (std::find(files.begin(), files.end(), path) != files.end()) continue;
        files.push_back(path);
        if (platform::FileType(path) != platform::FileRegular) continue;
        const int added = platform::AddPadMappings(path);
        LogLine("\tPad mappings from " + path + ": " +
                (added < 0 ? std::string("unreadable") : std::to_string(added)));
    }
    const int known = platform::PadMappingCount();
    if (known >= 0) LogLine("\tPad mappings known: " + std::to_string(known));
}
