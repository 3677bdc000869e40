// Finished games kept as replays in the player's folder: the names, the pruning to the newest 100
// and the 10 best of each difficulty, what the recording hands over at a game's end (and what it
// costs a frame), and whole runs whose kept files play back equal.
#include "engine/kept_replays.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/date_stamp.h"
#include "engine/folders.h"
#include "engine/frame.h"
#include "engine/hooks.h"
#include "engine/replay.h"
#include "input/controls.h"
#include "platform/files.h"
#include "platform/places.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream split(text);
    for (std::string line; std::getline(split, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> FileLines(const std::string& path) { return Lines(ReadBytes(path)); }

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

unsigned ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// ---- Names.

TEST(KeptReplayNameTest, DateTimeDifficultyScoreAndACopysNumber) {
    const int64_t stamp = StampFromText("05 MAR 2026", "07:08:09");
    const int64_t lastDay = StampFromText("31 DEC 2025", "23:59:59");
    struct Case {
        int64_t stamp;
        int difficulty;
        long long score;
        int copy;
        const char* name;
    };
    const Case cases[] = {
        {stamp, 0, 12345, 1, "2026-03-05_07-08-09_easy_12345.rpl"},
        {stamp, 1, 0, 1, "2026-03-05_07-08-09_medium_0.rpl"},
        {stamp, 2, 987654321, 1, "2026-03-05_07-08-09_hard_987654321.rpl"},
        {stamp, 0, 12345, 2, "2026-03-05_07-08-09_easy_12345-2.rpl"},
        {stamp, 2, 7, 3, "2026-03-05_07-08-09_hard_7-3.rpl"},
        // The 31st day of a month and the last second of a year.
        {lastDay, 0, 1, 1, "2025-12-31_23-59-59_easy_1.rpl"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeptReplayName(c.stamp, c.difficulty, c.score, c.copy), c.name);
    }
}

// A taken name gets the next copy's number; the folder is made private; the text is written
// byte for byte.
TEST(KeptReplayNameTest, ATakenNameGetsTheNextCopysNumber) {
    const std::string root = MakeTempFolder("kept_names");
    ASSERT_FALSE(root.empty());
    const std::string folder = root + "/Files/284/replays/";
    const int64_t stamp = StampFromText("05 MAR 2026", "07:08:09");
    const std::string text = "glowhop-replay 1\n---\n60 check 00000000000000ff\n60 end\n";
    std::vector<std::string> written;
    for (int i = 0; i < 3; ++i) {
        std::string path;
        ASSERT_TRUE(WriteKeptReplay(folder, text, stamp, 1, 500, path));
        written.push_back(path);
    }
    EXPECT_EQ(written, (std::vector<std::string>{
                           folder + "2026-03-05_07-08-09_medium_500.rpl",
                           folder + "2026-03-05_07-08-09_medium_500-2.rpl",
                           folder + "2026-03-05_07-08-09_medium_500-3.rpl",
                       }));
    for (const std::string& path : written) EXPECT_EQ(ReadBytes(path), text);
    EXPECT_EQ(ModeOf(folder), 0700u);
    // A name taken by a folder, or by a link that leads nowhere, is stepped round too.
    fs::create_directory(folder + "2026-03-05_07-08-09_hard_1.rpl");
    fs::create_symlink(root + "/nowhere", folder + "2026-03-05_07-08-09_hard_1-2.rpl");
    std::string path;
    ASSERT_TRUE(WriteKeptReplay(folder, text, stamp, 2, 1, path));
    EXPECT_EQ(path, folder + "2026-03-05_07-08-09_hard_1-3.rpl");
    EXPECT_FALSE(fs::exists(root + "/nowhere"));
    RemoveTree(root);
}

// ---- Pruning.

struct MadeUp {
    std::string name;
    int difficulty;
    long long score;
    int order;  // 0 the oldest
};

// `count` made-up kept replays, one a minute, difficulties and scores mixed so that the best of
// each difficulty are spread over old and new.
std::vector<MadeUp> MadeUpGames(int count) {
    std::vector<MadeUp> games;
    const int64_t start = StampFromText("01 JAN 2026", "00:00:00");
    for (int i = 0; i < count; ++i) {
        const int difficulty = (i * 7) % 3;
        const long long score = (i * 7919LL) % 1000;
        games.push_back(
            {KeptReplayName(start + 60LL * i, difficulty, score), difficulty, score, i});
    }
    return games;
}

// The expected survivors, worked out from the made-up facts rather than the names.
std::set<std::string> Survivors(std::vector<MadeUp> games) {
    std::set<std::string> keep;
    std::sort(games.begin(), games.end(),
              [](const MadeUp& a, const MadeUp& b) { return a.order > b.order; });
    for (size_t i = 0; i < games.size() && i < 100; ++i) keep.insert(games[i].name);
    for (int difficulty = 0; difficulty < 3; ++difficulty) {
        std::vector<MadeUp> of;
        for (const MadeUp& game : games) {
            if (game.difficulty == difficulty) of.push_back(game);
        }
        std::stable_sort(of.begin(), of.end(),
                         [](const MadeUp& a, const MadeUp& b) { return a.score > b.score; });
        for (size_t i = 0; i < of.size() && i < 10; ++i) keep.insert(of[i].name);
    }
    return keep;
}

TEST(KeptReplayPruningTest, TheNewestHundredAndTheTenBestOfEachDifficultyStay) {
    struct Case {
        const char* what;
        int games;
    };
    const Case cases[] = {
        {"fewer than a hundred: all stay", 60},
        {"exactly a hundred", 100},
        {"one more than a hundred: the oldest goes unless it is among its difficulty's best", 101},
        {"many: the best ten of each difficulty survive among the old", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<MadeUp> games = MadeUpGames(c.games);
        const std::string root = MakeTempFolder("kept_prune");
        ASSERT_FALSE(root.empty());
        const std::string folder = root + "/";
        for (const MadeUp& game : games) std::ofstream(folder + game.name) << "x\n";
        // Names of other things stay whatever pruning decides; a save cut short is cleared.
        const std::vector<std::string> others = {"notes.txt", "2026-01-01_00-00-00_easy_5.rpl.txt",
                                                 "2026-01-01_00-00-00_nightmare_5.rpl",
                                                 "2026-01-01_00-00-00_easy_five.rpl",
                                                 "2026-01-01_00-00-00_easy_5-1.rpl"};
        for (const std::string& name : others) std::ofstream(folder + name) << "mine\n";
        std::ofstream(folder + ".2026-01-01_00-00-00_easy_5.rpl.glowhop-tmp") << "cut short";
        fs::create_directory(folder + "2025-01-01_00-00-00_hard_999999.rpl");

        PruneKeptReplays(folder);

        std::set<std::string> expected = Survivors(games);
        // Old games stay for their scores alone.
        if (c.games > 130) {
            EXPECT_GT(expected.size(), 100u);
        }
        for (const std::string& name : others) expected.insert(name);
        expected.insert("2025-01-01_00-00-00_hard_999999.rpl");  // a folder: never removed
        const std::vector<std::string> left = NamesIn(folder);
        EXPECT_EQ(std::set<std::string>(left.begin(), left.end()), expected);
        RemoveTree(root);
    }
}

// Ties: of equal scores the newer stays among the best; copies of one second count as newer by
// their number.
TEST(KeptReplayPruningTest, OfEqualScoresTheNewerStays) {
    std::vector<std::string> names;
    const int64_t start = StampFromText("01 JAN 2026", "00:00:00");
    // Eleven hard games of the same score, then a hundred newer easy ones of score 0.
    for (int i = 0; i < 11; ++i) names.push_back(KeptReplayName(start, 2, 900, i + 1));
    for (int i = 0; i < 100; ++i) names.push_back(KeptReplayName(start + 60 + i, 0, 0));
    const std::vector<std::string> removed = KeptReplaysToRemove(names);
    EXPECT_EQ(removed, std::vector<std::string>{KeptReplayName(start, 2, 900, 1)});
}

// ---- The recording's side, in-process, over a stand-in state: the checksum taken only where a
// check falls or a game is kept, a copy at the other frame ends, hashed only for an end inside a
// frame.

int state = 0, keptCopy = -1;
int checksums = 0, copies = 0, keptChecksums = 0;
uint64_t SumOf(int value) { return 0x1000u + static_cast<uint64_t>(value); }
uint64_t LiveSum() {
    ++checksums;
    return SumOf(state);
}
void KeepCopy() {
    ++copies;
    keptCopy = state;
}
uint64_t CopySum() {
    ++keptChecksums;
    return SumOf(keptCopy);
}

class RecordingSideTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UseHeadlessDisplay();
        ResetEngineHooks();
        Hooks.playChecksum = LiveSum;
        Hooks.keepPlayState = KeepCopy;
        Hooks.keptPlayChecksum = CopySum;
        state = 0;
        keptCopy = -1;
        checksums = copies = keptChecksums = 0;
        path = testing::TempDir() + "recording_side.rpl";
        std::string error;
        ASSERT_TRUE(StartRecording(path, KeyName, KeyCodeOfName, error)) << error;
        ReplaySettingsDone();
        FrameNumber = 0;
    }
    void TearDown() override {
        ResetReplay();
        ResetEngineHooks();
        std::remove(path.c_str());
    }
    // Frame ends up to `last`, the state changing in every frame.
    void EndFramesTo(int last) {
        while (FrameNumber < last) {
            ++state;
            ++FrameNumber;
            ReplayFrameEnded();
        }
    }
    static std::string Check(int frame, int value) {
        char text[64];
        std::snprintf(text, sizeof text, "%d check %016llx", frame,
                      static_cast<unsigned long long>(SumOf(value)));
        return text;
    }
    std::string path;
};

TEST_F(RecordingSideTest, TheStateIsHashedOnlyWhereACheckFalls) {
    EndFramesTo(600);
    EXPECT_EQ(checksums, 10);
    EXPECT_EQ(copies, 590);
    EXPECT_EQ(keptChecksums, 0);
}

// However the recording ends, its last lines are the check of the state at its last frame end
// and the end there; a game kept at a frame end gets the recording to there, closed the same way.
TEST_F(RecordingSideTest, EveryWayOfEndingClosesWithTheLastFrameEndsCheck) {
    // A game kept at frame end 130 (no check falls there): its state's checksum is taken then.
    std::vector<std::string> handed;
    EndFramesTo(129);
    KeepRecordingAtFrameEnd([&](const std::string& text) { handed.push_back(text); });
    EndFramesTo(130);
    ASSERT_EQ(handed.size(), 1u);
    std::vector<std::string> lines = Lines(handed[0]);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 2], Check(130, 130));
    EXPECT_EQ(lines.back(), "130 end");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), Check(120, 120)), 1);

    // One kept where a check falls: that check is not written twice.
    EndFramesTo(179);
    KeepRecordingAtFrameEnd([&](const std::string& text) { handed.push_back(text); });
    EndFramesTo(185);
    ASSERT_EQ(handed.size(), 2u);
    lines = Lines(handed[1]);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), Check(180, 180)), 1);
    EXPECT_EQ(lines[lines.size() - 2], Check(180, 180));
    EXPECT_EQ(lines.back(), "180 end");

    // The run ends inside the frame after frame end 199, the state changed since.
    EndFramesTo(199);
    state += 1000;  // what the rest of the frame did
    const int checksBefore = keptChecksums;
    // A game kept whose frame end never comes: handed the recording as it ends.
    KeepRecordingAtFrameEnd([&](const std::string& text) { handed.push_back(text); });
    FinishReplay();
    EXPECT_EQ(keptChecksums, checksBefore + 1);
    const std::vector<std::string> file = FileLines(path);
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ(file[file.size() - 2], Check(199, 199));
    EXPECT_EQ(file.back(), "199 end");
    ASSERT_EQ(handed.size(), 3u);
    EXPECT_EQ(handed[2], ReadBytes(path));
}

