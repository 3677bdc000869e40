// The title screen between games: the logo, the high-score panel sliding in from the right, the
// difficulty chooser, the start prompt, the settings hint and the scrolling notice.
#pragma once
#include <string>

constexpr int PanelSlideFull = 32;  // frames of the slide-in

extern int PanelSlide;  // 0..32, slide-in progress of the panel and the centre items
extern bool
    ClickLatch;  // a click or tab key acted; cleared once button 1 and keys 1-3, F1-F3 are up
extern bool InputLatch;  // the start inputs must all be released before a game can start
extern bool StartHeld;   // a start input was held in the previous frame
extern int NoticeX;      // x of the scrolling notice

// The high-score panel's scroll and sticky row choice; the score table reads them, and a game
// returning to the title sets both back to 0.

extern const std::string TitleNotice;

// The notice's second line, once a game's replay has been kept: where it is and how to send it
// to the shared leaderboard (`canSend`: this build sends runs itself; in the browser the page
// sends them). Empty before then. It scrolls with the notice, in a face with lower case, so a
// path reads as it is.
std::string KeptReplayNotice(const std::string& lastKeptReplay, bool canSend);

// Start-up values; NoticeX starts at the right edge of the current canvas.
void ResetTitleScreen();

// The panel's width for a physical screen width.
int PanelWidth(int screenWidth);

// The text of the start prompt for a key code (an unbound start key names Return, which
// always starts a game).
std::string StartPrompt(int code);

// One frame of the title screen, drawn between the background and the frame end, in two halves:
// TitleFrame() up to the start check, returning true when a game is to start now, and
// TitleFrameFinish() for the rest, which runs after the game when one was started.
bool TitleFrame();
void TitleFrameFinish();

// A game has returned: the start inputs must be released again and the panel slides in anew.
void TitleBackFromGame();
