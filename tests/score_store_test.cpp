#include "scores/score_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/game_assets.h"
#include "engine/date_stamp.h"
#include "engine/debug_log.h"
#include "engine/display.h"
#include "engine/folders.h"
#include "engine/frame.h"
#include "gameplay/game_state.h"
#include "platform/files.h"
#include "scores/bit_set.h"
#include "scores/counters.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// A stamp in December 2026, so records carry times like the game's own.
constexpr int64_t SomeDay = ((2026LL * 12 + 11) * 31 + 15) * 86400;
constexpr size_t RecordsStart = 42;  // lines before the first record

void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    platform::ReadTextLines(path, lines, 1 << 21);
    return lines;
}

Scores Record(int64_t score, int64_t timestamp, int gameMode = 0) {
    Scores record;
    record.Score = score;
    record.Timestamp = timestamp;
    record.GameMode = gameMode;
    record.Badges = static_cast<int32_t>(score % 7);
    for (int n = 1; n <= 30; ++n) record.Best[n] = static_cast<int32_t>(score % 1000 + n);
    return record;
}

std::vector<int64_t> ListedScores() {
    std::vector<int64_t> scores;
    for (const Scores& record : ScoreList) scores.push_back(record.Score);
    return scores;
}

// The names in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// How many times the message line was given this text.
int MessagesSaying(const std::string& text) {
    return static_cast<int>(std::count_if(Messages.begin(), Messages.end(),
                                          [&text](const ment& m) { return m.txt == text; }));
}

std::string RandomText(std::mt19937& random, size_t length) {
    std::string text(length, '\0');
    for (char& c : text) c = static_cast<char>(random() % 256);
    return text;
}

// The store in a fresh folder standing for both "Files/" (the log) and the game data folder.
class ScoreStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = MakeTempFolder("scores");
        ASSERT_FALSE(folder.empty());
        PlayerFilesFolder = folder + "/";
        PlayerGameFolder = folder + "/";
        ResetScoreStore();
        ResetCounters();
    }

    void TearDown() override {
        CloseDebugLog();
        ResetScoreStore();
        ResetCounters();
        ResetFolders();
        RemoveTree(folder);
    }

    // A saved store of two records and the lines of its file.
    std::vector<std::string> SaveTwoRecords() {
        ScoreList = {Record(200, SomeDay + 20), Record(100, SomeDay + 10)};
        EXPECT_TRUE(SaveScores());
        return ReadLines(ScoreFilePath());
    }

    // Runs `body` in a child process, as an unprivileged user when the tests run as root (who
    // first gets `owned`, so that it is his to write in); the child's exit code, 3 when it could
    // not drop to that user, -1 when it did not exit.
    static int AsAnotherUser(const std::string& owned, const std::function<int()>& body) {
        const bool root = geteuid() == 0;
        constexpr uid_t Nobody = 65534;
        if (root && chown(owned.c_str(), Nobody, Nobody) != 0) return -1;
        const pid_t pid = fork();
        if (pid < 0) return -1;
        if (pid == 0) {
            if (root && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(3);
            _exit(body());
        }
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    std::string folder;
};

TEST(ScoreLineTest, AnyTextRoundTripsWithEitherKey) {
    std::mt19937 random(284);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 40; ++n) lengths.push_back(n);
    for (int i = 0; i < 20; ++i) lengths.push_back(41 + random() % 600);
    for (const std::string& key : {std::string(), AccountKey()}) {
        for (size_t length : lengths) {
            const std::string text = RandomText(random, length);
            const std::string line = Scramble(text, key);
            EXPECT_EQ(line.size(), 2 * (length + 12)) << "length " << length;
            EXPECT_EQ(line.find_first_not_of("0123456789ABCDEF"), std::string::npos) << line;
            EXPECT_EQ(Unscramble(line, key), text) << "length " << length << " key " << key;
        }
    }
}

TEST(ScoreLineTest, LineLengthIsTwiceTheTextAndItsChecks) {
    EXPECT_EQ(Scramble("").size(), 24u);
    EXPECT_EQ(Scramble("Hello").size(), 34u);
    EXPECT_EQ(Scramble("Hello", AccountKey()).size(), 34u);
}

// The account line is kept under its own key: read with the other one it fails its check.
TEST(ScoreLineTest, ALineReadWithTheWrongKeyIsRejected) {
    const std::string account = "SomePlayer|SomeWord";
    EXPECT_EQ(Unscramble(Scramble(account, AccountKey())), "XXX");
    EXPECT_EQ(Unscramble(Scramble(account), AccountKey()), "XXX");
}

TEST(ScoreLineTest, AnyChangedDigitFailsTheLine) {
    const std::string line = Scramble("123456|JNK|3|" + std::to_string(SomeDay) +
                                      "|0|1|0|0|4|57|9|0|0|0|0|1|0|0|12|3|1|0|");
    int failed = 0;
    for (size_t at = 0; at < line.size(); ++at) {
        std::string changed = line;
        const size_t digit = std::string("0123456789ABCDEF").find(line[at]);
        changed[at] = "0123456789ABCDEF"[(digit + 1 + at % 15) % 16];
        if (Unscramble(changed) == "XXX") ++failed;
    }
    // A change could in principle keep both checks; nearly every one must fail.
    EXPECT_GE(failed * 100, static_cast<int>(line.size()) * 95) << failed << " of " << line.size();
}

