#include "engine/debug_log.h"

#include "engine/folders.h"
#include "platform/files.h"

namespace {
platform::TextWriter* debugLog = nullptr;
}

void OpenDebugLog() {
    CloseDebugLog();
    // When the folder cannot be written the log is simply not kept.
    debugLog = platform::CreateTextWriter(FilesFolder + "Debug.txt");
}

void LogLine(const std::string& text) { platform::WriteTextLine(debugLog, text); }

void CloseDebugLog() {
    platform::CloseTextWriter(debugLog);
    debugLog = nullptr;
}

bool DebugLogOpen() { return debugLog != nullptr; }
