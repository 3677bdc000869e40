// Playback: a loaded replay given back to the game (its settings, pads, events, readings and pad
// bindings, each in its place), its checks compared at the frame ends, and why a run failed; and
// what the verifier asks of a loaded replay: its head, its input trace's hash, and whether its
// clock readings are ones a real run can make.
#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/frame_count.h"
#include "engine/replay.h"
#include "engine/replay_format.h"
#include "engine/replay_internal.h"
#include "platform/clock.h"
#include "platform/input.h"

namespace {

int (*codeOfName)(const std::string&) = nullptr;
// The replay as read; playback takes its readings and bindings off the front as it gives them.
ReplayText loaded;
size_t nextEvent = 0;
std::set<int> comparedChecks;
int checksMatched = 0;
int lastCompared = -1;
bool failed = false;
// Why playback failed, as one sentence without the file's name, and the frame it names.
std::string failReason;
int failFrame = 0;
bool reportOnStderr = false;

// Playback failed: said on stderr and in the log, kept for the verifier.
void Fail(const std::string& reason, int frame) {
    failed = true;
    failReason = reason;
    failFrame = frame;
    SayAboutReplay(stderr, "replay " + Replay.path + ": " + reason);
}

// Compares the state now with the recording's at this frame, if it holds one; false (and said)
// when it differs.
bool CompareCheck() {
    const auto found = loaded.checks.find(FrameNumber);
    if (found == loaded.checks.end() || failed || lastCompared == FrameNumber) return !failed;
    lastCompared = FrameNumber;
    comparedChecks.insert(FrameNumber);
    const uint64_t now = PlayStateSum();
    if (now == found->second) {
        ++checksMatched;
        return true;
    }
    Fail("the game state differs from the recording at frame " + std::to_string(FrameNumber) +
             " (checksum " + ChecksumText(now) + ", recorded " + ChecksumText(found->second) +
             "); " + std::to_string(checksMatched) + " earlier checksums were equal",
         FrameNumber);
    return false;
}

}  // namespace

void ResetPlayback() {
    codeOfName = nullptr;
    loaded = ReplayText();
    nextEvent = 0;
    comparedChecks.clear();
    checksMatched = 0;
    lastCompared = -1;
    failed = false;
    failReason.clear();
    failFrame = 0;
    reportOnStderr = false;
}

bool LoadReplay(const std::string& path, int (*keyCodeOfName)(const std::string&),
                std::string& error) {
    ResetReplay();
    ReplayText replay;
    if (!ReadReplay(path, keyCodeOfName, replay, error)) return false;
    loaded = std::move(replay);
    Replay.mode = ReplayMode::Play;
    Replay.path = path;
    codeOfName = keyCodeOfName;
    return true;
}

void StartPlayback() {
    if (Replay.mode != ReplayMode::Play) return;
    platform::SetInputHandFed(true);
    for (const RecordedPad& pad : loaded.pads) {
        platform::AttachScriptedPad(pad.slot - 1, pad.name, pad.buttons);
    }
}

void PlaySetting(const std::string& name, std::string& value) {
    const auto found = loaded.settings.find(name);
    if (found != loaded.settings.end()) value = found->second;
}

bool GiveRecordedEvents(int frame, int read) {
    const std::vector<TimedEvent>& events = loaded.events;
    while (nextEvent < events.size()) {
        const TimedEvent& event = events[nextEvent];
        if (event.frame > frame || (event.frame == frame && event.read > read)) break;
        std::string error;
        platform::ApplyInputLine(event.text, codeOfName, error);
        ++nextEvent;
    }
    return nextEvent < events.size() && events[nextEvent].frame == frame;
}

int PlayValueBack(const char* kind, int measured) {
    std::deque<int>& queue = loaded.values[kind];
    if (queue.empty()) return measured;
    const int recorded = queue.front();
    queue.pop_front();
    return recorded;
}

