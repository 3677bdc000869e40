#include "engine/replay.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/canvas.h"
#include "engine/debug_log.h"
#include "engine/frame_count.h"
#include "engine/hooks.h"
#include "engine/settings.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/text_reader.h"

namespace {

constexpr int CheckEvery = 60;
const char* const ValueKinds[] = {"clock", "fps"};

struct TimedEvent {
    int frame, read;
    std::string text;
};

ReplayMode mode = ReplayMode::Off;
std::string replayPath;
int waitReads = 0;

// Recording: into a file (--record), and always in memory, for the replays kept of the games.
std::FILE* out = nullptr;
std::string recorded;
// What to do with the recording at the next frame end (see KeepRecordingAtFrameEnd).
std::function<void(const std::string&)> keepRecording;
// A write failed (a full disk): said once, nothing more is written, and the run fails at its end.
bool writeFailed = false;
std::vector<std::string> head;
std::vector<std::string> early;  // body lines that came before the head was complete
bool headWritten = false;
// The end frame's checksum is written once, whichever way the run ends.
int lastCheckWritten = -1;
// The state at the last frame end. A run may end inside a frame (a player quitting from the
// title, --games): playback stops at a frame end, so the recording ends at the last one, with
// the state as it was there. Its checksum is taken at once only where a check falls; at the other
// frame ends the state is copied and hashed only if the run ends before the next.
int lastFrameEnd = -1;
uint64_t lastFrameEndSum = 0;
bool lastFrameEndSumTaken = false;

// Playback.
int (*codeOfName)(const std::string&) = nullptr;
std::vector<TimedEvent> events;
size_t nextEvent = 0;
std::map<std::string, std::deque<int>> values;
struct Check {
    uint64_t sum;
    bool compared;
};
std::map<int, Check> checks;
std::map<std::string, std::string> settings;
std::vector<std::string> padLines;
struct PadBindings {
    int frame, read, slot;
    std::vector<std::pair<int, int>> bindings;
};
std::deque<PadBindings> padBindings;
int endFrame = -1;
int checksMatched = 0;
int lastCompared = -1;
bool failed = false;
// Why playback failed, as one sentence without the file's name, and the frame it names.
std::string failReason;
int failFrame = 0;
// What the head said: the format version, the game version, whether an end line came.
int loadedVersion = 0;
std::string loadedGame;
bool loadedEnd = false;
bool reportOnStderr = false;
// Every clock reading with where it was taken, for the verifier's plausibility check.
struct ClockReading {
    int frame, read, value;
};
std::vector<ClockReading> clockReadings;
// The clock at the start of each frame that took a reading, its first reading there (for
// watching at the recorded speed).
std::vector<std::pair<int, int>> frameStarts;
// The last read of a wait stamped in each frame that has one.
std::map<int, int> lastReadOfFrame;
// The input trace, canonically re-printed: the head's settings first (frame -1), then every
// event, reading and bindings line with its frame; checks and comments are left out.
std::vector<std::pair<int, std::string>> traceItems;

std::string Stamp() {
    std::string stamp = std::to_string(FrameNumber);
    if (waitReads > 0) stamp += "+" + std::to_string(waitReads);
    return stamp;
}

void Say(std::FILE* stream, const std::string& text) {
    std::fprintf(stream, "glowhop: %s\n", text.c_str());
    LogLine(text);
}

// Playback failed: said on stderr and in the log, kept for the verifier.
void Fail(const std::string& reason, int frame) {
    failed = true;
    failReason = reason;
    failFrame = frame;
    Say(stderr, "replay " + replayPath + ": " + reason);
}

// A write to the recording failed: said at once; the game plays on.
void WriteFailed() {
    const int code = errno;
    if (writeFailed) return;
    writeFailed = true;
    Say(stderr, "replay " + replayPath + ": cannot write the recording at frame " +
                    std::to_string(FrameNumber) + " (" + std::strerror(code) +
                    "); the game goes on, the replay is incomplete");
}

void Flush() {
    if (out && !writeFailed && std::fflush(out) != 0) WriteFailed();
}

void Write(const std::string& line) {
    if (!headWritten) {
        early.push_back(line);
        return;
    }
    recorded += line;
    recorded += '\n';
    if (!out || writeFailed) return;
    if (std::fputs(line.c_str(), out) == EOF || std::fputc('\n', out) == EOF) WriteFailed();
}

void OnTap(const std::string& event) { Write(Stamp() + " " + event); }

bool IsValueKind(const std::string& word) {
    for (const char* kind : ValueKinds) {
        if (word == kind) return true;
    }
    return false;
}

std::string HexOf(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

uint64_t StateChecksum() { return Hooks.playChecksum ? Hooks.playChecksum() : 0; }

// The checksum of the state at the last frame end.
uint64_t LastFrameEndSum() {
    if (!lastFrameEndSumTaken) {
        lastFrameEndSum = Hooks.keptPlayChecksum ? Hooks.keptPlayChecksum() : StateChecksum();
        lastFrameEndSumTaken = true;
    }
    return lastFrameEndSum;
}

void WriteCheck(int frame, uint64_t sum) {
    if (lastCheckWritten == frame) return;
    lastCheckWritten = frame;
    Write(std::to_string(frame) + " check " + HexOf(sum));
}

// Compares the state now with the recording's at this frame, if it holds one; false (and said)
// when it differs.
bool CompareCheck() {
    const auto found = checks.find(FrameNumber);
    if (found == checks.end() || failed || lastCompared == FrameNumber) return !failed;
    lastCompared = FrameNumber;
    found->second.compared = true;
    const uint64_t now = StateChecksum();
    if (now == found->second.sum) {
        ++checksMatched;
        return true;
    }
    Fail("the game state differs from the recording at frame " + std::to_string(FrameNumber) +
             " (checksum " + HexOf(now) + ", recorded " + HexOf(found->second.sum) + "); " +
             std::to_string(checksMatched) + " earlier checksums were equal",
         FrameNumber);
    return false;
}

// Hands the recording so far, closed at this frame end with its check and end, to the keeper
// asked for; the recording goes on.
void HandOverRecording(int frame, uint64_t sum) {
    const auto keep = std::move(keepRecording);
    keepRecording = nullptr;
    std::string text = recorded;
    if (lastCheckWritten != frame) text += std::to_string(frame) + " check " + HexOf(sum) + "\n";
    text += std::to_string(frame) + " end\n";
    keep(text);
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

// A word that begins with "#" at the start of a line or after a complete item starts a comment,
// as in input scripts.
bool StartsComment(const std::string& word) { return !word.empty() && word[0] == '#'; }

// Whether `words` end after the first `used`, or a comment follows them.
bool EndsAt(const std::vector<std::string>& words, size_t used) {
    return words.size() == used || (words.size() > used && StartsComment(words[used]));
}

// The first `count` words joined by single spaces; a stamp or number word is printed as the
// number it reads as, so spacing, comments and leading zeros leave the trace as it is.
std::string Canonical(const std::vector<std::string>& words, size_t count) {
    std::string text;
    for (size_t i = 0; i < count && i < words.size(); ++i) {
        if (i > 0) text += ' ';
        const std::string& word = words[i];
        int frame = 0, read = 0;
        long long number = 0;
        if (i == 0 && ParseStamp(word, frame, read)) {
            text += std::to_string(frame);
            if (read > 0) text += "+" + std::to_string(read);
        } else if (word.find_first_not_of("+-0123456789") == std::string::npos &&
                   ParseWhole(word, -2147483648LL, 2147483647LL, number)) {
            text += std::to_string(number);
        } else {
            text += word;
        }
    }
    return text;
}

void ApplyDue(int frame, int read) {
    while (nextEvent < events.size()) {
        const TimedEvent& event = events[nextEvent];
        if (event.frame > frame || (event.frame == frame && event.read > read)) break;
        std::string error;
        platform::ApplyInputLine(event.text, codeOfName, error);
        ++nextEvent;
    }
}

}  // namespace

void StateHash::Bytes(const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        value ^= bytes[i];
        value *= 1099511628211ull;
    }
}

void StateHash::Int(int64_t number) { Bytes(&number, sizeof number); }

void StateHash::Float(float number) {
    // Both zeros are the same state.
    if (number == 0) number = 0;
    Bytes(&number, sizeof number);
}

ReplayMode CurrentReplayMode() { return mode; }

void KeepRecordingAtFrameEnd(std::function<void(const std::string&)> keep) {
    if (mode == ReplayMode::Record) keepRecording = std::move(keep);
}

void ResetReplay() {
    if (out) std::fclose(out);
    out = nullptr;
    recorded.clear();
    recorded.shrink_to_fit();
    keepRecording = nullptr;
    writeFailed = false;
    platform::SetInputTap(nullptr, nullptr, nullptr);
    platform::SetInputHandFed(false);
    mode = ReplayMode::Off;
    replayPath.clear();
    waitReads = 0;
    head.clear();
    early.clear();
    headWritten = false;
    lastCheckWritten = -1;
    lastFrameEnd = -1;
    lastFrameEndSum = 0;
    lastFrameEndSumTaken = false;
    codeOfName = nullptr;
    events.clear();
    nextEvent = 0;
    values.clear();
    checks.clear();
    settings.clear();
    padLines.clear();
    padBindings.clear();
    endFrame = -1;
    checksMatched = 0;
    lastCompared = -1;
    failed = false;
    failReason.clear();
    failFrame = 0;
    loadedVersion = 0;
    loadedGame.clear();
    loadedEnd = false;
    reportOnStderr = false;
    clockReadings.clear();
    frameStarts.clear();
    lastReadOfFrame.clear();
    traceItems.clear();
}

bool StartRecording(const std::string& path, std::string (*keyName)(int),
                    int (*keyCodeOfName)(const std::string&), std::string& error) {
    ResetReplay();
    if (!path.empty()) {
        if (platform::FileType(path) == platform::FileFolder) {
            error = path + ": is a folder, not a replay file";
            return false;
        }
        out = std::fopen(path.c_str(), "w");
        if (!out) {
            error = path + ": cannot write the replay (" + std::strerror(errno) + ")";
            return false;
        }
    }
    mode = ReplayMode::Record;
    replayPath = path;
    head.push_back("glowhop-replay " + std::to_string(ReplayFormatVersion));
    head.push_back(std::string("game ") + GLOWHOP_VERSION);
    for (int port = 0; port < 4; ++port) {
        if (!platform::JoystickConnected(port)) continue;
        head.push_back("pad " + std::to_string(port + 1) + " " +
                       std::to_string(platform::JoystickButtons(port)) + " " +
                       platform::JoystickName(port));
    }
    platform::SetInputTap(OnTap, keyName, keyCodeOfName);
    return true;
}

bool LoadReplay(const std::string& path, int (*keyCodeOfName)(const std::string&),
                std::string& error) {
    ResetReplay();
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
    std::string line;
    int number = 0;
    bool inBody = false;
    // The last frame that holds something to give or compare, and the end's line.
    int lastItem = 0, endLine = 0;
    auto fail = [&](const std::string& what) {
        error = path + ":" + std::to_string(number) + ": " + what;
        ResetReplay();
        return false;
    };
    for (platform::LineRead got;
         (got = platform::ReadBoundedLine(file.get(), line)) != platform::LineRead::End;) {
        if (got == platform::LineRead::Failed) {
            error = path + ": cannot read the replay";
            ResetReplay();
            return false;
        }
        ++number;
        const std::string problem = platform::LineReadProblem(got, line);
        if (!problem.empty()) return fail(problem);
        std::istringstream split(line);
        std::vector<std::string> words;
        for (std::string word; split >> word;) words.push_back(word);
        if (number == 1) {
            long long version = 0;
            if (words.size() != 2 || words[0] != "glowhop-replay" ||
                !ParseWhole(words[1], 0, 1000000, version)) {
                return fail("not a replay (it must begin with \"glowhop-replay VERSION\")");
            }
            if (version < OldestReplayFormatVersion || version > ReplayFormatVersion) {
                error = path + ": the replay is of format version " + words[1] +
                        "; this game plays format versions " +
                        std::to_string(OldestReplayFormatVersion) + " to " +
                        std::to_string(ReplayFormatVersion) + " only";
                ResetReplay();
                return false;
            }
            loadedVersion = static_cast<int>(version);
            continue;
        }
        if (words.empty() || StartsComment(words[0])) continue;
        if (!inBody) {
            if (words[0] == "---") {
                inBody = true;
            } else if (words[0] == "game") {
                if (words.size() < 2 || !EndsAt(words, 2)) return fail("expected \"game VERSION\"");
                loadedGame = words[1];
            } else if (words[0] == "set" && words.size() >= 2) {
                settings[words[1]] = Rest(line, 2);
                if (words[1] == "canvas") {
                    long long width = 0, height = 0;
                    const size_t x = EndsAt(words, 3) ? words[2].find('x') : std::string::npos;
                    if (x == std::string::npos ||
                        !ParseWhole(words[2].substr(0, x), 1, 99999, width) ||
                        !ParseWhole(words[2].substr(x + 1), 1, 99999, height) ||
                        !KnownCanvas(static_cast<int>(width), static_cast<int>(height))) {
                        return fail(
                            "expected \"set canvas WxH\" with one of the game's canvases "
                            "(1280x960, 1600x900, 1440x900)");
                    }
                }
                size_t used = 2;
                while (used < words.size() && !StartsComment(words[used])) ++used;
                traceItems.push_back({-1, Canonical(words, used)});
            } else if (words[0] == "pad" && words.size() >= 4) {
                long long slot = 0, buttons = 0;
                if (!ParseWhole(words[1], 1, 4, slot) || !ParseWhole(words[2], 0, 32, buttons)) {
                    return fail("expected \"pad SLOT BUTTONS NAME\" with SLOT 1 to 4");
                }
                padLines.push_back(line);
                traceItems.push_back({-1, Canonical(words, words.size())});
            } else {
                return fail("unknown line in the head: '" + platform::QuotedPiece(line) + "'");
            }
            continue;
        }
        int frame = 0, read = 0;
        if (!ParseStamp(words[0], frame, read) || words.size() < 2) {
            return fail("expected FRAME[+READ] and an event, not '" + platform::QuotedPiece(line) +
                        "'");
        }
        const std::string& kind = words[1];
        if (!events.empty() || !values.empty()) {
            // Events must come in the order they were given. A run that ends inside a wait ends
            // its recording with the check and end of the frame end before, after that wait's
            // reads.
            const bool closing = kind == "check" || kind == "end";
            const TimedEvent* last = events.empty() ? nullptr : &events.back();
            if (last &&
                (frame < last->frame || (frame == last->frame && read < last->read && !closing))) {
                return fail("the frames go backwards");
            }
        }
        long long number64 = 0;
        if (read > 0) lastReadOfFrame[frame] = std::max(lastReadOfFrame[frame], read);
        if (kind == "check") {
            uint64_t sum = 0;
            char* end = nullptr;
            if (words.size() < 3 || !EndsAt(words, 3)) return fail("expected \"FRAME check HEX\"");
            sum = std::strtoull(words[2].c_str(), &end, 16);
            if (words[2].empty() || *end != '\0') return fail("the checksum must be hexadecimal");
            checks[frame] = Check{sum, false};
        } else if (kind == "end") {
            endFrame = frame;
            endLine = number;
            loadedEnd = true;
            continue;
        } else if (kind == "bindings") {
            PadBindings entry{frame, read, 0, {}};
            long long slot = 0;
            size_t used = 3;
            if (words.size() < 4 || !ParseWhole(words[2], 1, 4, slot)) {
                return fail("expected \"FRAME bindings SLOT INDEX,CODE ...\" with SLOT 1 to 4");
            }
            entry.slot = static_cast<int>(slot);
            for (; used < words.size() && !StartsComment(words[used]); ++used) {
                const size_t comma = words[used].find(',');
                long long index = 0, code = 0;
                if (comma == std::string::npos ||
                    !ParseWhole(words[used].substr(0, comma), 0, 99, index) ||
                    !ParseWhole(words[used].substr(comma + 1), 0, 2147483647LL, code)) {
                    return fail("a binding must be INDEX,CODE with INDEX 0 to 99, not '" +
                                platform::QuotedPiece(words[used]) + "'");
                }
                entry.bindings.push_back({static_cast<int>(index), static_cast<int>(code)});
            }
            if (entry.bindings.empty())
                return fail("expected \"FRAME bindings SLOT INDEX,CODE ...\"");
            traceItems.push_back({frame, Canonical(words, used)});
            padBindings.push_back(std::move(entry));
        } else if (IsValueKind(kind)) {
            if (words.size() < 3 || !EndsAt(words, 3) ||
                !ParseWhole(words[2], -2147483648LL, 2147483647LL, number64)) {
                return fail("expected \"FRAME " + kind + " NUMBER\"");
            }
            values[kind].push_back(static_cast<int>(number64));
            if (kind == "clock") {
                const int value = static_cast<int>(number64);
                clockReadings.push_back({frame, read, value});
                if (frameStarts.empty() || frame > frameStarts.back().first)
                    frameStarts.push_back({frame, value});
            }
            traceItems.push_back({frame, Canonical(words, 3)});
        } else {
            std::string problem;
            const std::string text = Rest(line, 1);
            if (!platform::ApplyInputLine(text, keyCodeOfName, problem, false))
                return fail(problem);
            // The event without a comment after it: its shortest run of words that reads.
            size_t used = 2;
            for (; used < words.size(); ++used) {
                if (!StartsComment(words[used])) continue;
                std::vector<std::string> item(words.begin() + 1, words.begin() + used);
                if (platform::ApplyInputLine(Canonical(item, item.size()), keyCodeOfName, problem,
                                             false)) {
                    break;
                }
            }
            traceItems.push_back({frame, Canonical(words, used)});
            events.push_back({frame, read, text});
        }
        lastItem = std::max(lastItem, frame);
    }
    if (number == 0) return fail("empty: not a replay");
    if (!inBody) return fail("the head never ends (no \"---\" line)");
    if (endFrame < 0 && checks.empty()) {
        error = path + ": nothing to play: no \"end\" line and no check";
        ResetReplay();
        return false;
    }
    // A recording ends at its last frame end with a check there, so a play that went on long
    // after everything it holds is no recording: refused, rather than played on for hours.
    if (endFrame > lastItem + CheckEvery) {
        number = endLine;
        return fail("the end at frame " + std::to_string(endFrame) + " lies more than " +
                    std::to_string(CheckEvery) + " frames after the last event or check (frame " +
                    std::to_string(lastItem) + ")");
    }
    // A recording cut short (killed) plays to its last checksum.
    if (endFrame < 0) endFrame = checks.rbegin()->first;
    mode = ReplayMode::Play;
    replayPath = path;
    codeOfName = keyCodeOfName;
    return true;
}

void StartPlayback() {
    if (mode != ReplayMode::Play) return;
    platform::SetInputHandFed(true);
    for (const std::string& line : padLines) {
        std::istringstream split(line);
        std::string word;
        int slot = 0, buttons = 0;
        split >> word >> slot >> buttons;
        platform::AttachScriptedPad(slot - 1, Rest(line, 3), buttons);
    }
}

void ReplaySetting(const std::string& name, std::string& value) {
    if (mode == ReplayMode::Record) {
        head.push_back("set " + name + " " + value);
    } else if (mode == ReplayMode::Play) {
        const auto found = settings.find(name);
        if (found != settings.end()) value = found->second;
    }
}

void ReplayNumbers(const std::string& name, int* values, int count, char separator) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += separator;
        text += std::to_string(values[i]);
    }
    ReplaySetting(name, text);
    size_t at = 0;
    for (int i = 0; i < count && at < text.size(); ++i) {
        const size_t end = std::min(text.find(separator, at), text.size());
        values[i] = ReadSettingNumber(text.substr(at, end - at));
        at = end + 1;
    }
}

