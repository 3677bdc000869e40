// Where the game finds its data and keeps the player's files: the XDG rules, the folder decision,
// and whole runs of a copy of the game laid out as an install (binary in PREFIX/games, data in
// PREFIX/share/games/glowhop) started from an empty folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/folders.h"
#include "platform/files.h"
#include "platform/places.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

unsigned ModeOf(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(PlacesTest, TheDataHomeFollowsTheXdgRules) {
    const struct {
        const char *what, *xdg, *home, *password, *expected;
    } cases[] = {
        {"an absolute XDG_DATA_HOME", "/x/data/", "/h", "/p", "/x/data"},
        {"an empty one is ignored", "", "/h", "/p", "/h/.local/share"},
        {"a relative one is ignored", "data", "/h/", "/p", "/h/.local/share"},
        {"unset", nullptr, "/h", "/p", "/h/.local/share"},
        {"no HOME: the password database", nullptr, nullptr, "/p", "/p/.local/share"},
        {"an empty HOME is none", "", "", "/p", "/p/.local/share"},
        {"a relative HOME is none", nullptr, "h", "/p", "/p/.local/share"},
        {"dots are taken out", "/x/./y/../data", "/h", "/p", "/x/data"},
        {"no home at all", nullptr, nullptr, nullptr, ""},
        {"nor a usable one", "rel", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_EQ(platform::DataHomeFrom(c.xdg, c.home, c.password, why), c.expected);
        EXPECT_EQ(why.empty(), *c.expected != '\0') << why;
    }
}

TEST(PlacesTest, PlainPathsHaveNoDotsNorDoubleSlashes) {
    const std::map<std::string, std::string> cases = {
        {"/usr/games/../share/games/glowhop", "/usr/share/games/glowhop"},
        {"/opt//glowhop/./games/", "/opt/glowhop/games"},
        {"/..", "/"},
        {"/", "/"},
        {"a/../../b", "../b"},
    };
    for (const auto& [path, plain] : cases) EXPECT_EQ(platform::PlainPath(path), plain) << path;
}

class PlacesFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = MakeTempFolder("places");
        ASSERT_FALSE(root.empty());
    }
    void TearDown() override {
        platform::UnlockFolder();
        RemoveTree(root);
    }
    std::string root;
};

TEST_F(PlacesFolderTest, MadeFoldersArePrivateAndFoundOnesKeepTheirMode) {
    fs::create_directory(root + "/shared");
    ::chmod((root + "/shared").c_str(), 0755);
    ASSERT_TRUE(platform::MakeFolders(root + "/shared/a/b/c/", 0700));
    EXPECT_EQ(ModeOf(root + "/shared"), 0755u);
    for (const char* made : {"/shared/a", "/shared/a/b", "/shared/a/b/c"}) {
        EXPECT_EQ(ModeOf(root + made), 0700u) << made;
    }
    // Already there: nothing to do. A file in the way: no folder.
    EXPECT_TRUE(platform::MakeFolders(root + "/shared/a", 0700));
    std::ofstream(root + "/file") << "x";
    EXPECT_FALSE(platform::MakeFolders(root + "/file/inside", 0700));
    EXPECT_FALSE(platform::MakeFolders(root + "/file", 0700));
}

TEST_F(PlacesFolderTest, TheLockLetsOneHolderAtATime) {
    bool held = true;
    ASSERT_TRUE(platform::LockFolder(root, held));
    EXPECT_FALSE(held);
    // Another holder: a child process (its own open of the folder, as a second copy would).
    const RunResult other = RunCommand("flock -n " + root + " true; echo $?");
    EXPECT_EQ(other.output, "1\n");
    platform::UnlockFolder();
    EXPECT_EQ(RunCommand("flock -n " + root + " true; echo $?").output, "0\n");

    // Held elsewhere: the lock is refused and says why.
    const std::string marker = root + "/holding";
    std::FILE* holder =
        popen(("flock -n " + root + " sh -c 'touch " + marker + "; read line'").c_str(), "w");
    ASSERT_NE(holder, nullptr);
    while (platform::FileType(marker) != platform::FileRegular) usleep(10000);
    EXPECT_FALSE(platform::LockFolder(root, held));
    EXPECT_TRUE(held);
    std::fputs("done\n", holder);
    pclose(holder);
    EXPECT_TRUE(platform::LockFolder(root, held));
    // A folder that is not there cannot be locked, and nobody holds it.
    EXPECT_FALSE(platform::LockFolder(root + "/missing", held));
    EXPECT_FALSE(held);
}

