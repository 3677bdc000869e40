// Keyboard (Windows virtual-key numbers), mouse in virtual coordinates, joysticks,
// and the scripted input of headless runs.
#pragma once
#include <string>

namespace platform {

constexpr int KeyCodeCount = 256;

// Reads the pending window events (or, headless, the script's events up to `frame`).
// Called once per frame by the frame end.
void PollInput(int frame);

// For a wait that draws nothing (until a key is let go): reads the pending window events or,
// headless, the script's events of the frame after the last one read, without a frame passing.
// False when nothing more can ever arrive (a headless run whose script has run out).
bool PumpInputWhileWaiting();
// True once after the window lost the keyboard focus ("FRAME focus lost" in a script).
bool TakeFocusLoss();

bool KeyDown(int code);
int KeyHit(int code);  // presses since the last call for this key
int GetTypedChar();    // next typed character, 0 when none
void FlushInput();     // forget held keys, hits and typed characters

float MouseXVirtual();
float MouseYVirtual();
bool MouseDown(int button);    // 1 left, 2 right, 3 middle
int MouseHit(int button);      // presses since the last call for this button
void MoveMouse(int x, int y);  // virtual coordinates
void ShowPointer(bool show);

// Joysticks by port 0..3. A pad keeps its port while it is plugged in; a new one takes a free port
// (one it had before, if it comes back), at most four at once. Every reading of an empty port is
// 0, -1 or false and its name empty.
int JoystickCount();  // one more than the highest port with a pad plugged in now, 0 for none
bool JoystickConnected(int port);
// The next pad plugged in (`plugged` true) or pulled out since the last call, oldest first; false
// when there is none. The pads found at start, and a script's pads present from its start, come
// without one.
bool NextJoystickChange(int& port, bool& plugged);
std::string JoystickName(int port);
int JoystickButtons(int port);
bool JoystickButtonDown(int port, int button);
// axis 0 X, 1 Y, 2 Z, 3 R, 4 U, 5 V; -1..1
float JoystickAxis(int port, int axis);
// A fraction of a turn clockwise from up, or -1 when centred.
float JoystickHat(int port);

// Where a pad's controls are by its game-controller mapping, as raw inputs of its joystick: the
// button, axis (0 X, 1 Y, 2 Z, 3 R, 4 U, 5 V) and hat numbers the readings above use.
struct PadInput {
    enum Kind { None, Button, Axis, Hat };
    Kind kind = None;
    int index = 0;    // the button, axis or hat
    int sign = 0;     // an axis: -1 or +1 for the half the mapping names, 0 when it names none
    int hatMask = 0;  // a hat: 1 up, 2 right, 4 down, 8 left
};
struct PadLayout {
    bool mapped = false;  // false: no mapping is known for the pad, and every input is None
    PadInput south, east, west, north, start;
    PadInput up, down, left, right;  // the d-pad
    PadInput stickX, stickY;         // the left stick
};
// The layout of the pad in `port`: a real pad's from SDL's mappings (its own, the environment's
// SDL_GAMECONTROLLERCONFIG, and those added from files), a scripted pad's from its "map" line.
PadLayout JoystickLayout(int port);
// The mappings SDL knows, or -1 where no real pads are read (headless).
int PadMappingCount();
// Adds the mappings of a "gamecontrollerdb.txt" file: how many lines were taken, or -1 when the
// file cannot be read (or no real pads are read).
int AddPadMappings(const std::string& path);
// The fields of a mapping as SDL writes them ("a:b0,b:b1,dpup:h0.1,leftx:a0,..."; a whole line
// with its id and name in front is taken too: parts without ":" are skipped, and so are fields
// this game does not use). False, with `error`, for a field it uses whose input does not parse.
bool ParsePadMapping(const std::string& text, PadLayout& layout, std::string& error);

// Loads a headless input script, one event a line; an event at FRAME holds from that frame on. A
// word beginning with "#" at the start of a line or after a complete event starts a comment (inside
// an event it is part of it: "#CODE", the key named "#", a pad's name):
//   FRAME key NAME down|up             NAME as the game shows keys ("Page Up", "X")
//   FRAME key #CODE down|up            a key by its Windows virtual-key number
//   FRAME mouse X Y                    virtual coordinates
//   FRAME button 1|2 down|up
//   FRAME joy SLOT axis X|Y|Z|R|U|V VALUE    SLOT 1..4 (port SLOT - 1), VALUE -1..1
//   FRAME joy SLOT hat VALUE           a fraction of a turn clockwise from up, or -1 centred
//   FRAME joy SLOT button B down|up    B 0..31
//   FRAME joy SLOT plug NAME           a pad called NAME (the rest of the line, not beginning with
//                                      "#") is plugged in
//   FRAME joy SLOT unplug              the pad is pulled out
//   FRAME joy SLOT map MAPPING         the pad in the slot, or the next one plugged in there, has
//                                      the layout of MAPPING (see ParsePadMapping; the rest of
//                                      the line) until it is pulled out
//   FRAME close                        the window's close request
// A slot whose first event other than a map is a plug is empty until then; the other slots the
// script names hold a pad ("Scripted Pad N") from the start. A pad without a map has no mapping. A
// plug into a slot that holds a pad, and any other event for an empty slot, is an error on its
// line. A pad comes in centred with nothing held. On error fills `error` ("FILE:LINE: what" for a
// line that does not parse, does not fit the slot, is longer than 64 KiB or holds a control
// character; "FILE: what" for a folder or a file that cannot be read) and returns false.
// `keyCodeOfName` turns a key name as the game shows it into its code (0 = unknown).
bool LoadInputScript(const std::string& path, int (*keyCodeOfName)(const std::string&),
                     std::string& error);

// Recording: every event the game is given from now on, from the window or from a script, goes to
// `tap` as a script line without its frame ("key X down", "mouse 10 20", "joy 1 axis X 0.5").
// A real pad's axes, hat and buttons are read after each poll and handed on as they change. Keys
// are named by `keyName` where `keyCodeOfName` turns the name back into the same code, otherwise
// written "#CODE". A null tap stops it.
using InputTap = void (*)(const std::string& event);
void SetInputTap(InputTap tap, std::string (*keyName)(int),
                 int (*keyCodeOfName)(const std::string&));

// Playback: the window's own input is dropped (only its close request still counts) and the pads
// are the scripted ones, so that the game sees nothing but what ApplyInputLine gives it.
void SetInputHandFed(bool on);
// Gives the game one event written as a script line without its frame (with `apply` false, only
// checks it); false (and `error`) when the line does not parse.
bool ApplyInputLine(const std::string& event, int (*keyCodeOfName)(const std::string&),
                    std::string& error, bool apply = true);
// A scripted pad in `port` from the start, without news of its plugging in.
void AttachScriptedPad(int port, const std::string& name, int buttons);

}  // namespace platform
