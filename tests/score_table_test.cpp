// The local score table: ranking, the history's pruning, the selection after loading and the
// graph's scrolling, on a headless display with the panel where the title screen puts it.
#include "scores/score_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "input/controls.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "scores/score_store.h"
#include "test_support.h"
#include "world/level_builder.h"

namespace {

constexpr int PanelLeft = 940, PanelWidth = 335;

class ScoreTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UseHeadlessDisplay(800, 600);
        ResetDisplay();  // the 1280 x 960 canvas
        ResetDrawingLayer();
        ResetScoreStore();
        SelectionMark = 0;
        GraphScroll = 0;
        PointAt(0, 0);
    }
    void TearDown() override {
        platform::FlushInput();
        ResetScoreStore();
        SelectionMark = 0;
        GraphScroll = 0;
        ResetLevelBuilder();
    }

    // Games added oldest first, so the list ends newest first as the store keeps it.
    static void AddGames(int difficulty, const std::vector<int64_t>& scores) {
        for (const int64_t score : scores) {
            Scores record;
            record.Score = score;
            record.GameMode = difficulty;
            record.Timestamp = 1000 + static_cast<int64_t>(ScoreList.size());
            ScoreList.insert(ScoreList.begin(), record);
        }
    }
    static std::vector<int64_t> RankedScores() {
        std::vector<int64_t> ranked;
        for (int slot = 1; slot <= RankSlots; ++slot) {
            if (RankList[slot] >= 0) ranked.push_back(ScoreList[RankList[slot]].Score);
        }
        return ranked;
    }
    // The pointer as the frame end last read it.
    static void PointAt(int x, int y) {
        MouseX = x;
        MouseY = y;
    }
    static int Draw(int difficulty) {
        return DrawLocalTable(PanelLeft, PanelWidth, difficulty, 0, 0, true);
    }
};