// Lines too short or of odd length never read past their end.
TEST(ScoreLineTest, ShortAndOddLinesAreRejected) {
    const std::string good = Scramble("abc");
    for (const std::string& line :
         {std::string(), std::string("A"), std::string(22, '0'), std::string(23, 'F'),
          good.substr(0, good.size() - 1), good.substr(0, good.size() - 2), good.substr(2)}) {
        EXPECT_EQ(Unscramble(line), "XXX") << "'" << line << "'";
    }
}

TEST(ScoreLineTest, HexValueCountsUpperCaseOnly) {
    struct Case {
        const char* text;
        int64_t value;
    } const cases[] = {
        {"FF", 255}, {"0A", 10}, {"10", 16}, {"a0", 0}, {"fF", 15}, {"1g", 16}, {"", 0}, {"7", 7},
    };
    for (const Case& c : cases) EXPECT_EQ(HexValue(c.text), c.value) << c.text;
}

// The pieces of the line format, pinned so that a file keeps reading across builds.
TEST(ScoreLineTest, RotationAndKeyAlignmentKeepTheFileFormat) {
    EXPECT_EQ(RotateLeft("abcde", 2), "cdeab");
    EXPECT_EQ(RotateLeft("abcde", 7), "cdeab");
    EXPECT_EQ(RotateRight("cdeab", 2), "abcde");
    EXPECT_EQ(RotateLeft("", 3), "");
    // The first character pairs with the key's second, the key's length-th with its first.
    EXPECT_EQ(XorKey(std::string(5, '\0'), "ABC"), "BCABC");
    EXPECT_EQ(XorKey("BCABC", "ABC"), std::string(5, '\0'));
    // The default key: two printable characters for each position of the longer text.
    const std::string& key = DefaultKey();
    EXPECT_GE(key.size(), 14u);
    EXPECT_EQ(key.size() % 2, 0u);
    for (char c : key) EXPECT_TRUE(c >= 33 && c <= 126) << static_cast<int>(c);
}

TEST(ScoreNumberTest, ReadsLikeTheGameWroteIt) {
    struct Case {
        const char* text;
        int64_t value;
    } const cases[] = {
        {"42", 42},
        {"  42x", 42},
        {"-7|", -7},
        {"+5", 5},
        {"1 2", 1},
        {"JNK", 0},
        {"-+-", 0},
        {"", 0},
        {"99999999999999999999", INT64_MAX},
        {"-99999999999999999999", INT64_MIN},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadScoreNumber(c.text), c.value) << c.text;
}

TEST(ScoreCompareTest, NewestFirstAndTiesEqual) {
    struct Case {
        int64_t a, b;
        int expected;
    } const cases[] = {
        {SomeDay, SomeDay, 0},
        {SomeDay + 10, SomeDay, -10},
        {SomeDay, SomeDay + 86400, 86400},
        // Only the low 32 bits of the difference count: still newest first across a wrap.
        {0x100000005LL, 0xFFFFFFFBLL, -10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compare(Record(1, c.a), Record(2, c.b)), c.expected) << c.a << " " << c.b;
    }
}

TEST_F(ScoreStoreTest, SaveThenLoadRestoresTheWholeStore) {
    LoginName = "Player One";
    LoginPassword = "pass|word";
    for (int k = 0; k < 27; ++k) ExtraTotals[k] = k * 1000 - 5;
    for (int i = 0; i < 1000; ++i) LifetimeCounters[i] = i * 37;
    LifetimeCounters[613] = -4;  // tampered: kept as the damage mark
    AddRecord(Record(300, SomeDay + 5, 2));
    AddRecord(Record(500, SomeDay + 9, 1));
    AddRecord(Record(400, SomeDay + 5, 0));
    EXPECT_EQ(ListedScores(), (std::vector<int64_t>{500, 300, 400}));
    EXPECT_EQ(ReadLines(ScoreFilePath()).size(), RecordsStart + 3);

    const std::vector<Scores> saved = ScoreList;
    ResetScoreStore();
    ResetCounters();
    LoadScores();

    EXPECT_EQ(ScoreRecordCount, 3);
    EXPECT_EQ(LoginName, "Player One");
    // The account line keeps only the first two fields.
    EXPECT_EQ(LoginPassword, "pass");
    for (int k = 0; k < 27; ++k) EXPECT_EQ(ExtraTotals[k], k * 1000 - 5) << k;
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(LifetimeCounters[i], i == 613 ? -123456789 : i * 37) << i;
    }
    ASSERT_EQ(ScoreList.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(ScoreList[i].Score, saved[i].Score);
        EXPECT_EQ(ScoreList[i].Timestamp, saved[i].Timestamp);
        EXPECT_EQ(ScoreList[i].Badges, saved[i].Badges);
        EXPECT_EQ(ScoreList[i].GameMode, saved[i].GameMode);
        EXPECT_EQ(ScoreList[i].Name, "JNK");
        for (int n = 1; n <= 30; ++n) EXPECT_EQ(ScoreList[i].Best[n], saved[i].Best[n]) << n;
    }
}

