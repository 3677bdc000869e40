// Control bindings and the names of input codes. An input code is 0 (unbound), a keyboard key
// 1..254 by its Windows virtual-key number, or a joystick input 250 + 50 x slot + kind.
#pragma once
#include <string>

// Four sets of 20 controls: set k holds control n at index 20 x (k - 1) + n; 80..100 unused.
extern int KeyBindings[101];

constexpr int BindingSetSize = 20;

void ResetControls();       // start-up values: every binding 0
void SetDefaultBindings();  // every binding 0, then the keyboard defaults of set 1

// The display name of an input code; joystick inputs are named by their kind alone.
std::string KeyName(int code);
// The first code 1..254 whose KeyName is name (so the main digits win over the keypad's), or 0.
int KeyCodeOfName(const std::string& name);
