// The engine test: measures how many sprites this machine draws per frame at the target rate
// and sets the drawing budgets from it.
#pragma once

extern int TargetFps;

void RunEngineTest(int fps, float scale);

// One judged count of the measurement: updates best and says whether to stop measuring.
bool JudgeSpriteCount(int measuredFps, int count, int targetFps, int& best);
// The budgets, the lower limits and the slow-system switch from the best count.
void ApplyEngineTestResult(int best);
