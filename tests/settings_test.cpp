/*
 * Checks how Setup.ini becomes the Settings and KeyBindings tables and is written back, then tests
 * the line reader, field splitter and number reader directly. The fixture moves the process into a
 * temporary folder, resets the global tables and copies their defaults; tests write raw bytes,
 * call ReadSettings and compare both tables whole against that copy. The sound driver takes a
 * second step: SelectAudioDriver must run after the read before its index can be checked. Tables,
 * hooks, debug log and current folder belong to the whole process, so the fixture's tests depend
 * on SetUp and TearDown to stay independent.
 */
#include "engine/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/debug_log.h"
#include "engine/folders.h"
#include "engine/hooks.h"
#include "input/controls.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "test_support.h"

namespace {

// Each test runs in a fresh folder standing for "Files/", with the game data folder inside it.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes first so that it cannot undo the two assignments after it, which connect
        // the settings code to the reading and writing of Key lines.
        ResetEngineHooks();
        Hooks.readControlsLine = ReadControlsLine;
        Hooks.writeControlsLines = WriteControlsLines;
        char buffer[PATH_MAX];
        ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
        // Kept as an absolute path before the folder changes, because TearDown has to leave the
        // temporary folder before deleting it.
        startFolder = buffer;
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/glowhop_settings_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        filesFolder = pattern;
        // Tests that save step into this subfolder first, to show that the file does not land in
        // the current folder.
        ASSERT_EQ(mkdir((filesFolder + "/284").c_str(), 0755), 0);
        ASSERT_EQ(chdir(filesFolder.c_str()), 0);
        // An absolute path, so it still names the same folder after a test moves into "284".
        PlayerFilesFolder = filesFolder + "/";
        ResetSettings();
        SetDefaultBindings();
        // The snapshot is taken after both resets and before a test changes anything. std::copy
        // does not check the target, so the two arrays must be at least as long as the global
        // tables.
        std::copy(std::begin(Settings), std::end(Settings), defaultSettings);
        std::copy(std::begin(KeyBindings), std::end(KeyBindings), defaultBindings);
    }

    void TearDown() override {
        CloseDebugLog();
        platform::CloseAudio();  // SelectAudioDriver may have opened a device
        ResetSettings();
        ResetControls();
        ResetFolders();
        ResetEngineHooks();
        // A failed ASSERT returns from TearDown, so the folder is not deleted while the process
        // may still be standing in it.
        ASSERT_EQ(chdir(startFolder.c_str()), 0);
        std::filesystem::remove_all(filesFolder);
    }

    // Binary mode keeps CR and LF bytes as given. The stream closes when the function returns, so
    // the bytes are in the file before a reader opens it.
    static void WriteRaw(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

    // A missing file gives an empty string, just as an empty file does, so comparing with "" does
    // not prove that the file exists.
    static std::string ReadRaw(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The last line gets its CR LF too: {"a", ""} becomes "a", CR LF, CR LF.
    static std::string JoinLines(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        return text;
    }

    // Reads a Setup.ini holding these lines over fresh defaults.
    void ReadFileOf(const std::string& bytes, const std::vector<std::string>& drivers = {}) {
        // Both tables return to defaults on each call, so cases in a loop cannot lean on what an
        // earlier case left behind.
        ResetSettings();
        SetDefaultBindings();
        // Set after ResetSettings, so the reset cannot drop the names, and before the read.
        AudioDriverNames = drivers;
        WriteRaw("Setup.ini", bytes);
        ReadSettings();
    }

    // Every entry of both tables equals its default except the ones listed.
    struct Change {
        // Picks the table that index refers to; the same number means different entries in the
        // two.
        bool binding;  // KeyBindings instead of Settings
        int index;
        int value;
    };
    // Builds the expected tables from the default snapshot, lays the changes over them and
    // compares every entry. A line that sets the right entry but also disturbs another one
    // therefore fails. If an index is listed twice, the later value counts.
    void ExpectOnly(const std::vector<Change>& changes, const std::string& what) {
        int settings[100];
        int bindings[101];
        std::copy(std::begin(defaultSettings), std::end(defaultSettings), settings);
        std::copy(std::begin(defaultBindings), std::end(defaultBindings), bindings);
        for (const Change& change : changes) {
            (change.binding ? bindings : settings)[change.index] = change.value;
        }
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(Settings[i], settings[i]) << what << ": setting " << i;
        // KeyBindings has one entry more than Settings, so this loop includes index 100.
        for (int i = 0; i <= 100; ++i) {
            EXPECT_EQ(KeyBindings[i], bindings[i]) << what << ": binding " << i;
        }
    }

    std::string startFolder;
    std::string filesFolder;
    // Filled by SetUp and then only read, as the base that ExpectOnly copies from.
    int defaultSettings[100];
    int defaultBindings[101];
};

TEST_F(SettingsTest, DefaultsAreTheFirstStartValues) {
    struct Entry {
        int index, value;
    };
    const Entry entries[] = {
        {SettingFullscreen, 0},  {SettingGfxEngine, 0}, {SettingWidth, 800}, {SettingHeight, 600},
        {SettingSlowSystem, 0},  {SettingMaster, 50},   {SettingSound, 50},  {SettingMusic, 50},
        {SettingAudioDriver, 0}, {SettingGlowy, 70},    {SettingRun, 1}};
    for (const Entry& entry : entries) EXPECT_EQ(Settings[entry.index], entry.value) << entry.index;
    // Stays false until a file names a driver; while it is false, SelectAudioDriver is free to
    // choose by itself.
    EXPECT_FALSE(AudioDriverNamed);
}

// Feeds one line at a time over fresh defaults. An empty change list covers two situations: the
// line reads to a value that is already the default, as "GFX Engine = OpenGL" does, or it is
// ignored, as "Volume=3" is.
TEST_F(SettingsTest, EachLineHasItsEffect) {
    struct Case {
        const char* line;
        std::vector<Change> changes;
    };
    // Numbers lose their sign and stop at the first character that is no digit, so "-1024" gives
    // 1024 and "1280px" gives 1280. Values too large for an int become 2147483647. A Key line is
    // index, comma, code: index 99 is the last one accepted, and "Key=100,90" changes nothing
    // although entry 100 exists. An unreadable code still binds, as 0.
    const std::vector<Case> cases = {
        {"fullscreen = On", {{false, SettingFullscreen, 1}}},
        {"FULLSCREEN=true", {{false, SettingFullscreen, 1}}},
        {"Fullscreen = False", {}},
        {"Fullscreen = yes", {}},
        {"GFX Engine = dx9", {{false, SettingGfxEngine, 1}}},
        {"GfxEngine=DX7", {{false, SettingGfxEngine, 2}}},
        {"GFX Engine = OpenGL", {}},
        {"Width=-1024", {{false, SettingWidth, 1024}}},
        {"  Height = 768  ", {{false, SettingHeight, 768}}},
        {"Width=1280px", {{false, SettingWidth, 1280}}},
        {"Width=abc", {{false, SettingWidth, 0}}},  // unreadable numbers read as 0
        {"Width=99999999999", {{false, SettingWidth, 2147483647}}},
        {"Width=-2147483648", {{false, SettingWidth, 2147483647}}},
        {"Width=1024=768", {{false, SettingWidth, 1024}}},
        {"ESS=0", {{false, SettingSlowSystem, 1}}},  // any value means slow
        {"Master = 80", {{false, SettingMaster, 80}}},
        {"sound=-20", {{false, SettingSound, 20}}},
        {"Music = 0", {{false, SettingMusic, 0}}},
        {"Glowy = 100", {{false, SettingGlowy, 100}}},
        {"Run = 2", {{false, SettingRun, 2}}},
        {"Key=0,90", {{true, 0, 90}}},
        {"Key=99,5", {{true, 99, 5}}},
        {"Key=100,90", {}},
        {"Key=-5,-90", {{true, 5, 90}}},
        {"key = 11 , 330", {{true, 11, 330}}},
        {"Key=3,junk", {{true, 3, 0}}},
        {"Key=90", {}},      // no comma: no index to bind
        {"Width 1024", {}},  // no "="
        {"[Graphics]", {}},
        {"; Width=1024", {}},
        {"Volume=3", {}},
        {"=800", {}},
    };
    for (const Case& c : cases) {
        ReadFileOf(std::string(c.line) + "\r\n");
        ExpectOnly(c.changes, c.line);
    }
}

// The stored index is the position in AudioDriverNames, counted from 0: "OpenAL Soft" is 1 and
// "DirectSound" is 2. The list also holds "DirectSound Emulated", so a match on the beginning of
// the name alone would not be enough.
TEST_F(SettingsTest, AudioDriverLineChoosesByExactName) {
    struct Case {
        const char* line;
        int driver;
    };
    const Case cases[] = {
        {"AudioDriver = DirectSound", 2},
        {"AUDIODRIVER=OpenAL Soft", 1},
        {"AudioDriver = directsound", 0},  // case matters
        {"AudioDriver = Missing Device", 0},
    };
    for (const Case& c : cases) {
        ReadFileOf(std::string(c.line) + "\n",
                   {"Null", "OpenAL Soft", "DirectSound", "DirectSound Emulated"});
        // The flag is already set before SelectAudioDriver runs, even for a name that no driver
        // has.
        EXPECT_TRUE(AudioDriverNamed) << c.line;
        SelectAudioDriver();
        // A named driver, found or not, turns the automatic choice (which would take 3) off.
        EXPECT_EQ(Settings[SettingAudioDriver], c.driver) << c.line;
    }
}

// Covers the choice made when the file names no driver. Names are compared by their beginning and
// without regard to case. A name starting with "direct" beats the OpenAL and free ones, and the
// last such name wins: in the list of six, entries 2 and 4 qualify and 4 is taken. Otherwise the
// first OpenAL or free name wins, and with no match the result is 0. "DirectX" at position 0
// therefore beats "OpenAL" at 1.
TEST_F(SettingsTest, AutomaticDriverChoice) {
    struct Case {
        std::vector<std::string> names;
        int driver;
    };
    const std::vector<Case> cases = {
        {{}, 0},
        {{"Null", "Pulse"}, 0},
        {{"Null", "FreeAudio", "OpenAL"}, 1},
        {{"Null", "openal soft", "FreeAudio"}, 1},
        {{"Null", "OpenAL", "DirectSound", "free", "DirectSound Emulated", "Null 2"}, 4},
        {{"DirectX", "OpenAL"}, 0},
        {{"OPENA", "FRE", "DIREC"}, 0},  // short prefixes do not count
    };
    for (const Case& c : cases) {
        ResetSettings();
        // A value that no case expects, so a result of 0 shows that the function wrote it and did
        // not merely leave the default.
        Settings[SettingAudioDriver] = 9;
        AudioDriverNames = c.names;
        SelectAudioDriver();
        EXPECT_EQ(Settings[SettingAudioDriver], c.driver) << c.names.size() << " names";
    }
}

// Compares the file byte for byte, so the uneven spacing around "=" ("Width=800" but "Glowy = 70")
// is part of what is fixed here.
TEST_F(SettingsTest, DefaultsWriteThisExactFile) {
    AudioDriverNames = {"OpenAL Soft", "Null Output"};
    ASSERT_EQ(chdir("284"), 0);
    WriteSettings();
    // Saving must leave the process in the folder it started from, although the file goes to the
    // parent.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(filesFolder) / "284");
    EXPECT_FALSE(std::filesystem::exists("Setup.ini"));
    // The driver in use is written by name and not by index, followed by the whole driver list as
    // comment lines. There is no ESS line while that setting is 0, and only eight of the 101
    // bindings get a Key line.
    const std::vector<std::string> expected = {
        "[Graphics]",
        "Fullscreen = False",
        "GFX Engine = OpenGL",
        "Width=800",
        "Height=600",
        "",
        "[Nice]",
        "Glowy = 70",
        "Run = 1",
        "",
        "[Audio]",
        "Master = 50",
        "Sound = 50",
        "Music = 50",
        "AudioDriver = OpenAL Soft",
        "; AudioDriver = OpenAL Soft",
        "; AudioDriver = Null Output",
        "",
        "[Controls]",
        "Key=0,38",
        "Key=3,37",
        "Key=5,39",
        "Key=8,40",
        "Key=10,90",
        "Key=11,88",
        "Key=12,67",
        "Key=13,86",
    };
    EXPECT_EQ(ReadRaw(filesFolder + "/Setup.ini"), JoinLines(expected));
}

TEST_F(SettingsTest, WriteThenReadRestoresEveryStoredEntry) {
    AudioDriverNames = {"Null", "OpenAL Soft", "DirectSound"};
    // The settings here all differ from their defaults, so an entry lost on the way shows up.
    // Master, Sound and Music get 10, 20 and 30 so that swapping two of them shows as well.
    const std::vector<Change> stored = {
        {false, SettingFullscreen, 1},
        {false, SettingGfxEngine, 2},
        {false, SettingWidth, 1600},
        {false, SettingHeight, 900},
        {false, SettingSlowSystem, 1},
        {false, SettingMaster, 10},
        {false, SettingSound, 20},
        {false, SettingMusic, 30},
        {false, SettingAudioDriver, 1},  // not the automatic choice, which is 2
        {false, SettingGlowy, 40},
        {false, SettingRun, 2},
        {true, 31, 330},  // set 2, control 11: joystick 1 button 0
        {true, 0, 87},
        {true, 99, 123},
    };
    for (const Change& change : stored) {
        (change.binding ? KeyBindings : Settings)[change.index] = change.value;
    }
    // If the writer did store these two, ExpectOnly would find them after the read, because they
    // are not in the list of changes.
    Settings[SettingWidescreen] = 1;  // the display step's entries are not stored
    Settings[SettingModeIndex] = 5;

    ASSERT_EQ(chdir("284"), 0);
    WriteSettings();
    ASSERT_EQ(chdir(".."), 0);
    const std::string written = ReadRaw("Setup.ini");
    // The remark after the value does no harm on reading, since whatever follows "ESS=" switches
    // the setting on.
    EXPECT_NE(written.find("\r\nESS=1 ; This is a slow system, and things must run a wee bit "
                           "slower for it.  Awww..\r\n"),
              std::string::npos);
    EXPECT_NE(written.find("\r\nGFX Engine = DX7\r\n"), std::string::npos);
    EXPECT_NE(written.find("\r\nAudioDriver = OpenAL Soft\r\n"), std::string::npos);

    // Both tables are wiped, so the values compared below can only have come from the file.
    ResetSettings();
    SetDefaultBindings();
    // The file holds the driver's name, so the list must be in place again for SelectAudioDriver
    // to turn "OpenAL Soft" back into index 1.
    AudioDriverNames = {"Null", "OpenAL Soft", "DirectSound"};
    ReadSettings();
    SelectAudioDriver();
    ExpectOnly(stored, "round trip");

    // Back through the writer once more: the same file.
    ASSERT_EQ(chdir("284"), 0);
    WriteSettings();
    EXPECT_EQ(ReadRaw(filesFolder + "/Setup.ini"), written);
}

TEST_F(SettingsTest, DamagedFileKeepsDefaultsForWhatCannotBeRead) {
    std::string bytes;
    // The explicit length is needed because the text begins with a zero byte, where a plain C
    // string would end.
    bytes += std::string("\x00\xff\xfe=\x80\x81\r\n", 8);
    bytes += std::string(1 << 20, 'W') + "=5\n";  // a 1 MB line
    // Far too many digits for an int, so the width becomes 2147483647 and does not wrap round or
    // fall back to 800.
    bytes += "Width=" + std::string(5000, '9') + "\n";
    bytes += "Height\n";
    // The foreign byte makes the name unknown, so the engine keeps its default although the value
    // is a valid one.
    bytes += std::string("GFX\xe9ngine=DX9\n");
    // Tabs around the name and the value are trimmed just as spaces are.
    bytes += "Master\t=\t12\r\n";
    bytes += "Key=7," + std::string(3000, '8') + "\n";
    bytes += "Run = 0";  // no line end at all
    ReadFileOf(bytes);
    ExpectOnly({{false, SettingWidth, 2147483647},
                {false, SettingMaster, 12},
                {false, SettingRun, 0},
                {true, 7, 2147483647}},
               "damaged file");
}

TEST_F(SettingsTest, UnreadableFilesKeepDefaultsAndOnlyAReadFileIsLogged) {
    OpenDebugLog();
    ReadSettings();  // missing: silent, and saved as usual
    ExpectOnly({}, "missing file");
    EXPECT_FALSE(SettingsSaveBlocked);
    CloseDebugLog();
    EXPECT_EQ(ReadRaw("Debug.txt"), "");

    // A folder in its place: one line, and no save is tried.
    std::filesystem::create_directory("Setup.ini");
    // Opening the log starts it afresh: the comparison below finds only the lines written since
    // this call.
    OpenDebugLog();
    ReadSettings();
    ExpectOnly({}, "folder");
    // A missing file leaves saving allowed, while a folder under that name blocks it, as a save
    // could not replace it with a file.
    EXPECT_TRUE(SettingsSaveBlocked);
    CloseDebugLog();
    EXPECT_EQ(ReadRaw("Debug.txt"),
              JoinLines({"\tSetup.ini is a folder: the settings will not be saved"}));

    // The folder has to go before ReadFileOf can create a file of the same name.
    std::filesystem::remove("Setup.ini");
    OpenDebugLog();
    ReadFileOf("Fullscreen = ON\nGFX Engine = DX9\nESS=1\nWidth=1024\n");
    CloseDebugLog();
    EXPECT_EQ(ReadRaw("Debug.txt"),
              JoinLines({"\tReading Setup File", "\tSetting to Fullscreen", "\tDirectX 9 Mode",
                         "\tAssuming Emergency Slow System values."}));
}

TEST_F(SettingsTest, SelectingTheDriverLogsItsSteps) {
    OpenDebugLog();
    AudioDriverNames = {"Null"};
    SelectAudioDriver();
    CloseDebugLog();
    EXPECT_EQ(ReadRaw("Debug.txt"), JoinLines({"Setting Audio Driver", "Set Audio Driver", ""}));
}

TEST_F(SettingsTest, UnwritableFolderFailsQuietlyAndKeepsTheOldFile) {
    WriteRaw("Setup.ini", "Width=1024\r\n");
    // Without write permission the folder accepts no new file and no rename. Mode 0555 also lets
    // other users enter, which the 0700 given by mkdtemp would not.
    ASSERT_EQ(chmod(filesFolder.c_str(), 0555), 0);
    // Root writes anywhere: the save is made as an ordinary user.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child reports through its exit code, since a failed EXPECT here would never reach the
    // parent. It leaves by _exit so that the exit handlers and buffered output copied from the
    // parent do not run a second time.
    if (pid == 0) {
        constexpr uid_t Nobody = 65534;
        // The group is changed first: once the user is no longer root, setgid would be refused.
        if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(3);
        if (chdir("284") != 0) _exit(4);
        WriteSettings();
        _exit(std::filesystem::current_path() == std::filesystem::path(filesFolder) / "284" ? 0
                                                                                            : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Permission comes back before the assertions that can end the test, because TearDown has to
    // delete the contents.
    chmod(filesFolder.c_str(), 0755);
    // False if a signal killed the child, in which case there is no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the folder changed, 3: could not drop to nobody";
    EXPECT_EQ(ReadRaw(filesFolder + "/Setup.ini"), "Width=1024\r\n");
    EXPECT_FALSE(std::filesystem::exists(filesFolder + "/.Setup.ini.glowhop-tmp"));
}

// A save never replaces what is not a plain file: a Setup.ini that is (or links to) a FIFO or a
// device is left alone with one log line, and nothing is saved over it. The nodes are made in
// the test's own folder, never in /dev.
TEST_F(SettingsTest, ANodeInThePlaceOfTheFileIsLeftAlone) {
    enum class Kind { LinkToFifo, LinkToDevice, Fifo };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {
        {"a link to a FIFO", Kind::LinkToFifo},
        {"a link to a character device", Kind::LinkToDevice},
        {"a FIFO", Kind::Fifo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // remove takes away a link itself and not its target, so the node from the previous round
        // needs its own call.
        std::filesystem::remove("Setup.ini");
        std::filesystem::remove("node");
        switch (c.kind) {
            case Kind::LinkToFifo:
                ASSERT_EQ(mkfifo("node", 0666), 0);
                std::filesystem::create_symlink("node", "Setup.ini");
                break;
            case Kind::LinkToDevice:
                // The null device's numbers, made here.
                if (mknod("node", S_IFCHR | 0666, makedev(1, 3)) != 0) {
                    std::printf("skipped: cannot make a device node here (not root)\n");
                    // Goes on with the next case of the for loop; a break would only leave the
                    // switch and test a Setup.ini that does not exist.
                    continue;
                }
                std::filesystem::create_symlink("node", "Setup.ini");
                break;
            case Kind::Fifo: ASSERT_EQ(mkfifo("Setup.ini", 0666), 0); break;
        }
        struct stat before {};
        // stat follows links, so in the two link cases these are the inode and mode of the node
        // behind the link.
        ASSERT_EQ(stat("Setup.ini", &before), 0);
        OpenDebugLog();
        ResetSettings();
        // An ordinary open of a FIFO for reading waits until a writer appears, so the kind of file
        // must be found out before opening, or the test would hang here.
        ReadSettings();
        EXPECT_TRUE(SettingsSaveBlocked);
        // Must return without touching the node and without a log line of its own: the log below
        // holds exactly one line.
        WriteSettings();
        CloseDebugLog();
        struct stat after {};
        ASSERT_EQ(stat("Setup.ini", &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        // A rename onto Setup.ini would have replaced the link by a plain file, which this
        // catches.
        EXPECT_EQ(std::filesystem::is_symlink("Setup.ini"), c.kind != Kind::Fifo);
        EXPECT_EQ(ReadRaw("Debug.txt"),
                  JoinLines({"\tSetup.ini is not a regular file: the settings will not be saved"}));
    }
}

// Only the game's own temporary file (a hidden name beside the file a link leads to) is cleared
// at start; a player's "Setup.ini.tmp" is theirs. Anything else in the temporary file's place is
// stepped round, so saves still go through.
TEST_F(SettingsTest, OnlyTheGamesOwnTemporaryFileIsTouched) {
    WriteRaw("Setup.ini", "Width=1024\r\n");
    WriteRaw("Setup.ini.tmp", "the player's own");
    // Looks like a save that was cut off halfway; ReadSettings is expected to remove it and to
    // read Setup.ini itself.
    WriteRaw(".Setup.ini.glowhop-tmp", "[Graphics]\r\nWid");
    ReadSettings();
    EXPECT_FALSE(std::filesystem::exists(".Setup.ini.glowhop-tmp"));
    EXPECT_EQ(ReadRaw("Setup.ini.tmp"), "the player's own");

    // A folder with something in it cannot be removed by a plain delete, so the save has to manage
    // without this name.
    std::filesystem::create_directory(".Setup.ini.glowhop-tmp");
    WriteRaw(".Setup.ini.glowhop-tmp/inside", "x");
    WriteSettings();
    // rfind with position 0 tests only the start of the text: the old file began with "Width", so
    // "[Graphics]" shows that it was replaced.
    EXPECT_EQ(ReadRaw("Setup.ini").rfind("[Graphics]\r\n", 0), 0u);
    EXPECT_EQ(ReadRaw(".Setup.ini.glowhop-tmp/inside"), "x");
    EXPECT_EQ(ReadRaw("Setup.ini.tmp"), "the player's own");
    ReadSettings();
    EXPECT_TRUE(std::filesystem::is_directory(".Setup.ini.glowhop-tmp")) << "not ours to clear";
    EXPECT_EQ(Settings[SettingWidth], 1024);
}

// The settings file may come from any editor: CR LF, LF and a CR alone each end one line.
TEST(TextLinesTest, EveryKindOfLineEndEndsOneLine) {
    // A line end at the very end adds no empty line, and text after the last one still counts as a
    // line. CR LF is one end, but LF CR is two, so "a\n\rb" has an empty line in the middle.
    const struct {
        const char* bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\nb\n", {"a", "b"}},         {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},         {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"a\r\n\r\nb", {"a", "", "b"}}, {"a\r\rb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},     {"", {}},
    };
    const std::string folder = MakeTempFolder("lines");
    for (const auto& c : cases) {
        std::ofstream(folder + "/text", std::ios::binary) << c.bytes;
        // Filled beforehand to show that the reader replaces the contents and does not append to
        // them.
        std::vector<std::string> lines = {"left over"};
        ASSERT_TRUE(platform::ReadTextLines(folder + "/text", lines));
        EXPECT_EQ(lines, c.lines) << c.bytes;
    }
    RemoveTree(folder);
}

// Files are read in blocks: a CR LF split between two reads is still one line end, and a line
// cut at the longest length drops the rest of it however many reads it spans.
TEST(TextLinesTest, LongLinesAndLineEndsAcrossReads) {
    const std::string folder = MakeTempFolder("long_lines");
    // With blocks of 16384 bytes, a length of 16383 makes the CR the last byte of one block and
    // the LF the first of the next. The other lengths do the same, or miss it by one, for
    // different block sizes.
    for (const size_t length : {4095u, 4096u, 16383u, 16384u, 65535u}) {
        const std::string first(length, 'x');
        std::ofstream(folder + "/text", std::ios::binary) << first << "\r\ntail\r";
        std::vector<std::string> lines;
        ASSERT_TRUE(platform::ReadTextLines(folder + "/text", lines));
        EXPECT_EQ(lines, (std::vector<std::string>{first, "tail"})) << length;
    }
    std::ofstream(folder + "/text", std::ios::binary) << std::string(40000, 'y') << "\nz";
    std::vector<std::string> lines;
    // The limit of 100 keeps the first 100 of 40000 characters; the other 39900 are skipped up to
    // the LF, so "z" starts a line of its own.
    ASSERT_TRUE(platform::ReadTextLines(folder + "/text", lines, 100));
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(100, 'y'), "z"}));
    RemoveTree(folder);
}

// Fields count from 1, and 0 acts like 1. A number past the last field gives "-+-", which differs
// from a field that is there but empty: "a|b|" has an empty third field. With alsoSpace set, the
// field also ends at its first space, so "one two|three" gives "one".
TEST(FieldTest, SplitsTrimmedTextAtTheSeparator) {
    struct Case {
        const char* text;
        const char* separator;
        int n;
        int alsoSpace;
        const char* field;
    };
    const Case cases[] = {
        {"  a=b  ", "=", 1, 0, "a"},
        {"a=b", "=", 2, 0, "b"},
        {"a=b=c", "=", 2, 0, "b"},
        {"a=b=c", "=", 3, 0, "c"},
        {"a=b", "=", 3, 0, "-+-"},
        {"a = b", "=", 2, 0, " b"},  // only the whole text is trimmed
        {"abc", "|", 1, 0, "abc"},
        {"abc", "|", 2, 0, "abc"},  // no separator at all: field 2 is the whole text
        {"abc", "|", 3, 0, "-+-"},
        {"a|b|", "|", 3, 0, ""},
        {"|a", "|", 1, 0, ""},
        {"ab||cd||ef", "||", 3, 0, "ef"},
        {"one two|three", "|", 1, 1, "one"},
        {"one two|three", "|", 1, 0, "one two"},
        {"x|a b|c", "|", 2, 1, "a"},
        {"x|ab c", "|", 2, 1, "ab"},  // the last field ends at a space too
        {"x|ab|c d", "|", 2, 1, "ab"},
        {"", "=", 1, 0, ""},
        {"", "=", 2, 0, ""},
        {"", "=", 3, 0, "-+-"},
        {"a=b", "=", 0, 0, "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Field(c.text, c.separator, c.n, c.alsoSpace), c.field)
            << "'" << c.text << "' '" << c.separator << "' " << c.n << " " << c.alsoSpace;
    }
}

// Covers what "Width=" and similar lines can hold. The sign is dropped, and the limit applies to
// the value and not to the digit count: 23 digits with leading zeros still give 42. "-2147483648"
// is clamped because its positive value is one more than an int can hold. A space after the sign
// leaves nothing to read, so "- 5" is 0.
TEST(FieldTest, SettingNumbersAreNonNegativeAndClamped) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"42", 42},
        {"   -7", 7},
        {"+5", 5},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"- 5", 0},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", 2147483647},
        {"00000000000000000000042", 42},
        {"99999999999999999999999999", 2147483647},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadSettingNumber(c.text), c.value) << c.text;
}

}  // namespace
