/*
 * Holds the one game in progress as plain globals, which the passes, the camera and the display
 * read and write directly. Around them stand the few operations that must touch several values
 * together: awarding points, giving a life, and turning the finished game into a score record. The
 * rest reduces the state to a checksum. GatherStateValues and HashState fix what is read and in
 * which order, and both the live checksum and the one of the kept copy go through them, so equal
 * states give equal numbers.
 */
#include "gameplay/game_state.h"

#include <algorithm>
#include <iterator>

#include "audio/sound_effects.h"
#include "engine/date_stamp.h"
#include "engine/debug_log.h"
#include "engine/frame.h"
#include "engine/random_source.h"
#include "engine/replay.h"
#include "gameplay/object_slots.h"
#include "scores/bit_set.h"
#include "scores/counters.h"
#include "scores/score_store.h"
#include "world/tile_map.h"

// ResetGameState repeats the starting values below, so a new variable needs its value in both
// places. Difficulty is the exception: the reset leaves it as it is.
int Difficulty = 0;
int GameDifficulty = 0;
int DifficultyRank = 1;
int LevelNumber = 1;
int Lives = 5;
int Score = 0;
float ShownScore = 0;
int Apples = 0;
int LetterBits = 0;
int HatId = 0;
int HatTimer = 0;
int HeldWeapon = 0;
int WeaponColour = 0, WeaponHueA = 0, WeaponHueB = 0;
int SafeTimer = 0;
int AliveAllLevel = 1;
int LevelIntroTimer = 0;
int LevelEndTimer = 0;
int GameEndState = 0;
int GameEnding = 0;
int GameEndCounter = 0;
int ContinuesUsed = 0;
int PracticeGame = 0;
int AnimClock = 0;
int DeathX = 0, DeathY = 0;
int LivesChangeTimer = 0;
int LettersChimed = 0;
int ContinueChoiceReady = 0;
float CameraX = 0, CameraY = 0;
float CameraTargetX = 0;
int CameraLeadX = 0;
float BigMessageTimer = 0;
std::string BigMessage;
std::string BannerName, BannerText;
float BannerTimer = 0;
int BannerStyle = 1;
int BossHealthFlash = 0;
int PopupColour[3] = {100, 255, 255};
float PlayerX = 0, PlayerY = 0;
float PlayerVX = 0, PlayerVY = 0;
int PlayerScreenX = 0, PlayerScreenY = 0;
int PlayerFacing = 1;
float TopSpeed = 12;
float JumpPhase = 0;
float JumpSpeedX = 0;
int JumpLatch = 0;
int GroundFrames = 0;
int SpringBoost = 0;
float StepClock = 0;
int ThrowLatch = 0;
int FallCount = 0;
int PlatformRiding = 0;
int PlatformRideFloor = 0;
float PlatformRideCarry = 0;
int BossSeen = 0, BossSeenBefore = 0, BossActive = 0, BossHealthShown = 6;
int BossHealth = 0, BossKind = 0, BossX = 0, BossY = 0;
int BossBannerTimer = 0;
int BossCooldown = 0;
int BossTier = 0;
BackgroundStar BackgroundStars[BackgroundStarCount];

