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

int JoystickCount();
std::string JoystickName(int port);
int JoystickButtons(int port);
bool JoystickButtonDown(int port, int button);
// axis 0 X, 1 Y, 2 Z, 3 R, 4 U, 5 V; -1..1
float JoystickAxis(int port, int axis);
// A fraction of a turn clockwise from up, or -1 when centred.
float JoystickHat(int port);

// Loads a headless input script; on error fills `error` ("FILE:LINE: what" for a line that does
// not parse, "FILE: what" for a folder or a file that cannot be read) and returns false.
// `keyCodeOfName` turns a key name as the game shows it into its code (0 = unknown).
bool LoadInputScript(const std::string& path, int (*keyCodeOfName)(const std::string&),
                     std::string& error);

}  // namespace platform
