/*
 * Saves the session's recording when a game ends and trims the folder it goes to. A keep request
 * fixes the time stamp at once and hands the rest to a callback, which receives the recording's
 * text, writes it under a free name, remembers the path and then prunes. Pruning knows a file only
 * by its name, so building and parsing names must stay in step: a name the parser refuses is not
 * counted and, unless it is a save's leftover, not removed.
 */
#include "engine/kept_replays.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "engine/date_stamp.h"
#include "engine/debug_log.h"
#include "engine/folders.h"
#include "engine/replay.h"
#include "platform/files.h"
#include "platform/places.h"

namespace {

constexpr unsigned PrivateFolder = 0700;
// The index is the difficulty number, for building and parsing names alike; changing a word would
// leave replays already named with the old one outside pruning.
const char* const DifficultyWords[3] = {"easy", "medium", "hard"};
const char* const Extension = ".rpl";
const char* const SaveLeftover = ".rpl.glowhop-tmp";

// A kept replay's name, taken apart.
struct KeptName {
    std::string when;  // "YYYY-MM-DD_HH-MM-SS", which sorts as the time does
    int difficulty = 0;
    long long score = 0;
    int copy = 1;
};

bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Takes an optional minus and digits, 19 characters at most, and leaves `value` alone on failure:
// "-5" gives -5, while "-" fails because no digit follows.
bool ReadWhole(const std::string& text, long long& value) {
    const bool negative = !text.empty() && text[0] == '-';
    if (!AllDigits(negative ? text.substr(1) : text) || text.size() > 19) return false;
    value = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

bool ParseKeptName(const std::string& name, KeptName& kept) {
    const size_t length = name.size(), extension = std::char_traits<char>::length(Extension);
    // The date and time take 19 characters and the underscore one more, so the fixed indexes below
    // all lie inside the name.
    if (length < 20 + extension || name.compare(length - extension, extension, Extension) != 0) {
        return false;
    }
    // The date and time: digits where digits stand, the separators where they stand.
    const std::string when = name.substr(0, 19);
    for (size_t i = 0; i < when.size(); ++i) {
        const bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        const char expected = i == 10 ? '_' : '-';
        if (separator ? when[i] != expected : (when[i] < '0' || when[i] > '9')) return false;
    }
    if (name[19] != '_') return false;
    const std::string rest = name.substr(20, length - extension - 20);
    const size_t underscore = rest.find('_');
    if (underscore == std::string::npos) return false;
    const std::string word = rest.substr(0, underscore);
    const auto found = std::find(std::begin(DifficultyWords), std::end(DifficultyWords), word);
    if (found == std::end(DifficultyWords)) return false;
    // The score, then a copy's number: "123", "123-2", "-5", "-5-2".
    std::string score = rest.substr(underscore + 1);
    long long copy = 1;
    const size_t dash = score.rfind('-');
    // A dash at index 0 is the score's sign, so only a later one starts a copy number: "-5" is a
    // score alone, while "-5-2" splits at index 2 into score -5 and copy 2.
    if (dash != std::string::npos && dash > 0) {
        // The first copy carries no suffix, so "123-1" is refused as a name KeptReplayName does
        // not build.
        if (!ReadWhole(score.substr(dash + 1), copy) || copy < 2 || copy > 1000000) return false;
        score = score.substr(0, dash);
    }
    if (!ReadWhole(score, kept.score)) return false;
    kept.when = when;
    kept.difficulty = static_cast<int>(found - std::begin(DifficultyWords));
    kept.copy = static_cast<int>(copy);
    return true;
}

// At equal times the higher copy number ranks as newer, since WriteKeptReplay tries the numbers
// upwards.
bool Newer(const KeptName& a, const KeptName& b) {
    return std::tie(a.when, a.copy) > std::tie(b.when, b.copy);
}

}  // namespace

std::string KeptReplaysFolder() {
    return PlayerGameFolder.empty() ? std::string() : PlayerGameFolder + "replays/";
}

std::string KeptReplayName(int64_t stamp, int difficulty, long long score, int copy) {
    const std::string date = FormatStampDate(stamp);  // DD-MM-YYYY
    std::string time = FormatStampTime(stamp);        // HH:MM:SS
    std::replace(time.begin(), time.end(), ':', '-');
    // Year first makes text order the time order: "16-12-2026" becomes "2026-12-16". A date of
    // another length goes in unchanged, and ParseKeptName may then refuse the name.
    const std::string when =
        date.size() == 10 ? date.substr(6, 4) + "-" + date.substr(3, 2) + "-" + date.substr(0, 2)
                          : date;
    // The clamp keeps the index inside the three words, so a difficulty of 7 is named "hard".
    return when + "_" + time + "_" + DifficultyWords[std::clamp(difficulty, 0, 2)] + "_" +
           std::to_string(score) + (copy > 1 ? "-" + std::to_string(copy) : "") + Extension;
}

bool WriteKeptReplay(const std::string& folder, const std::string& text, int64_t stamp,
                     int difficulty, long long score, std::string& written) {
    if (!platform::MakeFolders(folder, PrivateFolder)) return false;
    // A few games ended within one second: the next free copy's number. Bounded, so a folder
    // filled with odd names cannot hold the game up.
    for (int copy = 1; copy <= 1000; ++copy) {
        const std::string path = folder + KeptReplayName(stamp, difficulty, score, copy);
        // Taken by anything at all, a link that leads nowhere included.
        if (platform::FileType(path) != platform::FileNone || platform::IsSpecialFile(path) ||
            platform::FollowLinks(path) != path) {
            continue;
        }
        if (!platform::WriteFileAtomic(path, text)) return false;
        written = path;
        return true;
    }
    return false;
}

// Two passes set the same flags, so a replay can earn its place either way and at most 100 + 3 *
// 10 = 130 recognised ones stay. Of 150 replays, the 50 oldest survive only by being among the ten
// best of their difficulty.
std::vector<std::string> KeptReplaysToRemove(const std::vector<std::string>& names) {
    std::vector<std::pair<KeptName, std::string>> kept;
    std::vector<std::string> remove;
    for (const std::string& name : names) {
        KeptName parsed;
        if (ParseKeptName(name, parsed)) {
            kept.push_back({parsed, name});
        } else if (name.size() > 1 && name[0] == '.' &&
                   name.find(SaveLeftover) != std::string::npos) {
            remove.push_back(name);
        }
    }
    // Newest first: the next loop keeps the leading entries, and the stable sort by score relies
    // on this order for its ties.
    std::sort(kept.begin(), kept.end(),
              [](const auto& a, const auto& b) { return Newer(a.first, b.first); });
    std::vector<bool> keep(kept.size(), false);
    for (size_t i = 0; i < kept.size() && i < static_cast<size_t>(KeptNewest); ++i) keep[i] = true;
    for (int difficulty = 0; difficulty < 3; ++difficulty) {
        // Indexes are sorted rather than `kept` itself, which must stay newest first for the next
        // difficulty.
        std::vector<size_t> order;
        for (size_t i = 0; i < kept.size(); ++i) {
            if (kept[i].first.difficulty == difficulty) order.push_back(i);
        }
        // Best first; of equal scores the newer (already first in `kept`).
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return kept[a].first.score > kept[b].first.score;
        });
        for (size_t i = 0; i < order.size() && i < static_cast<size_t>(KeptBestPerDifficulty);
             ++i) {
            keep[order[i]] = true;
        }
    }
    for (size_t i = 0; i < kept.size(); ++i) {
        if (!keep[i]) remove.push_back(kept[i].second);
    }
    return remove;
}