TEST_F(ScoreTableTest, RanksTheBestFifteenWithTheNewerOfEqualScoresAbove) {
    struct Case {
        std::vector<int64_t> oldestFirst;
        std::vector<int64_t> ranked;
        int64_t best;
    };
    const Case cases[] = {
        {{}, {}, 1},
        {{0}, {0}, 1},  // a score of 0 still divides the graph by 1
        {{300, 100, 200}, {300, 200, 100}, 300},
        {{5, 7, 7, 2}, {7, 7, 5, 2}, 7},
        // Sixteen games: the worst is not ranked.
        {{16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
         {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2},
         16},
    };
    for (const Case& c : cases) {
        ResetScoreStore();
        AddGames(0, c.oldestFirst);
        AddGames(1, {999});  // another difficulty is not counted
        EXPECT_EQ(RankRecords(0, 0, 0), c.best);
        EXPECT_EQ(RankedScores(), c.ranked);
    }

    // Of two equal scores the newer ranks above the older.
    ResetScoreStore();
    AddGames(0, {7, 7});
    RankRecords(0, 0, 0);
    EXPECT_EQ(ScoreList[RankList[1]].Timestamp, 1001);
    EXPECT_EQ(ScoreList[RankList[2]].Timestamp, 1000);
}

TEST_F(ScoreTableTest, ShowingTheGraphKeepsTheFiftyNewestAndTheFifteenBestOfItsDifficulty) {
    // Sixty games of Easy, the oldest ten the best of all; and five of Hard.
    std::vector<int64_t> easy;
    for (int i = 0; i < 10; ++i) easy.push_back(10000 + i);
    for (int i = 0; i < 50; ++i) easy.push_back(100 + i);
    AddGames(0, easy);
    AddGames(2, {1, 2, 3, 4, 5});
    // One more old game, worse than the fifteen best: it goes.
    Scores poor;
    poor.Score = 1;
    poor.Timestamp = 1;
    ScoreList.push_back(poor);

    Draw(0);
    int kept = 0, hard = 0;
    for (const Scores& record : ScoreList) {
        if (record.GameMode == 2) ++hard;
        if (record.GameMode == 0) ++kept;
        EXPECT_NE(record.Timestamp, 1) << "the old poor game is pruned";
    }
    EXPECT_EQ(hard, 5);
    // The 50 newest (which hold 5 of the 15 best), plus the 10 older best ones.
    EXPECT_EQ(kept, 60);
    Draw(0);
    EXPECT_EQ(static_cast<int>(ScoreList.size()), 65) << "nothing more goes on the next frame";
}

TEST_F(ScoreTableTest, AfterLoadingTheBestRowIsChosenAndTheFurthestStageIsReturned) {
    AddGames(0, {50, 70, 60});
    ScoreList[2].Best[1] = 3;
    SelectionMark = SelectBestRow;
    EXPECT_EQ(Draw(0), 3);
    EXPECT_EQ(SelectionMark, 1001);
    EXPECT_EQ(Draw(1), 0) << "no games of that difficulty";
    EXPECT_EQ(DrawLocalTable(PanelLeft, PanelWidth, 0, 0, 0, false), 0) << "not shown";
}

TEST_F(ScoreTableTest, PointingAtTheGraphsEdgesScrollsItBetweenZeroAndAThousand) {
    AddGames(0, {1, 2, 3});
    // Over the strip at the panel's left the older games come into view, 8 pixels a frame.
    PointAt(1280 - PanelWidth - 32 + 10, 960 - 100);
    for (int frame = 0; frame < 10; ++frame) Draw(0);
    EXPECT_EQ(GraphScroll, 80);
    for (int frame = 0; frame < 200; ++frame) Draw(0);
    EXPECT_EQ(GraphScroll, GraphScrollMost);
    // Over the right edge it comes back, down to 0.
    PointAt(1280 - 20, 960 - 100);
    Draw(0);
    EXPECT_EQ(GraphScroll, GraphScrollMost - 8);
    for (int frame = 0; frame < 200; ++frame) Draw(0);
    EXPECT_EQ(GraphScroll, 0);
}

TEST_F(ScoreTableTest, HoldingTheButtonOverARowOrAGameChoosesItForLaterFrames) {
    AddGames(0, {30, 10, 20});  // the newest scored 20
    const std::string folder = MakeTempFolder("score_table");
    std::ofstream(folder + "/input.txt") << "0 button 1 down\n";
    std::string error;
    ASSERT_TRUE(platform::LoadInputScript(folder + "/input.txt", KeyCodeOfName, error)) << error;
    platform::PollInput(0);
    ASSERT_TRUE(platform::MouseDown(1));

    // Rank row 2 (the game of 20), then the newest game's column of the graph.
    PointAt(PanelLeft + 100, 960 - 364 + 20 + 10);
    Draw(0);
    EXPECT_EQ(SelectionMark, 1002);
    PointAt(1280 - 24, 960 - 100);
    Draw(0);
    EXPECT_EQ(SelectionMark, 1);
    // Pointing elsewhere keeps the choice.
    PointAt(10, 10);
    Draw(0);
    EXPECT_EQ(SelectionMark, 1);
    RemoveTree(folder);
}

// Scores near the ends of the 64-bit range still plot inside the graph: the largest along its
// top, and a negative one (only a crafted file holds one) on its baseline.
TEST_F(ScoreTableTest, ScoresAtTheEndsOfTheRangePlotInsideTheGraph) {
    struct Case {
        int64_t score;
        int y;  // canvas row of the line between the two newest points
        bool red, green;
    } const cases[] = {
        {INT64_MAX, 960 - 160, true, true},  // colour (255, 80 + 150, 80)
        {INT64_MIN + 1, 960 - 10, true, false},
    };
    // Drawn on the 1280 x 960 canvas scaled to the window, where it can be seen whole.
    platform::SetVirtualResolution(VirtualWidth, VirtualHeight);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        ResetScoreStore();
        AddGames(0, {c.score, c.score});
        platform::ClearFrame();
        Draw(0);
        const platform::Pixmap frame = ReadFrame();
        // The two newest points sit at x 1232 and 1256; look along the line's middle.
        const int x = 1244 * frame.width / VirtualWidth;
        const int row = c.y * frame.height / VirtualHeight;
        bool found = false;
        for (int y = row - 2; y <= row + 2; ++y) {
            const Rgb pixel = PixelAt(frame, x, y);
            found = found || (pixel.r > 200 && (pixel.g > 200) == c.green);
        }
        EXPECT_TRUE(found) << "no line at row " << row;
    }
    platform::SetVirtualResolution(800, 600);
}

}  // namespace
