// A game started from the command line and played by a script, headless, checked through the
// pictures of its frames: the hero's beam while the level opens, the hero, the tiles and the
// pickups where the level puts them, and the hero running off to the right.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/display.h"
#include "platform/display.h"
#include "test_support.h"
#include "world/level_builder.h"
#include "world/tile_map.h"

namespace {

// A 1280 x 960 canvas shown at 800 x 600.
constexpr float Shown = 800.0f / 1280;

struct Box {
    int x0, y0, x1, y1;
};

// Pixels in the box that belong to a sprite: the teal stripes behind carry no red, and the
// neon's white-hot cores (brighter than any stripe) and warm colours do.
int BrightPixels(const platform::Pixmap& picture, const Box& box) {
    int count = 0;
    for (int y = std::max(0, box.y0); y < std::min(picture.height, box.y1); ++y) {
        for (int x = std::max(0, box.x0); x < std::min(picture.width, box.x1); ++x) {
            const Rgb p = PixelAt(picture, x, y);
            const int sum = p.r + p.g + p.b;
            count += sum > 450 || (p.r > 120 && sum > 300);
        }
    }
    return count;
}

// Around a point of the canvas.
Box Around(float x, float y, int half) {
    const int sx = static_cast<int>(x * Shown), sy = static_cast<int>(y * Shown);
    return Box{sx - half, sy - half, sx + half, sy + half};
}

class GameEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = MakeTempFolder("game_e2e");
        ASSERT_FALSE(root.empty());
        std::filesystem::create_directories(root + "/Files/284");
        std::filesystem::create_directory_symlink(RunTreeCommonFolder(), root + "/Files/Common");
        std::filesystem::copy(RunTreeFolder() + "/Files/284", root + "/Files/284",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override { RemoveTree(root); }

    int Run(const std::string& script, const std::string& more) {
        std::ofstream(root + "/script.txt") << script;
        const std::string command = std::string(GLOWHOP_BINARY) + " --data " + root +
                                    " --headless --script " + root + "/script.txt " + more + " > " +
                                    root + "/output.txt 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    platform::Pixmap Shot(int frame) {
        platform::Pixmap picture;
        EXPECT_TRUE(platform::LoadPng(root + "/f" + std::to_string(frame) + ".png", picture))
            << frame;
        return picture;
    }

    std::string root;
};

// Frames 0 to 443 are the engine test and the loading screen; the game's first frame is 444,
// its level intro runs 120 frames.
TEST_F(GameEndToEndTest, HoldRightAndJumpThroughTheFirstLevel) {
    const std::string script =
        "640 key Right down\n"
        "700 key X down\n"
        "730 key X up\n";
    std::string shots;
    for (const int frame : {545, 600, 820}) {
        shots +=
            " --shot " + std::to_string(frame) + ":" + root + "/f" + std::to_string(frame) + ".png";
    }
    ASSERT_EQ(Run(script, "--level 0 1 --frames 821" + shots), 0);

    // The level as the game built it, on the same canvas.
    VirtualWidth = 1280;
    VirtualHeight = 960;
    BuildLevel(0, 1);
    const float heroX = 96, heroY = static_cast<float>(MapTop + 776);  // standing on row 13

    // While the level opens (its curtains already drawn apart) the hero is a beam from the top of
    // the screen to the bottom.
    const platform::Pixmap opening = Shot(545);
    ASSERT_EQ(opening.width, 800);
    for (const int y : {20, 300, 580}) {
        EXPECT_GT(BrightPixels(opening, Box{50, y, 68, y + 4}), 8) << "beam at y " << y;
    }
    EXPECT_EQ(BrightPixels(opening, Box{90, 20, 130, 60}), 0) << "and nothing beside it";

    // Then he stands at the start on the ground line, the pickups where the level has them.
    const platform::Pixmap standing = Shot(600);
    EXPECT_GT(BrightPixels(standing, Around(heroX, heroY - 20, 20)), 20) << "the hero";
    EXPECT_EQ(BrightPixels(standing, Box{50, 20, 68, 60}), 0) << "no beam any more";
    int groundCells = 0;
    std::vector<Box> pickupBoxes;
    for (int column = 0; column < 20; ++column) {
        for (int row = 0; row < 14; ++row) {
            const int code = MapTiles[MapIndex(row, column)];
            const float x = 64.0f * column, y = 64.0f * row + MapTop;
            if (code == TileGroundLine && row == 13) {
                groundCells += BrightPixels(standing, Around(x, y - 8, 16)) > 10;
            }
            const bool pickup = code == TileApple || (code >= TileFlowerStar && code <= 203) ||
                                (code >= TileLetter && code <= TileLetter + 5);
            if (pickup) {
                pickupBoxes.push_back(Around(x, y, 16));
                EXPECT_GT(BrightPixels(standing, pickupBoxes.back()), 20)
                    << "pickup " << code << " at " << column << ", " << row;
            }
        }
    }
    EXPECT_GT(groundCells, 4);
    EXPECT_GT(pickupBoxes.size(), 2u);

    // Holding Right he runs off (over the pit and down it, then in again from the top) and the
    // screen follows him: the picture of the start has slid to the left.
    const platform::Pixmap later = Shot(820);
    EXPECT_EQ(BrightPixels(later, Around(heroX, heroY - 20, 20)), 0) << "gone from the start";
    int bestShift = 0;
    double bestMatch = 0, unshifted = 0;
    // The same 300-pixel strip of the later picture against the earlier one at every shift.
    for (int shift = 0; shift <= 500; shift += 2) {
        int both = 0, either = 0;
        for (int y = 100; y < 600; y += 2) {
            for (int x = 0; x < 300; x += 2) {
                const bool before = BrightPixels(standing, Box{x + shift, y, x + shift + 1, y + 1});
                const bool after = BrightPixels(later, Box{x, y, x + 1, y + 1});
                both += before && after;
                either += before || after;
            }
        }
        const double match = either > 0 ? static_cast<double>(both) / either : 0;
        if (shift == 0) unshifted = match;
        if (match > bestMatch) {
            bestMatch = match;
            bestShift = shift;
        }
    }
    EXPECT_GT(bestShift, 100) << "match " << bestMatch;
    EXPECT_GT(bestMatch, 2 * unshifted) << "shift " << bestShift;
}

}  // namespace
