#include "engine/folders.h"

#include "engine/identity.h"
#include "platform/files.h"

std::string StartFolder;
std::string FilesFolder;
std::string CommonFolder;
std::string GameDataFolder;

namespace {
std::string WithSlash(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

// The folder `name` inside `parent` when it is there, else `parent` itself.
std::string Enter(const std::string& parent, std::string name) {
    if (!name.empty() && name.back() == '/') name.pop_back();
    const std::string inside = parent + name;
    return platform::FileType(inside) == platform::FileFolder ? WithSlash(inside) : parent;
}
}  // namespace

void ResolveFolders() {
    StartFolder = WithSlash(platform::CurrentDir());
    FilesFolder = Enter(StartFolder, "Files");
    CommonFolder = Enter(FilesFolder, "Common");
    GameDataFolder = Enter(FilesFolder, GameDataFolderName);
}

void ResetFolders() {
    StartFolder.clear();
    FilesFolder.clear();
    CommonFolder.clear();
    GameDataFolder.clear();
}
