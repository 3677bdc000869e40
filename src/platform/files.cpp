#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/internal.h"
#include "platform/places.h"

namespace platform {

namespace {
// The current folder as the way we came, so that ".." leads back out of a linked folder the
// same way it led in (as a shell's cd does).
std::string currentPath;

std::string PhysicalCurrentDir() {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) == nullptr) return std::string();
    return buffer;
}

std::string Resolve(const std::string& base, const std::string& path) {
    return PlainPath(!path.empty() && path[0] == '/' ? path : "/" + base + "/" + path);
}
}  // namespace

bool ChangeDir(const std::string& path) {
    const std::string target = Resolve(CurrentDir(), path);
    if (::chdir(target.c_str()) != 0) return false;
    currentPath = target;
    return true;
}

std::string CurrentDir() {
    // Someone may have changed the folder behind our back (tests do): trust the system then.
    const std::string physical = PhysicalCurrentDir();
    char* real = ::realpath(currentPath.c_str(), nullptr);
    const bool same = real && physical == real;
    std::free(real);
    if (currentPath.empty() || !same) currentPath = physical;
    return currentPath;
}

int FileType(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return FileNone;
    if (S_ISDIR(info.st_mode)) return FileFolder;
    if (S_ISREG(info.st_mode)) return FileRegular;
    return FileNone;
}

bool FileWritable(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return false;
    return (info.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}

std::string FollowLinks(const std::string& path) {
    std::string current = path;
    // A loop of links never ends; a chain this long is one.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        char target[4096];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
        if (length <= 0) return current;
        target[length] = '\0';
        if (target[0] == '/') {
            current = target;
        } else {
            const size_t slash = current.rfind('/');
            current = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) +
                      target;
        }
    }
    return current;
}

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines, size_t maxLineLength) {
    lines.clear();
    if (FileType(path) != FileRegular) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::string line;
    bool cut = false;  // the line reached maxLineLength: the rest of it is dropped
    bool any = false;  // characters since the last line end
    bool afterCarriageReturn = false;
    // Read in blocks and taken a run of characters at a time: the score file has thousands of
    // long lines.
    char block[16384];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        const char* at = block;
        const char* const end = block + got;
        while (at < end) {
            // CR LF is one line end; the LF after a CR that ended a line is skipped.
            if (afterCarriageReturn && *at == '\n') {
                afterCarriageReturn = false;
                ++at;
                continue;
            }
            afterCarriageReturn = false;
            const char* stop = at;
            while (stop < end && *stop != '\n' && *stop != '\r') ++stop;
            if (stop > at) {
                any = true;
                if (!cut) {
                    const size_t run = static_cast<size_t>(stop - at);
                    const size_t room = maxLineLength - std::min(maxLineLength, line.size());
                    line.append(at, std::min(run, room));
                    cut = run > room;
                }
                at = stop;
            }
            if (at < end) {
                afterCarriageReturn = *at == '\r';
                lines.push_back(line);
                line.clear();
                cut = false;
                any = false;
                ++at;
            }
        }
    }
    if (any) lines.push_back(line);
    std::fclose(file);
    return true;
}

bool IsSpecialFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

std::string SaveTemporaryName(const std::string& linkOrPath, int step) {
    const std::string path = FollowLinks(linkOrPath);
    const size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + ".glowhop-tmp" + (step > 0 ? "-" + std::to_string(step) : "");
}

