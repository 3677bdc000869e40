// The browser build's page is told what the game is doing (nothing happens on the desktop).
#pragma once
#include <string>

namespace platform {

// Hands one line of the game's log to the page, which keeps it with the time it came.
void TellPageLogLine(const std::string& line);

}  // namespace platform
