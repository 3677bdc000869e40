// The state of the game being played (one game at a time): the game-wide counters, the camera,
// the hero, and the per-event counters every pass adds to.
#pragma once

// Play must give the same bits in every build, or replays and the leaderboard's verdicts would
// depend on the build: every float operation rounded to float, none reordered or dropped. x87
// arithmetic keeps wider intermediates and -ffast-math reorders: with either, the stored
// replays differ within their first 1200 frames. Fused multiply-adds (-ffp-contract=off,
// CMakeLists.txt) leave no macro to test here.
#if __FLT_EVAL_METHOD__ != 0 || defined(__FAST_MATH__)
#error "play needs SSE arithmetic (-msse2 -mfpmath=sse), no -ffast-math, and -ffp-contract=off"
#endif

#include <cstdint>
#include <string>

#include "world/level_builder.h"

// The difficulty the title screen has chosen: 0 Easy, 1 Medium, 2 Hard. It outlives games.
extern int Difficulty;

// The game as a whole.
extern int GameDifficulty;  // Difficulty when the game started; every level build gets it
extern int DifficultyRank;  // Difficulty + 1, set by the level builder
extern int LevelNumber;     // 1..4
extern int Lives;
extern int Score;
extern float ShownScore;
extern int Apples;              // toward the next extra life, 0..49
extern int LetterBits;          // letters of "CREDIT" taken in this game, bit k - 1 for letter k
constexpr int AllLetters = 63;  // LetterBits with all six: a continue is on offer at the end
extern int HatId;               // the worn hat (a captured enemy's kind), 0 none
extern int HatTimer;
extern int HeldWeapon;                            // 0 none, 1 flower star, 2 ice grass, 3 sphere
extern int WeaponColour, WeaponHueA, WeaponHueB;  // of the held weapon, passed to the thrown one
extern int SafeTimer;                             // frames of invulnerability left
extern int AliveAllLevel;                         // 1 until a life is lost in the level
extern int LevelIntroTimer;                       // 120 at a level's start, down to -90
extern int LevelEndTimer;                         // 0 playing, counts up once the end is reached
extern int GameEndState;    // 0 playing, 1 all levels done, 2 out of lives, 3 quit
extern int GameEnding;      // 0 playing, 1 ended, 99 quit
extern int GameEndCounter;  // frames since the game ended; the loop stops after 160
extern int ContinuesUsed;
// 1 once F5 and K have been held together at a game frame's end (they refill the lives): the
// game is practice. Never written into its score record.
extern int PracticeGame;
extern int AnimClock;  // degrees, +4 a frame, folded below 3600
extern int DeathX, DeathY;
extern int LivesChangeTimer;  // 1.. while "-1" rises, -1.. while "+1" rises
extern int LettersChimed;     // 1 once the full "CREDIT" set has played its sound
// 1 once Left and Right have both been up since the continue screen appeared: only then does
// either choose.
extern int ContinueChoiceReady;

// The camera: world x of the screen's left edge and where it is heading. It never turns left.
extern float CameraX, CameraY;
extern float CameraTargetX;
extern int CameraLeadX;

extern float BigMessageTimer;
extern std::string BigMessage;
extern std::string BannerName, BannerText;
extern float BannerTimer;
extern int BannerStyle;      // 1 a level's title, 0 a hat's name
extern int BossHealthFlash;  // frames the boss bar still flashes after a hit
extern int PopupColour[3];   // red, green, blue of the score popups at the hero

// The hero. PlayerY is a screen y (there is no vertical scrolling); -100 means dropping in
// from the top.
extern float PlayerX, PlayerY;
extern float PlayerVX, PlayerVY;
extern int PlayerScreenX, PlayerScreenY;  // where he was last drawn
extern int PlayerFacing;                  // -1 left, +1 right
extern float TopSpeed;
extern float JumpPhase;  // 0 on the ground or falling; counts the rise's frames
extern float JumpSpeedX;
extern int JumpLatch;
extern int GroundFrames;  // 5 while standing, counting down in the air
extern int SpringBoost;   // 40 after a spring, -40 after a stomp bounce; eases to 0
extern float StepClock;
extern int ThrowLatch;
extern int FallCount;  // falls out of the bottom since he last stood

// A moving platform piece under the hero, found by the object pass for this frame only: its
// top becomes his floor and he is carried by its horizontal movement. The player step reads and
// clears it.
extern int PlatformRiding;
extern int PlatformRideFloor;
extern float PlatformRideCarry;

// The boss flags and the boss bar's shown health, reset by every level build.
extern int BossSeen, BossSeenBefore, BossActive, BossHealthShown;
// The boss battle: what the last sighting of the boss found (its hit points, kind and place),
// the banner's countdown (180 at every sighting), the frames before a jumping boss may land on
// the map's floors again, and the height band (0..2) above which it may not land, redrawn at
// each take-off and kept for the whole game.
extern int BossHealth, BossKind, BossX, BossY;
extern int BossBannerTimer;
extern int BossCooldown;
extern int BossTier;

// The drifting star field behind a level, as the level builder made it.
extern BackgroundStar BackgroundStars[BackgroundStarCount];

// GameCounters and LevelCounters entries that play adds to (CountEvent, scores/counters.h).
constexpr int CountApples = 2, CountSmashed = 3, CountThrown = 4, CountFlowerHits = 5,
              CountIceHits = 6, CountSphereHits = 7, CountLetters = 8, CountExtraLives = 9,
              CountHats = 10, CountLivesLost = 20, CountContinues = 21;
constexpr int CountFurthestLevel = 1, CountCompleted = 30, CountLevelScore = 29;

void ResetGameState();

// The state play has reached, as one number: the object table, the hero, the game's counters,
// the camera, the score, the tiles and the generator. Replays compare it every 60 frames.
uint64_t PlayStateChecksum();
// A copy of what that checksum reads, kept at a frame end, and the checksum of the copy: a
// recording keeps one at every frame end and hashes it only when the run ends inside the next
// frame (hashing the state costs far more than copying it).
void KeepPlayState();
uint64_t KeptPlayStateChecksum();

// Points a score popup shows, as the game counts them: doubled under hat 7, then added to the
// score and to the level's and the lifetime's point counters. Returns the points shown.
int AwardPoints(int points);

// An extra life with its big message (for 180 frames), its counters and its fanfare at `volume`.
void GainExtraLife(const std::string& message, float volume);

// A score popup in the game's popup colour at the hero, or at a world position.
void PopupAtHero(int points);
void PopupAt(int points, float x, float y);

// The finished game as a score record (its score, time, awards, counters, the title's difficulty
// and whether it was quit), put in the score table and saved.
void AddGameRecord();

// The offset of kind k in the lifetime table's per-kind blocks (defeats from 720, hats from 840):
// the kinds come in three blocks with gaps between them.
int KindCounterOffset(int kind);