// The decision alone, over trees made for it: a run tree is a folder with Files/Common/ and
// Files/284/ in it.
class FolderDecisionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = MakeTempFolder("decision");
        ASSERT_FALSE(root.empty());
    }
    void TearDown() override {
        ResetFolders();
        RemoveTree(root);
    }
    void MakeRunTree(const std::string& folder) {
        fs::create_directories(root + folder + "/Files/Common");
        fs::create_directories(root + folder + "/Files/284");
    }
    std::string root;
};

TEST_F(FolderDecisionTest, TheFirstRunTreeFoundDecides) {
    enum Tree { Start = 1, Installed = 2, BuildRun = 4, Given = 8, StartFilesOnly = 16 };
    const struct {
        const char* what;
        int trees;
        bool withData, withHome;
        const char* data;    // "" when none is found
        const char* player;  // "" when there is none
        bool portable;
    } cases[] = {
        {"a run tree where it starts", Start | Installed, false, true, "/start/", "/start/", true},
        {"a Files folder of the player's own is no run tree", StartFilesOnly | Installed, false,
         true, "/prefix/share/games/glowhop/", "/home/glowhop/", false},
        {"installed", Installed | BuildRun, false, true, "/prefix/share/games/glowhop/",
         "/home/glowhop/", false},
        {"a build's run tree beside the binary", BuildRun, false, true, "/prefix/games/run/",
         "/home/glowhop/", false},
        {"--data wins", Given | Start | Installed, true, true, "/given/", "/given/", true},
        {"--data that is no run tree is not passed over", Start | Installed, true, true, "", "",
         false},
        {"nothing anywhere", StartFilesOnly, false, true, "", "", false},
        {"installed without a home", Installed, false, false, "/prefix/share/games/glowhop/", "",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root);
        fs::create_directories(root + "/start");
        fs::create_directories(root + "/prefix/games");
        fs::create_directories(root + "/given");
        if (c.trees & Start) MakeRunTree("/start");
        if (c.trees & StartFilesOnly) fs::create_directories(root + "/start/Files/Pictures");
        if (c.trees & Installed) MakeRunTree("/prefix/share/games/glowhop");
        if (c.trees & BuildRun) MakeRunTree("/prefix/games/run");
        if (c.trees & Given) MakeRunTree("/given");
        FolderFacts facts;
        facts.startFolder = root + "/start";
        facts.executableFolder = root + "/prefix/games";
        if (c.withData) facts.dataOption = root + "/given";
        if (c.withHome) facts.dataHome = root + "/home";
        facts.dataHomeProblem = c.withHome ? "" : "no home folder";
        ResetFolders();
        std::string error;
        const bool found = DecideFolders(facts, error);
        EXPECT_EQ(found, *c.data != '\0') << error;
        if (!found) {
            // Every place looked in is named; with --data, only that one.
            const std::vector<std::string> looked =
                c.withData ? std::vector<std::string>{"/given"}
                           : std::vector<std::string>{"/start", "/prefix/share/games/glowhop",
                                                      "/prefix/games/run"};
            std::string expected = "the game's data was not found: looked in";
            for (size_t i = 0; i < looked.size(); ++i) {
                expected += (i ? ", " : " ") + root + looked[i];
            }
            EXPECT_EQ(error, expected);
            EXPECT_TRUE(DataFolder.empty());
            continue;
        }
        EXPECT_EQ(DataFolder, root + c.data);
        EXPECT_EQ(CommonFolder, root + c.data + "Files/Common/");
        EXPECT_EQ(GameDataFolder, root + c.data + "Files/284/");
        EXPECT_EQ(PortableRun, c.portable);
        if (*c.player) {
            EXPECT_EQ(PlayerFolder, root + c.player);
            EXPECT_EQ(PlayerFilesFolder, root + c.player + "Files/");
            EXPECT_EQ(PlayerGameFolder, root + c.player + "Files/284/");
            EXPECT_EQ(PlayerFolderStatus, PlayerFolderState::Usable);
        } else {
            EXPECT_EQ(PlayerFolderStatus, PlayerFolderState::Missing);
            EXPECT_EQ(PlayerFolderProblem, "no home folder: nothing will be saved");
            EXPECT_FALSE(PlayerFilesReadable());
        }
    }
}

