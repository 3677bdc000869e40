#include "gameplay/game_state.h"

int Score = 0;
int HatId = 0;
float CameraX = 0, CameraY = 0;

void ResetGameState() {
    Score = 0;
    HatId = 0;
    CameraX = CameraY = 0;
}
