// Control bindings and the names of input codes. An input code is 0 (unbound), a keyboard key
// 1..254 by its Windows virtual-key number, or a joystick input 250 + 50 x slot + kind.
#pragma once
#include <string>
#include <vector>

#include "platform/input.h"

// Four sets of 20 controls: set k holds control n at index 20 x (k - 1) + n; 80..100 unused.
extern int KeyBindings[101];

constexpr int BindingSetSize = 20;

void ResetControls();       // start-up values: every binding 0, no autoplayer control held
void SetDefaultBindings();  // every binding 0, then the keyboard defaults of set 1

// The settings file's "[Controls]" section: one "Key=INDEX,CODE" line read (its text after "="),
// and a line for every bound control appended. A line without a comma is damage and is ignored.
void ReadControlsLine(const std::string& value);
void WriteControlsLines(std::vector<std::string>& lines);

// The display name of an input code; joystick inputs are named by their kind alone.
std::string KeyName(int code);
// The first code 1..254 whose KeyName is name (so the main digits win over the keypad's), or 0.
int KeyCodeOfName(const std::string& name);

// Joysticks by slot (1..4 = platform port 0..3; entry 0 unused). A pad counts only while it is
// plugged in (`connected`) and the player has left it switched on (`present`, flipped in the
// options bar). A slot keeps its name, switch and bindings while its pad is out.
struct JoystickSlot {
    bool present = false;
    bool connected = false;
    bool used = false;  // has held a pad since start-up: its switch is the player's from then on
    bool hasHat = false;
    int buttons = 0;
    std::string name;
    float rest[6] = {0, 0, 0, 0, 0, 0};  // X, Y, Z, R, U, V when the pad came in
};
extern JoystickSlot Joysticks[5];
// The highest slot that has held a pad since start-up, 0 for none.
extern int JoystickCount;

// Start-up: every slot empty, then the pads plugged in now calibrated and switched on.
void CalibrateJoysticks();
// Once a frame, after the input is read: a pad plugged in is calibrated like those at start-up
// (switched on the first time its slot is used, otherwise the slot keeps its switch), a pad
// pulled out leaves its slot; each is told in a message and the log. A pad plugged in and pulled
// out again between two calls goes unseen.
void UpdateJoystickSlots();
bool InputHeld(int code);
// Held when a binding of the control is held, or the autoplayer holds it.
bool ControlDown(int control);
int CaptureInput();  // the first input held now, or 0

constexpr int ControlUp = 0, ControlLeft = 3, ControlRight = 5, ControlDownKey = 8;
constexpr int ControlButton1 = 10, ControlButton2 = 11, ControlButton3 = 12, ControlButton4 = 13;
// Pauses a game as Escape does (which stays wired to it whatever the bindings say); a pad's Start.
constexpr int ControlPause = 14;

// A pad's default bindings, for a player who has bound nothing to a pad yet: the d-pad, the face
// buttons and Start in set 2 (the set the title's difficulty chooser reads besides the
// keyboard's), the left stick in set 3. A binding is (index into KeyBindings, input code).
struct Binding {
    int index, code;
    bool operator==(const Binding& other) const {
        return index == other.index && code == other.code;
    }
};
// What the pad in `slot` gets by `layout` (a pad without a mapping: the hat, buttons 0 and 2 and
// the X and Y axes). The stick goes to set 3 only when `setThreeFree`; inputs that no code can
// name (buttons from 20 on, axes past V, hats past the first) are left out.
std::vector<Binding> PadDefaultBindings(int slot, const platform::PadLayout& layout,
                                        bool setThreeFree);
// Offers the defaults to the pad that has just come into `slot`: taken when set 2 is entirely
// unbound and the settings file does not say they were offered before (then it will). At
// start-up (`atStart`, before the replay's head is made, which then holds them) nothing is noted
// in a recording; later a recording notes what the pad got, and playback takes that instead of
// asking this machine's mappings.
void OfferPadDefaults(int slot, bool atStart);
// For the pads plugged in at start-up, after the settings file is read.
void OfferPadDefaultsAtStart();
// Loads "gamecontrollerdb.txt" from the data's and then the player's "Files/" folder where
// present (the player's lines win) and logs how many mappings SDL knows.
void LoadPadMappingFiles();

// The controls the autoplayer holds this frame, bit n for control n (0..19). ControlDown sees
// them as it sees a pad, on top of whatever the bindings hold.
extern int AutoplayControls;
constexpr int ControlBit(int control) { return 1 << control; }
