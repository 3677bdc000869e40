#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/internal.h"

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
    std::vector<std::string> parts;
    auto add = [&parts](const std::string& text) {
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('/', start);
            if (end == std::string::npos) end = text.size();
            const std::string part = text.substr(start, end - start);
            if (part == "..") {
                if (!parts.empty()) parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            start = end + 1;
        }
    };
    if (path.empty() || path[0] != '/') add(base);
    add(path);
    std::string joined;
    for (const std::string& part : parts) joined += "/" + part;
    return joined.empty() ? "/" : joined;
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

bool WriteTextFileAtomic(const std::string& linkOrPath, const std::vector<std::string>& lines) {
    // Renaming over a link would replace the link with a plain file: the user's link to the
    // file they keep elsewhere would be lost.
    const std::string path = FollowLinks(linkOrPath);
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    bool ok = true;
    // The new file keeps the old one's permissions (a player may keep it private).
    struct stat old;
    if (::stat(path.c_str(), &old) == 0) ok = ::fchmod(::fileno(file), old.st_mode & 07777) == 0;
    for (const std::string& line : lines) {
        if (std::fwrite(line.data(), 1, line.size(), file) != line.size() ||
            std::fwrite("\r\n", 1, 2, file) != 2) {
            ok = false;
            break;
        }
    }
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(::fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
#ifdef __EMSCRIPTEN__
    // A browser's files live in memory: the page keeps a copy of every save in its storage.
    internal::TellPageFileSaved(Resolve(CurrentDir(), path));
#endif
    return true;
}

bool CreateEmptyFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    return std::fclose(file) == 0;
}

bool DeleteFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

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
