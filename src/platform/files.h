// Plain files: the current directory, file types, text lines, atomic replacement.
#pragma once
#include <string>
#include <vector>

namespace platform {

bool ChangeDir(const std::string& path);  // false (and nothing changes) when it fails
std::string CurrentDir();

enum FileKind { FileNone = 0, FileRegular = 1, FileFolder = 2 };
int FileType(const std::string& path);

// Whether `path` (a file that exists) may be replaced: the system lets us write it, and its mode
// leaves somebody the right to write (a file made read-only stays so, whoever runs the game).
bool FileWritable(const std::string& path);

// Where a write to `path` lands: through a symbolic link (or a chain of them) to its target,
// which need not exist yet; `path` itself when it is no link.
std::string FollowLinks(const std::string& path);

// Reads every line; a line ends at LF, CR LF or a CR alone. Lines longer than maxLineLength are
// cut there (the rest of that line is skipped). False if it cannot be opened.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines,
                   size_t maxLineLength = 65536);

// Writes the lines with CR LF endings to a temporary file beside `path`, flushes it to disk and
// renames it over `path`, so a crash during the save leaves the old file whole. A `path` that is
// a symbolic link is written through to its target, replaced the same way beside it. Only a
// regular file is ever replaced: false, and nothing touched, when `path` is (or leads to) a
// folder, a device, a FIFO or a socket.
bool WriteTextFileAtomic(const std::string& path, const std::vector<std::string>& lines);
// The same for a file only its owner may read (a secret): the new file is made 0600, whatever
// the old one's mode was.
bool WritePrivateTextFileAtomic(const std::string& path, const std::vector<std::string>& lines);

// A whole regular file's bytes, at most `maxBytes` of them: false with `error` saying why when it
// is no regular file, cannot be read, or is longer (`tooLong` then set).
bool ReadFileBytes(const std::string& path, size_t maxBytes, std::string& content, bool& tooLong,
                   std::string& error);

// Whether the program's standard output is a terminal (where a progress line may redraw itself).
bool StandardOutputIsTerminal();

// The same for bytes written as they are (no line ends added).
bool WriteFileAtomic(const std::string& path, const std::string& contents);

// The names of the regular files in `folder` (not links, not folders), sorted; empty when it
// cannot be read.
std::vector<std::string> FolderFileNames(const std::string& folder);

// Whether `path`, through any links, is something that is neither a regular file nor a folder
// (a device, a FIFO, a socket): nothing to read as a text, nor to save over.
bool IsSpecialFile(const std::string& path);

// The temporary file a save to `path` writes before renaming it into place: a hidden name
// beside the file a link leads to, ".NAME.glowhop-tmp", that no file of the player's has.
// Steps 1 to SaveTemporarySteps give the names a save steps round to when that one is taken by
// something that is not a file (a folder, a link).
constexpr int SaveTemporarySteps = 4;
std::string SaveTemporaryName(const std::string& path, int step = 0);
// Removes what a save cut short left behind: regular files under those names, nothing else.
void RemoveSaveLeftovers(const std::string& path);

// Copies the bytes of `from` into a new file `to`; false (and nothing replaced) when `to` exists
// in any form or the copy cannot be made whole.
bool CopyToNewFile(const std::string& from, const std::string& to);

bool CreateEmptyFile(const std::string& path);
bool DeleteFile(const std::string& path);

// A text stream kept open (the debug log). Lines end in CR LF.
struct TextWriter;
TextWriter* CreateTextWriter(const std::string& path);  // nullptr when it cannot be created
void WriteTextLine(TextWriter* writer, const std::string& line);
// Hands what was written to the system, so a crash or a kill keeps it.
void FlushTextWriter(TextWriter* writer);
void CloseTextWriter(TextWriter* writer);

}  // namespace platform
