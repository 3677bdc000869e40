// The options bar in whole headless runs: opened with Tab on the title to pick a bigger display
// and rebind the jump, then Apply; and opened during a game, where Apply re-opens the display
// under the running game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/display.h"
#include "platform/display.h"
#include "platform/files.h"
#include "test_support.h"
#include "world/level_builder.h"
#include "world/tile_map.h"

namespace {

// Frames 0 to 443 are the engine test and the loading screen; the title (or the game asked for
// with --level) starts at 444. Apply runs both again, some 450 frames.
constexpr int FirstFrame = 444;

class OptionsBarEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = MakeLinkedRunTree("bar_e2e");
        ASSERT_FALSE(root.empty());
    }
    void TearDown() override { RemoveTree(root); }

    RunResult Run(const std::string& arguments, const std::string& script) {
        const std::string scriptPath = root + "/script.txt";
        std::ofstream(scriptPath) << script;
        return RunCommand(std::string(GLOWHOP_BINARY) + " --data " + root +
                          " --headless --script " + scriptPath + " " + arguments + " 2>&1");
    }
    std::vector<std::string> Lines(const std::string& relative) {
        std::vector<std::string> lines;
        platform::ReadTextLines(root + "/" + relative, lines);
        return lines;
    }
    int Count(const std::vector<std::string>& lines, const std::string& line) {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    platform::Pixmap Picture(const std::string& name) {
        platform::Pixmap picture;
        EXPECT_TRUE(platform::LoadPng(root + "/" + name, picture)) << name;
        return picture;
    }

    std::string root;
};

std::string At(int frame, const std::string& event) {
    return std::to_string(frame) + " " + event + "\n";
}

// Where things sit on the 1280 x 960 canvas fully open: set 1's jump button (button 2, at
// (475, 40) in the layout), the Apply item, the area of the resolution item.
const std::string OverJump = "mouse 499 84", OverApply = "mouse 30 388";
const std::string OverResolution = "mouse 180 150";

TEST_F(OptionsBarEndToEndTest, OnTheTitleABiggerDisplayAndANewJumpKeyAreAppliedAndSaved) {
    const int tab = FirstFrame + 16, open = tab + 14, apply = open + 14;
    const std::string script =
        At(tab, "key Tab down") + At(tab + 1, "key Tab up") + At(open, OverResolution) +
        At(open + 1, "key Right down") + At(open + 2, "key Right up") + At(open + 4, OverJump) +
        At(open + 5, "key K down") + At(open + 7, "key K up") + At(open + 9, OverApply) +
        At(apply, "button 1 down") + At(apply + 1, "button 1 up");
    const int after = apply + 520;
    const RunResult run =
        Run("--frames " + std::to_string(after + 1) + " --shot " + std::to_string(apply - 1) + ":" +
                root + "/bar.png --shot " + std::to_string(after) + ":" + root + "/after.png",
            script);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The bar was out at 800 x 600; after Apply the title is drawn at the next size up.
    EXPECT_EQ(Picture("bar.png").width, 800);
    const platform::Pixmap later = Picture("after.png");
    EXPECT_EQ(later.width, 1024);
    EXPECT_EQ(later.height, 768);

    const std::vector<std::string> settings = Lines("Files/Setup.ini");
    for (const char* line : {"Width=1024", "Height=768", "Key=11,75"}) {
        EXPECT_EQ(Count(settings, line), 1) << line;
    }
    EXPECT_EQ(Count(settings, "Key=11,88"), 0);
    const std::vector<std::string> log = Lines("Files/Debug.txt");
    EXPECT_EQ(Count(log, "Applying Graphical Settings"), 2);
    EXPECT_EQ(Count(log, "\tResolution : 1024x768,0"), 1);
}

// Pixels that belong to a sprite: the teal stripes behind carry no red, the neon does.
int BrightPixels(const platform::Pixmap& picture, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(picture.height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(picture.width, x1); ++x) {
            const Rgb p = PixelAt(picture, x, y);
            const int sum = p.r + p.g + p.b;
            count += sum > 450 || (p.r > 120 && sum > 300);
        }
    }
    return count;
}

TEST_F(OptionsBarEndToEndTest, ApplyDuringAGameLeavesTheGameDrawingOnTheNewDisplay) {
    // The hero stands at the start of world 1 once the level's intro is over.
    const int tab = FirstFrame + 160, open = tab + 14, apply = open + 4;
    const std::string script = At(tab, "key Tab down") + At(tab + 1, "key Tab up") +
                               At(open, OverApply) + At(apply, "button 1 down") +
                               At(apply + 1, "button 1 up");
    const int after = apply + 540;
    const RunResult run = Run("--level 0 1 --frames " + std::to_string(after + 1) + " --shot " +
                                  std::to_string(tab - 1) + ":" + root + "/before.png --shot " +
                                  std::to_string(apply - 1) + ":" + root + "/bar.png --shot " +
                                  std::to_string(after) + ":" + root + "/after.png",
                              script);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const std::vector<std::string> log = Lines("Files/Debug.txt");
    EXPECT_EQ(Count(log, "Applying Graphical Settings"), 2);
    EXPECT_EQ(Count(log, "\tChanged Graphics Mode ingame."), 1);

    // The level's pickups, where the level puts them, before and after the display re-opened;
    // the bar is gone again (it covered the top of the screen).
    VirtualWidth = 1280;
    VirtualHeight = 960;
    BuildLevel(0, 1);
    const float shown = 800.0f / 1280;
    const platform::Pixmap before = Picture("before.png"), bar = Picture("bar.png");
    const platform::Pixmap later = Picture("after.png");
    ASSERT_EQ(later.width, 800);
    int pickups = 0;
    for (int column = 0; column < 20; ++column) {
        for (int row = 0; row < 14; ++row) {
            const int code = MapTiles[MapIndex(row, column)];
            const bool pickup = code == TileApple || (code >= TileFlowerStar && code <= 203);
            if (!pickup) continue;
            const int x = static_cast<int>(64.0f * column * shown);
            const int y = static_cast<int>((64.0f * row + MapTop) * shown);
            ++pickups;
            EXPECT_GT(BrightPixels(before, x - 16, y - 16, x + 16, y + 16), 20) << column;
            EXPECT_GT(BrightPixels(later, x - 16, y - 16, x + 16, y + 16), 20) << column;
        }
    }
    EXPECT_GT(pickups, 2);
    // The bar's light green edge line (at 418 on the canvas) shows while it is out, not after.
    const int edge = static_cast<int>(418 * shown);
    const auto edgeGreen = [&](const platform::Pixmap& picture) {
        int count = 0;
        for (int x = 0; x < 800; ++x) {
            bool green = false;
            for (int y = edge - 1; y <= edge + 1; ++y) {
                const Rgb p = PixelAt(picture, x, y);
                green = green || (p.g > 230 && p.r > 140 && p.r < 215 && p.b > 140 && p.b < 215);
            }
            count += green;
        }
        return count;
    };
    EXPECT_GT(edgeGreen(bar), 600);
    EXPECT_LT(edgeGreen(later), 100);
}

}  // namespace
