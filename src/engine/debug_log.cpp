#include "engine/debug_log.h"

#include "engine/folders.h"
#include "platform/files.h"
#include "platform/page.h"

namespace {
platform::TextWriter* debugLog = nullptr;
bool flushEveryLine = true;
bool unflushed = false;
}  // namespace

void OpenDebugLog() {
    CloseDebugLog();
    // When the folder cannot be written the log is simply not kept.
    debugLog = platform::CreateTextWriter(FilesFolder + "Debug.txt");
    flushEveryLine = true;
    unflushed = false;
}

// The stream's own buffering would leave the file empty after a crash: the one file that
// explains it. So lines reach the file at once, or at the end of the frame that wrote them.
void LogLine(const std::string& text) {
    if (!debugLog) return;
    platform::TellPageLogLine(text);
    platform::WriteTextLine(debugLog, text);
    unflushed = true;
    if (flushEveryLine) FlushDebugLog();
}

void FlushLogEveryLine(bool everyLine) {
    flushEveryLine = everyLine;
    if (everyLine) FlushDebugLog();
}

void FlushDebugLog() {
    if (!unflushed) return;
    platform::FlushTextWriter(debugLog);
    unflushed = false;
}

void CloseDebugLog() {
    platform::CloseTextWriter(debugLog);
    debugLog = nullptr;
}

bool DebugLogOpen() { return debugLog != nullptr; }
