#include "engine/debug_log.h"

#include <algorithm>
#include <vector>

#include "engine/folders.h"
#include "platform/files.h"
#include "platform/page.h"

namespace {
platform::TextWriter* debugLog = nullptr;
bool flushEveryLine = true;
bool unflushed = false;
std::vector<std::string> missingNamed;  // the missing files logged since the log was opened
}  // namespace

void OpenDebugLog() {
    CloseDebugLog();
    // When the folder cannot be written the log is simply not kept; nor is it when another copy
    // of the game keeps its own log there.
    if (PlayerFilesWritable()) debugLog = platform::CreateTextWriter(PlayerFilesFolder + "Debug.txt");
    flushEveryLine = true;
    unflushed = false;
    missingNamed.clear();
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

void LogMissingFile(const std::string& name) {
    if (std::find(missingNamed.begin(), missingNamed.end(), name) != missingNamed.end()) return;
    missingNamed.push_back(name);
    LogLine("\tCould not find " + name);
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
