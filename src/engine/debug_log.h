// The debug log "Debug.txt": one line at a time, a leading tab marks a detail line.
#pragma once
#include <string>

void OpenDebugLog();  // creates "Debug.txt" in the current folder, replacing an earlier one
void LogLine(const std::string& text);
void CloseDebugLog();
bool DebugLogOpen();
