// The calls the game makes whether it records or plays back, handed to the side the run is on,
// and what both sides share.
#include "engine/replay.h"

#include <algorithm>

#include "engine/debug_log.h"
#include "engine/frame_count.h"
#include "engine/hooks.h"
#include "engine/replay_internal.h"
#include "engine/settings.h"
#include "platform/clock.h"
#include "platform/input.h"

// State shared by the recording and playback sides: the mode picks which side a call goes to, and
// waitReads numbers the input reads inside the current frame.
ReplayRun Replay;

void SayAboutReplay(std::FILE* stream, const std::string& text) {
    std::fprintf(stream, "glowhop: %s\n", text.c_str());
    LogLine(text);
}

// With no playChecksum hook set, the sum is 0.
uint64_t PlayStateSum() { return Hooks.playChecksum ? Hooks.playChecksum() : 0; }

// Xor comes before multiply, as FNV-1a requires, and the product wraps modulo 2^64. The order of
// the bytes counts, so state must be fed in a fixed order.
void StateHash::Bytes(const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        value ^= bytes[i];
        value *= 1099511628211ull;
    }
}

// Always hashes eight bytes, so a number gives the same sum whatever integer type the caller held
// it in.
void StateHash::Int(int64_t number) { Bytes(&number, sizeof number); }

void StateHash::Float(float number) {
    // Both zeros are the same state.
    if (number == 0) number = 0;
    Bytes(&number, sizeof number);
}

ReplayMode CurrentReplayMode() { return Replay.mode; }

void ResetReplay() {
    ResetRecording();
    ResetPlayback();
    platform::SetInputTap(nullptr, nullptr, nullptr);
    platform::SetInputHandFed(false);
    Replay = ReplayRun();
}

void ReplaySetting(const std::string& name, std::string& value) {
    if (Replay.mode == ReplayMode::Record) {
        RecordSetting(name, value);
    } else if (Replay.mode == ReplayMode::Play) {
        PlaySetting(name, value);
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
    // A short text leaves the remaining values alone: with count 3, "5,7" sets the first two, then
    // at is 4, past the size of 3, and the loop stops.
    for (int i = 0; i < count && at < text.size(); ++i) {
        // The clamp matters for the last number: find gives npos there, and npos + 1 would wrap to
        // 0 and read the text again from its start.
        const size_t end = std::min(text.find(separator, at), text.size());
        values[i] = ReadSettingNumber(text.substr(at, end - at));
        at = end + 1;
    }
}

void ReadFrameInput() {
    // Read 0 is the frame's own input read; the reads of its waits count from 1.
    Replay.waitReads = 0;
    platform::PollInput(FrameNumber);
    if (Replay.mode == ReplayMode::Play) GiveRecordedEvents(FrameNumber, 0);
}

bool ReadWaitInput() {
    // Counted before any event is given, so a wait's first read matches the stamp FRAME+1.
    ++Replay.waitReads;
    const bool more = platform::PumpInputWhileWaiting();
    if (Replay.mode != ReplayMode::Play) return more;
    // A recorded wait ended on an event of its own frame; with none left there, a replay that
    // went its own way would wait for ever.
    return GiveRecordedEvents(FrameNumber, Replay.waitReads);
}

// Playback alone can change the result; when off or recording, the measured value comes back as it
// was.
int PlayValue(const char* kind, int measured) {
    if (Replay.mode == ReplayMode::Record) {
        RecordValue(kind, measured);
    } else if (Replay.mode == ReplayMode::Play) {
        measured = PlayValueBack(kind, measured);
    }
    return measured;
}

int PlayClock() { return PlayValue("clock", platform::NowMs()); }

// Can be true in playback only, so recording never stops the run here.
bool ReplayFrameEnded() {
    if (Replay.mode == ReplayMode::Record) RecordFrameEnd();
    return Replay.mode == ReplayMode::Play && PlaybackFrameEnd();
}

void FinishReplay() {
    if (Replay.mode == ReplayMode::Record) {
        FinishRecording();
    } else if (Replay.mode == ReplayMode::Play) {
        FinishPlayback();
    }
}

bool ReplayFailed() { return PlaybackFailed() || RecordingFailed(); }
