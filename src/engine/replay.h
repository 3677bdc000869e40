// Recording a run and playing it back: the settings that change play, every input event the game
// is given with the frame it came in, the readings from outside that play depends on (the clock
// where it feeds the generator, the engine test's measured speed), and a checksum of the game
// state every 60 frames. Playback feeds the same events in the same places and stops at the first
// checksum that differs.
//
// A replay is text, one item a line: engine/replay_format.h tells its lines and their rules. The
// work is shared out by job: the format (engine/replay_format.cpp), recording
// (engine/replay_record.cpp), playback with its checks (engine/replay_playback.cpp), and the calls
// both answer (engine/replay.cpp).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

constexpr int ReplayFormatVersion = 2;
// Version 1 (no canvas) still plays back.
constexpr int OldestReplayFormatVersion = 1;

enum class ReplayMode { Off, Record, Play };
ReplayMode CurrentReplayMode();
// Back to Off, everything dropped (a recording's file is closed).
void ResetReplay();

// Starts recording into `path` (written as the run goes, so a run cut short keeps what it did),
// or only in memory when `path` is empty; a recording is held in memory either way, for
// KeepRecordingAtFrameEnd. Call after any input script is loaded and before the first input
// read. `keyName` and `keyCodeOfName` name the keys as the game shows them.
bool StartRecording(const std::string& path, std::string (*keyName)(int),
                    int (*keyCodeOfName)(const std::string&), std::string& error);

// Reads a whole replay for playback. On failure `error` says why: a file that cannot be read, a
// line that does not parse, is too long or holds a control character ("FILE:LINE: what"), an end
// more than 60 frames after the last event or check (on the end's line), nothing to play (no end
// and no check), or another format version.
bool LoadReplay(const std::string& path, int (*keyCodeOfName)(const std::string&),
                std::string& error);
// Once the platform is up: the window's input is dropped, the recorded pads are plugged in.
void StartPlayback();

// A setting that changes play, in the same order on both sides: recording notes `value` in the
// head; playback replaces it by the recorded one (a setting the replay does not hold is kept).
void ReplaySetting(const std::string& name, std::string& value);
// Whole numbers through ReplaySetting, written joined by `separator`: playback reads each recorded
// one as a setting is read (a sign is ignored, values stop at 2147483647); a number the recorded
// line lacks keeps its value.
void ReplayNumbers(const std::string& name, int* values, int count, char separator = ',');
// The head is complete: a recording writes it, with whatever came in before.
void ReplaySettingsDone();

// The input read that starts a frame (instead of platform::PollInput) and one read of a wait
// (instead of platform::PumpInputWhileWaiting; false when nothing more can arrive).
void ReadFrameInput();
bool ReadWaitInput();

// A reading from outside that play depends on, by its kind ("clock", "fps"): recording notes the
// measured value, playback gives the recorded one in its turn.
int PlayValue(const char* kind, int measured);
// The bindings a pad plugged in during the run was given, as (index, code) pairs: recording
// notes them; playback hands back those noted at this point of the run for that slot (false when
// there are none: the pad got none), so they never depend on the mappings of the machine playing.
void RecordPadBindings(int slot, const std::vector<std::pair<int, int>>& bindings);
bool RecordedPadBindings(int slot, std::vector<std::pair<int, int>>& bindings);

// Watching a replay at the recording's speed: how long frame `frame` lasted when it was
// recorded, from its start to the next frame's, in ms. The clock readings give the time at the
// frames that took one; frames between two readings share the time between them evenly, and
// frames before the first or after the last (the title, the loading) take the game's own 1/60 s.
double RecordedFrameMs(int frame);
// Whether the replay gives an input event (or a read of a wait) at frame `frame`.
bool ReplayEventAt(int frame);
// The frame a loaded replay ends at (-1 when none is loaded).
int ReplayEndFrame();

// The clock, where what it says changes play (it seeds the generator or decides a spawn).
int PlayClock();

// At every frame end, with FrameNumber just advanced: the checksum every 60 frames (recorded, or
// compared). True when playback stops the run here, at the first difference or at the recorded
// last frame: the frame end then ends the program.
bool ReplayFrameEnded();
// While recording: at the next frame end, `keep` is handed the recording from the start to that
// frame end, closed there with the state's check and an end line, as a replay that plays back to
// there (the recording itself goes on). If the run ends first, `keep` gets the whole recording
// at its end (HandOverRecordingAtItsEnd, or FinishReplay). Nothing happens when not recording.
void KeepRecordingAtFrameEnd(std::function<void(const std::string&)> keep);
// At shutdown, before the log's last lines: a keep still waiting (the run ends before the next
// frame end, as --games ends it) is handed the recording as it will end, at the last frame end.
void HandOverRecordingAtItsEnd();
// At shutdown: a recording notes its end; playback says how it went (a check the run never
// reached fails it).
void FinishReplay();
// Playback found a difference (or ended elsewhere than the recording, or before one of its
// checks), or a recording could not be written: the exit code is 1.
bool ReplayFailed();

// The report of a run that played through goes to stderr, not stdout (the verifier keeps stdout
// for its verdict); until the next ResetReplay.
void ReportPlaybackOnStderr();
// Why playback failed (one sentence, without the file's name) and the frame it happened at.
std::string ReplayFailureReason();
int ReplayFailureFrame();
// What the loaded replay's head said: its format version, the game version that recorded it
// (empty when it has no "game" line), and whether the body has an "end" line.
int LoadedReplayVersion();
std::string LoadedReplayGame();
bool LoadedReplayHasEnd();
// A 64-bit hash of the loaded replay's input trace: the head's settings and pads and every
// event, clock or fps reading and bindings line before `beforeFrame`, each re-printed in one
// form (single spaces, numbers as they read, no comment), so blank lines, comments and spacing
// leave it as it is; the checks are not input and are left out.
uint64_t ReplayTrace(int beforeFrame);

// The clock's readings must be ones a real run can make. The frame pacing lets no frame end
// sooner than 15 ms after the last one ended, and a wait for a key's release sleeps at least
// 1 ms a read, so between two readings the clock advances at least 15 ms for every whole frame
// between them plus 1 ms for every read of a wait before the later one in its frame. A real
// recording (in a window, tests/replays/played_in_a_window.rpl) took 14 to 112 ms a frame (the
// longest as the pause menu opened) and 1.5 to 2 ms a read of a wait; the most allowed is 250 ms
// for each frame from the one of the earlier reading to the one of the later, and 10 ms for each
// read of a wait between them: more than twice its slowest (an honest run that stalls for longer
// is refused too). Readings never go backwards. False, with the reason and the frame, for the
// first reading that breaks a bound.
constexpr int ClockFloorMsPerFrame = 15;
constexpr int ClockCeilingMsPerFrame = 250;
constexpr int ClockCeilingMsPerRead = 10;
bool CheckClockReadings(std::string& reason, int& frame);

// 64-bit FNV-1a, value by value: the game's checksum is built with these.
struct StateHash {
    uint64_t value = 14695981039346656037ull;
    void Bytes(const void* data, size_t size);
    void Int(int64_t number);
    void Float(float number);
};
