// A replay's text: the lines a recording writes and the reader that takes a whole replay in for
// playback, with every rule a line must keep. Only the replay's own files include this; the rest
// of the game goes through engine/replay.h.
//
// A replay is text, one item a line:
//   glowhop-replay 2              the format version (the first line)
//   game 1.0.0                    the game's version that recorded it
//   pad SLOT BUTTONS NAME         a pad plugged in from the start
//   set canvas WxH                the canvas play ran on (from version 2; version 1 replays play
//                                 on the canvas of the machine playing them)
//   set screen WxH                the physical size the game laid itself out for (the fonts,
//                                 the title's panel); without it, this machine's
//   set NAME VALUE                a setting that changes play
//   ---                           the end of the head
//   FRAME[+READ] EVENT            an input event as the input script writes it ("key X down"),
//                                 given at the input read that starts FRAME, or at the READ-th
//                                 read of a wait (for a key's release) inside that frame
//   FRAME[+READ] clock|fps VALUE  a reading from outside that play took there; also
//                                 screen-width|screen-height, the size an Apply of the options
//                                 bar took from the machine's sizes
//   FRAME bindings SLOT INDEX,CODE ...   the default bindings a pad plugged into SLOT during the
//                                 run got from the recording machine's mappings
//   FRAME check HEX               the game state's checksum at the end of the frame before FRAME
//   FRAME end                     the run ended there (a recording checks there too)
// A word beginning with "#" at the start of a line or after a complete item starts a comment, as
// in input scripts. Lines are at most 64 KiB long and hold no control characters.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A recording checks the state at every frame end that is a multiple of this; a replay's end lies
// at most this many frames after the last thing it holds.
constexpr int CheckEvery = 60;

// ---- Writing: each line as a recording writes it.

std::string VersionLine();
std::string GameLine();
std::string PadLine(int slot, int buttons, const std::string& name);
std::string SettingLine(const std::string& name, const std::string& value);
constexpr const char* HeadEndLine = "---";
// An event (as the input script writes it) or a reading ("clock 1234") at FRAME[+READ].
std::string ItemLine(int frame, int read, const std::string& item);
std::string BindingsLine(int frame, int read, int slot,
                         const std::vector<std::pair<int, int>>& bindings);
std::string CheckLine(int frame, uint64_t sum);
std::string EndLine(int frame);
// A checksum as a check line writes it: 16 hexadecimal digits.
std::string ChecksumText(uint64_t sum);

// ---- Reading: a whole replay, as playback and the verifier use it.

struct TimedEvent {
    int frame, read;
    std::string text;
};
struct RecordedPad {
    int slot, buttons;
    std::string name;
};
struct RecordedBindings {
    int frame, read, slot;
    std::vector<std::pair<int, int>> bindings;
};
struct ClockReading {
    int frame, read, value;
};

// What a replay holds, in the order its lines give it.
struct ReplayText {
    // The head: the format version, the game version that recorded it (empty without a "game"
    // line), the recorded settings by name (the text after the name), the pads from the start.
    int version = 0;
    std::string game;
    std::map<std::string, std::string> settings;
    std::vector<RecordedPad> pads;
    // The body.
    std::vector<TimedEvent> events;
    std::map<std::string, std::deque<int>> values;  // by kind ("clock", "fps")
    std::map<int, uint64_t> checks;                 // by frame
    std::deque<RecordedBindings> bindings;
    // The frame it ends at: its "end" line's, or without one its last check's.
    int endFrame = -1;
    bool hasEnd = false;
    // Every clock reading with where it was taken.
    std::vector<ClockReading> clockReadings;
    // The clock at the start of each frame that took a reading, its first reading there.
    std::vector<std::pair<int, int>> frameStarts;
    // The last read of a wait stamped in each frame that has one.
    std::map<int, int> lastReadOfFrame;
    // The input trace, canonically re-printed: the head's settings and pads first (frame -1),
    // then every event, reading and bindings line with its frame; checks and comments are left
    // out.
    std::vector<std::pair<int, std::string>> traceItems;
};

// Reads the replay at `path` into `replay` (as it is made). On failure `error` says why, as
// LoadReplay tells it, and `replay` holds a part: drop it.
bool ReadReplay(const std::string& path, int (*keyCodeOfName)(const std::string&),
                ReplayText& replay, std::string& error);
