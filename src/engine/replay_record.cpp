// Recording: the head, every event the input tap hands over, the readings and bindings play took,
// a check every CheckEvery frames and the end, written as the run goes; and the recording so far
// handed over, closed at a frame end, for the replays kept of the games.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/frame_count.h"
#include "engine/hooks.h"
#include "engine/replay.h"
#include "engine/replay_format.h"
#include "engine/replay_internal.h"
#include "platform/files.h"
#include "platform/input.h"

namespace {

// Into a file (--record), and always in memory, for the replays kept of the games.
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

// A write to the recording failed: said at once; the game plays on.
void WriteFailed() {
    const int code = errno;
    if (writeFailed) return;
    writeFailed = true;
    SayAboutReplay(stderr, "replay " + Replay.path + ": cannot write the recording at frame " +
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

// A line stamped with where play is: this frame, and the read of a wait in it if any.
void WriteHere(const std::string& item) { Write(ItemLine(FrameNumber, Replay.waitReads, item)); }

void OnTap(const std::string& event) { WriteHere(event); }

// The checksum of the state at the last frame end.
uint64_t LastFrameEndSum() {
    if (!lastFrameEndSumTaken) {
        lastFrameEndSum = Hooks.keptPlayChecksum ? Hooks.keptPlayChecksum() : PlayStateSum();
        lastFrameEndSumTaken = true;
    }
    return lastFrameEndSum;
}

void WriteCheck(int frame, uint64_t sum) {
    if (lastCheckWritten == frame) return;
    lastCheckWritten = frame;
    Write(CheckLine(frame, sum));
}

// Hands the recording so far, closed at this frame end with its check and end, to the keeper
// asked for; the recording goes on.
void HandOverRecording(int frame, uint64_t sum) {
    const auto keep = std::move(keepRecording);
    keepRecording = nullptr;
    std::string text = recorded;
    if (lastCheckWritten != frame) text += CheckLine(frame, sum) + "\n";
    text += EndLine(frame) + "\n";
    keep(text);
}

}  // namespace

void ResetRecording() {
    if (out) std::fclose(out);
    out = nullptr;
    recorded.clear();
    recorded.shrink_to_fit();
    keepRecording = nullptr;
    writeFailed = false;
    head.clear();
    early.clear();
    headWritten = false;
    lastCheckWritten = -1;
    lastFrameEnd = -1;
    lastFrameEndSum = 0;
    lastFrameEndSumTaken = false;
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
    Replay.mode = ReplayMode::Record;
    Replay.path = path;
    head.push_back(VersionLine());
    head.push_back(GameLine());
    for (int port = 0; port < 4; ++port) {
        if (!platform::JoystickConnected(port)) continue;
        head.push_back(
            PadLine(port + 1, platform::JoystickButtons(port), platform::JoystickName(port)));
    }
    platform::SetInputTap(OnTap, keyName, keyCodeOfName);
    return true;
}

void RecordSetting(const std::string& name, const std::string& value) {
    head.push_back(SettingLine(name, value));
}

void ReplaySettingsDone() {
    if (Replay.mode != ReplayMode::Record || headWritten) return;
    headWritten = true;
    for (const std::string& line : head) Write(line);
    Write(HeadEndLine);
    for (const std::string& line : early) Write(line);
    early.clear();
    Flush();
}

void RecordValue(const char* kind, int measured) {
    WriteHere(std::string(kind) + " " + std::to_string(measured));
}

void RecordPadBindings(int slot, const std::vector<std::pair<int, int>>& bindings) {
    if (Replay.mode != ReplayMode::Record || bindings.empty()) return;
    Write(BindingsLine(FrameNumber, Replay.waitReads, slot, bindings));
}

void KeepRecordingAtFrameEnd(std::function<void(const std::string&)> keep) {
    if (Replay.mode == ReplayMode::Record) keepRecording = std::move(keep);
}

void RecordFrameEnd() {
    lastFrameEnd = FrameNumber;
    lastFrameEndSumTaken = false;
    if (FrameNumber % CheckEvery == 0 || keepRecording || !Hooks.keepPlayState) {
        lastFrameEndSum = PlayStateSum();
        lastFrameEndSumTaken = true;
    } else {
        Hooks.keepPlayState();
    }
    if (FrameNumber % CheckEvery == 0) WriteCheck(FrameNumber, lastFrameEndSum);
    if (keepRecording && headWritten) HandOverRecording(FrameNumber, lastFrameEndSum);
    if (headWritten) Flush();
}

void HandOverRecordingAtItsEnd() {
    if (Replay.mode != ReplayMode::Record || !keepRecording || !headWritten || lastFrameEnd < 0) {
        return;
    }
    HandOverRecording(lastFrameEnd, LastFrameEndSum());
}

void FinishRecording() {
    ReplaySettingsDone();
    if (lastFrameEnd < 0) {
        // Over before the first frame ended: the state as it is.
        lastFrameEnd = FrameNumber;
        lastFrameEndSum = PlayStateSum();
        lastFrameEndSumTaken = true;
    }
    HandOverRecordingAtItsEnd();
    WriteCheck(lastFrameEnd, LastFrameEndSum());
    Write(EndLine(lastFrameEnd));
    if (out && std::fclose(out) != 0 && !writeFailed) WriteFailed();
    out = nullptr;
    platform::SetInputTap(nullptr, nullptr, nullptr);
    Replay.mode = ReplayMode::Off;
}

bool RecordingFailed() { return writeFailed; }