// Covers only the variables defined above. The object table, the tiles, GameCounters,
// LevelCounters and the generator keep their contents; StartGame and StartLevel clear the counters
// and the slots' kinds themselves.
void ResetGameState() {
    GameDifficulty = 0;
    DifficultyRank = 1;
    LevelNumber = 1;
    Lives = 5;
    Score = 0;
    ShownScore = 0;
    Apples = LetterBits = 0;
    HatId = HatTimer = HeldWeapon = 0;
    WeaponColour = WeaponHueA = WeaponHueB = 0;
    SafeTimer = 0;
    AliveAllLevel = 1;
    LevelIntroTimer = LevelEndTimer = 0;
    GameEndState = GameEnding = GameEndCounter = 0;
    ContinuesUsed = 0;
    PracticeGame = 0;
    AnimClock = 0;
    DeathX = DeathY = 0;
    LivesChangeTimer = 0;
    LettersChimed = 0;
    ContinueChoiceReady = 0;
    CameraX = CameraY = 0;
    CameraTargetX = 0;
    CameraLeadX = 0;
    BigMessageTimer = 0;
    BigMessage.clear();
    BannerName.clear();
    BannerText.clear();
    BannerTimer = 0;
    BannerStyle = 1;
    BossHealthFlash = 0;
    PopupColour[0] = 100;
    PopupColour[1] = PopupColour[2] = 255;
    PlayerX = PlayerY = 0;
    PlayerVX = PlayerVY = 0;
    PlayerScreenX = PlayerScreenY = 0;
    PlayerFacing = 1;
    TopSpeed = 12;
    JumpPhase = JumpSpeedX = 0;
    JumpLatch = 0;
    GroundFrames = 0;
    SpringBoost = 0;
    StepClock = 0;
    ThrowLatch = 0;
    FallCount = 0;
    PlatformRiding = PlatformRideFloor = 0;
    PlatformRideCarry = 0;
    BossSeen = BossSeenBefore = BossActive = 0;
    BossHealthShown = 6;
    BossHealth = BossKind = BossX = BossY = 0;
    BossBannerTimer = BossCooldown = BossTier = 0;
    for (BackgroundStar& star : BackgroundStars) star = BackgroundStar{};
}

// Under hat 7, 50 points add 100 to all three totals and 100 comes back. Show the returned value,
// and don't pass it in again, or it doubles twice. GameCounters is not touched here, only the
// level's entry.
int AwardPoints(int points) {
    if (HatId == 7) points *= 2;
    Score += points;
    LevelCounters[CountLevelScore] += points;
    LifetimeCounters[161] += points;
    return points;
}

void PopupAt(int points, float x, float y) {
    AddScorePopup(points, x, y, PopupColour[0], PopupColour[1], PopupColour[2]);
}

// The hero's drawn place is a screen position, so CameraX is added to get the world x that PopupAt
// takes. The y needs no shift, as nothing scrolls vertically.
void PopupAtHero(int points) {
    PopupAt(points, static_cast<float>(PlayerScreenX) + CameraX, static_cast<float>(PlayerScreenY));
}

// Fifteen offsets are skipped between blocks: kind 25 gives 26 but kind 26 gives 42, and kind 50
// gives 66 but kind 51 gives 82.
int KindCounterOffset(int kind) {
    return kind <= 25 ? kind + 1 : kind <= 50 ? kind + 16 : kind + 31;
}

// A second life while a message is still up replaces its text and restarts the 180 frames; the
// lives themselves add up without a limit.
void GainExtraLife(const std::string& message, float volume) {
    BigMessage = message;
    BigMessageTimer = 180;
    Lives += 1;
    CountLifetime(173, 1);
    CountEvent(CountExtraLives, 1);
    PlaySfx(SfxExtraLife, 1, volume, 0);
}

// Must run before the next StartGame, which clears the score, the awards, the counters and the end
// state that tells a quit (3) from other endings.
void AddGameRecord() {
    Scores record;
    record.Score = Score;
    record.Timestamp = DateStamp();
    record.Badges = GameAwardBits;
    record.Name = " ";
    for (int n = 1; n <= 30; ++n) record.Best[n] = GameCounters[n];
    record.Level = 0;
    record.GameMode = Difficulty;
    record.GameFlags = 0;
    record.Quit = GameEndState == 3 ? 1 : 0;
    // What went into the store, so a long run of games can be checked against the file.
    LogLine("Score record added: difficulty " + std::to_string(record.GameMode) + ", score " +
            std::to_string(record.Score) + ", furthest level " +
            std::to_string(record.Best[CountFurthestLevel]) + ", quit " +
            std::to_string(record.Quit));
    AddRecord(record);
}