void RemoveSaveLeftovers(const std::string& path) {
    for (int step = 0; step <= SaveTemporarySteps; ++step) {
        const std::string temporary = SaveTemporaryName(path, step);
        struct stat info;
        if (::lstat(temporary.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            ::unlink(temporary.c_str());
        }
    }
}

namespace {

// A new file under the first of the save's temporary names that is free or holds only a file of
// ours left by a save cut short; names taken by anything else are stepped round. -1 if none.
int CreateSaveTemporary(const std::string& path, std::string& temporary) {
    for (int step = 0; step <= SaveTemporarySteps; ++step) {
        temporary = SaveTemporaryName(path, step);
        struct stat info;
        if (::lstat(temporary.c_str(), &info) == 0) {
            if (!S_ISREG(info.st_mode) || ::unlink(temporary.c_str()) != 0) continue;
        }
        // Made afresh (never opened through a link or over another file's contents).
        const int descriptor =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) return descriptor;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// Writes everything, however the system splits the writes.
bool WriteAll(int descriptor, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Lines ending in CR LF.
bool WriteLines(std::FILE* file, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (std::fwrite(line.data(), 1, line.size(), file) != line.size() ||
            std::fwrite("\r\n", 1, 2, file) != 2) {
            return false;
        }
    }
    return true;
}

// The atomic save of WriteTextFileAtomic, with `write` putting the contents into the stream; a
// private file (a secret) is made 0600 before a byte of it is written.
bool SaveAtomic(const std::string& linkOrPath, const std::function<bool(std::FILE*)>& write,
                bool privateFile = false) {
    // Renaming over a link would replace the link with a plain file: the user's link to the
    // file they keep elsewhere would be lost.
    const std::string path = FollowLinks(linkOrPath);
    // Only a file is ever replaced: a rename over a device or a FIFO would put a plain file in
    // its place (as root, even over the system's own).
    struct stat old;
    const bool hadOld = ::stat(path.c_str(), &old) == 0;
    if (hadOld && !S_ISREG(old.st_mode)) return false;
    std::string temporary;
    const int descriptor = CreateSaveTemporary(path, temporary);
    if (descriptor < 0) return false;
    std::FILE* file = ::fdopen(descriptor, "wb");
    if (!file) {
        ::close(descriptor);
        ::unlink(temporary.c_str());
        return false;
    }
    bool ok = true;
    // The new file keeps the old one's permissions (a player may keep it private).
    if (privateFile) {
        ok = ::fchmod(::fileno(file), 0600) == 0;
    } else if (hadOld) {
        ok = ::fchmod(::fileno(file), old.st_mode & 07777) == 0;
    }
    ok = ok && write(file);
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(::fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
#ifdef __EMSCRIPTEN__
    // A browser's files live in memory: the page keeps a copy of every save in its storage.
    internal::TellPageFileSaved(Resolve(CurrentDir(), path));
#endif
    return true;
}

}  // namespace

bool WriteTextFileAtomic(const std::string& path, const std::vector<std::string>& lines) {
    return SaveAtomic(path, [&](std::FILE* file) { return WriteLines(file, lines); });
}

bool WritePrivateTextFileAtomic(const std::string& path, const std::vector<std::string>& lines) {
    return SaveAtomic(path, [&](std::FILE* file) { return WriteLines(file, lines); }, true);
}

bool WriteFileAtomic(const std::string& path, const std::string& contents) {
    return SaveAtomic(path, [&](std::FILE* file) {
        return std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    });
}

std::vector<std::string> FolderFileNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return names;
    while (const dirent* entry = ::readdir(listing)) {
        struct stat info;
        const std::string name = entry->d_name;
        if (::lstat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            names.push_back(name);
        }
    }
    ::closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

bool ReadFileBytes(const std::string& path, size_t maxBytes, std::string& content, bool& tooLong,
                   std::string& error) {
    content.clear();
    tooLong = false;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat info;
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        error = "not a regular file";
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = std::strerror(errno);
            ::close(descriptor);
            return false;
        }
        if (got == 0) break;
        if (content.size() + static_cast<size_t>(got) > maxBytes) {
            tooLong = true;
            error = "larger than " + std::to_string(maxBytes) + " bytes";
            ::close(descriptor);
            return false;
        }
        content.append(buffer, static_cast<size_t>(got));
    }
    ::close(descriptor);
    return true;
}

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool CopyToNewFile(const std::string& from, const std::string& to) {
    if (FileType(from) != FileRegular) return false;
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return false;
    const int target = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (target < 0) {
        ::close(source);
        return false;
    }
    bool ok = true;
    struct stat info;
    // The copy is as private as the file.
    if (::fstat(source, &info) == 0) ok = ::fchmod(target, info.st_mode & 07777) == 0;
    char block[16384];
    for (;;) {
        const ssize_t got = ::read(source, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0 || !ok) break;
        ok = WriteAll(target, block, static_cast<size_t>(got));
    }
    ok = ::fsync(target) == 0 && ok;
    ok = ::close(target) == 0 && ok;
    ::close(source);
    if (!ok) ::unlink(to.c_str());
    return ok;
}

bool CreateEmptyFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    return std::fclose(file) == 0;
}

bool DeleteFile(const std::string& path) {
    if (std::remove(path.c_str()) != 0) return false;
#ifdef __EMSCRIPTEN__
    internal::TellPageFileDeleted(Resolve(CurrentDir(), path));
#endif
    return true;
}

struct TextWriter {
    std::FILE* file;
};

TextWriter* CreateTextWriter(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return nullptr;
    return new TextWriter{file};
}

void WriteTextLine(TextWriter* writer, const std::string& line) {
    if (!writer) return;
    std::fwrite(line.data(), 1, line.size(), writer->file);
    std::fwrite("\r\n", 1, 2, writer->file);
}

void FlushTextWriter(TextWriter* writer) {
    if (writer) std::fflush(writer->file);
}

void CloseTextWriter(TextWriter* writer) {
    if (!writer) return;
    std::fclose(writer->file);
    delete writer;
}

}  // namespace platform
