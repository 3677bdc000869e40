// Where the program is and where a user's own data belongs: the executable's folder, the XDG
// data home, folders made private, and a lock that tells two copies of the game apart.
#pragma once
#include <string>

namespace platform {

// The folder that holds the running executable, absolute and with every link resolved; empty
// when the system does not say (no /proc, or in a browser).
std::string ExecutableFolder();

// The XDG data home by its rules: $XDG_DATA_HOME when it is an absolute path (an empty or
// relative one is ignored), else "<home>/.local/share", where home is $HOME when that is an
// absolute path, else the home the password database gives the user. Empty when there is none;
// `why` then says what was missing.
std::string DataHome(std::string& why);
// The same rule over given values (nullptr: not set); `passwordHome` is the database's answer.
std::string DataHomeFrom(const char* xdgDataHome, const char* home, const char* passwordHome,
                         std::string& why);

// `path` with "." and ".." parts taken out and repeated slashes joined (by the text alone: use
// it on paths whose links are already resolved).
std::string PlainPath(const std::string& path);

// Makes `path` and whatever folders above it are missing, each new one with the given mode.
// True when `path` is a folder at the end.
bool MakeFolders(const std::string& path, unsigned mode);

// Whether new files can be made in the folder `path` (the system's own answer, a read-only
// mount included).
bool FolderWritable(const std::string& path);

// Takes an advisory lock on the folder `path` for as long as the program runs (or until
// UnlockFolder). False when another process holds it, or the folder cannot be opened; `held`
// then says whether another process is the reason.
bool LockFolder(const std::string& path, bool& held);
void UnlockFolder();

// A new private folder in $TMPDIR (or /tmp) named from `prefix`; empty, with `error`, when none
// could be made.
std::string MakeTemporaryFolder(const std::string& prefix, std::string& error);
// Removes the folder `path` and everything in it (links are removed, never followed).
bool RemoveFolderTree(const std::string& path);

}  // namespace platform
