#include "gameplay/game_state.h"

int Score = 0;
int HatId = 0;
float CameraX = 0, CameraY = 0;
int DifficultyRank = 1;
int HatTimer = 0;
int HeldWeapon = 0;
int SafeTimer = 0;
int AliveAllLevel = 1;
int GameEndState = 0;
int DeathX = 0, DeathY = 0;
int LevelIntroTimer = 0, LevelEndTimer = 0;
float CameraTargetX = 0;
float BigMessageTimer = 0;
std::string BannerName, BannerText;
float BannerTimer = 0;
int PopupColour[3] = {100, 255, 255};
float PlayerX = 0, PlayerY = 0;
int PlayerFacing = 1;
float TopSpeed = 12;
float JumpPhase = 0;
int GroundFrames = 0;
bool DownHeld = false;
int BossSeen = 0, BossSeenBefore = 0, BossActive = 0, BossHealthShown = 6;
BackgroundStar BackgroundStars[BackgroundStarCount];

void ResetGameState() {
    Score = 0;
    HatId = 0;
    CameraX = CameraY = 0;
    DifficultyRank = 1;
    HatTimer = HeldWeapon = SafeTimer = 0;
    AliveAllLevel = 1;
    GameEndState = 0;
    DeathX = DeathY = 0;
    LevelIntroTimer = LevelEndTimer = 0;
    CameraTargetX = 0;
    BigMessageTimer = 0;
    BannerName.clear();
    BannerText.clear();
    BannerTimer = 0;
    PopupColour[0] = 100;
    PopupColour[1] = PopupColour[2] = 255;
    PlayerX = PlayerY = 0;
    PlayerFacing = 1;
    TopSpeed = 12;
    JumpPhase = 0;
    GroundFrames = 0;
    DownHeld = false;
    BossSeen = BossSeenBefore = BossActive = 0;
    BossHealthShown = 6;
    for (BackgroundStar& star : BackgroundStars) star = BackgroundStar{};
}
