// The browser build's page is told what the game is doing (nothing happens on the desktop).
#pragma once
#include <string>

namespace platform {

// Hands one line of the game's log to the page, which keeps it with the time it came.
void TellPageLogLine(const std::string& line);

// A file made for the player to keep (a screenshot). A browser's files vanish with the page, so
// there the page offers it as a download; elsewhere it stays where it was saved.
void OfferFileToPlayer(const std::string& path);

// Watching a replay in the page: the speed the watcher asks for (1, 2 or 4; 0 while paused).
// Elsewhere, and in a page that watches nothing, always 1.
int WatchSpeed();
// Tells the page how far the replay it watches has played: the frame just ended, of `lastFrame`.
void TellPageWatchedFrame(int frame, int lastFrame);

}  // namespace platform