void ReplaySettingsDone() {
    if (mode != ReplayMode::Record || headWritten) return;
    headWritten = true;
    for (const std::string& line : head) Write(line);
    Write("---");
    for (const std::string& line : early) Write(line);
    early.clear();
    Flush();
}

void ReadFrameInput() {
    waitReads = 0;
    platform::PollInput(FrameNumber);
    if (mode == ReplayMode::Play) ApplyDue(FrameNumber, 0);
}

bool ReadWaitInput() {
    ++waitReads;
    const bool more = platform::PumpInputWhileWaiting();
    if (mode != ReplayMode::Play) return more;
    ApplyDue(FrameNumber, waitReads);
    // A recorded wait ended on an event of its own frame; with none left there, a replay that
    // went its own way would wait for ever.
    return nextEvent < events.size() && events[nextEvent].frame == FrameNumber;
}

int PlayValue(const char* kind, int measured) {
    if (mode == ReplayMode::Record) {
        Write(Stamp() + " " + kind + " " + std::to_string(measured));
    } else if (mode == ReplayMode::Play) {
        std::deque<int>& queue = values[kind];
        if (!queue.empty()) {
            measured = queue.front();
            queue.pop_front();
        }
    }
    return measured;
}

int PlayClock() { return PlayValue("clock", platform::NowMs()); }

