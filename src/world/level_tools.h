// Looking at levels outside play: the text dump players use to share and compare levels, and a
// picture of a whole level in one PNG.
#pragma once
#include <string>
#include <vector>

#include "platform/display.h"

// Puts back every value a level build reads or writes, as the program starts with a 1280 x 960
// canvas, so a dump depends on nothing that ran before it.
void ResetForLevelBuild();

// Builds the level from a fresh program state and returns the dump lines: level, title, roster,
// length, boss, flags, music, state, then rows 0..19 of tile codes and of colours.
std::vector<std::string> LevelDumpLines(int difficulty, int level);

struct LevelPictureOptions {
    int cellPixels = 16;  // the size of a 64-pixel cell in the picture
    int firstColumn = 0;  // the columns drawn, clamped to 0 .. the end wall
    int lastColumn = 999;
};

// Builds the level from a fresh program state and draws it with the sheets found in
// gameFolder (tiles, pickups, enemies, the hero); a missing sheet or an empty frame is drawn as a
// plain coloured box. Lines mark the zone bounds (cyan), the level's length (green) and the boss
// column (red).
platform::Pixmap RenderLevelPicture(int difficulty, int level, const std::string& gameFolder,
                                    const LevelPictureOptions& options);
// The same, saved as a PNG; false with a message when the picture cannot be written.
bool SaveLevelPicture(int difficulty, int level, const std::string& gameFolder,
                      const std::string& path, const LevelPictureOptions& options,
                      std::string& error);