// The account is only ever written back: whatever a save writes, the next load reads the same,
// blanks and control characters at the ends of the name or password included.
TEST_F(ScoreStoreTest, TheAccountReadsBackAsItWasSaved) {
    struct Case {
        std::string name, password;
    };
    const Case cases[] = {
        {"Hopper", "Secret"},
        {" Hopper ", "two words  "},
        {"", std::string("\x01\0\0", 3)},
        {"\t", ""},
    };
    for (const Case& c : cases) {
        LoginName = c.name;
        LoginPassword = c.password;
        ASSERT_TRUE(SaveScores());
        ResetScoreStore();
        LoadScores();
        EXPECT_EQ(LoginName, c.name) << "[" << c.name << "|" << c.password << "]";
        EXPECT_EQ(LoginPassword, c.password) << "[" << c.name << "|" << c.password << "]";
    }
}

TEST_F(ScoreStoreTest, AFinishedGameIsRecordedAndReadsBack) {
    ResetGameState();
    ResetAwardBits();
    Difficulty = 1;
    Score = 98765;
    GameAwardBits = SetBit(0, 4, 1);
    GameEndState = 3;
    GameCounters[2] = 57;
    GameCounters[30] = 1;
    const int64_t before = DateStamp();
    AddGameRecord();
    const int64_t after = DateStamp();
    Difficulty = 0;
    ResetGameState();

    ResetScoreStore();
    LoadScores();
    ASSERT_EQ(ScoreList.size(), 1u);
    const Scores& record = ScoreList[0];
    EXPECT_EQ(record.Score, 98765);
    EXPECT_EQ(record.GameMode, 1);
    EXPECT_EQ(record.Quit, 1);
    EXPECT_EQ(record.Best[2], 57);
    EXPECT_EQ(record.Best[30], 1);
    EXPECT_EQ(record.Best[1], 0);
    EXPECT_EQ(record.Badges, 8);
    EXPECT_EQ(record.Level, 0);
    EXPECT_EQ(record.GameFlags, 0);
    EXPECT_EQ(record.Name, "JNK");
    EXPECT_GE(record.Timestamp, before);
    EXPECT_LE(record.Timestamp, after);
}

// A record may come in two parts around the separator: the game's fields before it, the
// counters after it at their places from field 9. Stored fields read as magnitudes, the score
// and the time as they are.
TEST_F(ScoreStoreTest, RecordFieldsReadAsStored) {
    std::vector<std::string> lines = SaveTwoRecords();
    std::string tail = "a|b|c|d|e|f|g|h|";
    for (int n = 1; n <= 30; ++n) tail += std::to_string(n == 5 ? -n * 11 : n * 11) + "|";
    lines.push_back(Scramble("-750|  Hopper |-3|" + std::to_string(SomeDay + 15) + "|-4|2|-6|-1|" +
                             RecordSeparator() + tail));
    WriteLines(ScoreFilePath(), lines);
    LoadScores();
    ASSERT_EQ(ListedScores(), (std::vector<int64_t>{200, -750, 100}));
    const Scores& record = ScoreList[1];
    EXPECT_EQ(record.Name, "Hopper");
    EXPECT_EQ(record.Badges, 3);
    EXPECT_EQ(record.Timestamp, SomeDay + 15);
    EXPECT_EQ(record.Level, 4);
    EXPECT_EQ(record.GameMode, 2);
    EXPECT_EQ(record.GameFlags, 6);
    EXPECT_EQ(record.Quit, 1);
    for (int n = 1; n <= 30; ++n) EXPECT_EQ(record.Best[n], n * 11) << n;
}

TEST_F(ScoreStoreTest, DamagedRecordLinesAreDroppedAndTheRestLoads) {
    const std::string valid = Scramble("300|JNK|0|" + std::to_string(SomeDay + 15) + "|0|0|0|0|");
    std::mt19937 random(7);
    std::string junk;
    while (junk.size() < 300) {
        const char c = static_cast<char>(random() % 256);
        if (c != '\r' && c != '\n') junk.push_back(c);
    }
    std::string flipped = valid;
    flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == '7' ? '8' : '7';
    std::string nonHex = valid;
    nonHex.replace(10, 4, "Zq#!");
    std::string huge;
    while (huge.size() < (1u << 20)) huge += valid;
    struct Case {
        const char* name;
        std::string line;
    } const cases[] = {
        {"odd length", valid.substr(0, valid.size() - 1)},
        {"one digit flipped", flipped},
        {"not hex", nonHex},
        {"binary junk", junk},
        {"a 1 MB line", huge},
        {"too short", "AB"},
        {"a checked line that is no record", Scramble("just some words")},
        {"empty", ""},
    };
    const std::vector<std::string> lines = SaveTwoRecords();
    for (const Case& c : cases) {
        std::vector<std::string> damaged = lines;
        damaged.insert(damaged.begin() + RecordsStart + 1, c.line);
        WriteLines(ScoreFilePath(), damaged);
        ResetScoreStore();
        LoadScores();
        EXPECT_EQ(ListedScores(), (std::vector<int64_t>{200, 100})) << c.name;
        EXPECT_EQ(ScoreRecordCount, 2) << c.name;
    }
    // The same line undamaged does load, so each case above failed for its damage alone.
    std::vector<std::string> whole = lines;
    whole.insert(whole.begin() + RecordsStart + 1, valid);
    WriteLines(ScoreFilePath(), whole);
    LoadScores();
    EXPECT_EQ(ListedScores(), (std::vector<int64_t>{200, 300, 100}));
}

