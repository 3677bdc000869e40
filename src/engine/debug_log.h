// The debug log "Debug.txt": one line at a time, a leading tab marks a detail line.
#pragma once
#include <string>

// Creates "Debug.txt" in the "Files/" folder, replacing an earlier one. Until the log is told
// otherwise every line reaches the file at once (start-up and loading, where a crash is likeliest).
void OpenDebugLog();
void LogLine(const std::string& text);
// Lines written from here on reach the file at the next FlushDebugLog (once a frame), or at once.
void FlushLogEveryLine(bool everyLine);
// Hands the lines written since the last flush to the file, if there are any.
void FlushDebugLog();
void CloseDebugLog();
bool DebugLogOpen();
