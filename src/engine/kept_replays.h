// Every finished game kept as a replay in the player's folder, "replays/" beside the score store:
// the session's recording from its start to the frame end after that game, named by the local
// date and time of the game's end, its difficulty and its score
// ("2026-12-16_03-00-00_easy_12345.rpl", "-2", "-3" before ".rpl" when the name is taken). The
// newest 100 are kept, and the 10 best of each difficulty however old; the rest are removed after
// every keep. A run that plays a replay back keeps nothing, nor does one whose player's folder
// cannot be written (another copy of the game uses it, or it is read-only).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int KeptNewest = 100;
constexpr int KeptBestPerDifficulty = 10;

// The player's folder of kept replays (ends in "/"); empty when there is no player's folder.
std::string KeptReplaysFolder();

// "YYYY-MM-DD_HH-MM-SS_<easy|medium|hard>_<score>" + (copy > 1 ? "-<copy>" : "") + ".rpl", from a
// date stamp (engine/date_stamp.h).
std::string KeptReplayName(int64_t stamp, int difficulty, long long score, int copy = 1);

// A game has just ended (its record is written): the recording up to the next frame end is kept
// under the game's name, one line in the log names the file (or says why nothing was kept), and
// the folder is pruned.
void KeepGameReplay(int difficulty, long long score);

// The path of the replay kept last in this run; empty until one is kept.
const std::string& LastKeptReplay();
void ForgetLastKeptReplay();

// Writes a kept replay into `folder` under the first free name for the game; false (nothing
// written) when it cannot. `written` is the path.
bool WriteKeptReplay(const std::string& folder, const std::string& text, int64_t stamp,
                     int difficulty, long long score, std::string& written);

// Of the file names in a replays folder, those pruning removes: kept replays beyond the newest
// KeptNewest that are not among the KeptBestPerDifficulty best of their difficulty (ties: the
// newer first), and the leftovers of a save cut short. Other names are never touched.
std::vector<std::string> KeptReplaysToRemove(const std::vector<std::string>& names);
void PruneKeptReplays(const std::string& folder);
