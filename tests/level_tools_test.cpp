// The two level commands run as the player runs them: the text dump and the level picture.
#include "world/level_tools.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display.h"
#include "test_support.h"
#include "world/level_builder.h"
#include "world/tile_map.h"

namespace {

// stdout, then stderr when asked.
RunResult RunGame(const std::string& arguments, bool withErrors) {
    return RunCommand(std::string(GLOWHOP_BINARY) + " " + arguments +
                      (withErrors ? " 2>&1" : " 2>/dev/null"));
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) parts.push_back(part);
    return parts;
}

class LevelToolsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = MakeTempFolder("levels");
        ASSERT_FALSE(root.empty());
        // A run tree without a single sheet.
        std::filesystem::create_directories(root + "/Files/284");
        std::filesystem::create_directories(root + "/Files/Common");
    }
    void TearDown() override {
        RemoveTree(root);
        ResetForLevelBuild();
    }
    std::string root;
};

TEST_F(LevelToolsTest, DumpPrintsTheBuiltLevelLineByLine) {
    const RunResult run = RunGame("--dump-level 2 3", false);
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<std::string> lines = Split(run.output, '\n');
    ASSERT_EQ(lines.size(), 48u);
    EXPECT_EQ(lines, LevelDumpLines(2, 3));  // the program starts as fresh as a dump makes it

    const char* const heads[] = {"level 2 3", "title ",      "roster ", "length ",
                                 "boss ",     "flags drip=", "music ",  "state "};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(lines[i].rfind(heads[i], 0), 0u) << lines[i];
    EXPECT_EQ(lines[2], "roster 8 8 2 8 8 14");
    EXPECT_EQ(lines[3], "length 480");
    for (int r = 0; r < 20; ++r) {
        const std::vector<std::string> row = Split(lines[8 + r], ' ');
        const std::vector<std::string> colours = Split(lines[28 + r], ' ');
        ASSERT_EQ(row.size(), 1002u);
        ASSERT_EQ(colours.size(), 1002u);
        EXPECT_EQ(row[0] + " " + row[1], "row " + std::to_string(r));
        EXPECT_EQ(colours[0] + " " + colours[1], "colours " + std::to_string(r));
    }
    for (const std::string& line : lines) {
        ASSERT_FALSE(line.empty());
        EXPECT_NE(line.back(), ' ');
        EXPECT_EQ(line.find("  "), std::string::npos);
    }
}

TEST_F(LevelToolsTest, BadLevelsAreRefusedWithOneLineAndTheUsage) {
    const char* const cases[] = {
        "--dump-level 3 1", "--dump-level 0 0", "--dump-level 0 5",         "--dump-level -1 2",
        "--dump-level x 1", "--dump-level 1",   "--render-level 0 5 a.png", "--render-level 2 1",
    };
    for (const char* arguments : cases) {
        const RunResult run = RunGame(arguments, true);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        const std::vector<std::string> lines = Split(run.output, '\n');
        ASSERT_GE(lines.size(), 2u) << arguments;
        EXPECT_EQ(lines[0].rfind("glowhop: ", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1], "usage: glowhop [options]") << arguments;
    }
}

TEST_F(LevelToolsTest, PictureShowsTheWholeLevelWithBoxesWhenSheetsAreMissing) {
    const std::string path = root + "/level.png";
    const RunResult run = RunGame("--data " + root + " --render-level 0 1 " + path, true);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    LevelDumpLines(0, 1);  // the same build in this process, to know where things are
    platform::Pixmap picture;
    ASSERT_TRUE(platform::LoadPng(path, picture));
    EXPECT_EQ(picture.width, (LevelLength + 21) * 16);
    EXPECT_EQ(picture.height, 20 * 16);
    auto pixel = [&picture](int x, int y) {
        const uint8_t* p = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // The floor line along row 19 is a cyan bar at the top of its cells; the boss column a red
    // line from top to bottom, drawn over everything.
    ASSERT_EQ(MapTiles[MapIndex(19, 5)], TileGroundLine);
    EXPECT_EQ(pixel(5 * 16 + 8, 19 * 16), (std::vector<int>{0, 200, 255}));
    ASSERT_EQ(MapTiles[MapIndex(17, 5)], TileEmpty);
    EXPECT_EQ(pixel(5 * 16 + 8, 17 * 16 + 8), (std::vector<int>{5, 4, 10}));
    for (int y : {0, 150, 319}) {
        const std::vector<int> line = pixel(BossTriggerColumn * 16 + 8, y);
        EXPECT_GT(line[0], 200);
        EXPECT_LT(line[1], 60);
    }
}

TEST_F(LevelToolsTest, PictureThatCannotBeWrittenFails) {
    const RunResult run =
        RunGame("--data " + root + " --render-level 1 2 " + root + "/missing/level.png", true);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("cannot write the picture"), std::string::npos) << run.output;
}

// With the game's own sheets the tiles are pictures, not boxes; a window of columns at a larger
// scale gives a picture of just those columns.
TEST_F(LevelToolsTest, PictureWindowUsesTheRunTreeSheets) {
    LevelPictureOptions options;
    options.cellPixels = 32;
    options.firstColumn = 10;
    options.lastColumn = 59;
    const platform::Pixmap drawn =
        RenderLevelPicture(1, 4, RunTreeFolder() + "/Files/284", options);
    const platform::Pixmap boxes = RenderLevelPicture(1, 4, root + "/Files/284", options);
    EXPECT_EQ(drawn.width, 50 * 32);
    EXPECT_EQ(drawn.height, 20 * 32);
    EXPECT_EQ(boxes.width, drawn.width);
    EXPECT_NE(drawn.rgba, boxes.rgba);
    options.cellPixels = 4;
    options.lastColumn = 5000;  // clamped to the end wall
    EXPECT_EQ(RenderLevelPicture(1, 4, "", options).width, (LevelLength + 21 - 10) * 4);
}

}  // namespace