TEST_F(ScoreStoreTest, DamagedOrMissingHeaderLinesReadAsZero) {
    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>&)> damage;
        const char* login;
        int firstCounter;  // LifetimeCounters[0] after the load
        int lastCounter;   // LifetimeCounters[999]
        int total;         // ExtraTotals[26]
        size_t records;
    } const cases[] = {
        {"only the account line", [](auto& lines) { lines.resize(1); }, "Hopper", 0, 0, 0, 0},
        {"account line flipped", [](auto& lines) { lines[0][4] = lines[0][4] == '1' ? '2' : '1'; },
         "XXX", 11, 22, 33, 2},
        {"first counter line flipped",
         [](auto& lines) { lines[2][6] = lines[2][6] == '1' ? '2' : '1'; }, "Hopper", 0, 22, 33, 2},
        {"totals line flipped", [](auto& lines) { lines[1][8] = lines[1][8] == '1' ? '2' : '1'; },
         "Hopper", 11, 22, 0, 2},
    };
    LoginName = "Hopper";
    LoginPassword = "Secret";
    LifetimeCounters[0] = 11;
    LifetimeCounters[999] = 22;
    ExtraTotals[26] = 33;
    const std::vector<std::string> lines = SaveTwoRecords();
    for (const Case& c : cases) {
        std::vector<std::string> damaged = lines;
        c.damage(damaged);
        WriteLines(ScoreFilePath(), damaged);
        LifetimeCounters[0] = LifetimeCounters[999] = ExtraTotals[26] = -1;
        ScoreList = {Record(1, SomeDay)};
        LoadScores();
        EXPECT_EQ(LoginName, c.login) << c.name;
        EXPECT_EQ(LoginPassword, c.login == std::string("XXX") ? "XXX" : "Secret") << c.name;
        EXPECT_EQ(LifetimeCounters[0], c.firstCounter) << c.name;
        EXPECT_EQ(LifetimeCounters[999], c.lastCounter) << c.name;
        EXPECT_EQ(ExtraTotals[26], c.total) << c.name;
        EXPECT_EQ(ScoreList.size(), c.records) << c.name;
    }
}

// Ten thousand records in any order load in full, newest first.
TEST_F(ScoreStoreTest, TenThousandRecordsLoadNewestFirst) {
    std::mt19937 random(10000);
    for (int i = 0; i < 10000; ++i) {
        // Few distinct times, so many records share one.
        ScoreList.push_back(Record(i, SomeDay + static_cast<int64_t>(random() % 3000)));
    }
    ASSERT_TRUE(SaveScores());
    std::vector<std::string> lines = ReadLines(ScoreFilePath());
    ASSERT_EQ(lines.size(), RecordsStart + 10000);
    std::shuffle(lines.begin() + RecordsStart, lines.end(), random);
    WriteLines(ScoreFilePath(), lines);

    ResetScoreStore();
    LoadScores();
    ASSERT_EQ(ScoreList.size(), 10000u);
    EXPECT_EQ(ScoreRecordCount, 10000);
    EXPECT_TRUE(std::is_sorted(ScoreList.begin(), ScoreList.end(),
                               [](const Scores& a, const Scores& b) { return Compare(a, b) < 0; }));
    std::vector<int64_t> scores = ListedScores();
    std::sort(scores.begin(), scores.end());
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(scores[i], i);
}

TEST_F(ScoreStoreTest, AMissingFileLeavesEverythingAsItWas) {
    LoginName = "Hopper";
    ExtraTotals[3] = 7;
    LifetimeCounters[500] = 9;
    ScoreList = {Record(2, SomeDay + 1), Record(1, SomeDay)};
    LoadScores();
    EXPECT_EQ(LoginName, "Hopper");
    EXPECT_EQ(ExtraTotals[3], 7);
    EXPECT_EQ(LifetimeCounters[500], 9);
    EXPECT_EQ(ListedScores(), (std::vector<int64_t>{2, 1}));
    EXPECT_FALSE(fs::exists(ScoreFilePath()));
}

TEST_F(ScoreStoreTest, LoadingReplacesTheListInMemory) {
    SaveTwoRecords();
    ScoreList.push_back(Record(999, SomeDay + 50));
    ScoreList.push_back(Record(998, SomeDay + 1));
    LoadScores();
    EXPECT_EQ(ListedScores(), (std::vector<int64_t>{200, 100}));
}

