// The state of the game being played (one game at a time).
#pragma once

extern int Score;
extern int HatId;
extern float CameraX, CameraY;

void ResetGameState();