namespace {

constexpr int StateNumberCount = 36, StateFloatCount = 11;

// The game's numbers and floats the checksum reads, in its order.
void GatherStateValues(int* numbers, float* floats) {
    // The order is part of the checksum: moving, adding or removing an entry changes the result
    // for the same play, and recorded checksums no longer match. The asserts below tie each list
    // to the size of the callers' buffers, so a list that grows alone fails to compile instead of
    // writing past them.
    const int gathered[] = {
        GamePhase,     Difficulty,      GameDifficulty, LevelNumber,  Lives,        Score,
        Apples,        LetterBits,      HatId,          HatTimer,     HeldWeapon,   SafeTimer,
        AliveAllLevel, LevelIntroTimer, LevelEndTimer,  GameEndState, GameEnding,   GameEndCounter,
        ContinuesUsed, AnimClock,       PlayerFacing,   JumpLatch,    GroundFrames, SpringBoost,
        ThrowLatch,    FallCount,       BossSeen,       BossActive,   BossHealth,   BossKind,
        BossX,         BossY,           BossCooldown,   BossTier,     CameraLeadX,  RandomState};
    static_assert(sizeof gathered / sizeof gathered[0] == StateNumberCount, "the state's numbers");
    const float gatheredFloats[] = {PlayerX,  PlayerY,   PlayerVX,     PlayerVY,
                                    TopSpeed, JumpPhase, JumpSpeedX,   StepClock,
                                    CameraX,  CameraY,   CameraTargetX};
    static_assert(sizeof gatheredFloats / sizeof gatheredFloats[0] == StateFloatCount,
                  "the state's floats");
    std::copy(std::begin(gathered), std::end(gathered), numbers);
    std::copy(std::begin(gatheredFloats), std::end(gatheredFloats), floats);
}

uint64_t HashState(const ObjectSlot* slots, const int* numbers, const float* floats,
                   const int* gameCounters, const int* levelCounters, const int* tiles,
                   int practice) {
    StateHash hash;
    for (int slot = 0; slot < ObjectSlotCount; ++slot) {
        // Each slot is read as 20 floats in a row from Kind on, so the order of the slot's fields
        // counts as much as their values.
        const float* fields = &slots[slot].Kind;
        for (int i = 0; i < 20; ++i) hash.Float(fields[i]);
    }
    for (int i = 0; i < StateNumberCount; ++i) hash.Int(numbers[i]);
    for (int i = 0; i < StateFloatCount; ++i) hash.Float(floats[i]);
    // The parameters are bare pointers, so the lengths come from the global arrays; whatever is
    // passed in must be as long as those.
    for (size_t i = 0; i < std::size(GameCounters); ++i) hash.Int(gameCounters[i]);
    for (size_t i = 0; i < std::size(LevelCounters); ++i) hash.Int(levelCounters[i]);
    for (int i = 0; i < MapCells; ++i) hash.Int(tiles[i]);
    // Only when set, so the checksums of games played before the mark existed stay as they were.
    if (practice != 0) hash.Int(practice);
    return hash.value;
}

// What the checksum reads, as it was at the last KeepPlayState: copying it is a small part of
// what hashing it costs.
struct KeptState {
    ObjectSlot slots[ObjectSlotCount];
    int numbers[StateNumberCount];
    float floats[StateFloatCount];
    int gameCounters[std::size(GameCounters)];
    int levelCounters[std::size(LevelCounters)];
    int tiles[MapCells];
    int practice;
};
// There is a single copy, and each KeepPlayState overwrites the one before.
KeptState kept;

}  // namespace

uint64_t PlayStateChecksum() {
    int numbers[StateNumberCount];
    float floats[StateFloatCount];
    GatherStateValues(numbers, floats);
    return HashState(ObjectSlots, numbers, floats, GameCounters, LevelCounters, MapTiles,
                     PracticeGame);
}

// Everything HashState reads must be copied here. A value left out would make the kept checksum
// differ from the live one for the same state.
void KeepPlayState() {
    GatherStateValues(kept.numbers, kept.floats);
    std::copy(std::begin(ObjectSlots), std::end(ObjectSlots), kept.slots);
    std::copy(std::begin(GameCounters), std::end(GameCounters), kept.gameCounters);
    std::copy(std::begin(LevelCounters), std::end(LevelCounters), kept.levelCounters);
    std::copy(std::begin(MapTiles), std::end(MapTiles), kept.tiles);
    kept.practice = PracticeGame;
}

// Gives what PlayStateChecksum would have returned when KeepPlayState last ran, however far play
// has moved on since.
uint64_t KeptPlayStateChecksum() {
    return HashState(kept.slots, kept.numbers, kept.floats, kept.gameCounters, kept.levelCounters,
                     kept.tiles, kept.practice);
}