// A save killed at any moment leaves the file as it was or as the new save made it, whole.
TEST_F(ScoreStoreTest, AKilledSaveLeavesTheOldOrTheNewFile) {
    const std::vector<std::string> old = SaveTwoRecords();
    std::vector<Scores> bigList;
    for (int i = 0; i < 20000; ++i) bigList.push_back(Record(1000 + i, SomeDay - i));
    int caughtWriting = 0;
    for (int round = 0; round < 4; ++round) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            ScoreList = bigList;
            for (;;) SaveScores();
        }
        // Wait until a save is under way (its temporary file is there), then kill it.
        const std::string temporary = folder + "/.nuscores.dat.glowhop-tmp";
        const auto start = std::chrono::steady_clock::now();
        while (!fs::exists(temporary) &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 3));
        if (fs::exists(temporary)) ++caughtWriting;
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status));

        ResetScoreStore();
        LoadScores();
        EXPECT_FALSE(fs::exists(temporary)) << "the cut save's temporary file is cleared";
        const std::vector<std::string> lines = ReadLines(ScoreFilePath());
        if (lines == old) {
            EXPECT_EQ(ListedScores(), (std::vector<int64_t>{200, 100})) << "round " << round;
        } else {
            ASSERT_EQ(ScoreList.size(), bigList.size()) << "round " << round;
            for (size_t i = 0; i < bigList.size(); ++i) {
                ASSERT_EQ(ScoreList[i].Score, bigList[i].Score) << "round " << round;
            }
        }
        // The next round starts from the old file again.
        WriteLines(ScoreFilePath(), old);
    }
    EXPECT_GT(caughtWriting, 0) << "no kill landed during a save";
}

// A folder the game may not write: the save fails, the old file stays, the log says so once and
// never names the account. Run as an ordinary user (root writes anywhere, so it drops to nobody).
TEST_F(ScoreStoreTest, ASaveIntoAReadOnlyFolderKeepsTheOldFile) {
    const std::string data = folder + "/284";
    ASSERT_TRUE(fs::create_directory(data));
    PlayerGameFolder = data + "/";
    SaveTwoRecords();
    const std::string before = ReadBytes(ScoreFilePath());
    ASSERT_EQ(chmod(data.c_str(), 0555), 0);
    const int result = AsAnotherUser(folder, [] {
        OpenDebugLog();
        LoginName = "HopperName";
        LoginPassword = "HopperWord";
        ScoreList.push_back(Record(777, SomeDay + 99));
        const bool saved = SaveScores();
        CloseDebugLog();
        return saved ? 1 : 0;
    });
    chmod(data.c_str(), 0755);
    EXPECT_EQ(result, 0) << "1: the save went through, 3: could not drop to nobody";
    EXPECT_EQ(ReadBytes(ScoreFilePath()), before);
    EXPECT_FALSE(fs::exists(ScoreFilePath() + ".tmp"));
    EXPECT_EQ(ReadLines(folder + "/Debug.txt"),
              std::vector<std::string>{"\tThe scores could not be saved"});
}

TEST_F(ScoreStoreTest, AFileThatCannotBeReadIsNeverSavedOver) {
    // A folder where the file should be: nothing is read, nothing is saved, it says so once.
    OpenDebugLog();
    ASSERT_TRUE(fs::create_directory(ScoreFilePath()));
    LoadScores();
    ScoreList.push_back(Record(300, SomeDay));
    EXPECT_FALSE(SaveScores());
    EXPECT_TRUE(fs::is_directory(ScoreFilePath()));
    CloseDebugLog();
    EXPECT_EQ(ReadLines(folder + "/Debug.txt"),
              std::vector<std::string>{"\tnuscores.dat is a folder: the scores will not be saved"});
    fs::remove(ScoreFilePath());
    LoadScores();  // nothing there now: saving is allowed again

    // A file this player may not read, in a folder he may write: its games stay as they were.
    const std::string data = folder + "/284";
    ASSERT_TRUE(fs::create_directory(data));
    PlayerGameFolder = data + "/";
    SaveTwoRecords();
    const std::string before = ReadBytes(ScoreFilePath());
    ASSERT_EQ(chmod(ScoreFilePath().c_str(), 0), 0);
    const int result = AsAnotherUser(data, [] {
        LoadScores();
        ScoreList.push_back(Record(777, SomeDay + 99));
        return SaveScores() ? 1 : 0;
    });
    chmod(ScoreFilePath().c_str(), 0644);
    EXPECT_EQ(result, 0) << "1: saved over the unread file, 3: could not drop to nobody";
    EXPECT_EQ(ReadBytes(ScoreFilePath()), before);
}

// Lines scrambled by a build made with other keys and checks: each of them fails here.
std::string AsAnotherBuild(const std::string& line, const std::string& key) {
    return Scramble(Unscramble(line, key), key + "other");
}