double RecordedFrameMs(int frame) {
    constexpr double GameFrameMs = 1000.0 / 60;
    const auto after = std::upper_bound(
        frameStarts.begin(), frameStarts.end(), frame,
        [](int wanted, const std::pair<int, int>& start) { return wanted < start.first; });
    if (after == frameStarts.begin() || after == frameStarts.end()) return GameFrameMs;
    const auto& before = *(after - 1);
    const double ms = platform::ClockDiff(after->second, before.second);
    return std::clamp(ms / (after->first - before.first), 1.0,
                      static_cast<double>(ClockCeilingMsPerFrame));
}

bool ReplayEventAt(int frame) {
    const auto found =
        std::lower_bound(events.begin(), events.end(), frame,
                         [](const TimedEvent& event, int wanted) { return event.frame < wanted; });
    return (found != events.end() && found->frame == frame) || lastReadOfFrame.count(frame) > 0;
}

int ReplayEndFrame() { return mode == ReplayMode::Play ? endFrame : -1; }

void RecordPadBindings(int slot, const std::vector<std::pair<int, int>>& bindings) {
    if (mode != ReplayMode::Record || bindings.empty()) return;
    std::string line = Stamp() + " bindings " + std::to_string(slot);
    for (const auto& [index, code] : bindings) {
        line += " " + std::to_string(index) + "," + std::to_string(code);
    }
    Write(line);
}

