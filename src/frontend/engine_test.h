// The engine test: measures how many sprites this machine draws per frame at the target rate
// and sets the drawing budgets from it.
#pragma once

extern int TargetFps;

void RunEngineTest(int fps, float scale);

// The intro fade's alpha before its flicker at step k (500, 1000 ... 15000): whole steps of 15
// frames, so it holds at -0.25 (hidden), then 0.75, then 1.
float IntroFadeAlpha(int k);

// One judged count of the measurement: updates best and says whether to stop measuring.
bool JudgeSpriteCount(int measuredFps, int count, int targetFps, int& best);
// The budgets, the lower limits and the slow-system switch from the best count.
void ApplyEngineTestResult(int best);
