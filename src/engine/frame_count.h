// The frame counter, apart from the frame cycle that advances it (engine/frame.h), so that what
// the cycle drives at every frame end (the replays) reads it without depending on the cycle.
#pragma once

// Frames ended since the program started; frame N is the N-th call of EndFrame from 0.
inline int FrameNumber = 0;
