#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines, size_t maxLineLength) {
    lines.clear();
    if (FileType(path) != FileRegular) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::string line;
    bool cut = false;
    bool any = false;
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
            cut = false;
            any = false;
        } else if (!cut) {
            if (line.size() < maxLineLength) {
                line.push_back(static_cast<char>(c));
            } else {
                cut = true;
            }
        }
    }
    if (any) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    std::fclose(file);
    return true;
}

bool WriteTextFileAtomic(const std::string& path, const std::vector<std::string>& lines) {
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    bool ok = true;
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

void CloseTextWriter(TextWriter* writer) {
    if (!writer) return;
    std::fclose(writer->file);
    delete writer;
}

}  // namespace platform
