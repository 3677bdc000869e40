// The options bar: a panel that Tab slides down over the title or a game, with every setting of
// Setup.ini on it (display with Apply, the four binding sets, audio driver, volumes, glow, Run,
// the joysticks). One immediate-mode pass per frame draws it and handles its input.
#pragma once
#include <array>
#include <string>

constexpr int BarStartOffset = -300;
constexpr int BarHeight = 400;
constexpr int BarSlideStep = 32;

// How far the bar and everything on it are drawn below their layout positions: -428 closed,
// +20 fully open; nothing is drawn at -400 or less.
extern int BarOffset;

void ResetOptionsBar();  // the start-up slide position

// The pointer and the clicks of the current pass: read from the platform once per pass while the
// bar is out, and a widget that acts on a click clears it so nothing else acts on it too. The arrow
// presses (the resolution item's steps) are taken every frame, out or not, so presses made in a
// game, the pause menu or with the bar closed never pile up into a jump on a later title pass.
struct BarPointer {
    int x = 0, y = 0;
    int leftClicks = 0, rightClicks = 0;
    int forwardPresses = 0, backwardPresses = 0;
};
extern BarPointer BarInput;

// Called by the frame end every frame: slides, draws and handles input.
void DrawOptionsBar();

// A cycler label: one line, or two lines written "first|second".
struct CyclerLabel {
    std::string first, second;
};
CyclerLabel SplitCyclerLabel(const std::string& text);
constexpr int MaxCyclerLabels = 6;
// Unused places hold empty labels; the number of choices is the number of non-empty ones.
using CyclerLabels = std::array<CyclerLabel, MaxCyclerLabels>;

// The audio driver item's labels for the platform's driver list: "AUDIO" alone when the list is
// empty, otherwise "Audio Driver|NAME" for each of the first six.
const CyclerLabels& AudioDriverLabels();

// The widgets. y is in bar coordinates (the widget adds BarOffset) except for the binding
// button, whose position already includes it.
//
// Shows the label of the setting's value beside icon frame `icon` + value; a click on it moves
// the setting on to the next label (wrapping). Returns whether the pointer was over it.
bool OptionCycler(int setting, int x, int y, int icon, const CyclerLabels& labels);
// A 0..100 slider dragged with the left button; returns the new value.
int Slider(int value, int x, int y, const std::string& label);
// The 48 x 48 button of control `control`: while the pointer rests on it with the bar fully out,
// the first input held becomes its binding (Backspace unbinds).
void BindingButton(int control, int x, int y);

// What a binding button shows for a bound code: the icon frame (0: nothing at all), the caption,
// and whether the caption sits on the icon's middle (true) or on its top-left corner.
struct BindingLook {
    int frame = 0;
    std::string caption;
    bool centred = true;
};
BindingLook BindingButtonLook(int code);

// The distance between the lines of the joystick list, in the bar's font.
int JoystickLineStep();
