/*
 * Checks how the list of offered screen modes is built, how the requested size is settled against
 * it, and which virtual canvas goes with a screen shape. The functions under test report mainly
 * through globals: building the list reads the requested size from the settings and writes back
 * the size and position chosen. Each test therefore starts from reset display state and settings.
 */
#include "engine/display.h"

#include <gtest/gtest.h>

#include "engine/settings.h"

namespace {

class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetDisplay();
        ResetSettings();
    }
};

TEST_F(DisplayTest, ModeListKeepsScreenShapesOnce) {
    const std::vector<platform::DisplayMode> modes = {
        {1024, 768, 16, 60},  {1024, 768, 32, 60},  {1024, 768, 32, 75},  // one entry
        {1366, 768, 32, 60},                                              // 16:9 by truncation
        {1360, 768, 32, 60},                                              // no known shape
        {1920, 1200, 32, 60}, {1280, 1024, 32, 60}, {800, 600, 32, 60}};
    BuildModeList(modes);
    ASSERT_EQ(ModeCount, 4);
    // Entries count from 1, so slot 0 is filler and is not compared.
    const int wantWidths[] = {0, 1024, 1366, 1920, 800};
    const int wantHeights[] = {0, 768, 768, 1200, 600};
    for (int i = 1; i <= ModeCount; ++i) {
        EXPECT_EQ(ModeWidths[i], wantWidths[i]);
        EXPECT_EQ(ModeHeights[i], wantHeights[i]);
    }
    // The default request of 800 x 600 is offered at position 4.
    EXPECT_EQ(Settings[SettingModeIndex], 4);
}

// A request missing from the list is overwritten in the settings as well as on screen; one that is
// listed is kept, with its position recorded.
TEST_F(DisplayTest, RequestNotOfferedTurnsIntoTheSizeInUse) {
    Settings[SettingWidth] = 1234;
    Settings[SettingHeight] = 567;
    BuildModeList({{800, 600, 32, 60}, {1920, 1080, 32, 60}});
    EXPECT_EQ(ScreenWidth, 800);
    EXPECT_EQ(ScreenHeight, 600);
    EXPECT_EQ(Settings[SettingWidth], 800);
    EXPECT_EQ(Settings[SettingHeight], 600);

    Settings[SettingWidth] = 1920;
    Settings[SettingHeight] = 1080;
    BuildModeList({{800, 600, 32, 60}, {1920, 1080, 32, 60}});
    EXPECT_EQ(ScreenWidth, 1920);
    EXPECT_EQ(Settings[SettingModeIndex], 2);
}

TEST_F(DisplayTest, CanvasFollowsTheScreenShape) {
    struct Case {
        int width, height;
        int shape, canvasWidth, canvasHeight;
    };
    // 1280 x 1024 is 5:4 and gets no place in the mode list, yet here it shares shape 0 and its
    // canvas with the 4:3 sizes.
    const Case cases[] = {{1366, 768, 1, 1600, 900},  {1920, 1080, 1, 1600, 900},
                          {1920, 1200, 2, 1440, 900}, {1024, 768, 0, 1280, 960},
                          {800, 600, 0, 1280, 960},   {1280, 1024, 0, 1280, 960}};
    for (const Case& c : cases) {
        // This call also sets the virtual size, so it must come before the two checks below.
        EXPECT_EQ(ChooseCanvas(c.width, c.height), c.shape) << c.width << "x" << c.height;
        EXPECT_EQ(VirtualWidth, c.canvasWidth);
        EXPECT_EQ(VirtualHeight, c.canvasHeight);
    }
}

}  // namespace
