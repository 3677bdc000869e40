// The run tree's folders, found once at start-up and held as absolute paths that end in "/":
// the start folder, "Files/" in it, and "Common/" and the game data folder in "Files/". A folder
// that is missing stands for the folder it would have been entered from, so a damaged tree never
// sends a read or a write above the start folder.
#pragma once
#include <string>

extern std::string StartFolder;
extern std::string FilesFolder;
extern std::string CommonFolder;
extern std::string GameDataFolder;

// From the current folder, which is the start folder.
void ResolveFolders();
// All four empty: names then stay relative to the current folder (as the unit tests use them).
void ResetFolders();