// A file none of whose lines can be read is kept as it is: a save over it would lose every game
// it holds (a build with other keys, a copy mangled on the way). One log line says so, and a
// later load that reads the file lets saves go ahead again.
TEST_F(ScoreStoreTest, AFileThatFailsItsChecksIsKept) {
    const std::string held = "\tnuscores.dat did not pass its checks: the scores will not be saved";
    struct Case {
        const char* name;
        std::function<std::string(const std::vector<std::string>&)> damage;
    } const cases[] = {
        {"every line from a build with other keys",
         [](const std::vector<std::string>& lines) {
             std::string bytes;
             for (size_t i = 0; i < lines.size(); ++i) {
                 bytes += AsAnotherBuild(lines[i], i == 0 ? AccountKey() : DefaultKey()) + "\r\n";
             }
             return bytes;
         }},
        {"the account readable, every other line from another build",
         [](const std::vector<std::string>& lines) {
             std::string bytes = lines[0] + "\r\n";
             for (size_t i = 1; i < lines.size(); ++i) {
                 bytes += AsAnotherBuild(lines[i], DefaultKey()) + "\r\n";
             }
             return bytes;
         }},
        {"a readable head over records from another build",
         [](const std::vector<std::string>& lines) {
             std::string bytes;
             for (size_t i = 0; i < lines.size(); ++i) {
                 bytes += (i < RecordsStart ? lines[i] : AsAnotherBuild(lines[i], DefaultKey())) +
                          "\r\n";
             }
             return bytes;
         }},
        {"doubled line ends around another build's lines",
         [](const std::vector<std::string>& lines) {
             std::string bytes;
             for (size_t i = 0; i < lines.size(); ++i) {
                 bytes += AsAnotherBuild(lines[i], i == 0 ? AccountKey() : DefaultKey()) + "\r\r\n";
             }
             return bytes;
         }},
        {"one line of junk", [](const std::vector<std::string>&) { return std::string("hi\n"); }},
    };
    LifetimeCounters[7] = 70;
    const std::vector<std::string> lines = SaveTwoRecords();
    const std::string good = ReadBytes(ScoreFilePath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.damage(lines);
        std::ofstream(ScoreFilePath(), std::ios::binary) << bytes;
        ResetScoreStore();
        OpenDebugLog();
        LoadScores();
        AddRecord(Record(300, SomeDay + 30));
        EXPECT_FALSE(SaveScores());
        CloseDebugLog();
        EXPECT_EQ(ReadBytes(ScoreFilePath()), bytes);
        const std::vector<std::string> log = ReadLines(folder + "/Debug.txt");
        EXPECT_EQ(std::count(log.begin(), log.end(), held), 1);
        EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"Debug.txt", "nuscores.dat"}));

        // The file put right: it reads, and the next save goes ahead.
        std::ofstream(ScoreFilePath(), std::ios::binary) << good;
        LoadScores();
        EXPECT_EQ(ListedScores(), (std::vector<int64_t>{200, 100}));
        EXPECT_EQ(LifetimeCounters[7], 70);
        AddRecord(Record(300, SomeDay + 30));
        EXPECT_EQ(ReadLines(ScoreFilePath()).size(), RecordsStart + 3);
    }
}

// A file that read with damaged or missing lines is saved over, but only after a copy of it as
// it was is put beside it (once), so nothing that could still be recovered is gone.
TEST_F(ScoreStoreTest, AFileReadWithFailuresIsCopiedBeforeItIsReplaced) {
    auto flip = [](std::string& line, size_t at) { line[at] = line[at] == '7' ? '8' : '7'; };
    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>&)> damage;
        size_t records;  // read from the damaged file
    } const cases[] = {
        {"a record line changed", [&](auto& lines) { flip(lines[RecordsStart], 40); }, 1},
        {"a counter line changed", [&](auto& lines) { flip(lines[9], 20); }, 2},
        {"the account line changed", [&](auto& lines) { flip(lines[0], 20); }, 2},
        {"cut short in the counters", [](auto& lines) { lines.resize(30); }, 0},
        {"a line of junk at the end", [](auto& lines) { lines.push_back("hello"); }, 2},
        {"a counter line where a record goes",
         [](auto& lines) { lines.insert(lines.begin() + RecordsStart, lines[5]); }, 2},
        // Empty lines are dropped (the game never writes one), so a line emptied in its place
        // shifts the rest: the lines out of their places are damage, and the copy keeps them.
        {"a head line emptied in its place", [](auto& lines) { lines[1].clear(); }, 1},
    };
    const std::vector<std::string> lines = SaveTwoRecords();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> damaged = lines;
        c.damage(damaged);
        WriteLines(ScoreFilePath(), damaged);
        const std::string before = ReadBytes(ScoreFilePath());
        ResetScoreStore();
        LoadScores();
        EXPECT_EQ(ScoreList.size(), c.records);
        ASSERT_TRUE(SaveScores());
        ASSERT_TRUE(SaveScores());
        std::vector<std::string> copies;
        for (const std::string& name : FolderNames(folder)) {
            if (name.rfind("nuscores.dat.bad-", 0) == 0) copies.push_back(name);
        }
        ASSERT_EQ(copies.size(), 1u) << "one copy, made by the first save";
        EXPECT_EQ(ReadBytes(folder + "/" + copies[0]), before);
        fs::remove(folder + "/" + copies[0]);
        // What was saved reads whole: no copy at the next save.
        LoadScores();
        EXPECT_EQ(ScoreList.size(), c.records);
        ASSERT_TRUE(SaveScores());
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"nuscores.dat"});
    }
}

