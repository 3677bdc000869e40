// The debug log "Debug.txt": one line at a time, a leading tab marks a detail line.
#pragma once
#include <string>

// Creates "Debug.txt" in the "Files/" folder, replacing an earlier one. Until the log is told
// otherwise every line reaches the file at once (start-up and loading, where a crash is likeliest).
void OpenDebugLog();
void LogLine(const std::string& text);
// A file the game needs is not there: "\tCould not find NAME", once per name while the log is
// open (a reload, or every tune start, asks for the same files again).
void LogMissingFile(const std::string& name);
// Lines written from here on reach the file at the next FlushDebugLog (once a frame), or at once.
void FlushLogEveryLine(bool everyLine);
// Hands the lines written since the last flush to the file, if there are any.
void FlushDebugLog();
void CloseDebugLog();
bool DebugLogOpen();