bool RecordedPadBindings(int slot, std::vector<std::pair<int, int>>& bindings) {
    if (Replay.mode != ReplayMode::Play) return false;
    std::deque<RecordedBindings>& entries = loaded.bindings;
    // Lines for pads this run never saw come in (it has gone its own way): dropped as passed.
    auto before = [](const RecordedBindings& entry) {
        return entry.frame < FrameNumber ||
               (entry.frame == FrameNumber && entry.read < Replay.waitReads);
    };
    while (!entries.empty() && before(entries.front())) entries.pop_front();
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        if (entry->frame != FrameNumber || entry->read != Replay.waitReads) break;
        if (entry->slot != slot) continue;
        bindings = entry->bindings;
        entries.erase(entry);
        return true;
    }
    return false;
}

double RecordedFrameMs(int frame) {
    constexpr double GameFrameMs = 1000.0 / 60;
    const std::vector<std::pair<int, int>>& starts = loaded.frameStarts;
    const auto after = std::upper_bound(
        starts.begin(), starts.end(), frame,
        [](int wanted, const std::pair<int, int>& start) { return wanted < start.first; });
    if (after == starts.begin() || after == starts.end()) return GameFrameMs;
    const auto& before = *(after - 1);
    const double ms = platform::ClockDiff(after->second, before.second);
    return std::clamp(ms / (after->first - before.first), 1.0,
                      static_cast<double>(ClockCeilingMsPerFrame));
}

bool ReplayEventAt(int frame) {
    const auto found =
        std::lower_bound(loaded.events.begin(), loaded.events.end(), frame,
                         [](const TimedEvent& event, int wanted) { return event.frame < wanted; });
    return (found != loaded.events.end() && found->frame == frame) ||
           loaded.lastReadOfFrame.count(frame) > 0;
}

int ReplayEndFrame() { return Replay.mode == ReplayMode::Play ? loaded.endFrame : -1; }

bool PlaybackFrameEnd() { return !CompareCheck() || FrameNumber >= loaded.endFrame; }

void FinishPlayback() {
    if (failed || !CompareCheck()) return;
    if (FrameNumber != loaded.endFrame) {
        Fail("the run ended at frame " + std::to_string(FrameNumber) + ", the recording at frame " +
                 std::to_string(loaded.endFrame),
             FrameNumber);
        return;
    }
    // Every check is compared: one the run never reached fails it.
    const int endFrame = loaded.endFrame;
    for (const auto& check : loaded.checks) {
        const int frame = check.first;
        if (comparedChecks.count(frame) > 0) continue;
        Fail("the recording ends at frame " + std::to_string(endFrame) +
                 (frame > endFrame ? " before its check at frame " : ", and its check at frame ") +
                 std::to_string(frame) + (frame > endFrame ? "" : " is never reached"),
             frame);
        return;
    }
    SayAboutReplay(reportOnStderr ? stderr : stdout,
                   "replay " + Replay.path + ": played to frame " + std::to_string(FrameNumber) +
                       ", all " + std::to_string(checksMatched) + " checksums equal");
}

bool PlaybackFailed() { return failed; }

void ReportPlaybackOnStderr() { reportOnStderr = true; }
std::string ReplayFailureReason() { return failReason; }
int ReplayFailureFrame() { return failFrame; }
int LoadedReplayVersion() { return loaded.version; }
std::string LoadedReplayGame() { return loaded.game; }
bool LoadedReplayHasEnd() { return loaded.hasEnd; }

uint64_t ReplayTrace(int beforeFrame) {
    StateHash hash;
    for (const auto& [frame, text] : loaded.traceItems) {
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
    for (const auto& [stampFrame, reads] : loaded.lastReadOfFrame) {
        readsBefore.push_back({stampFrame, total});
        total += reads;
    }
    auto along = [&](const ClockReading& reading) {
        const auto found = std::lower_bound(
            readsBefore.begin(), readsBefore.end(), reading.frame,
            [](const std::pair<int, long long>& entry, int frame) { return entry.first < frame; });
        return (found == readsBefore.end() ? total : found->second) + reading.read;
    };
    const std::vector<ClockReading>& readings = loaded.clockReadings;
    for (size_t i = 1; i < readings.size(); ++i) {
        const ClockReading& before = readings[i - 1];
        const ClockReading& after = readings[i];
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