// The game never writes an empty line; an editor or a mail program may add some (or double every
// line end). They are dropped before the lines are read by their place, so nothing shifts.
TEST_F(ScoreStoreTest, EmptyLinesShiftNothing) {
    struct Case {
        const char* name;
        std::function<std::string(const std::vector<std::string>&)> bytes;
    } const cases[] = {
        {"an empty line after the account",
         [](const std::vector<std::string>& lines) {
             std::string bytes;
             for (size_t i = 0; i < lines.size(); ++i)
                 bytes += lines[i] + (i == 0 ? "\r\n\r\n" : "\r\n");
             return bytes;
         }},
        {"empty lines and blanks among the counters and records",
         [](const std::vector<std::string>& lines) {
             std::string bytes;
             for (size_t i = 0; i < lines.size(); ++i) {
                 bytes += lines[i] + "\n";
                 if (i % 5 == 3) bytes += i % 2 ? "\n" : "  \t\n";
             }
             return bytes + "\n\n";
         }},
        {"every line end doubled (CR CR LF)",
         [](const std::vector<std::string>& lines) {
             std::string bytes;
             for (const std::string& line : lines) bytes += line + "\r\r\n";
             return bytes;
         }},
    };
    LoginName = "Hopper";
    LoginPassword = "Secret";
    for (int i = 0; i < 1000; ++i) LifetimeCounters[i] = 3 * i + 1;
    for (int k = 0; k < 27; ++k) ExtraTotals[k] = k + 5;
    const std::vector<std::string> lines = SaveTwoRecords();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(ScoreFilePath(), std::ios::binary) << c.bytes(lines);
        ResetScoreStore();
        ResetCounters();
        LoadScores();
        EXPECT_EQ(LoginName, "Hopper");
        EXPECT_EQ(LoginPassword, "Secret");
        for (int k = 0; k < 27; ++k) EXPECT_EQ(ExtraTotals[k], k + 5) << k;
        int wrong = 0;
        for (int i = 0; i < 1000; ++i) wrong += LifetimeCounters[i] != 3 * i + 1;
        EXPECT_EQ(wrong, 0) << "lifetime counters read wrong";
        EXPECT_EQ(ListedScores(), (std::vector<int64_t>{200, 100}));
        EXPECT_EQ(ScoreRecordCount, 2);
        // Saved back, the file is the game's own again.
        ASSERT_TRUE(SaveScores());
        EXPECT_EQ(ReadLines(ScoreFilePath()), lines);
    }
}

// A display change reloads the store: what was gathered since the last save (lifetime counters,
// a record a failed save kept in memory) is saved first, and kept in memory if that fails.
TEST_F(ScoreStoreTest, ApplyingADisplayModeKeepsWhatIsNotSavedYet) {
    UseHeadlessDisplay(800, 600);
    CommonFolder = RunTreeCommonFolder() + "/";
    GraphicsOpenedOnce = true;  // a display was open: this is Apply, not the start
    SaveTwoRecords();
    LifetimeCounters[166] = 12;                                      // gathered since the save
    ScoreList.insert(ScoreList.begin(), Record(300, SomeDay + 30));  // not saved yet
    LoadCommonAssets();
    EXPECT_EQ(LifetimeCounters[166], 12);
    EXPECT_EQ(ListedScores(), (std::vector<int64_t>{300, 200, 100}));
    EXPECT_EQ(ReadLines(ScoreFilePath()).size(), RecordsStart + 3) << "saved before reloading";

    // A store that may not be saved over stays as it was in memory, and on the disk.
    ASSERT_EQ(chmod(ScoreFilePath().c_str(), 0444), 0);
    const std::string before = ReadBytes(ScoreFilePath());
    LoadScores();
    LifetimeCounters[166] = 13;
    ScoreList.insert(ScoreList.begin(), Record(400, SomeDay + 40));
    LoadCommonAssets();
    EXPECT_EQ(LifetimeCounters[166], 13);
    EXPECT_EQ(ListedScores(), (std::vector<int64_t>{400, 300, 200, 100}));
    EXPECT_EQ(ReadBytes(ScoreFilePath()), before);
    ResetDisplay();
    ResetFrameCycle();
}

// A save that fails keeps every record in memory and is tried again at the next save point; the
// player is told once on the message line (again only after a save has gone through).
TEST_F(ScoreStoreTest, AFailedSaveIsTriedAgainAndToldOnce) {
    const std::string told = "The scores could not be saved";
    ResetFrameCycle();
    // A file where the folder should be: no save can go through, whoever runs the game.
    std::ofstream(folder + "/data") << "not a folder";
    PlayerGameFolder = folder + "/data/";
    OpenDebugLog();
    AddRecord(Record(100, SomeDay + 10));
    AddRecord(Record(200, SomeDay + 20));
    EXPECT_FALSE(SaveScores());
    EXPECT_EQ(MessagesSaying(told), 1);
    EXPECT_EQ(ListedScores(), (std::vector<int64_t>{200, 100}));

    fs::remove(folder + "/data");
    fs::create_directory(folder + "/data");
    AddRecord(Record(300, SomeDay + 30));
    EXPECT_EQ(ReadLines(ScoreFilePath()).size(), RecordsStart + 3) << "all three saved at last";
    EXPECT_EQ(MessagesSaying(told), 1);

    fs::remove_all(folder + "/data");
    std::ofstream(folder + "/data") << "not a folder";
    EXPECT_FALSE(SaveScores());
    EXPECT_EQ(MessagesSaying(told), 2) << "a new failure after a save that went through";
    CloseDebugLog();
    const std::vector<std::string> log = ReadLines(folder + "/Debug.txt");
    EXPECT_EQ(std::count(log.begin(), log.end(), "\t" + told), 4);
    ResetFrameCycle();
}

