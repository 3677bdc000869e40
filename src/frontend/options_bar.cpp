#include "frontend/options_bar.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "engine/assets.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/replay.h"
#include "engine/settings.h"
#include "input/controls.h"
#include "platform/draw.h"
#include "platform/input.h"

int BarOffset = BarStartOffset;
BarPointer BarInput;

void ResetOptionsBar() {
    BarOffset = BarStartOffset;
    BarInput = BarPointer();
}

CyclerLabel SplitCyclerLabel(const std::string& text) {
    const size_t bar = text.find('|');
    if (bar == std::string::npos) return CyclerLabel{text, std::string()};
    return CyclerLabel{text.substr(0, bar), text.substr(bar + 1)};
}

namespace {

constexpr int KeyLeft = 37, KeyUp = 38, KeyRight = 39, KeyDown = 40, KeyBackspace = 8;
constexpr int BarClosedLimit = -BarHeight;
constexpr int ButtonSize = 48;

struct Colour {
    float r, g, b;
};
constexpr Colour Green{80, 255, 80}, Yellow{255, 255, 80}, Orange{255, 180, 80};
constexpr Colour Blue{80, 80, 255}, Red{255, 80, 80}, Pink{255, 180, 180};
constexpr Colour LightBlue{80, 180, 255}, RunGreen{100, 255, 100}, Lime{180, 255, 80};

void UseColour(const Colour& colour, float alpha = 1) {
    SetDrawColour(colour.r, colour.g, colour.b, alpha);
}

// Text at (x, y), aligned as DrawTextAt (centred both ways when `centred`, else from the
// top-left), narrowed to `room` virtual pixels when it would be wider: the names of some keys
// and the larger fonts of small displays outgrow their places.
void DrawTextFitting(int x, int y, const std::string& text, int room, int centred) {
    const int width = platform::TextWidth(text);
    if (width <= room || width <= 0) {
        DrawTextAt(x, y, text, centred, centred);
        return;
    }
    const float scale = static_cast<float>(room) / width;
    const float oldX = CurrentScale[0], oldY = CurrentScale[1];
    SetDrawScale(scale, 1);
    DrawTextAt(centred ? x - room / 2 : x, centred ? y - platform::TextHeight(text) / 2 : y, text,
               0, 0);
    SetDrawScale(oldX, oldY);
}

CyclerLabels MakeLabels(std::initializer_list<const char*> texts) {
    CyclerLabels labels;
    size_t i = 0;
    for (const char* text : texts) {
        if (i < labels.size()) labels[i++] = SplitCyclerLabel(text);
    }
    return labels;
}

// Every fixed text of the bar, built once so a frame allocates nothing for them.
const std::string Heading = "Graphics";
const std::string NoticeNoChange = "No res-change ingame.";
const std::string NoticeLazy = "Too lazy to fix!";
const std::string VerdictSmall = "Small (Bit blurry)";
const std::string VerdictNative = "Native (Crisp, Clear)";
const std::string VerdictBigger = "Bigger! (High-Definition!)";
const std::string ApplyText = "Apply";
const std::string RestartNotice = "Changes require a Restart";
const std::string Unbound = "?!";
const std::string SliderNames[4] = {"Master Volume", "Sounds", "Music", "Glowyness"};
const CyclerLabels FullscreenLabels = MakeLabels({"Windowed", "Fullscreen"});
const CyclerLabels ResolutionLabels = MakeLabels({"Resolution"});
const CyclerLabels FrameSkipLabels =
    MakeLabels({"Draw all Frames|Decent System", "Frameskip|Slow System"});
const CyclerLabels DriverLabels =
    MakeLabels({"OpenGL|Optimum", "DirectX 9|Alternative", "DirectX 7|Backup"});
const CyclerLabels RunLabels =
    MakeLabels({"Button 3 = Run", "Button 1 = Run and Throw", "There is no Run!"});

// One place for the texts that change (a slider's value, the display size), with room enough
// that rebuilding them never allocates.
std::string& Scratch() {
    static std::string text = [] {
        std::string room;
        room.reserve(96);
        return room;
    }();
    return text;
}

void AppendNumber(std::string& text, int value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    text += digits;
}

// As MouseOver, but with the pointer of this pass.
bool PointerIn(int x, int y, int w, int h) {
    return x < BarInput.x && BarInput.x < x + w && y < BarInput.y && BarInput.y < y + h;
}

bool TakeLeftClick() {
    if (BarInput.leftClicks <= 0) return false;
    BarInput.leftClicks = 0;
    return true;
}

int CountLabels(const CyclerLabels& labels) {
    int count = 0;
    for (const CyclerLabel& label : labels) count += label.first.empty() ? 0 : 1;
    return count;
}

bool Cycler(int& value, int x, int y, int icon, const CyclerLabels& labels) {
    y += BarOffset;
    const int count = CountLabels(labels);
    static const CyclerLabel none;
    const CyclerLabel& label = value >= 0 && value < count ? labels[value] : none;

    SetDrawScale(1);
    if (label.second.empty()) {
        DrawTextAt(x + 38, y + 16, label.first, 0, 1);
    } else {
        DrawTextAt(x + 38, y + 8, label.first, 0, 1);
        DrawTextAt(x + 38, y + 24, label.second, 0, 1);
    }
    const int width = platform::TextWidth(label.first);

    SetDrawScale(2);
    // A setting may hold any number (a replay's head, the settings file): the sums are taken in
    // 64 bits, and a frame past the sheets' numbers is no frame.
    const long long frameWanted = static_cast<long long>(icon) + value;
    const int frame = frameWanted <= INT_MAX ? static_cast<int>(frameWanted) : -1;
    const bool over = PointerIn(x, y, width + 38, 32);
    if (!over) {
        DrawBudgetedCorner(OptionIcons, x, y, frame, LayerSprites);
    } else {
        DrawGlowIcon(OptionIcons, x, y, frame, PointerIcons, 1.1f, 0.8f);
        if (TakeLeftClick() && count > 0) {
            value = static_cast<int>((static_cast<long long>(value) + 1) % count);
        }
    }
    SetDrawScale(1);
    return over;
}

int SnapVolume(int value) {
    if (value < 6) return 0;
    if (value > 94) return 100;
    return value;
}

// The display modes from 1 to ModeCount, wrapping both ways; a size outside the list (index 0)
// steps to the first mode, or back to the last.
void StepDisplayMode(int steps) {
    if (ModeCount < 1 || steps == 0) return;
    int& mode = Settings[SettingModeIndex];
    for (; steps > 0; --steps) mode = mode + 1 > ModeCount ? 1 : mode + 1;
    for (; steps < 0; ++steps) mode = mode - 1 < 1 ? ModeCount : mode - 1;
    if (mode < 1 || mode > ModeCount) mode = 1;
    Settings[SettingWidth] = ModeWidths[mode];
    Settings[SettingHeight] = ModeHeights[mode];
}

void DrawPanel() {
    ResetDrawState();
    SelectFont(1, 2);
    const float width = static_cast<float>(VirtualWidth);
    SetBlendKind(2);
    SetDrawColour(40, 40, 40, 0.8f);
    platform::DrawRect(0, 0, width, static_cast<float>(BarOffset + BarHeight));
    SetBlendKind(1);
    SetDrawColour(80, 80, 80, 0.4f);
    platform::DrawRect(0, 0, width, static_cast<float>(BarOffset + BarHeight - 2));
    SetDrawColour(180, 255, 180, 1);
    platform::DrawRect(0, static_cast<float>(BarOffset + BarHeight - 2), width, 2);
    // The scene behind may have used up the budgets; the bar must never lose its icons to them.
    DrawCounts[LayerSprites] = 0;
    DrawCounts[LayerGlow] = 0;
}

void DrawDisplaySize() {
    const int width = Settings[SettingWidth], height = Settings[SettingHeight];
    std::string& text = Scratch();
    text.clear();
    AppendNumber(text, width);
    text += 'x';
    AppendNumber(text, height);
    UseColour(Green);
    DrawTextAt(20, 108 + BarOffset, text, 0, 0);
    if (height < 900) {
        UseColour(Orange);
        DrawTextAt(80, 128 + BarOffset, VerdictSmall, 0, 0);
    } else if (height <= 960) {
        UseColour(Yellow);
        DrawTextAt(80, 128 + BarOffset, VerdictNative, 0, 0);
    } else {
        UseColour(Lime);
        DrawTextAt(80, 128 + BarOffset, VerdictBigger, 0, 0);
    }
}

// The title's display items: full screen, and the resolution item with the size it would give.
void DrawDisplayItems() {
    OptionCycler(SettingFullscreen, 20, 30, 13, FullscreenLabels);

    // Only this pass's arrow presses step the modes (taken in DrawOptionsBar every frame), so
    // presses made while the pointer was elsewhere never pile up into a jump later.
    const int forward = BarInput.forwardPresses;
    const int backward = BarInput.backwardPresses;
    // A click on the item steps the modes; the item's own cycler only has the one label.
    const bool clicked = BarInput.leftClicks > 0;
    int itemValue = 0;
    const bool overItem = Cycler(itemValue, 20, 70, 11, ResolutionLabels);
    if (overItem || PointerIn(20, 70 + BarOffset, 200, 70)) {
        const int back = backward + BarInput.rightClicks;
        BarInput.rightClicks = 0;
        const int on = forward + (clicked ? 1 : 0);
        BarInput.leftClicks = 0;
        StepDisplayMode(on - back);
    }
    DrawDisplaySize();
}

// The sizes the display item steps through are this machine's, and the layout and the canvas
// follow the size taken: a replay holds it, and playback takes the recorded one.
void FixScreenAsPlayed() {
    int width = 0, height = 0;
    PredictScreen(width, height);
    width = PlayValue("screen-width", width);
    height = PlayValue("screen-height", height);
    FixNextScreen(width, height);
}

// Returns true when Apply was clicked: the display has been opened anew, so this pass is over.
bool ApplyItem() {
    const int width = platform::TextWidth(ApplyText) + 4;
    const int height = platform::TextHeight(ApplyText) + 4;
    if (PointerIn(18, 358 + BarOffset, width, height)) {
        SetDrawColour(0, 120, 0, 0.5f);
        platform::DrawRect(18, static_cast<float>(358 + BarOffset), static_cast<float>(width),
                           static_cast<float>(height));
        if (TakeLeftClick()) {
            OptionsBarOpen = 0;
            WriteSettings();
            FixScreenAsPlayed();
            ApplyDisplayMode();
            return true;
        }
    }
    UseColour(Green);
    DrawTextAt(20, 360 + BarOffset, ApplyText, 0, 0);
    return false;
}

bool DrawLeftColumn() {
    UseColour(Green);
    DrawTextAt(20, 4 + BarOffset, Heading, 0, 0);
    int y = 30;
    if (GamePhase > 0) {
        UseColour(Orange);
        DrawTextAt(10, 50 + BarOffset, NoticeNoChange, 0, 0);
        UseColour(Yellow);
        DrawTextAt(10, 70 + BarOffset, NoticeLazy, 0, 0);
        y = 90;
    } else {
        DrawDisplayItems();
        y = 108;
    }
    UseColour(Green);
    OptionCycler(SettingSlowSystem, 20, y + 38, 18, FrameSkipLabels);
    OptionCycler(SettingGfxEngine, 20, y + 76, 18, DriverLabels);
    return ApplyItem();
}

// The binding buttons of one set, laid out as a pad: the four directions on the left, the four
// buttons in a diamond on the right.
struct ButtonPlace {
    int control, dx, dy;
    Colour colour;
};
constexpr ButtonPlace ButtonPlaces[] = {
    {ControlUp, 50, 0, Green},
    {ControlLeft, 0, 50, Green},
    {ControlRight, 100, 50, Green},
    {ControlDownKey, 50, 50, Green},
    {ControlButton4, 190, 0, Yellow},
    {ControlButton3, 155, 30, Blue},
    {ControlButton2, 225, 30, Red},
    {ControlButton1, 190, 60, Green},
    // Pause (a pad's Start), off to the right of the diamond.
    {ControlPause, 290, 60, Orange},
};
constexpr int SetOrigins[4][2] = {{250, 10}, {250, 160}, {650, 10}, {650, 160}};

void DrawControls() {
    for (int set = 0; set < 4; ++set) {
        for (const ButtonPlace& place : ButtonPlaces) {
            UseColour(place.colour);
            BindingButton(BindingSetSize * set + place.control, SetOrigins[set][0] + place.dx,
                          SetOrigins[set][1] + place.dy + BarOffset);
        }
    }
}

void DrawJoystickList(int x) {
    int line = 0;
    for (int slot = 1; slot <= 4; ++slot) {
        JoystickSlot& pad = Joysticks[slot];
        if (!pad.connected) continue;
        const int y = 330 + JoystickLineStep() * line++ + BarOffset;
        if (PointerIn(x, y, platform::TextWidth(pad.name), 14) && TakeLeftClick()) {
            pad.present = !pad.present;
        }
        const float alpha = pad.present ? 1.0f : 0.2f;
        UseColour(platform::JoystickButtonDown(slot - 1, 0) ? Yellow : Green, alpha);
        DrawTextAt(x, y, pad.name, 0, 0);
    }
}

void DrawRightColumn() {
    const int x = VirtualWidth - 280;
    UseColour(Green);
    OptionCycler(SettingAudioDriver, x, 20, 24, AudioDriverLabels());
    UseColour(Pink);
    DrawTextFitting(x, 50 + BarOffset, RestartNotice, VirtualWidth - 8 - x, 0);

    const int sliderSettings[4] = {SettingMaster, SettingSound, SettingMusic, SettingGlowy};
    for (int i = 0; i < 4; ++i) {
        int& value = Settings[sliderSettings[i]];
        value = SnapVolume(Slider(value, x, 70 + 50 * i, SliderNames[i]));
    }

    UseColour(RunGreen);
    OptionCycler(SettingRun, VirtualWidth / 2, 270, 18, RunLabels);
    DrawJoystickList(x);
}

}  // namespace

