#include "gameplay/game_loop.h"

#include <algorithm>
#include <cmath>

#include "audio/music_player.h"
#include "audio/sound_effects.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/palette.h"
#include "gameplay/autoplayer.h"
#include "gameplay/cell_pass.h"
#include "gameplay/game_state.h"
#include "gameplay/hud.h"
#include "gameplay/level_end.h"
#include "gameplay/object_pass.h"
#include "gameplay/object_slots.h"
#include "gameplay/object_spawn.h"
#include "gameplay/player.h"
#include "platform/input.h"
#include "scores/bit_set.h"
#include "scores/counters.h"
#include "world/level_builder.h"
#include "world/tile_map.h"

namespace {

constexpr float CameraRightLimit = 63972;  // less the canvas width
constexpr float CameraLeftLimit = -36;
constexpr float CreepStartX = 512;  // past here the screen keeps creeping right
constexpr int GameEndFrames = 160;
constexpr int QuitEndCounter = 90;
constexpr int KeyF5 = 116, KeyK = 75;
// The stripes behind a level, held at the same strong teal as the title's.
constexpr float GameTint[3] = {0, 3, 4};

}  // namespace

void StartGame(int firstLevel) {
    Lives = 5;
    DeathX = DeathY = 0;
    ContinuesUsed = 0;
    PracticeGame = 0;
    GameEndState = 0;
    GameEnding = 0;
    Score = 0;
    ShownScore = 0;
    GameAwardBits = 0;
    for (int i = 1; i <= 30; ++i) GameCounters[i] = 0;
    GameEndCounter = 0;
    Apples = 0;
    LettersChimed = 0;
    BossTier = 0;
    LivesChangeTimer = 0;  // the last game's "-1" must not rise over this one's intro
    ContinueChoiceReady = 0;

    LevelNumber = std::clamp(firstLevel, 1, 4);
    // Starting further in counts the levels before it as completed, as a game that got here.
    GameCounters[CountFurthestLevel] = LevelNumber - 1;
    GameDifficulty = Difficulty;
    StartLevel();
    LetterBits = 0;
}

void StartLevel() {
    // What a level begins with, whatever the last one left.
    AliveAllLevel = 1;
    GameEndState = 0;
    DeathX = DeathY = 0;
    BossSeen = BossSeenBefore = BossActive = 0;
    BossHealthShown = 6;
    BigMessageTimer = 0;
    HatId = 0;
    HatTimer = 0;
    HeldWeapon = 0;
    DifficultyRank = GameDifficulty + 1;
    for (ObjectSlot& slot : ObjectSlots) slot.Kind = 0;

    const LevelStart start = BuildLevel(GameDifficulty, LevelNumber);

    BannerText = start.title;
    BannerName = "World " + std::to_string(LevelNumber) + "/4";
    BannerTimer = 180;
    BannerStyle = 1;
    std::copy(std::begin(start.stars), std::end(start.stars), std::begin(BackgroundStars));
    // The hero at the start, the camera at the left edge.
    PlayerX = start.heroX;
    PlayerY = start.heroY;
    PlayerFacing = 1;
    TopSpeed = 12;
    GroundFrames = 5;
    JumpPhase = 0;
    CameraX = CameraTargetX = 0;
    PopupColour[0] = 100;
    PopupColour[1] = PopupColour[2] = 255;
    SafeTimer = 0;
    LevelIntroTimer = 120;
    LevelEndTimer = 0;
    for (int i = 1; i <= 30; ++i) LevelCounters[i] = 0;
}