void PruneKeptReplays(const std::string& folder) {
    for (const std::string& name : KeptReplaysToRemove(platform::FolderFileNames(folder))) {
        // The name is joined straight on, so `folder` must end in "/".
        platform::DeleteFile(folder + name);
    }
}

namespace {
std::string LastKept;
}  // namespace

const std::string& LastKeptReplay() { return LastKept; }
void ForgetLastKeptReplay() { LastKept.clear(); }

void KeepGameReplay(int difficulty, long long score) {
    if (CurrentReplayMode() != ReplayMode::Record) return;
    if (!PlayerFilesWritable() || KeptReplaysFolder().empty()) {
        LogLine("Replay not kept: " + (PlayerFolderProblem.empty()
                                           ? std::string("there is no player's folder")
                                           : PlayerFolderProblem));
        return;
    }
    const int64_t stamp = DateStamp();
    // The values are captured by copy because the callback runs at the frame end, after this
    // call's locals are gone.
    KeepRecordingAtFrameEnd([stamp, difficulty, score](const std::string& text) {
        const std::string folder = KeptReplaysFolder();
        std::string written;
        if (!WriteKeptReplay(folder, text, stamp, difficulty, score, written)) {
            LogLine("Replay not kept: " + folder + " cannot be written");
            return;
        }
        LogLine("Replay kept: " + written);
        LastKept = written;
        // Pruning after the write lets the new replay count towards the limits.
        PruneKeptReplays(folder);
    });
}
