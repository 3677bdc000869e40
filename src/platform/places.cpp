/*
 * Finds the program's folder and the user's data home, and makes, tests, locks and removes folders
 * through POSIX calls. DataHome gathers the environment and the password entry, then leaves the
 * choice to DataHomeFrom, which tidies its result with PlainPath. Failure comes back as false or
 * an empty string, in places with a reason in an out parameter. The lock's descriptor is the one
 * piece of state kept between calls, so a process holds at most one folder lock here.
 */
#include "platform/places.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace platform {

namespace {
// The open descriptor is the lock: closing it lets go. -1 while nothing is locked.
int lockDescriptor = -1;

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }
}  // namespace

std::string ExecutableFolder() {
#ifdef __EMSCRIPTEN__
    return std::string();
#else
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return std::string();
    const std::string path(buffer, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    if (path[0] != '/' || slash == std::string::npos) return std::string();
    // For "/game" the slash is at 0 and the cut would be empty, which callers read as unknown, so
    // the root is named outright.
    return slash == 0 ? "/" : path.substr(0, slash);
#endif
}

std::string DataHomeFrom(const char* xdgDataHome, const char* home, const char* passwordHome,
                         std::string& why) {
    why.clear();
    if (IsAbsolute(xdgDataHome)) return PlainPath(xdgDataHome);
    const char* base = IsAbsolute(home) ? home : IsAbsolute(passwordHome) ? passwordHome : nullptr;
    if (!base) {
        why = "no home folder: HOME is not set and the password database names none";
        return std::string();
    }
    // A home of "/" gives "//.local/share", which PlainPath turns into "/.local/share".
    return PlainPath(std::string(base) + "/.local/share");
}

std::string DataHome(std::string& why) {
    const char* passwordHome = nullptr;
    const char* home = std::getenv("HOME");
    // The database is asked only when it is needed: the lookup may reach out to a directory
    // service.
    if (!IsAbsolute(std::getenv("XDG_DATA_HOME")) && !IsAbsolute(home)) {
        if (const struct passwd* entry = ::getpwuid(::getuid())) passwordHome = entry->pw_dir;
    }
    return DataHomeFrom(std::getenv("XDG_DATA_HOME"), home, passwordHome, why);
}

// Splits at slashes and keeps a stack of parts, where ".." pops the one before it. "/a/./b//../c"
// becomes "/a/c", and "a/../../b" becomes "../b". At the root ".." is dropped, and a path with
// nothing left becomes "/" or ".".
std::string PlainPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (path.empty() || path[0] != '/') {
                parts.push_back(part);  // a relative path keeps the climb it starts with
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string joined = !path.empty() && path[0] == '/' ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) joined += (i > 0 ? "/" : "") + parts[i];
    return joined.empty() ? "." : joined;
}

bool MakeFolders(const std::string& given, unsigned mode) {
    std::string path = given;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    const size_t slash = path.rfind('/');
    // Parents come first, since mkdir makes one level only. The recursion ends at a path that
    // exists, at the root or at a relative path's first part.
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), mode)) {
        return false;
    }
    // Made by another process in between: as good as made here.
    if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
    // EEXIST may also mean that a plain file took the name, so the result is looked at again.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FolderWritable(const std::string& path) {
    struct stat info;
    // Adding an entry to a folder takes search permission (X_OK) as well as write permission.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(path.c_str(), W_OK | X_OK) == 0;
}

bool LockFolder(const std::string& path, bool& held) {
    held = false;
#ifdef __EMSCRIPTEN__
    // One page, one copy of the game.
    (void)path;
    return true;
#else
    // flock treats a second open of the same folder as a rival even within one process, so a lock
    // still held here would be reported as another's.
    UnlockFolder();
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // errno is read before close, which may change it.
        held = errno == EWOULDBLOCK;
        ::close(descriptor);
        return false;
    }
    lockDescriptor = descriptor;
    return true;
#endif
}

void UnlockFolder() {
    if (lockDescriptor < 0) return;
    ::close(lockDescriptor);
    lockDescriptor = -1;
}

std::string MakeTemporaryFolder(const std::string& prefix, std::string& error) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = (base && base[0] == '/' ? std::string(base) : std::string("/tmp")) + "/" +
                          prefix + "XXXXXX";
    // mkdtemp writes the chosen name over the six X's, so it needs a writable, null-terminated
    // copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        error = "cannot make a temporary folder " + pattern + " (" + std::strerror(errno) + ")";
        return std::string();
    }
    return name.data();
}

bool RemoveFolderTree(const std::string& path) {
    std::error_code failure;
    std::filesystem::remove_all(path, failure);
    // A path that does not exist is no failure: the result is true.
    return !failure;
}

}  // namespace platform
