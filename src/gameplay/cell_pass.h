// The per-frame pass over the visible cells of the level: draws them, lets the hero collect
// weapons, apples and letters, drips the bricks and fires the platform and enemy triggers.
#pragma once

// Advanced by the pass once a frame before it visits the cells: 0, 1, ... 320, 0, ...
extern int FrameTick320;

void ResetCellPass();

// The game loop runs it after the background and before the object pass.
void RunCellPass();
