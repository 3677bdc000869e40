// Score records and the local score store "nuscores.dat": every finished game as a record, the
// player's account line, the extra totals and the lifetime counters, each line scrambled so a
// hand edit shows as damage instead of a new high score.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One finished game. Best[1..30] are the game's counters; entry 0 stays empty.
struct Scores {
    int64_t Score = 0;
    int64_t Timestamp = 0;  // a date stamp (engine/date_stamp.h)
    int32_t Badges = 0;     // the game's award bits
    std::string Name;
    int32_t Best[31] = {};
    int32_t Level = 0, GameMode = 0, GameFlags = 0, Quit = 0;
};

// Newest first after every change.
extern std::vector<Scores> ScoreList;
// The player's account, kept only to be written back as it was read. Never logged or shown.
extern std::string LoginName, LoginPassword;
extern int ExtraTotals[27];
// Records taken from the file by the last LoadScores.
extern int ScoreRecordCount;

// Empty list, empty account, zero totals and count. The lifetime counters belong to
// scores/counters.
void ResetScoreStore();

// The low 32 bits of b's time minus a's, as a signed number: below 0 when a is newer, so an
// ascending order by it puts the newest game first. Equal times give 0.
int Compare(const Scores& a, const Scores& b);

// The line checks: sum of code x position x multiplier, from position 1, below the modulus.
int Checksum(const std::string& text);
// Character i (from 1) becomes the one k places further on, wrapping; RotateRight undoes it.
std::string RotateLeft(const std::string& text, int k);
std::string RotateRight(const std::string& text, int k);
// Character i (from 1) XOR key character (i mod key length) + 1.
std::string XorKey(const std::string& text, const std::string& key);
// A line as stored: rotated by its checksum, the checksum appended, keyed, twice over, then
// written as upper-case hex. An empty key means the default key. Unscramble gives "XXX" for
// anything that does not check out.
std::string Scramble(const std::string& text, const std::string& key = std::string());
std::string Unscramble(const std::string& text, const std::string& key = std::string());
// Upper-case hex: "A".."F" count 10..15, digits their value, anything else 0.
int64_t HexValue(const std::string& text);
// A number of the score file: leading spaces skipped, optional sign, decimal digits up to the
// first other character; unreadable gives 0; clamped to the 64-bit range.
int64_t ReadScoreNumber(const std::string& text);

const std::string& AccountKey();
const std::string& DefaultKey();
const std::string& RecordSeparator();

// "nuscores.dat" in the game data folder, the folder the game plays in.
std::string ScoreFilePath();

// Reads the file over the store; a missing file keeps everything as it is. Empty lines are
// dropped first. A file the game must not replace holds every save, with one log line: one that
// is read-only, a device or a FIFO, or that did not pass its checks (nothing of its head, or no
// record where records stand, could be read). The next load that reads the file lifts the hold.
void LoadScores();
// Whether the last load holds the saves (above).
bool ScoreSavesHeld();
// Writes the whole file afresh, atomically. A file that read with damaged or missing lines is
// first copied aside as it was ("nuscores.dat.bad-DATE"). A failure keeps the old file and
// everything in memory for the next save, says so in the log, and once on the message line.
bool SaveScores();
// At a display change: saves, then reads the file back; when the save fails, what is in memory
// (which the file lacks) stays as it is.
void ReloadScores();
// Puts a finished game in its place in ScoreList and saves.
void AddRecord(const Scores& record);