const CyclerLabels& AudioDriverLabels() {
    static CyclerLabels labels;
    static std::vector<std::string> builtFrom;
    static bool built = false;
    // Rebuilt only when the platform's list changes.
    if (built && builtFrom == AudioDriverNames) return labels;
    built = true;
    builtFrom = AudioDriverNames;
    labels = CyclerLabels();
    if (AudioDriverNames.empty()) {
        labels[0] = CyclerLabel{"AUDIO", std::string()};
        return labels;
    }
    for (size_t i = 0; i < AudioDriverNames.size() && i < labels.size(); ++i) {
        labels[i] = CyclerLabel{"Audio Driver", AudioDriverNames[i]};
    }
    return labels;
}

bool OptionCycler(int setting, int x, int y, int icon, const CyclerLabels& labels) {
    if (setting < 0 || setting >= 100) return false;
    return Cycler(Settings[setting], x, y, icon, labels);
}

int Slider(int value, int x, int y, const std::string& label) {
    y += BarOffset;
    UseColour(Green);
    SetDrawScale(3.1f, 1.5f);
    DrawBudgetedCorner(OptionIcons, x - 2, y, 21, LayerSprites);
    DrawBudgetedCorner(OptionIcons, x + 48, y, 22, LayerSprites);
    UseColour(Red);
    SetDrawScale(1, 1.5f);
    DrawBudgetedCorner(OptionIcons, x + value - 9, y, 23, LayerSprites);

    if (PointerIn(x - 2, y - 4, 100, 24) && platform::MouseDown(1)) value = BarInput.x - x + 2;

    UseColour(LightBlue);
    SetDrawScale(1);
    std::string& text = Scratch();
    text.assign(label);
    text += " : ";
    AppendNumber(text, value);
    DrawTextAt(x, y + 20, text, 0, 0);
    return value;
}