// A copy of the game laid out as an install, run as an ordinary user (as root the runs drop to
// "nobody", who then owns every folder of the sandbox, so a stray write would land and be seen).
class InstalledGameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        asRoot = geteuid() == 0;
        if (asRoot && !fs::exists("/usr/bin/setpriv") && !fs::exists("/bin/setpriv")) {
            GTEST_SKIP() << "setpriv is missing: cannot run the game as an ordinary user";
        }
        sandbox = MakeTempFolder("installed");
        ASSERT_FALSE(sandbox.empty());
        fs::permissions(sandbox, fs::perms(0755));
        prefix = sandbox + "/pre fix";
        fs::create_directories(prefix + "/games");
        fs::create_directories(prefix + "/share/games");
        fs::copy_file(GLOWHOP_BINARY, prefix + "/games/glowhop");
        fs::permissions(prefix + "/games/glowhop", fs::perms(0755));
        fs::create_directory_symlink(RunTreeFolder(), prefix + "/share/games/glowhop");
        home = sandbox + "/home";
        start = sandbox + "/start";
        fs::create_directories(home);
        fs::create_directories(start);
        if (asRoot) RunCommand("chown -R 65534:65534 '" + sandbox + "'");
    }
    void TearDown() override { RemoveTree(sandbox); }

    // The game run from the start folder with the environment given ("HOME=... "), its output.
    RunResult Game(const std::string& arguments, const std::string& environment) {
        const std::string user = asRoot ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
        return RunCommand("cd '" + start + "' && env -u XDG_DATA_HOME -u HOME " + environment + " " +
                          user + "'" + prefix + "/games/glowhop' " + arguments + " 2>&1");
    }

    // Every path under the sandbox but the link into the build's run tree, and its kind.
    std::map<std::string, int> Listing() {
        std::map<std::string, int> paths;
        auto it = fs::recursive_directory_iterator(sandbox);
        for (; it != fs::recursive_directory_iterator(); ++it) {
            paths[it->path().string().substr(sandbox.size())] = platform::FileType(it->path());
        }
        return paths;
    }

    bool asRoot = false;
    std::string sandbox, prefix, home, start;
};

TEST_F(InstalledGameTest, ThePlayersFilesGoToTheDataHomeAndNowhereElse) {
    const struct {
        const char* what;
        std::string environment;
        std::string player;  // under the sandbox
        std::vector<std::string> made;  // the folders the run makes, each private
    } cases[] = {
        {"HOME alone", "HOME='" + home + "'", "/home/.local/share/glowhop",
         {"/home/.local", "/home/.local/share", "/home/.local/share/glowhop"}},
        {"an absolute XDG_DATA_HOME", "HOME='" + home + "' XDG_DATA_HOME='" + home + "/data'",
         "/home/data/glowhop", {"/home/data", "/home/data/glowhop"}},
        {"a relative XDG_DATA_HOME", "HOME='" + home + "' XDG_DATA_HOME=data",
         "/home/.local/share/glowhop",
         {"/home/.local", "/home/.local/share", "/home/.local/share/glowhop"}},
        {"an empty XDG_DATA_HOME", "HOME='" + home + "' XDG_DATA_HOME=",
         "/home/.local/share/glowhop",
         {"/home/.local", "/home/.local/share", "/home/.local/share/glowhop"}},
    };
    const std::vector<std::string> written = {"/Files/Setup.ini", "/Files/Debug.txt",
                                              "/Files/284/nuscores.dat"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home);
        fs::create_directory(home);
        if (asRoot) RunCommand("chown 65534:65534 '" + home + "'");
        std::map<std::string, int> expected = Listing();

        const RunResult run = Game("--headless --no-video --frames 300", c.environment);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output, "");

        // Exactly the player's folder, its two folders and three files are new.
        for (const std::string& folder : c.made) expected[folder] = platform::FileFolder;
        expected[c.player + "/Files"] = expected[c.player + "/Files/284"] = platform::FileFolder;
        for (const std::string& file : written) expected[c.player + file] = platform::FileRegular;
        EXPECT_EQ(Listing(), expected);
        for (const std::string& folder : c.made) EXPECT_EQ(ModeOf(sandbox + folder), 0700u);
        EXPECT_EQ(ModeOf(sandbox + c.player + "/Files/284"), 0700u);

        // The log says where everything is.
        std::vector<std::string> log;
        ASSERT_TRUE(platform::ReadTextLines(sandbox + c.player + "/Files/Debug.txt", log));
        const std::string data = "Game data: " + prefix + "/share/games/glowhop/";
        const std::string player = "Player's files: " + sandbox + c.player + "/";
        EXPECT_NE(std::find(log.begin(), log.end(), data), log.end()) << data;
        EXPECT_NE(std::find(log.begin(), log.end(), player), log.end()) << player;
    }
}

