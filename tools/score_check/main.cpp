// score_check RUN_DIR PLAYED_FILE
//
// Reads the score store of a run tree with the game's own LoadScores and checks it against the
// games that were played there. PLAYED_FILE holds one line "DIFFICULTY SCORE" for each game, in
// the order they were played (the "Score record added" lines of the runs' logs). The store must
// hold every record the title's pruning keeps (each difficulty's 50 newest games and its 15
// best), nothing that was not played, and every record line must read back. Prints what it
// found; exits 0 when the store is whole, 1 when it is not, 2 on a bad command line.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/folders.h"
#include "platform/files.h"
#include "scores/counters.h"
#include "scores/score_store.h"
#include "scores/score_table.h"

namespace {

struct Played {
    int difficulty = 0;
    int64_t score = 0;
    int order = 0;  // 0 the first game played
};

bool ReadPlayed(const std::string& path, std::vector<Played>& played) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::istringstream words(line);
        Played game;
        if (!(words >> game.difficulty >> game.score) || game.difficulty < 0 ||
            game.difficulty > 2) {
            return false;
        }
        game.order = static_cast<int>(played.size());
        played.push_back(game);
    }
    return true;
}

// The scores of one difficulty's games the pruning keeps whatever happens: the HistoryKept
// newest, and the RankSlots best (of equal scores the newer ranks higher).
std::vector<int64_t> KeptScores(std::vector<Played> games) {
    std::vector<bool> kept(games.size(), false);
    const size_t history = HistoryKept;
    const size_t newest = games.size() > history ? games.size() - history : 0;
    for (size_t i = newest; i < games.size(); ++i) kept[i] = true;
    std::vector<size_t> byScore(games.size());
    for (size_t i = 0; i < games.size(); ++i) byScore[i] = i;
    std::stable_sort(byScore.begin(), byScore.end(), [&games](size_t a, size_t b) {
        if (games[a].score != games[b].score) return games[a].score > games[b].score;
        return games[a].order > games[b].order;
    });
    for (size_t rank = 0; rank < byScore.size() && rank < static_cast<size_t>(RankSlots); ++rank) {
        kept[byScore[rank]] = true;
    }
    std::vector<int64_t> scores;
    for (size_t i = 0; i < games.size(); ++i) {
        if (kept[i]) scores.push_back(games[i].score);
    }
    return scores;
}

// What of `wanted` (a multiset) is missing from `held`.
std::vector<int64_t> Missing(std::vector<int64_t> wanted, std::vector<int64_t> held) {
    std::sort(wanted.begin(), wanted.end());
    std::sort(held.begin(), held.end());
    std::vector<int64_t> missing;
    std::set_difference(wanted.begin(), wanted.end(), held.begin(), held.end(),
                        std::back_inserter(missing));
    return missing;
}

std::string List(const std::vector<int64_t>& scores) {
    std::string text;
    for (const int64_t score : scores) text += (text.empty() ? "" : " ") + std::to_string(score);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: score_check RUN_DIR PLAYED_FILE\n");
        return 2;
    }
    std::vector<Played> played;
    if (!ReadPlayed(argv[2], played)) {
        std::fprintf(stderr, "score_check: cannot read the played games from %s\n", argv[2]);
        return 2;
    }
    if (!platform::ChangeDir(argv[1])) {
        std::fprintf(stderr, "score_check: cannot change to %s\n", argv[1]);
        return 2;
    }
    UsePortableFolders(platform::CurrentDir());
    ResetScoreStore();
    ResetCounters();
    std::vector<std::string> lines;
    const bool haveFile = platform::ReadTextLines(ScoreFilePath(), lines);
    // The store drops lines of blanks alone (never written by the game) before it reads.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& line) {
                                   return line.find_first_not_of(" \t") == std::string::npos;
                               }),
                lines.end());
    LoadScores();

    // The summary line first, then one line for each fault found.
    std::vector<std::string> faults;
    // The account line, the totals and 40 lines of counters come before the records.
    constexpr int HeaderLines = 42;
    const int recordLines = haveFile ? static_cast<int>(lines.size()) - HeaderLines : 0;
    if (!played.empty() && !haveFile) {
        faults.push_back("the score file " + ScoreFilePath() + " is missing");
    }
    if (ScoreRecordCount != std::max(0, recordLines)) {
        faults.push_back(std::to_string(recordLines) + " record lines, " +
                         std::to_string(ScoreRecordCount) + " read back: damaged lines");
    }

    std::printf("store: %zu records of %zu games played", ScoreList.size(), played.size());
    for (int difficulty = 0; difficulty <= 2; ++difficulty) {
        std::vector<Played> games;
        for (const Played& game : played) {
            if (game.difficulty == difficulty) games.push_back(game);
        }
        std::vector<int64_t> all, held;
        for (const Played& game : games) all.push_back(game.score);
        for (const Scores& record : ScoreList) {
            if (record.GameMode == difficulty) held.push_back(record.Score);
        }
        std::printf(" | difficulty %d: %zu held, %zu played", difficulty, held.size(),
                    games.size());
        const std::vector<int64_t> lost = Missing(KeptScores(games), held);
        const std::vector<int64_t> strange = Missing(held, all);
        const std::string which = "difficulty " + std::to_string(difficulty);
        if (!lost.empty())
            faults.push_back(which + " lost records it keeps, scores: " + List(lost));
        if (!strange.empty()) {
            faults.push_back(which + " holds records never played, scores: " + List(strange));
        }
    }
    std::printf("\n");
    for (const Scores& record : ScoreList) {
        if (record.GameMode < 0 || record.GameMode > 2 || record.Level != 0 ||
            record.GameFlags != 0) {
            faults.push_back("a record of mode " + std::to_string(record.GameMode) + ", level " +
                             std::to_string(record.Level) + ", flags " +
                             std::to_string(record.GameFlags) + ", score " +
                             std::to_string(record.Score));
        }
    }
    for (const std::string& fault : faults) std::printf("  %s\n", fault.c_str());
    const bool whole = faults.empty();
    std::printf("%s\n", whole ? "the store is whole" : "THE STORE IS DAMAGED");
    return whole ? 0 : 1;
}
