// The canvases play is drawn on. Play depends on the canvas, so the display step chooses one of
// these (ChooseCanvas, engine/display.h) and a replay names the one it was recorded on; this
// header lets the replay's reader check that name without reaching the display.
#pragma once

// One of the three canvases ChooseCanvas gives: 1280 x 960, 1600 x 900 or 1440 x 900.
constexpr bool KnownCanvas(int width, int height) {
    return (width == 1280 && height == 960) || (width == 1600 && height == 900) ||
           (width == 1440 && height == 900);
}

// The sides a replay's physical size may have ("set screen WxH", the options bar's readings).
constexpr int LargestScreenSide = 99999;