// A save never replaces what is not a plain file of the player's: a read-only store, or one that
// is (or links to) a device or a FIFO, is left alone with a log line, and nothing is saved. The
// nodes are made in the test's own folder.
TEST_F(ScoreStoreTest, WhatASaveWouldReplaceIsLeftAlone) {
    enum class Kind { ReadOnly, LinkToFifo, LinkToDevice, Fifo };
    struct Case {
        const char* name;
        Kind kind;
        const char* logLine;
    } const cases[] = {
        {"read-only", Kind::ReadOnly, "\tnuscores.dat is read-only: the scores will not be saved"},
        {"a link to a FIFO", Kind::LinkToFifo,
         "\tnuscores.dat is not a regular file: the scores will not be saved"},
        {"a link to a character device", Kind::LinkToDevice,
         "\tnuscores.dat is not a regular file: the scores will not be saved"},
        {"a FIFO", Kind::Fifo,
         "\tnuscores.dat is not a regular file: the scores will not be saved"},
    };
    const std::string node = folder + "/node";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(ScoreFilePath());
        fs::remove(node);
        struct stat before {};
        switch (c.kind) {
            case Kind::ReadOnly:
                SaveTwoRecords();
                ASSERT_EQ(chmod(ScoreFilePath().c_str(), 0444), 0);
                break;
            case Kind::LinkToFifo:
                ASSERT_EQ(mkfifo(node.c_str(), 0666), 0);
                fs::create_symlink("node", ScoreFilePath());
                break;
            case Kind::LinkToDevice:
                // The null device's numbers, made here: never anything in /dev.
                if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                    std::printf("skipped: cannot make a device node here (not root)\n");
                    continue;
                }
                fs::create_symlink("node", ScoreFilePath());
                break;
            case Kind::Fifo: ASSERT_EQ(mkfifo(ScoreFilePath().c_str(), 0666), 0); break;
        }
        ASSERT_EQ(stat(ScoreFilePath().c_str(), &before), 0);
        const std::string bytes = c.kind == Kind::ReadOnly ? ReadBytes(ScoreFilePath()) : "";
        OpenDebugLog();
        ResetScoreStore();
        LoadScores();
        AddRecord(Record(300, SomeDay + 30));
        EXPECT_FALSE(SaveScores());
        CloseDebugLog();
        struct stat after {};
        ASSERT_EQ(stat(ScoreFilePath().c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(fs::is_symlink(ScoreFilePath()),
                  c.kind == Kind::LinkToFifo || c.kind == Kind::LinkToDevice);
        if (c.kind == Kind::ReadOnly) {
            EXPECT_EQ(ReadBytes(ScoreFilePath()), bytes);
        }
        const std::vector<std::string> log = ReadLines(folder + "/Debug.txt");
        EXPECT_EQ(std::count(log.begin(), log.end(), std::string(c.logLine)), 1);
        fs::remove(folder + "/Debug.txt");
        chmod(ScoreFilePath().c_str(), 0644);
    }
}

// The save's temporary file has a name that is unmistakably the game's, beside the file a link
// leads to; only a file of that name is cleared at start, and anything else in its place (a
// folder, a link) is stepped round rather than making every save fail.
TEST_F(ScoreStoreTest, OnlyTheGamesOwnTemporaryFileIsTouched) {
    const std::string keep = folder + "/keep";
    fs::create_directory(keep);
    PlayerGameFolder = keep + "/";
    SaveTwoRecords();
    fs::rename(ScoreFilePath(), folder + "/real.dat");
    fs::create_symlink("../real.dat", ScoreFilePath());
    const std::string ours = folder + "/.real.dat.glowhop-tmp";
    std::ofstream(folder + "/real.dat.tmp") << "the player's own";
    std::ofstream(ours) << "left by a save cut short";
    std::ofstream(keep + "/nuscores.dat.tmp") << "the player's own too";
    LoadScores();
    EXPECT_FALSE(fs::exists(ours));
    EXPECT_EQ(ReadBytes(folder + "/real.dat.tmp"), "the player's own");
    EXPECT_EQ(ReadBytes(keep + "/nuscores.dat.tmp"), "the player's own too");

    // A folder where the temporary file goes, then a link: saves step round them.
    fs::create_directory(ours);
    std::ofstream(ours + "/inside") << "x";
    AddRecord(Record(300, SomeDay + 30));
    EXPECT_EQ(ReadLines(folder + "/real.dat").size(), RecordsStart + 3);
    EXPECT_EQ(ReadBytes(ours + "/inside"), "x");
    fs::remove_all(ours);
    std::ofstream(folder + "/victim") << "y";
    fs::create_symlink("victim", ours);
    AddRecord(Record(400, SomeDay + 40));
    EXPECT_EQ(ReadLines(folder + "/real.dat").size(), RecordsStart + 4);
    EXPECT_EQ(ReadBytes(folder + "/victim"), "y");
    EXPECT_TRUE(fs::is_symlink(ours));
    EXPECT_TRUE(fs::is_symlink(ScoreFilePath()));
    EXPECT_EQ(ReadBytes(folder + "/real.dat.tmp"), "the player's own");
}

}  // namespace
