/*
 * Checks pixel-exact overlap of two placed images against a small mask sheet. Set-up paints the
 * sheet, saves it as a PNG and loads it back as five frames; the tests then build placements from
 * that loaded image, so they depend on the load having worked. Positions are the centres of the 16
 * x 16 frames, and the expected distances follow from that.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/display.h"
#include "platform/draw.h"
#include "test_support.h"

namespace {

// Cells of 16 x 16: 0 a full square, 1 a bar 4 high across the middle, 2 only the left half,
// 3 a frame with an 8 x 8 hole, 4 a square that is only half opaque (does not count).
class OverlapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UseHeadlessDisplay(800, 600);
        folder = MakeTempFolder("overlap");
        platform::Pixmap sheet;
        sheet.width = 80;
        sheet.height = 16;
        // Starts as opaque white; the loop then rewrites only the fourth byte of a pixel, so the
        // shapes live in alpha alone.
        sheet.rgba.assign(80 * 16 * 4, 255);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 80; ++x) {
                const int cell = x / 16, u = x % 16;
                bool solid = true;
                if (cell == 1) solid = y >= 6 && y < 10;
                if (cell == 2) solid = u < 8;
                if (cell == 3) solid = !(u >= 4 && u < 12 && y >= 4 && y < 12);
                uint8_t alpha = solid ? 255 : 0;
                // 127 lies just below half of 255, on the side that must count as clear.
                if (cell == 4) alpha = 127;
                sheet.rgba[(y * 80 + x) * 4 + 3] = alpha;
            }
        }
        ASSERT_TRUE(platform::SavePng(sheet, folder + "/masks.png", 1));
        platform::SetCentreHandles(true);
        image = platform::LoadImage(folder + "/masks.png", 16, 16, 5);
        // A fatal failure here keeps the test body from running, so no placement is built on a
        // zero handle.
        ASSERT_NE(image, 0);
    }
    void TearDown() override {
        platform::FreeAllGraphics();
        RemoveTree(folder);
    }

    platform::Placement At(int frame, float x, float y, float angle = 0, float sx = 1,
                           float sy = 1) const {
        return platform::Placement{image, frame, x, y, angle, sx, sy};
    }

    std::string folder;
    platform::ImageHandle image = 0;
};

TEST_F(OverlapTest, ExactOnTheMasks) {
    struct Case {
        const char* what;
        platform::Placement a, b;
        bool overlap;
    };
    // From its centre a full square spans -8 to 8. A probe at scale 0.25 is 4 wide, so at x 6 it
    // covers 4 to 8: off the left half (-8 to 0), on it once mirrored (0 to 8). The bar is -2 to 2
    // high; turned 90 at y 7 it covers -1 to 15 and meets the other, at y 11 it covers 3 to 19.
    // Scaled 4x, the first clear distance is 32 + 8 = 40.
    const Case cases[] = {
        {"same place", At(0, 0, 0), At(0, 0, 0), true},
        {"sharing one column", At(0, 0, 0), At(0, 15, 0), true},
        {"side by side, touching", At(0, 0, 0), At(0, 16, 0), false},
        {"one pixel apart", At(0, 0, 0), At(0, 17, 0), false},
        {"diagonal corner", At(0, 0, 0), At(0, 15, 15), true},
        {"bar below a bar", At(1, 0, 0), At(1, 0, 7), false},
        {"bar turned 90 reaches up", At(1, 0, 0), At(1, 0, 7, 90), true},
        {"bar turned 90 stays clear", At(1, 0, 0), At(1, 0, 11, 90), false},
        {"left half misses the right", At(2, 0, 0), At(0, 6, 0, 0, 0.25f, 0.25f), false},
        {"mirrored half reaches it", At(2, 0, 0, 0, -1), At(0, 6, 0, 0, 0.25f, 0.25f), true},
        {"probe in the hole", At(3, 0, 0), At(0, 0, 0, 0, 0.25f, 0.25f), false},
        {"probe on the rim", At(3, 0, 0), At(0, 6, 0, 0, 0.25f, 0.25f), true},
        {"half alpha counts as clear", At(4, 0, 0), At(0, 0, 0), false},
        {"scaled 2x reaches", At(0, 0, 0, 0, 2, 2), At(0, 23, 0), true},
        {"unscaled does not", At(0, 0, 0), At(0, 23, 0), false},
        {"scaled 4x reaches", At(0, 0, 0, 0, 4, 4), At(0, 39, 0), true},
        {"scaled 4x just clear", At(0, 0, 0, 0, 4, 4), At(0, 40, 0), false},
        {"far apart", At(0, 0, 0), At(0, 500, 300), false},
        {"zero scale", At(0, 0, 0, 0, 0, 0), At(0, 0, 0), false},
        {"bad frame", At(9, 0, 0), At(0, 0, 0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ImagesOverlap(c.a, c.b), c.overlap) << c.what;
        // Swapping the arguments must not change the answer, whichever side is turned, scaled or
        // invalid.
        EXPECT_EQ(platform::ImagesOverlap(c.b, c.a), c.overlap) << c.what << " (swapped)";
    }
}

TEST_F(OverlapTest, TurnedSquaresMeetAtTheirCorners) {
    // A square turned 45 degrees reaches 8 * sqrt(2) = 11.3 from its centre along the axis.
    EXPECT_TRUE(platform::ImagesOverlap(At(0, 0, 0, 45), At(0, 18, 0)));
    // The upright square adds its half width of 8, so the limit is 11.3 + 8 = 19.3: 18 meets, 20.5
    // is clear.
    EXPECT_FALSE(platform::ImagesOverlap(At(0, 0, 0, 45), At(0, 20.5f, 0)));
}

}  // namespace