bool RecordedPadBindings(int slot, std::vector<std::pair<int, int>>& bindings) {
    if (mode != ReplayMode::Play) return false;
    // Lines for pads this run never saw come in (it has gone its own way): dropped as passed.
    auto before = [](const PadBindings& entry) {
        return entry.frame < FrameNumber || (entry.frame == FrameNumber && entry.read < waitReads);
    };
    while (!padBindings.empty() && before(padBindings.front())) padBindings.pop_front();
    for (auto entry = padBindings.begin(); entry != padBindings.end(); ++entry) {
        if (entry->frame != FrameNumber || entry->read != waitReads) break;
        if (entry->slot != slot) continue;
        bindings = entry->bindings;
        padBindings.erase(entry);
        return true;
    }
    return false;
}

bool ReplayFrameEnded() {
    if (mode == ReplayMode::Record) {
        lastFrameEnd = FrameNumber;
        lastFrameEndSumTaken = false;
        if (FrameNumber % CheckEvery == 0 || keepRecording || !Hooks.keepPlayState) {
            lastFrameEndSum = StateChecksum();
            lastFrameEndSumTaken = true;
        } else {
            Hooks.keepPlayState();
        }
        if (FrameNumber % CheckEvery == 0) WriteCheck(FrameNumber, lastFrameEndSum);
        if (keepRecording && headWritten) HandOverRecording(FrameNumber, lastFrameEndSum);
        if (headWritten) Flush();
    } else if (mode == ReplayMode::Play) {
        return !CompareCheck() || FrameNumber >= endFrame;
    }
    return false;
}