TEST_F(InstalledGameTest, TheToolsFindTheDataTheSameWay) {
    const std::string environment = "HOME='" + home + "'";
    const std::map<std::string, int> before = Listing();
    const RunResult dump = Game("--dump-level 0 1", environment);
    EXPECT_EQ(dump.exitCode, 0) << dump.output;
    EXPECT_GT(dump.output.size(), 1000u);
    const RunResult picture = Game("--render-level 0 1 level.png", environment);
    EXPECT_EQ(picture.exitCode, 0) << picture.output;
    const RunResult tune = Game("--play-tune BossBattle 1 120 1 tune.wav", environment);
    EXPECT_EQ(tune.exitCode, 0) << tune.output;
    // What they were asked to write, and nothing else.
    std::map<std::string, int> expected = before;
    expected["/start/level.png"] = expected["/start/tune.wav"] = platform::FileRegular;
    EXPECT_EQ(Listing(), expected);
}

TEST_F(InstalledGameTest, WithoutItsDataItSaysWhereItLookedAndStops) {
    fs::remove(prefix + "/share/games/glowhop");
    // A Files folder of the player's own where the menu starts the game is no run tree.
    fs::create_directories(start + "/Files/Pictures");
    const std::map<std::string, int> before = Listing();
    for (const std::string& arguments :
         {std::string("--headless --no-video --frames 30"), std::string("--dump-level 0 1")}) {
        const RunResult run = Game(arguments, "HOME='" + home + "'");
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_EQ(run.output, "glowhop: the game's data was not found: looked in " + start + ", " +
                                  prefix + "/share/games/glowhop, " + prefix + "/games/run\n");
    }
    EXPECT_EQ(Listing(), before);
}

TEST_F(InstalledGameTest, WithoutAHomeItPlaysOnAndSavesNothing) {
    if (!asRoot) GTEST_SKIP() << "needs a user whose home the password database names as missing";
    // "nobody" has no HOME here, and the database gives it a home that does not exist.
    const std::map<std::string, int> before = Listing();
    const RunResult run = Game("--headless --no-video --frames 300", "");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output,
              "glowhop: the player's folder /nonexistent/.local/share/glowhop cannot be written: "
              "nothing will be saved\n");
    EXPECT_EQ(Listing(), before);
}

// A second copy of the game on the same player's folder reads it and writes nothing there: the
// first copy's settings, scores and log stay as that copy leaves them.
TEST_F(InstalledGameTest, ASecondCopySavesNothingOverTheFirst) {
    const std::string environment = "HOME='" + home + "'";
    const RunResult first = Game("--headless --no-video --frames 300", environment);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::string folder = home + "/.local/share/glowhop";
    // Lines the game never writes: a save or a new log would drop them.
    std::ofstream(folder + "/Files/Setup.ini", std::ios::app) << "; the first copy's\r\n";
    std::ofstream(folder + "/Files/Debug.txt", std::ios::app) << "the first copy's\r\n";
    struct Kept {
        std::string bytes;
        ino_t inode;  // a save writes a new file and renames it over the old one
    };
    std::map<std::string, Kept> kept;
    for (const char* name : {"/Files/Setup.ini", "/Files/Debug.txt", "/Files/284/nuscores.dat"}) {
        struct stat info;
        ASSERT_EQ(::stat((folder + name).c_str(), &info), 0) << name;
        kept[name] = {ReadBytes(folder + name), info.st_ino};
    }

    // The first copy still running: it holds the folder.
    bool held = false;
    ASSERT_TRUE(platform::LockFolder(folder + "/", held));
    const RunResult second = Game("--headless --no-video --frames 300", environment);
    platform::UnlockFolder();
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(second.output, "glowhop: another copy of the game is using " + folder +
                                 ": this one will save nothing\n");
    for (const auto& [name, file] : kept) {
        struct stat info;
        ASSERT_EQ(::stat((folder + name).c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_ino, file.inode) << name;
        EXPECT_EQ(ReadBytes(folder + name), file.bytes) << name;
    }
}

}  // namespace
