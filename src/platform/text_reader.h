// Reading the line-based text files the game refuses when they are wrong (input scripts and
// replays): a line at a time with a bound on its length, the characters a line may hold, and the
// short piece of a line an error message may quote.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

// No script or replay line the game writes comes near this; a longer one is refused as soon as
// the reader has passed this many characters, without reading the rest.
constexpr size_t LongestReadLine = 64 * 1024;

enum class LineRead { Line, End, TooLong, Failed };
// The next line of `file` into `line` without its end (LF, with any CRs before it). TooLong once
// the line has gone past `longest` characters (the rest of it is left unread); End when nothing is
// left; Failed on a read error.
LineRead ReadBoundedLine(std::FILE* file, std::string& line, size_t longest = LongestReadLine);

// A character below space or DEL, other than a tab (a blank, as the space): a NUL or an escape
// inside a line would cut a number short or hide what the line says.
bool HasControlCharacter(const std::string& line);

// The text as a message quotes it: at most `longest` bytes (not cutting a UTF-8 character),
// then "...".
std::string QuotedPiece(const std::string& text, size_t longest = 60);

// What is wrong with a line read: "longer than ..." or "a control character ...", empty when it
// may be parsed.
std::string LineReadProblem(LineRead read, const std::string& line);

}  // namespace platform