// Nothing is kept when the player's folder is not usable, nor while a replay plays back.
TEST(KeepGameReplayTest, NothingIsKeptWithoutAUsableFolderOrWhilePlayingBack) {
    UseHeadlessDisplay();
    struct Case {
        const char* what;
        PlayerFolderState status;
        bool playBack;
        bool kept;
    };
    const Case cases[] = {
        {"a usable folder", PlayerFolderState::Usable, false, true},
        {"read-only (or another copy holds it)", PlayerFolderState::ReadOnly, false, false},
        {"no player's folder", PlayerFolderState::Missing, false, false},
        {"a replay playing back", PlayerFolderState::Usable, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string root = MakeTempFolder("keep_game");
        ASSERT_FALSE(root.empty());
        fs::create_directories(root + "/Files/284");
        UsePortableFolders(root);
        PlayerFolderStatus = c.status;
        ResetEngineHooks();
        ForgetLastKeptReplay();
        std::string error;
        const std::string replay = root + "/in.rpl";
        if (c.playBack) {
            std::ofstream(replay) << "glowhop-replay 1\n---\n60 end\n";
            ASSERT_TRUE(LoadReplay(replay, KeyCodeOfName, error)) << error;
        } else {
            ASSERT_TRUE(StartRecording("", KeyName, KeyCodeOfName, error)) << error;
            ReplaySettingsDone();
        }
        FrameNumber = 100;
        KeepGameReplay(0, 1234);
        ++FrameNumber;
        if (!c.playBack) ReplayFrameEnded();
        const std::vector<std::string> kept = NamesIn(root + "/Files/284/replays");
        EXPECT_EQ(kept.size(), c.kept ? 1u : 0u);
        // The title's notice names the last one kept.
        EXPECT_EQ(LastKeptReplay(), c.kept ? root + "/Files/284/replays/" + kept.at(0) : "");
        if (c.kept) {
            EXPECT_NE(kept[0].find("_easy_1234.rpl"), std::string::npos) << kept[0];
            const std::vector<std::string> lines =
                FileLines(root + "/Files/284/replays/" + kept[0]);
            ASSERT_GE(lines.size(), 3u);
            EXPECT_EQ(lines[0], "glowhop-replay " + std::to_string(ReplayFormatVersion));
            EXPECT_EQ(lines.back(), "101 end");
        }
        ResetReplay();
        ResetFolders();
        RemoveTree(root);
    }
}

// ---- Whole runs of the game.

class KeptReplayRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = MakeLinkedRunTree("kept");
        ASSERT_FALSE(root.empty());
        replays = root + "/Files/284/replays/";
    }
    void TearDown() override { RemoveTree(root); }

    RunResult Game(const std::string& arguments, const std::string& script = "") {
        const std::string scriptPath = root + "/run.script";
        std::ofstream(scriptPath) << script;
        return RunCommand(std::string(GLOWHOP_BINARY) + " --data " + root +
                          " --headless --no-video --script " + scriptPath + " " + arguments +
                          " 2>&1");
    }
    RunResult Play(const std::string& replay) {
        return RunCommand(std::string(GLOWHOP_BINARY) + " --data " + root +
                          " --headless --no-video --replay '" + replay + "' 2>&1");
    }
    std::vector<std::string> Log() {
        std::vector<std::string> lines;
        platform::ReadTextLines(root + "/Files/Debug.txt", lines);
        return lines;
    }
    static std::vector<std::string> LinesWith(const std::vector<std::string>& lines,
                                              const std::string& piece) {
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            if (line.find(piece) != std::string::npos) found.push_back(line);
        }
        return found;
    }

    std::string root, replays;
};