void UpdateCamera() {
    if (BossSeen != 1) {
        // The battle has just ended: the level's own song again.
        if (BossSeenBefore == 1) StartSong(LevelTuneName, LevelTuneSeed, LevelTempo);
        CameraLeadX = static_cast<int>(PlayerX - 0.3f * VirtualWidth);
        if (PlayerX > CreepStartX && LevelEndTimer == 0) CameraTargetX += 1;
        if (CameraLeadX > CameraTargetX) {
            CameraTargetX -= (CameraTargetX - static_cast<float>(CameraLeadX)) / 12;
        }
        CameraTargetX = std::min(CameraTargetX, CameraRightLimit - VirtualWidth);
    }
    CameraX -= (CameraX - CameraTargetX) / 12;
    if (std::fabs(CameraX - CameraTargetX) < 1.5f) CameraX = CameraTargetX;
    CameraX = std::clamp(CameraX, CameraLeftLimit, CameraRightLimit - VirtualWidth);
    BossSeenBefore = BossSeen;
    BossSeen = 0;
    MapTop = VirtualHeight / 2 - 416;
}

void DrawBackgroundStars() {
    const float wrap = static_cast<float>(VirtualWidth + 128);
    ResetDrawState();
    SetBlendKind(3);
    for (BackgroundStar& star : BackgroundStars) {
        star.x -= star.speed / 3;
        star.angle += star.speed / 5;
        if (star.angle > 360) star.angle -= 360;
        // Faster stars are nearer: they slide further with the camera.
        float across = std::fmod(star.x - CameraX * star.speed * 0.23f, wrap);
        if (across < 0) across += wrap;
        SetDrawColour(static_cast<float>(star.red), static_cast<float>(star.green),
                      static_cast<float>(star.blue), star.speed * 0.25f);
        SetDrawRotation(star.angle);
        DrawBudgeted(StarSheet, static_cast<int>(across - 64), static_cast<int>(star.y), 0,
                     LayerParticles);
    }
    ResetDrawState();
}

void RunGameFrame() {
    BeginFrame(1);
    for (int i = 0; i < 3; ++i) BackgroundTint[i] = BackgroundTintTarget[i] = GameTint[i];
    DrawBackground();

    UpdateCamera();
    DrawBackgroundStars();
    RunCellPass();
    UpdateObjects();
    if (BossCooldown > 0) BossCooldown -= 1;
    AutoplayerStep();
    PlayerStep();

    // Out of lives: shards where he fell, fading over the first 90 frames of the countdown.
    if (Lives < 1) {
        if (DeathX == 0 && DeathY == 0) {
            GameEndState = 2;
            GameEnding = 1;
            DeathX = PlayerScreenX;
            DeathY = PlayerScreenY;
        }
        const float fade = std::clamp(90.0f - GameEndCounter, 0.0f, 90.0f) / 90;
        BurstSpray(DeathX + CameraX, static_cast<float>(DeathY), 6, 2, 2,
                   static_cast<float>(static_cast<int>(fade * 255)));
    }

    CheckLevelEnd();
    DrawHud();

    FadePalette(3);
    RunGameEnd();
    if (GameEnding != 0) {
        GameEndCounter += 1;
    } else {
        GameEndCounter = 0;
    }
    AnimClock += 4;
    if (AnimClock > 3600) AnimClock -= 3600;
}

bool FinishGameFrame(int endFrameResult) {
    if (endFrameResult == PauseQuit) {
        GameEndState = 3;
        GameEnding = 99;
        GameEndCounter = QuitEndCounter;
    }
    if (PracticeKeysHeld()) {
        Lives = 5;
        PracticeGame = 1;
    }
    // The full set of letters chimes once; again only after a continue has emptied it.
    if (LetterBits == AllLetters) {
        if (LettersChimed == 0) PlaySfx(SfxHatOn, 1, 1, 0);
        LettersChimed = 1;
    } else {
        LettersChimed = 0;
    }
    return GameEndCounter <= GameEndFrames;
}

bool GameOverAtFrameEnd() { return GameEndCounter > GameEndFrames; }

bool PracticeKeysHeld() { return platform::KeyDown(KeyF5) && platform::KeyDown(KeyK); }

void PlayGame(int firstLevel) {
    StartGame(firstLevel);
    for (;;) {
        RunGameFrame();
        if (!FinishGameFrame(EndFrame(60, 0, 0))) break;
    }
    StopSong();
    AddGameRecord();
}