void HandOverRecordingAtItsEnd() {
    if (mode != ReplayMode::Record || !keepRecording || !headWritten || lastFrameEnd < 0) return;
    HandOverRecording(lastFrameEnd, LastFrameEndSum());
}

void FinishReplay() {
    if (mode == ReplayMode::Record) {
        ReplaySettingsDone();
        if (lastFrameEnd < 0) {
            // Over before the first frame ended: the state as it is.
            lastFrameEnd = FrameNumber;
            lastFrameEndSum = StateChecksum();
            lastFrameEndSumTaken = true;
        }
        HandOverRecordingAtItsEnd();
        WriteCheck(lastFrameEnd, LastFrameEndSum());
        Write(std::to_string(lastFrameEnd) + " end");
        if (out && std::fclose(out) != 0 && !writeFailed) WriteFailed();
        out = nullptr;
        platform::SetInputTap(nullptr, nullptr, nullptr);
        mode = ReplayMode::Off;
    } else if (mode == ReplayMode::Play && !failed) {
        if (!CompareCheck()) return;
        if (FrameNumber != endFrame) {
            Fail("the run ended at frame " + std::to_string(FrameNumber) +
                     ", the recording at frame " + std::to_string(endFrame),
                 FrameNumber);
            return;
        }
        // Every check is compared: one the run never reached fails it.
        for (const auto& [frame, check] : checks) {
            if (check.compared) continue;
            Fail("the recording ends at frame " + std::to_string(endFrame) +
                     (frame > endFrame ? " before its check at frame "
                                       : ", and its check at frame ") +
                     std::to_string(frame) + (frame > endFrame ? "" : " is never reached"),
                 frame);
            return;
        }
        Say(reportOnStderr ? stderr : stdout,
            "replay " + replayPath + ": played to frame " + std::to_string(FrameNumber) + ", all " +
                std::to_string(checksMatched) + " checksums equal");
    }
}

