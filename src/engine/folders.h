// The game's folders, decided once at start-up and held as absolute paths that end in "/".
//
// The data the game reads lives in a run tree: a folder holding "Files/Common/" and the game
// data folder "Files/284/". The player's own files (settings, log, screenshots, the score store,
// the crash marker) keep the same layout under the player's folder. A run tree named with
// --data, or the folder the game starts in when it is one, is portable: the player's files are
// written in it. Otherwise the game runs installed: its data is found beside the executable and
// the player's files go to the player's XDG data home.
#pragma once
#include <string>
#include <vector>

// The data: the run tree, and "Common/" and the game data folder inside its "Files/".
extern std::string DataFolder;
extern std::string CommonFolder;
extern std::string GameDataFolder;
// The player's files: "Files/" of the player's folder (Setup.ini, Debug.txt, screenshots) and
// the game data folder's name inside it (nuscores.dat, crash.dat).
extern std::string PlayerFolder;
extern std::string PlayerFilesFolder;
extern std::string PlayerGameFolder;

enum class PlayerFolderState {
    Usable,    // read and written
    ReadOnly,  // read, never written: it cannot be written, or another copy of the game uses it
    Missing,   // there is none (no home folder): nothing is read or written
};
extern PlayerFolderState PlayerFolderStatus;
// Why the player's files will not be saved (empty when they will).
extern std::string PlayerFolderProblem;
extern bool PortableRun;

bool PlayerFilesReadable();
bool PlayerFilesWritable();

// What the decision is made from: the --data folder (empty when not given), the start folder,
// the executable's folder and the XDG data home (empty when there is none; `dataHomeProblem`
// says why).
struct FolderFacts {
    std::string dataOption;
    std::string startFolder;
    std::string executableFolder;
    std::string dataHome;
    std::string dataHomeProblem;
};
FolderFacts GatherFolderFacts(const std::string& dataOption);

// The run trees looked for, in order: the --data folder alone when it is given; else the start
// folder, then the data installed with the program (found from the executable's own folder),
// then the run tree of the build the executable sits in.
std::vector<std::string> DataFolderCandidates(const FolderFacts& facts);
bool IsRunTree(const std::string& folder);

// Sets the data folders and where the player's folder will be. False (nothing set) when no
// candidate is a run tree; `error` then says where the game looked.
bool DecideFolders(const FolderFacts& facts, std::string& error);
// Makes the player's folders where they are missing (private to the player), finds out whether
// they can be written and takes the lock that keeps a second copy of the game from saving over
// the first one's files; sets PlayerFolderStatus and PlayerFolderProblem.
void OpenPlayerFolder();

// A portable run in `folder` (the in-process start-up of the tests and benchmarks).
void UsePortableFolders(const std::string& folder);
// The player's files go to `folder` instead (the data stays where it was found): a run that must
// leave the player's own files alone, as a verification.
void UsePlayerFolder(const std::string& folder);
// All empty: names then stay relative to the current folder (as the unit tests use them).
void ResetFolders();
