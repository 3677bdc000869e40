// The heads-up display over a level: progress bar, the level's curtains, the level end and the
// boss's defeat, the counters along the bottom, the letter words, the boss bar, the banner and
// the big message. Drawn once a frame after the player step and the level end test.
#pragma once

#include <string>

void DrawHud();

// `value` in `width` digits with leading zeros: the score in ten, the apples in two.
std::string ZeroPadded(int value, int width);
// `text` with every character after the n-th turned into a space.
std::string RevealFirst(const std::string& text, int n);
// `text` with character i (from 1) kept where bit i - 1 of `bits` is set, a space elsewhere.
std::string RevealBits(const std::string& text, int bits);

// The two sets of stripes that open a level (and close it again): at `t` 120 and above they
// cover the screen, falling t slides them apart. The first set in the current colour...
void DrawCurtainsFirst(int t);
// ... the second set, mirrored about the middle.
void DrawCurtainsSecond(int t);

// Where the score eases toward the score: a sixteenth of the way a frame, the last 3 at once.
float EaseShownScore(float shown, int score);

// The colour cycle of the bright words (DrawGlowText's last argument): it turns with the
// millisecond clock, `step` palette places every 180 ms.
int ClockColourCycle(int step);

// The 50-apple life, given in the display step.
void GrantAppleLife();
