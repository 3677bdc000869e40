// F11: the screen as a PNG named after the game and the moment, beside the game data folder.
#pragma once
#include <string>

void TakeScreenshot();
// The file name for a date text and a time text, with every character that could make it a
// path or upset a file system removed.
std::string ScreenshotName(const std::string& dateText, const std::string& timeText);
