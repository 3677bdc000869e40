// What the replay's own files share (replay.cpp, replay_record.cpp, replay_playback.cpp): the run
// and each side's part of the calls both answer. Nothing else includes this.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/replay.h"

struct ReplayRun {
    ReplayMode mode = ReplayMode::Off;
    // The replay's file (empty for a recording held only in memory).
    std::string path;
    // The reads of a wait so far in this frame: what comes in there is stamped FRAME+READ.
    int waitReads = 0;
};
extern ReplayRun Replay;

// "glowhop: TEXT" on `stream`, and the text in the log.
void SayAboutReplay(std::FILE* stream, const std::string& text);
// The game state's checksum as play has reached it (0 where the game gives none).
uint64_t PlayStateSum();

// Recording's part (replay_record.cpp).
void ResetRecording();
void RecordSetting(const std::string& name, const std::string& value);
void RecordValue(const char* kind, int measured);
void RecordFrameEnd();
void FinishRecording();
// A write to the recording failed.
bool RecordingFailed();

// Playback's part (replay_playback.cpp).
void ResetPlayback();
void PlaySetting(const std::string& name, std::string& value);
// Gives every recorded event due by this read of `frame` (0: the read that starts it); true while
// an event of `frame` is still to come.
bool GiveRecordedEvents(int frame, int read);
int PlayValueBack(const char* kind, int measured);
// True when the run stops here.
bool PlaybackFrameEnd();
void FinishPlayback();
bool PlaybackFailed();