bool ReplayFailed() { return failed || writeFailed; }

void ReportPlaybackOnStderr() { reportOnStderr = true; }
std::string ReplayFailureReason() { return failReason; }
int ReplayFailureFrame() { return failFrame; }
int LoadedReplayVersion() { return loadedVersion; }
std::string LoadedReplayGame() { return loadedGame; }
bool LoadedReplayHasEnd() { return loadedEnd; }

uint64_t ReplayTrace(int beforeFrame) {
    StateHash hash;
    for (const auto& [frame, text] : traceItems) {
        if (frame >= beforeFrame) continue;
        hash.Bytes(text.data(), text.size());
        hash.Bytes("\n", 1);
    }
    return hash.value;
}

bool CheckClockReadings(std::string& reason, int& frame) {
    // Reads of waits counted along the run: those of every earlier frame (its last stamped read)
    // and this one's own before the reading.
    std::vector<std::pair<int, long long>> readsBefore;
    long long total = 0;
    for (const auto& [stampFrame, reads] : lastReadOfFrame) {
        readsBefore.push_back({stampFrame, total});
        total += reads;
    }
    auto along = [&](const ClockReading& reading) {
        const auto found = std::lower_bound(
            readsBefore.begin(), readsBefore.end(), reading.frame,
            [](const std::pair<int, long long>& entry, int frame) { return entry.first < frame; });
        return (found == readsBefore.end() ? total : found->second) + reading.read;
    };
    for (size_t i = 1; i < clockReadings.size(); ++i) {
        const ClockReading& before = clockReadings[i - 1];
        const ClockReading& after = clockReadings[i];
        // Readings wrap round as the clock does: the advance is their wrapped difference.
        const long long advance = static_cast<int32_t>(static_cast<uint32_t>(after.value) -
                                                       static_cast<uint32_t>(before.value));
        const long long frames = after.frame - before.frame;
        // Reads known to lie between the two: those of the later one's frame before it.
        const long long surely = frames > 0 ? after.read : after.read - before.read;
        const long long least = ClockFloorMsPerFrame * std::max(0LL, frames - 1) + surely;
        // Both frames themselves may take their time too, and every read between them.
        const long long most = ClockCeilingMsPerFrame * (frames + 1) +
                               ClockCeilingMsPerRead * (along(after) - along(before));
        frame = after.frame;
        if (advance < 0) {
            reason = "the clock readings go backwards at frame " + std::to_string(after.frame) +
                     " (" + std::to_string(before.value) + " then " + std::to_string(after.value) +
                     ")";
            return false;
        }
        if (advance < least || advance > most) {
            reason = "the clock readings advance " +
                     std::string(advance < least ? "slower" : "faster") +
                     " than play allows at frame " + std::to_string(after.frame) + " (" +
                     std::to_string(advance) + " ms where " + std::to_string(least) + " to " +
                     std::to_string(most) + " ms can pass)";
            return false;
        }
    }
    frame = 0;
    return true;
}