BindingLook BindingButtonLook(int code) {
    if (code == 0) return BindingLook{3, Unbound, true};
    if (code >= 9 && code <= 254) return BindingLook{3, KeyName(code), true};
    if (code >= 300) {
        const int kind = code % 50;
        if (kind < 12) return BindingLook{9, KeyName(code), false};
        if (kind >= 20 && kind <= 29) return BindingLook{8, KeyName(code), false};
        if (kind >= 30) return BindingLook{10, KeyName(code), true};
    }
    return BindingLook{0, std::string(), true};
}

void BindingButton(int control, int x, int y) {
    if (control < 0 || control > 100) return;
    const bool over = PointerIn(x, y, ButtonSize, ButtonSize);
    // Only once the bar has stopped: while it slides in, the buttons sweep past the pointer.
    if (over && BarOffset >= 0) {
        const int captured = CaptureInput();
        if (captured > KeyBackspace) KeyBindings[control] = captured;
        if (captured == KeyBackspace) KeyBindings[control] = 0;
    }
    const int code = KeyBindings[control];
    const BindingLook look = BindingButtonLook(code);
    if (look.frame == 0) return;
    const bool lit = over || InputHeld(code);
    SetDrawScale(3);
    DrawGlowIcon(OptionIcons, x, y, look.frame, PointerIcons, 1.1f, lit ? 1.0f : 0.0f);
    SetDrawScale(1);
    if (look.centred) {
        DrawTextFitting(x + ButtonSize / 2, y + ButtonSize / 2, look.caption, ButtonSize - 6, 1);
    } else {
        DrawTextFitting(x, y, look.caption, ButtonSize - 6, 1);
    }
}

int JoystickLineStep() {
    // The larger fonts of small displays would run the lines into each other.
    return std::max(15, platform::TextHeight("Pad") + 1);
}

void DrawOptionsBar() {
    if (OptionsBarOpen == 1 && BarOffset < 0) BarOffset += BarSlideStep;
    if (OptionsBarOpen == 0 && BarOffset > BarClosedLimit) BarOffset -= BarSlideStep;
    // Nothing else reads the arrows' presses: take them every frame, whether the bar uses them or
    // not.
    BarInput.forwardPresses = platform::KeyHit(KeyRight) + platform::KeyHit(KeyUp);
    BarInput.backwardPresses = platform::KeyHit(KeyLeft) + platform::KeyHit(KeyDown);
    // Closed: the clicks are left for the screens behind.
    if (BarOffset <= BarClosedLimit) return;

    BarInput.x = static_cast<int>(platform::MouseXVirtual());
    BarInput.y = static_cast<int>(platform::MouseYVirtual());
    BarInput.leftClicks = platform::MouseHit(1);
    BarInput.rightClicks = platform::MouseHit(2);

    DrawPanel();
    if (DrawLeftColumn()) return;
    DrawControls();
    DrawRightColumn();
    ResetDrawState();
}
