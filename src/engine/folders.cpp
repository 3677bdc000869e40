/*
 * Works out where the game reads its data and where it saves the player's files, and keeps both as
 * global path prefixes. At start-up the order is GatherFolderFacts, DecideFolders, then
 * OpenPlayerFolder. Deciding only looks at the disk; opening makes folders, takes the lock and may
 * lower the status to ReadOnly. Code that touches the player's files asks PlayerFilesReadable or
 * PlayerFilesWritable first.
 */
#include "engine/folders.h"

#include "engine/identity.h"
#include "platform/files.h"
#include "platform/places.h"

std::string DataFolder;
std::string CommonFolder;
std::string GameDataFolder;
std::string PlayerFolder;
std::string PlayerFilesFolder;
std::string PlayerGameFolder;
PlayerFolderState PlayerFolderStatus = PlayerFolderState::Usable;
std::string PlayerFolderProblem;
bool PortableRun = true;

namespace {
// Relative to the executable's folder: from /usr/bin it names /usr/share/games/glowhop.
constexpr const char* InstalledData = "../share/games/glowhop";
constexpr const char* BuildRunTree = "run";
constexpr const char* PlayerFolderName = "glowhop";
// Octal permission bits: read, write and enter for the owner, nothing for others.
constexpr unsigned PrivateFolder = 0700;

// An empty folder becomes "/", the root, so callers handle the empty case themselves.
std::string WithSlash(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

std::string Absolute(const std::string& folder, const std::string& base) {
    return platform::PlainPath(folder[0] == '/' ? folder : base + "/" + folder);
}

// Only sets the names; creating the folders and setting the status are left to the callers.
void SetPlayerFolder(const std::string& folder) {
    PlayerFolder = WithSlash(folder);
    PlayerFilesFolder = PlayerFolder + "Files/";
    PlayerGameFolder = PlayerFilesFolder + GameDataFolderName;
}

void SetDataFolder(const std::string& folder) {
    DataFolder = WithSlash(folder);
    CommonFolder = DataFolder + "Files/Common/";
    GameDataFolder = DataFolder + "Files/" + GameDataFolderName;
}
}  // namespace

bool PlayerFilesReadable() { return PlayerFolderStatus != PlayerFolderState::Missing; }
bool PlayerFilesWritable() { return PlayerFolderStatus == PlayerFolderState::Usable; }

FolderFacts GatherFolderFacts(const std::string& dataOption) {
    FolderFacts facts;
    facts.startFolder = platform::CurrentDir();
    // An empty option must stay empty, since that is how DataFolderCandidates knows it was not
    // given. Absolute would turn it into the start folder.
    facts.dataOption = dataOption.empty() ? std::string() : Absolute(dataOption, facts.startFolder);
    facts.executableFolder = platform::ExecutableFolder();
    facts.dataHome = platform::DataHome(facts.dataHomeProblem);
    return facts;
}

// The first entry has a meaning: DecideFolders treats a match at index 0 as portable, so other
// places must be added after it. A --data folder has no fallback.
std::vector<std::string> DataFolderCandidates(const FolderFacts& facts) {
    if (!facts.dataOption.empty()) return {facts.dataOption};
    std::vector<std::string> candidates = {facts.startFolder};
    // Without this test, an unknown executable folder would give paths that start at the root.
    if (!facts.executableFolder.empty()) {
        candidates.push_back(platform::PlainPath(facts.executableFolder + "/" + InstalledData));
        candidates.push_back(platform::PlainPath(facts.executableFolder + "/" + BuildRunTree));
    }
    return candidates;
}

bool IsRunTree(const std::string& folder) {
    const std::string files = WithSlash(folder) + "Files/";
    return platform::FileType(files + "Common") == platform::FileFolder &&
           platform::FileType(files + GameDataFolderName) == platform::FileFolder;
}

// The first run tree in the list wins. The globals are changed only once one is found, so a
// failure leaves them as they were.
bool DecideFolders(const FolderFacts& facts, std::string& error) {
    const std::vector<std::string> candidates = DataFolderCandidates(facts);
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!IsRunTree(candidates[i])) continue;
        SetDataFolder(candidates[i]);
        // The --data folder or the start folder: a run tree that keeps the player's files.
        PortableRun = i == 0;
        PlayerFolderStatus = PlayerFolderState::Usable;
        PlayerFolderProblem.clear();
        if (PortableRun) {
            SetPlayerFolder(candidates[i]);
        } else if (!facts.dataHome.empty()) {
            SetPlayerFolder(facts.dataHome + "/" + PlayerFolderName);
        } else {
            // Names built on these empty paths would point into the current folder, so the Missing
            // status is what keeps files from being read or written there.
            PlayerFolder = PlayerFilesFolder = PlayerGameFolder = std::string();
            PlayerFolderStatus = PlayerFolderState::Missing;
            PlayerFolderProblem = facts.dataHomeProblem + ": nothing will be saved";
        }
        return true;
    }
    error = "the game's data was not found: looked in";
    for (size_t i = 0; i < candidates.size(); ++i) {
        error += (i > 0 ? ", " : " ") + candidates[i];
    }
    return false;
}

void OpenPlayerFolder() {
    if (PlayerFolderStatus == PlayerFolderState::Missing) return;
    // Drops the final "/" for the messages below.
    const std::string folder = PlayerFolder.substr(0, PlayerFolder.size() - 1);
    // The order matters: the folders are made before they are tested. Both are tested because the
    // settings and log go in one, the scores and crash marker in the other.
    if (!platform::MakeFolders(PlayerGameFolder, PrivateFolder) ||
        !platform::FolderWritable(PlayerFilesFolder) ||
        !platform::FolderWritable(PlayerGameFolder)) {
        PlayerFolderStatus = PlayerFolderState::ReadOnly;
        PlayerFolderProblem = "the player's folder " + folder +
                              " cannot be written: nothing will be saved";
        return;
    }
    // Tells a lock held by another copy from one that could not be taken; both end in ReadOnly,
    // with different messages.
    bool held = false;
    if (!platform::LockFolder(PlayerFolder, held)) {
        PlayerFolderStatus = PlayerFolderState::ReadOnly;
        PlayerFolderProblem =
            held ? "another copy of the game is using " + folder + ": this one will save nothing"
                 : "the player's folder " + folder + " cannot be locked: nothing will be saved";
    }
}

// Does not check that the folder is a run tree, makes no folders and takes no lock.
void UsePortableFolders(const std::string& folder) {
    SetDataFolder(folder);
    SetPlayerFolder(folder);
    PortableRun = true;
    PlayerFolderStatus = PlayerFolderState::Usable;
    PlayerFolderProblem.clear();
}

// Leaves PortableRun and the data folders alone.
void UsePlayerFolder(const std::string& folder) {
    SetPlayerFolder(folder);
    PlayerFolderStatus = PlayerFolderState::Usable;
    PlayerFolderProblem.clear();
}

void ResetFolders() {
    DataFolder.clear();
    CommonFolder.clear();
    GameDataFolder.clear();
    PlayerFolder.clear();
    PlayerFilesFolder.clear();
    PlayerGameFolder.clear();
    PortableRun = true;
    PlayerFolderStatus = PlayerFolderState::Usable;
    PlayerFolderProblem.clear();
    // Gives up the lock, so that a later OpenPlayerFolder starts without one.
    platform::UnlockFolder();
}