// An autoplayed Easy game, and a game quit from the pause menu: each is kept under its name, the
// log names it, and it plays back equal to the frame end after the game; the playback keeps
// nothing more.
TEST_F(KeptReplayRunTest, AFinishedGameIsKeptAndPlaysBackEqual) {
    struct Case {
        const char* what;
        std::string arguments, script;
        const char* ended;  // the autoplayer's log line for the game's end
        const char* difficulty;
    };
    const Case cases[] = {
        {"an autoplayed Easy game", "--level 0 1 --autoplay --frames 26000", "",
         "Autoplay : game completed at frame ", "easy"},
        {"a Hard game quit from the pause menu", "--level 2 1 --frames 1000",
         "700 key Escape down\n701 key Escape up\n720 key Down down\n722 key Down up\n"
         "740 key Space down\n742 key Space up\n",
         nullptr, "hard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(replays);
        const RunResult run = Game(c.arguments, c.script);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::vector<std::string> log = Log();
        const std::vector<std::string> names = NamesIn(replays);
        ASSERT_EQ(names.size(), 1u);
        const std::string& name = names[0];
        EXPECT_EQ(ModeOf(replays), 0700u);
        // The score the game recorded.
        const std::vector<std::string> records = LinesWith(log, "Score record added: ");
        ASSERT_EQ(records.size(), 1u);
        const size_t at = records[0].find(", score ");
        ASSERT_NE(at, std::string::npos);
        const std::string score = records[0].substr(at + 8, records[0].find(',', at + 8) - at - 8);
        EXPECT_EQ(name.substr(19), std::string("_") + c.difficulty + "_" + score + ".rpl");
        // The headless clock's date and time, as a name.
        EXPECT_TRUE(name[4] == '-' && name[7] == '-' && name[10] == '_' && name[13] == '-' &&
                    name[16] == '-')
            << name;
        if (c.ended) {
            const std::vector<std::string> ended = LinesWith(log, c.ended);
            ASSERT_EQ(ended.size(), 1u);
            EXPECT_NE(ended[0].find("score " + score), std::string::npos) << ended[0];
        }
        EXPECT_EQ(LinesWith(log, "Replay kept: "),
                  std::vector<std::string>{"Replay kept: " + replays + name});

        // It ends at the frame end after the game's record, with its check.
        const std::vector<std::string> lines = FileLines(replays + name);
        ASSERT_GE(lines.size(), 3u);
        const std::string last = lines.back().substr(0, lines.back().find(' '));
        EXPECT_EQ(lines.back(), last + " end");
        EXPECT_EQ(lines[lines.size() - 2].rfind(last + " check ", 0), 0u);

        const RunResult replay = Play(replays + name);
        EXPECT_EQ(replay.exitCode, 0) << replay.output;
        EXPECT_NE(replay.output.find("played to frame " + last + ", all "), std::string::npos)
            << replay.output;
        // Playing back kept nothing, and the log says nothing of keeping.
        EXPECT_EQ(NamesIn(replays), names);
        EXPECT_EQ(LinesWith(Log(), "Replay kept").size(), 0u);
        EXPECT_EQ(LinesWith(Log(), "played to frame " + last).size(), 1u);
    }
}

// A second copy of the game (the folder's lock held) keeps nothing; a run that plays no game
// keeps nothing either; --record FILE still writes FILE, and the game is kept beside.
TEST_F(KeptReplayRunTest, WhatKeepsAndWhatDoesNot) {
    const std::string quit =
        "700 key Escape down\n701 key Escape up\n720 key Down down\n722 key Down up\n"
        "740 key Space down\n742 key Space up\n";
    // Held as a first copy holds it.
    bool held = false;
    ASSERT_TRUE(platform::LockFolder(root + "/", held));
    RunResult run = Game("--level 0 1 --frames 1000", quit);
    platform::UnlockFolder();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("this one will save nothing"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(replays));

    run = Game("--frames 600");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(fs::exists(replays));

    const std::string recording = root + "/run.rpl";
    run = Game("--level 0 1 --frames 1000 --record " + recording, quit);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> names = NamesIn(replays);
    ASSERT_EQ(names.size(), 1u);
    // The kept game is the recording up to its end: the same lines to there.
    const std::vector<std::string> whole = FileLines(recording),
                                   kept = FileLines(replays + names[0]);
    ASSERT_GT(whole.size(), kept.size());
    EXPECT_TRUE(std::equal(kept.begin(), kept.end() - 2, whole.begin()));
    EXPECT_EQ(whole.back(), "1000 end");
}

}  // namespace
