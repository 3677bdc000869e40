// Who the game is: its number, its name and its subtitle. The number names the game's data folder
// and heads the log; the name and subtitle make the window title and the screenshot names.
#pragma once

constexpr int WeekNumber = 284;
constexpr const char* GameName = "Glowhop";
constexpr const char* GameSubtitle = "Hats of the Four Worlds";

// The game data folder inside "Files/": the game number in three digits.
constexpr const char* GameDataFolderName = "284/";
