// The settings table and its file "Setup.ini", and the field splitter shared by every reader of
// the game's text files.
#pragma once
#include <string>
#include <vector>

extern int Settings[100];

constexpr int SettingFullscreen = 1;  // 1 full screen, 0 window
constexpr int SettingWidescreen = 2;  // set by the display step, not stored
constexpr int SettingGfxEngine = 3;   // 0 OpenGL, 1 DirectX 9, 2 DirectX 7
constexpr int SettingModeIndex = 4;   // set by the display step, not stored
constexpr int SettingWidth = 5;
constexpr int SettingHeight = 6;
constexpr int SettingSlowSystem = 7;
constexpr int SettingMaster = 11;
constexpr int SettingSound = 12;
constexpr int SettingMusic = 13;
constexpr int SettingAudioDriver = 14;  // index into AudioDriverNames
constexpr int SettingGlowy = 15;
constexpr int SettingRun = 16;
// 1 once a pad's default bindings were offered: they are not offered again, so a player who
// clears set 2 keeps it clear. Written as "PadDefaults = 1" in "[Nice]", only once it is 1.
constexpr int SettingPadDefaults = 17;

// The platform's audio drivers by name, in its order.
extern std::vector<std::string> AudioDriverNames;
// Whether the settings file named a driver (which turns off the automatic choice).
extern bool AudioDriverNamed;
// The file found at start-up must not be written over: it could not be read, it is read-only, or
// it is a folder (each said once in the log).
extern bool SettingsSaveBlocked;

// Default settings, no driver named, an empty driver list.
void ResetSettings();
void RefreshAudioDriverNames();

// The n-th field (from 1) of the trimmed text between occurrences of separator; the last field
// runs to the end. With alsoSpace 1 a space ends a field too. "-+-" when there are fewer than
// n - 1 separators, except that fields 1 and 2 of a text without any separator are the whole text.
std::string Field(const std::string& text, const std::string& separator, int n, int alsoSpace);

// A number of the settings file: leading spaces skipped, optional sign, decimal digits up to the
// first other character; unreadable gives 0. The result is the absolute value, clamped to
// 2147483647.
int ReadSettingNumber(const std::string& text);

// Reads "Setup.ini" in the "Files/" folder over the defaults; a missing file keeps them. Also
// removes the temporary file of a save that was cut short, and notes a file that must be kept.
void ReadSettings();
// Chooses the audio driver (automatically unless the file named one) and selects it. Called
// right after ReadSettings.
void SelectAudioDriver();
// Writes "Setup.ini" in the "Files/" folder (through a link, to its target), unless the file found
// at start-up must be kept. Fails quietly when the file cannot be written.
void WriteSettings();
