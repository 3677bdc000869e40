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
//   FRAME close                        the window's close request
// A slot whose first event is a plug is empty until then; the other slots the script names hold
// a pad ("Scripted Pad N") from the start. A plug into a slot that holds a pad, and any other
// event for an empty slot, is an error on its line. A pad comes in centred with nothing held.
// On error fills `error` ("FILE:LINE: what" for a line that does not parse, does not fit the
// slot, is longer than 64 KiB or holds a control character; "FILE: what" for a folder or a file
// that cannot be read) and returns false.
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
