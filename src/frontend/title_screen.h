// The front end's own frame content (drawn over the background, before the frame end).
#pragma once

void RunTitleScreen();
