// Whole headless runs through the title: the chooser, the start into a game on each difficulty,
// and --level, which must start the very game the title starts.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/files.h"
#include "test_support.h"

namespace {

// Frames 0 to 443 are the engine test and the loading screen; the title's first frame is 444,
// and a game asked for with --level has its first frame there too.
constexpr int FirstTitleFrame = 444;

class TitleEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = MakeLinkedRunTree("title_e2e");
        ASSERT_FALSE(root.empty());
    }
    void TearDown() override { RemoveTree(root); }

    RunResult Run(const std::string& arguments, const std::string& script = "") {
        const std::string scriptPath = root + "/script.txt";
        std::ofstream(scriptPath) << script;
        const std::string command = std::string(GLOWHOP_BINARY) + " --data " + root +
                                    " --headless --script " + scriptPath + " " + arguments +
                                    " 2>&1";
        return RunCommand(command);
    }

    platform::Pixmap Picture(const std::string& name) {
        platform::Pixmap picture;
        EXPECT_TRUE(platform::LoadPng(root + "/" + name, picture)) << name;
        return picture;
    }

    std::string root;
};

// Pixels of a region whose colour is near white: the chooser draws its chosen item at full
// alpha, the others at half.
int WhitePixels(const platform::Pixmap& picture, int x0, int y0, int w, int h) {
    int count = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const Rgb p = PixelAt(picture, x, y);
            count += p.r > 220 && p.g > 220 && p.b > 220;
        }
    }
    return count;
}

// Where the pixels with some red lie in a region: the teal stripes and the dark panel carry
// none, the logo's pink, gold and white-hot neon do.
struct InkBox {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, count = 0;
};
InkBox RedInk(const platform::Pixmap& picture, int x0, int y0, int w, int h) {
    InkBox box;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            if (PixelAt(picture, x, y).r <= 60) continue;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                   std::max(box.bottom, y), box.count + 1};
        }
    }
    return box;
}

// The share of pixels that differ between two pictures of the same size (1 when sizes differ).
double DifferentShare(const platform::Pixmap& a, const platform::Pixmap& b) {
    if (a.width != b.width || a.height != b.height || a.width == 0) return 1;
    size_t different = 0;
    for (size_t at = 0; at < a.rgba.size(); at += 4) {
        different += a.rgba[at] != b.rgba[at] || a.rgba[at + 1] != b.rgba[at + 1] ||
                     a.rgba[at + 2] != b.rgba[at + 2];
    }
    return static_cast<double>(different) / (a.rgba.size() / 4);
}

class TitleStartsEachDifficulty : public TitleEndToEndTest,
                                  public ::testing::WithParamInterface<int> {};

// Choose the difficulty with Up (Easy, then Hard, then Medium), start with Z, and compare a
// frame of that game with the same frame of the game --level starts at that difficulty: the
// title hands over exactly the difficulty it shows, and --level builds the same game.
TEST_P(TitleStartsEachDifficulty, ChooserPicksTheGameThatStarts) {
    const int difficulty = GetParam();
    const int upPresses = difficulty == 0 ? 0 : difficulty == 2 ? 1 : 2;
    std::string script;
    for (int press = 0; press < upPresses; ++press) {
        const int frame = FirstTitleFrame + 20 + 6 * press;
        script +=
            std::to_string(frame) + " key Up down\n" + std::to_string(frame + 2) + " key Up up\n";
    }
    const int pressZ = FirstTitleFrame + 40;
    script += std::to_string(pressZ) + " key Z down\n" + std::to_string(pressZ + 2) + " key Z up\n";
    // The start acts a frame after the press; that frame is the game's first.
    const int gameStart = pressZ + 1, gameFrame = 60;
    RunResult run = Run("--frames " + std::to_string(gameStart + gameFrame + 1) + " --shot " +
                            std::to_string(pressZ - 1) + ":" + root + "/chooser.png --shot " +
                            std::to_string(gameStart + gameFrame) + ":" + root + "/from_title.png",
                        script);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // 800 x 600 on the 1280 x 960 canvas: items at x 332, y 580 + 50 n, drawn at 0.625.
    const platform::Pixmap chooser = Picture("chooser.png");
    int brightest = -1, most = 0;
    for (int item = 0; item < 3; ++item) {
        const int lit = WhitePixels(chooser, 207, (580 + 50 * item) * 5 / 8, 125, 25);
        if (lit > most) {
            most = lit;
            brightest = item;
        }
    }
    EXPECT_EQ(brightest, difficulty);
    EXPECT_GT(most, 100);
    // The logo, at its own size, rests on the middle (y 300) whole left of the panel (x 537)
    // and clear of the settings hint (down to y 60): between the hint and the prompt, all the
    // red-bearing pixels left of the panel are the logo's.
    const InkBox logo = RedInk(chooser, 0, 62, 537, 223);
    EXPECT_GT(logo.count, 3000);
    EXPECT_GT(logo.left, 10);
    EXPECT_LT(logo.right, 520);
    EXPECT_GT(logo.top, 90);

    run = Run("--level " + std::to_string(difficulty) + " 1 --frames " +
              std::to_string(FirstTitleFrame + gameFrame + 1) + " --shot " +
              std::to_string(FirstTitleFrame + gameFrame) + ":" + root + "/from_level.png");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const platform::Pixmap fromTitle = Picture("from_title.png");
    EXPECT_LT(DifferentShare(fromTitle, Picture("from_level.png")), 0.01);
    // And it is the game, not the title: most of the picture has changed.
    EXPECT_GT(DifferentShare(fromTitle, chooser), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, TitleStartsEachDifficulty, ::testing::Values(0, 1, 2));

TEST_F(TitleEndToEndTest, LevelOptionOutOfRangeIsRefused) {
    struct Case {
        std::string arguments;
        std::string mention;
    };
    const Case cases[] = {
        {"--level 3 1", "difficulty 0 to 2"}, {"--level 0 0", "level 1 to 4"},
        {"--level 2 5", "level 1 to 4"},      {"--level -1 2", "whole number"},
        {"--level 1", "needs a value"},       {"--level one 2", "whole number"},
    };
    for (const Case& c : cases) {
        RunResult run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.mention), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("--level D L"), std::string::npos) << "usage follows";
    }
}

}  // namespace
