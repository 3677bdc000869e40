#include "engine/replay_format.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "engine/canvas.h"
#include "engine/replay.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/text_reader.h"

namespace {

// The readings from outside: the clock, the engine test's speed, and the display size the options
// bar's Apply took (from the machine's list of sizes).
const char* const ValueKinds[] = {"clock", "fps", "screen-width", "screen-height"};

using Words = std::vector<std::string>;

bool IsValueKind(const std::string& word) {
    for (const char* kind : ValueKinds) {
        if (word == kind) return true;
    }
    return false;
}

std::string StampText(int frame, int read) {
    std::string stamp = std::to_string(frame);
    if (read > 0) stamp += "+" + std::to_string(read);
    return stamp;
}

bool ParseWhole(const std::string& word, long long low, long long high, long long& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(word.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

// "FRAME" or "FRAME+READ".
bool ParseStamp(const std::string& word, int& frame, int& read) {
    const size_t plus = word.find('+');
    long long f = 0, r = 0;
    if (!ParseWhole(word.substr(0, plus), 0, 1000000000, f)) return false;
    if (plus != std::string::npos && (!ParseWhole(word.substr(plus + 1), 1, 1000000000, r))) {
        return false;
    }
    frame = static_cast<int>(f);
    read = static_cast<int>(r);
    return true;
}

// The text after the first `count` words of `line`.
std::string Rest(const std::string& line, int count) {
    static const char* const Blanks = " \t";
    size_t at = 0;
    for (int word = 0; word < count && at != std::string::npos; ++word) {
        at = line.find_first_not_of(Blanks, at);
        if (at != std::string::npos) at = line.find_first_of(Blanks, at);
    }
    if (at == std::string::npos) return std::string();
    at = line.find_first_not_of(Blanks, at);
    return at == std::string::npos ? std::string() : line.substr(at);
}

bool StartsComment(const std::string& word) { return !word.empty() && word[0] == '#'; }

// Whether `words` end after the first `used`, or a comment follows them.
bool EndsAt(const Words& words, size_t used) {
    return words.size() == used || (words.size() > used && StartsComment(words[used]));
}

// How many of `words` come before a comment, from the `from`-th on.
size_t WordsBeforeComment(const Words& words, size_t from) {
    while (from < words.size() && !StartsComment(words[from])) ++from;
    return from;
}

// The first `count` words joined by single spaces; a stamp or number word is printed as the
// number it reads as, so spacing, comments and leading zeros leave the trace as it is.
std::string Canonical(const Words& words, size_t count) {
    std::string text;
    for (size_t i = 0; i < count && i < words.size(); ++i) {
        if (i > 0) text += ' ';
        const std::string& word = words[i];
        int frame = 0, read = 0;
        long long number = 0;
        if (i == 0 && ParseStamp(word, frame, read)) {
            text += StampText(frame, read);
        } else if (word.find_first_not_of("+-0123456789") == std::string::npos &&
                   ParseWhole(word, -2147483648LL, 2147483647LL, number)) {
            text += std::to_string(number);
        } else {
            text += word;
        }
    }
    return text;
}

// ---- The head. Each reader returns what is wrong with its line, empty when nothing is.

// The first line: the word and a format version, any version (which ones play is checked apart).
std::string ReadVersionLine(const Words& words, ReplayText& replay) {
    long long version = 0;
    if (words.size() != 2 || words[0] != "glowhop-replay" ||
        !ParseWhole(words[1], 0, 1000000, version)) {
        return "not a replay (it must begin with \"glowhop-replay VERSION\")";
    }
    replay.version = static_cast<int>(version);
    return std::string();
}

std::string ReadSetting(const std::string& line, const Words& words, ReplayText& replay) {
    replay.settings[words[1]] = Rest(line, 2);
    if (words[1] == "canvas" || words[1] == "screen") {
        long long width = 0, height = 0;
        const size_t x = EndsAt(words, 3) ? words[2].find('x') : std::string::npos;
        const bool sized = x != std::string::npos &&
                           ParseWhole(words[2].substr(0, x), 1, LargestScreenSide, width) &&
                           ParseWhole(words[2].substr(x + 1), 1, LargestScreenSide, height);
        if (words[1] == "screen" && !sized) {
            return "expected \"set screen WxH\" with sides 1 to " +
                   std::to_string(LargestScreenSide);
        }
        if (words[1] == "canvas" &&
            (!sized || !KnownCanvas(static_cast<int>(width), static_cast<int>(height)))) {
            return "expected \"set canvas WxH\" with one of the game's canvases "
                   "(1280x960, 1600x900, 1440x900)";
        }
    }
    replay.traceItems.push_back({-1, Canonical(words, WordsBeforeComment(words, 2))});
    return std::string();
}

std::string ReadPad(const std::string& line, const Words& words, ReplayText& replay) {
    long long slot = 0, buttons = 0;
    if (!ParseWhole(words[1], 1, 4, slot) || !ParseWhole(words[2], 0, 32, buttons)) {
        return "expected \"pad SLOT BUTTONS NAME\" with SLOT 1 to 4";
    }
    replay.pads.push_back({static_cast<int>(slot), static_cast<int>(buttons), Rest(line, 3)});
    replay.traceItems.push_back({-1, Canonical(words, words.size())});
    return std::string();
}

// A line of the head after the first, not blank and no comment; "---" ends the head.
std::string ReadHeadLine(const std::string& line, const Words& words, ReplayText& replay,
                         bool& inBody) {
    if (words[0] == HeadEndLine) {
        inBody = true;
    } else if (words[0] == "game") {
        if (words.size() < 2 || !EndsAt(words, 2)) return "expected \"game VERSION\"";
        replay.game = words[1];
    } else if (words[0] == "set" && words.size() >= 2) {
        return ReadSetting(line, words, replay);
    } else if (words[0] == "pad" && words.size() >= 4) {
        return ReadPad(line, words, replay);
    } else {
        return "unknown line in the head: '" + platform::QuotedPiece(line) + "'";
    }
    return std::string();
}

// ---- The body: every line after the stamp FRAME[+READ] (words[0]) and its kind (words[1]).

std::string ReadCheck(const Words& words, int frame, ReplayText& replay) {
    if (words.size() < 3 || !EndsAt(words, 3)) return "expected \"FRAME check HEX\"";
    char* end = nullptr;
    const uint64_t sum = std::strtoull(words[2].c_str(), &end, 16);
    if (words[2].empty() || *end != '\0') return "the checksum must be hexadecimal";
    replay.checks[frame] = sum;
    return std::string();
}

std::string ReadBindings(const Words& words, int frame, int read, ReplayText& replay) {
    RecordedBindings entry{frame, read, 0, {}};
    long long slot = 0;
    if (words.size() < 4 || !ParseWhole(words[2], 1, 4, slot)) {
        return "expected \"FRAME bindings SLOT INDEX,CODE ...\" with SLOT 1 to 4";
    }
    entry.slot = static_cast<int>(slot);
    const size_t used = WordsBeforeComment(words, 3);
    for (size_t at = 3; at < used; ++at) {
        const size_t comma = words[at].find(',');
        long long index = 0, code = 0;
        if (comma == std::string::npos || !ParseWhole(words[at].substr(0, comma), 0, 99, index) ||
            !ParseWhole(words[at].substr(comma + 1), 0, 2147483647LL, code)) {
            return "a binding must be INDEX,CODE with INDEX 0 to 99, not '" +
                   platform::QuotedPiece(words[at]) + "'";
        }
        entry.bindings.push_back({static_cast<int>(index), static_cast<int>(code)});
    }
    if (entry.bindings.empty()) return "expected \"FRAME bindings SLOT INDEX,CODE ...\"";
    replay.traceItems.push_back({frame, Canonical(words, used)});
    replay.bindings.push_back(std::move(entry));
    return std::string();
}

std::string ReadValue(const Words& words, int frame, int read, ReplayText& replay) {
    const std::string& kind = words[1];
    long long number = 0;
    if (words.size() < 3 || !EndsAt(words, 3) ||
        !ParseWhole(words[2], -2147483648LL, 2147483647LL, number)) {
        return "expected \"FRAME " + kind + " NUMBER\"";
    }
    const int value = static_cast<int>(number);
    replay.values[kind].push_back(value);
    if (kind == "clock") {
        replay.clockReadings.push_back({frame, read, value});
        if (replay.frameStarts.empty() || frame > replay.frameStarts.back().first)
            replay.frameStarts.push_back({frame, value});
    }
    replay.traceItems.push_back({frame, Canonical(words, 3)});
    return std::string();
}

// An input event, read as an input script's line is (only checked here; playback gives it).
std::string ReadEvent(const std::string& line, const Words& words, int frame, int read,
                      int (*keyCodeOfName)(const std::string&), ReplayText& replay) {
    std::string problem;
    const std::string text = Rest(line, 1);
    if (!platform::ApplyInputLine(text, keyCodeOfName, problem, false)) return problem;
    // The event without a comment after it: its shortest run of words that reads.
    size_t used = 2;
    for (; used < words.size(); ++used) {
        if (!StartsComment(words[used])) continue;
        const Words item(words.begin() + 1, words.begin() + used);
        if (platform::ApplyInputLine(Canonical(item, item.size()), keyCodeOfName, problem, false)) {
            break;
        }
    }
    replay.traceItems.push_back({frame, Canonical(words, used)});
    replay.events.push_back({frame, read, text});
    return std::string();
}

// Where reading has got to, for the rules that look back over the lines.
struct ReadState {
    int line = 0;  // the line being read, from 1
    bool inBody = false;
    // The last frame that holds something to give or compare, and the end's line.
    int lastItem = 0;
    int endLine = 0;
};

std::string ReadBodyLine(const std::string& line, const Words& words,
                         int (*keyCodeOfName)(const std::string&), ReplayText& replay,
                         ReadState& state) {
    int frame = 0, read = 0;
    if (!ParseStamp(words[0], frame, read) || words.size() < 2) {
        return "expected FRAME[+READ] and an event, not '" + platform::QuotedPiece(line) + "'";
    }
    const std::string& kind = words[1];
    // Events must come in the order they were given. A run that ends inside a wait ends its
    // recording with the check and end of the frame end before, after that wait's reads.
    if (!replay.events.empty()) {
        const bool closing = kind == "check" || kind == "end";
        const TimedEvent& last = replay.events.back();
        if (frame < last.frame || (frame == last.frame && read < last.read && !closing)) {
            return "the frames go backwards";
        }
    }
    if (read > 0) {
        replay.lastReadOfFrame[frame] = std::max(replay.lastReadOfFrame[frame], read);
    }
    std::string problem;
    if (kind == "end") {
        replay.endFrame = frame;
        replay.hasEnd = true;
        state.endLine = state.line;
        return std::string();
    } else if (kind == "check") {
        problem = ReadCheck(words, frame, replay);
    } else if (kind == "bindings") {
        problem = ReadBindings(words, frame, read, replay);
    } else if (IsValueKind(kind)) {
        problem = ReadValue(words, frame, read, replay);
    } else {
        problem = ReadEvent(line, words, frame, read, keyCodeOfName, replay);
    }
    state.lastItem = std::max(state.lastItem, frame);
    return problem;
}

std::string LineError(const std::string& path, int line, const std::string& what) {
    return path + ":" + std::to_string(line) + ": " + what;
}

// The rules on the end, once every line is read: empty when they hold (a recording cut short then
// ends at its last check), else the whole error.
std::string SettleEnd(const std::string& path, const ReadState& state, ReplayText& replay) {
    if (replay.endFrame < 0 && replay.checks.empty()) {
        return path + ": nothing to play: no \"end\" line and no check";
    }
    // A recording ends at its last frame end with a check there, so a play that went on long
    // after everything it holds is no recording: refused, rather than played on for hours.
    if (replay.endFrame > state.lastItem + CheckEvery) {
        return LineError(path, state.endLine,
                         "the end at frame " + std::to_string(replay.endFrame) +
                             " lies more than " + std::to_string(CheckEvery) +
                             " frames after the last event or check (frame " +
                             std::to_string(state.lastItem) + ")");
    }
    // A recording cut short (killed) plays to its last checksum.
    if (replay.endFrame < 0) replay.endFrame = replay.checks.rbegin()->first;
    return std::string();
}

}  // namespace

std::string VersionLine() { return "glowhop-replay " + std::to_string(ReplayFormatVersion); }

std::string GameLine() { return std::string("game ") + GLOWHOP_VERSION; }

std::string PadLine(int slot, int buttons, const std::string& name) {
    return "pad " + std::to_string(slot) + " " + std::to_string(buttons) + " " + name;
}

std::string SettingLine(const std::string& name, const std::string& value) {
    return "set " + name + " " + value;
}

std::string ItemLine(int frame, int read, const std::string& item) {
    return StampText(frame, read) + " " + item;
}

std::string BindingsLine(int frame, int read, int slot,
                         const std::vector<std::pair<int, int>>& bindings) {
    std::string line = ItemLine(frame, read, "bindings " + std::to_string(slot));
    for (const auto& [index, code] : bindings) {
        line += " " + std::to_string(index) + "," + std::to_string(code);
    }
    return line;
}

std::string CheckLine(int frame, uint64_t sum) {
    return std::to_string(frame) + " check " + ChecksumText(sum);
}

std::string EndLine(int frame) { return std::to_string(frame) + " end"; }

std::string ChecksumText(uint64_t sum) {
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64, sum);
    return text;
}

bool ReadReplay(const std::string& path, int (*keyCodeOfName)(const std::string&),
                ReplayText& replay, std::string& error) {
    if (platform::FileType(path) == platform::FileFolder) {
        error = path + ": is a folder, not a replay";
        return false;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               std::fclose);
    if (!file) {
        error = path + ": cannot open the replay (" + std::strerror(errno) + ")";
        return false;
    }
    ReadState state;
    std::string line;
    for (platform::LineRead got;
         (got = platform::ReadBoundedLine(file.get(), line)) != platform::LineRead::End;) {
        if (got == platform::LineRead::Failed) {
            error = path + ": cannot read the replay";
            return false;
        }
        ++state.line;
        std::string problem = platform::LineReadProblem(got, line);
        if (!problem.empty()) {
            error = LineError(path, state.line, problem);
            return false;
        }
        std::istringstream split(line);
        Words words;
        for (std::string word; split >> word;) words.push_back(word);
        if (state.line == 1) {
            problem = ReadVersionLine(words, replay);
            if (problem.empty() && (replay.version < OldestReplayFormatVersion ||
                                    replay.version > ReplayFormatVersion)) {
                error = path + ": the replay is of format version " + words[1] +
                        "; this game plays format versions " +
                        std::to_string(OldestReplayFormatVersion) + " to " +
                        std::to_string(ReplayFormatVersion) + " only";
                return false;
            }
        } else if (words.empty() || StartsComment(words[0])) {
            continue;
        } else if (!state.inBody) {
            problem = ReadHeadLine(line, words, replay, state.inBody);
        } else {
            problem = ReadBodyLine(line, words, keyCodeOfName, replay, state);
        }
        if (!problem.empty()) {
            error = LineError(path, state.line, problem);
            return false;
        }
    }
    std::string problem;
    if (state.line == 0) {
        problem = LineError(path, 0, "empty: not a replay");
    } else if (!state.inBody) {
        problem = LineError(path, state.line, "the head never ends (no \"---\" line)");
    } else {
        problem = SettleEnd(path, state, replay);
    }
    if (problem.empty()) return true;
    error = problem;
    return false;
}
