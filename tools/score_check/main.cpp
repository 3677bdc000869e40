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
    ResolveFolders();
    ResetScoreStore();
    ResetCounters();
    std::vector<std::string> lines;
    const bool haveFile = platform::ReadTextLines(ScoreFilePath(), lines);
    LoadScores();

    bool whole = true;
    // The account line, the totals and 40 lines of counters come before the records.
    constexpr int HeaderLines = 42;
    const int recordLines = haveFile ? static_cast<int>(lines.size()) - HeaderLines : 0;
    if (!played.empty() && !haveFile) {
        std::printf("the score file %s is missing\n", ScoreFilePath().c_str());
        whole = false;
    }
    if (ScoreRecordCount != std::max(0, recordLines)) {
        std::printf("%d record lines, %d read back: damaged lines\n", recordLines,
                    ScoreRecordCount);
        whole = false;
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
        if (!lost.empty()) {
            std::printf("\n  difficulty %d lost records it keeps, scores: %s", difficulty,
                        List(lost).c_str());
            whole = false;
        }
        if (!strange.empty()) {
            std::printf("\n  difficulty %d holds records never played, scores: %s", difficulty,
                        List(strange).c_str());
            whole = false;
        }
    }
    for (const Scores& record : ScoreList) {
        if (record.GameMode < 0 || record.GameMode > 2 || record.Level != 0 ||
            record.GameFlags != 0) {
            std::printf("\n  a record of mode %d, level %d, flags %d, score %lld", record.GameMode,
                        record.Level, record.GameFlags, static_cast<long long>(record.Score));
            whole = false;
        }
    }
    std::printf("\n%s\n", whole ? "the store is whole" : "THE STORE IS DAMAGED");
    return whole ? 0 : 1;
}
