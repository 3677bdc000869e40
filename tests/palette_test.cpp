/*
 * Checks the palette's colour schemes, fades and shimmer by number, and the striped background by
 * comparing rendered frames. The schemes write target colours, the fade moves the current colours
 * towards them, and the shimmer turns a current colour into the drawing layer's colour, which the
 * tests read back. The background tests draw the same tint through the cached picture and stripe
 * by stripe and compare the pixels. Palette, tint, random state and canvas size are globals, so
 * the fixtures reset what they use before and after a test.
 */
#include "engine/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/random_source.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "test_support.h"

namespace {

// Colour n occupies three consecutive components from 3 * n, red first; its target sits at the
// same offset from PaletteTargets.
class PaletteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPalette();
        ResetRandomSource();
    }
    void TearDown() override {
        ResetPalette();
        ResetRandomSource();
    }

    // Writes the current colour only and leaves the target alone, so a test can tell which of the
    // two a function reads.
    static void SetCurrent(int n, int r, int g, int b) {
        Palette[3 * n] = r;
        Palette[3 * n + 1] = g;
        Palette[3 * n + 2] = b;
    }
    static void ExpectTarget(int n, int r, int g, int b) {
        EXPECT_EQ(Palette[PaletteTargets + 3 * n], r) << "colour " << n;
        EXPECT_EQ(Palette[PaletteTargets + 3 * n + 1], g) << "colour " << n;
        EXPECT_EQ(Palette[PaletteTargets + 3 * n + 2], b) << "colour " << n;
    }
};

TEST_F(PaletteTest, FadeMovesByStepWithoutOvershoot) {
    struct Case {
        int start, target, step, frames, expected;
    };
    // By 8 from 0, 31 frames give 248 and the 32nd would give 256, so it must stop at 250. A step
    // of 0 or below moves nothing, and a step of 300 lands on the target in one frame. Towards -20
    // the values run -8, -16, -20.
    const Case cases[] = {
        {0, 250, 8, 31, 248},  {0, 250, 8, 32, 250},  {0, 250, 8, 40, 250}, {250, 0, 8, 31, 2},
        {250, 0, 8, 32, 0},    {100, 100, 8, 5, 100}, {0, 250, 0, 10, 0},   {0, 250, -3, 10, 0},
        {0, 250, 300, 1, 250}, {0, -20, 8, 3, -20},  // a grey scheme may aim below 0
    };
    for (const Case& c : cases) {
        ResetPalette();
        // Component 90 is the last one that fades; 91 lies outside the colours.
        Palette[90] = c.start;
        Palette[PaletteTargets + 90] = c.target;
        Palette[91] = c.start;
        Palette[PaletteTargets + 91] = c.target;
        for (int frame = 0; frame < c.frames; ++frame) FadePalette(c.step);
        EXPECT_EQ(Palette[90], c.expected)
            << c.start << " -> " << c.target << " by " << c.step << " x " << c.frames;
        // Component 91 has the same start and target as 90, so any change here means the fade ran
        // past the last colour.
        EXPECT_EQ(Palette[91], c.start);
    }
}

// The expected colours follow n = 9 * green level + 3 * red level + blue level, with levels 0 to
// 2. Colour 13 is 9 + 3 + 1, the middle level of all three. Colour 27 lies outside the cube and is
// expected at 255, 100, 100 under both level sets.
TEST_F(PaletteTest, CubeSchemesPickLevelsByColourNumber) {
    SetCubePalette(PlainLevels);
    ExpectTarget(0, 0, 0, 0);
    ExpectTarget(2, 0, 0, 255);   // pure blue
    ExpectTarget(6, 255, 0, 0);   // pure red
    ExpectTarget(18, 0, 255, 0);  // pure green
    ExpectTarget(13, 128, 128, 128);
    ExpectTarget(26, 255, 255, 255);
    ExpectTarget(27, 255, 100, 100);

    SetCubePalette(BrightLevels);
    ExpectTarget(0, 50, 50, 50);
    ExpectTarget(5, 200, 50, 255);   // ri 1, gi 0, bi 2
    ExpectTarget(19, 50, 255, 200);  // ri 0, gi 2, bi 1
    ExpectTarget(27, 255, 100, 100);
}

// The three arguments are added to the red, green and blue of a grey. Colour 0 has grey 50, so 80,
// 0, 0 gives 130, 50, 50; colour 1 has grey 200, so its red of 280 is cut to 255.
TEST_F(PaletteTest, GreySchemeClampsOnlyAtTheTop) {
    SetGreyPalette(80, 0, 0);
    for (int n : {2, 8, 17, 24, 26}) ExpectTarget(n, 255, 255, 255);  // the 255 greys
    ExpectTarget(0, 130, 50, 50);
    ExpectTarget(1, 255, 200, 200);  // 280 clamps
    ExpectTarget(18, 160, 80, 80);
    ExpectTarget(27, 255, 100, 100);

    SetGreyPalette(0, -100, 175);
    // 50 - 100 stays at -50: a target below 0 is kept, and only the upper end is cut.
    ExpectTarget(0, 50, -50, 225);
    ExpectTarget(9, 100, 0, 255);  // 275 clamps, 0 stays
    ExpectTarget(27, 255, 100, 100);
}

// Turning moves green to red, blue to green and red to blue: 10, 20, 30 becomes 20, 30, 10. The
// result goes to the targets, computed from the current colours. Colour 27 is the exception: its
// current 7, 8, 9 must not appear there in any order.
TEST_F(PaletteTest, RotateHuesTargetsTheTurnedCurrentColours) {
    SetCurrent(4, 10, 20, 30);
    SetCurrent(26, 1, 2, 3);
    SetCurrent(27, 7, 8, 9);
    RotatePaletteHues();
    ExpectTarget(4, 20, 30, 10);
    ExpectTarget(26, 2, 3, 1);
    ExpectTarget(27, 255, 100, 100);
}

TEST_F(PaletteTest, RandomColourUsesOneDrawAndOnlyTheAccentColours) {
    const std::set<int> accents = {5, 6, 7, 8, 11, 14, 16, 15, 18, 20, 23, 24, 26};
    std::set<int> seen;
    // A fixed seed makes the 2000 draws repeatable, enough of them for the 13 accent colours to
    // turn up.
    SeedRandom(4242);
    for (int draw = 0; draw < 2000; ++draw) {
        const int32_t before = RandomState;
        const int colour = RandomPaletteColour();
        const int32_t after = RandomState;
        // Rewinds the generator to repeat the draw with a plain RandomInt. Ending in the same
        // state shows that the colour pick used exactly one such draw, and the repeated value
        // reveals which index it drew.
        RandomState = before;
        const int index = RandomInt(1, 13);
        ASSERT_EQ(RandomState, after) << "one RandomInt's worth of steps";
        ASSERT_TRUE(accents.count(colour)) << colour;
        // Draws 1 and 13 map to the table's ends.
        if (index == 1) {
            ASSERT_EQ(colour, 5);
        }
        if (index == 13) {
            ASSERT_EQ(colour, 26);
        }
        seen.insert(colour);
    }
    // Membership alone was checked in the loop; equality also demands that no accent colour is
    // missing.
    EXPECT_EQ(seen, accents);
}

struct Drawn {
    int r, g, b;
    float alpha;
};

// Reads the colour and alpha last set in the drawing layer, so call it straight after the function
// under test, before anything else sets a colour.
Drawn ReadColour() {
    Drawn drawn;
    platform::GetColour(drawn.r, drawn.g, drawn.b);
    drawn.alpha = platform::GetAlpha();
    return drawn;
}

// The cast cuts the fraction off after clamping, so 254.9 becomes 254; the callers' tolerance of 1
// absorbs that.
int ClampComponent(double value) { return static_cast<int>(std::clamp(value, 0.0, 255.0)); }

// The shimmer formula in double precision, angles in degrees.
void ExpectShimmer(double r, double g, double b, double x, double y) {
    const double radians = 3.14159265358979323846 / 180.0;
    // Red and blue share the angles 4x + 7y and 8y - 3x with sine and cosine exchanged, while
    // green uses x and y swapped. For 200, 40, 90 at (0, 3), red is 200 + 19.7 - 59.4 = 160.3,
    // green 40 - 15.6 + 74.1 = 98.5 and blue 90 + 60.7 - 22.4 = 128.3.
    const double red =
        r + 55 * std::sin((4 * x + 7 * y) * radians) - 65 * std::cos((8 * y - 3 * x) * radians);
    const double green =
        g - 75 * std::sin((4 * y + 7 * x) * radians) + 75 * std::cos((8 * x - 3 * y) * radians);
    const double blue =
        b + 65 * std::cos((4 * x + 7 * y) * radians) - 55 * std::sin((8 * y - 3 * x) * radians);
    const Drawn drawn = ReadColour();
    // One unit of slack: float evaluation and the drawing layer's rounding.
    EXPECT_NEAR(drawn.r, ClampComponent(red), 1);
    EXPECT_NEAR(drawn.g, ClampComponent(green), 1);
    EXPECT_NEAR(drawn.b, ClampComponent(blue), 1);
}

TEST_F(PaletteTest, ShimmerLeavesSpecialCasesUnchanged) {
    // Gives the colours differing components, so drawing the wrong one shows up.
    for (int n = 0; n < PaletteColours; ++n) SetCurrent(n, 5 * n, 250 - 5 * n, 100 + n);
    struct Case {
        int n;
        float x, y, alpha;
        int colour;  // the palette colour that must be drawn as it is
    };
    // Colours 26 and 27 are drawn plain even away from the origin. Numbers outside the palette
    // fall back to colour 13. At (0, 0) the wave formula would still shift red by -65 and green by
    // +75, so an unchanged colour there is a case of its own.
    const Case cases[] = {
        {26, 3, 4, 1.0f, 26}, {27, 3, 4, 0.5f, 27}, {5, 0, 0, 0.25f, 5},
        {40, 0, 0, 1.0f, 13}, {-1, 0, 0, 1.0f, 13}, {28, 0, 0, 0.75f, 13},
    };
    for (const Case& c : cases) {
        // Sets a colour that matches no expected one, so a call that draws nothing cannot pass on
        // the previous case's result.
        platform::SetColour(1, 2, 3);
        ShimmerColour(c.n, c.x, c.y, c.alpha);
        const Drawn drawn = ReadColour();
        EXPECT_EQ(drawn.r, Palette[3 * c.colour]) << "n " << c.n;
        EXPECT_EQ(drawn.g, Palette[3 * c.colour + 1]) << "n " << c.n;
        EXPECT_EQ(drawn.b, Palette[3 * c.colour + 2]) << "n " << c.n;
        EXPECT_FLOAT_EQ(drawn.alpha, c.alpha) << "n " << c.n;
    }
}

TEST_F(PaletteTest, ShimmerFollowsTheWaveFormula) {
    SetCurrent(13, 128, 128, 128);
    SetCurrent(9, 200, 40, 90);
    ShimmerColour(13, 7.5f, 11.0f, 0.6f);
    ExpectShimmer(128, 128, 128, 7.5, 11.0);
    EXPECT_FLOAT_EQ(platform::GetAlpha(), 0.6f);

    ShimmerColour(99, 123.0f, -45.0f, 1.0f);  // out of range: colour 13
    ExpectShimmer(128, 128, 128, 123.0, -45.0);

    ShimmerColour(9, 0.0f, 3.0f, 1.0f);  // only one coordinate at 0 still ripples
    ExpectShimmer(200, 40, 90, 0.0, 3.0);
}

// Dimming multiplies a colour by 0.3. Of the numbers tried, only 27 also ripples: its 255, 100,
// 100 becomes 76.5, 30, 30 before the waves are added.
TEST_F(PaletteTest, DimShimmerDarkensAndRipplesColour27) {
    SetCurrent(27, 255, 100, 100);
    SetCurrent(26, 250, 200, 150);
    SetCurrent(13, 100, 100, 100);

    DimShimmerColour(27, 7.5f, 11.0f, 1.0f);
    ExpectShimmer(0.3 * 255, 30, 30, 7.5, 11.0);

    // Away from the origin, yet without waves: 250, 200, 150 times 0.3 is exactly 75, 60, 45.
    DimShimmerColour(26, 7.5f, 11.0f, 0.5f);
    Drawn drawn = ReadColour();
    EXPECT_NEAR(drawn.r, 75, 1);
    EXPECT_NEAR(drawn.g, 60, 1);
    EXPECT_NEAR(drawn.b, 45, 1);
    EXPECT_FLOAT_EQ(drawn.alpha, 0.5f);

    // An invalid number falls back to colour 13, here 100 * 0.3 = 30 per channel. With waves, red
    // would be 30 - 65 and clamp to 0.
    DimShimmerColour(-7, 0.0f, 0.0f, 1.0f);
    drawn = ReadColour();
    EXPECT_NEAR(drawn.r, 30, 1);
    EXPECT_NEAR(drawn.g, 30, 1);
    EXPECT_NEAR(drawn.b, 30, 1);
}

TEST_F(PaletteTest, TintSnapsOntoItsTargetInFinitelyManyFrames) {
    BackgroundTintTarget[0] = 0.0f;
    BackgroundTintTarget[1] = 0.5f;
    BackgroundTintTarget[2] = 1.0f;
    int frames = 0;
    // The exact float comparison can only end the loop because the easing snaps onto the target;
    // the cap of 1000 frames stops it if that fails.
    while (frames < 1000 &&
           !(BackgroundTint[0] == 0.0f && BackgroundTint[1] == 0.5f && BackgroundTint[2] == 1.0f)) {
        const float blueBefore = BackgroundTint[2];
        EaseBackgroundTint();
        ++frames;
        // Blue must rise in every frame of the loop, so it has to be the last channel to arrive;
        // its target is the furthest from black.
        ASSERT_GT(BackgroundTint[2], blueBefore) << "frame " << frames;
        ASSERT_LE(BackgroundTint[2], 1.0f);
    }
    // Each frame closes 1/16 of the gap, so the 0.005 snap arrives after some dozens of frames.
    EXPECT_GE(frames, 60);
    // A gap of 1 shrinks by 15/16 a frame and drops below 0.005 after about 83 frames, inside the
    // 60 to 100 allowed.
    EXPECT_LE(frames, 100);
    // Once settled, further frames must not move the tint off its target.
    for (int extra = 0; extra < 10; ++extra) EaseBackgroundTint();
    EXPECT_EQ(BackgroundTint[1], 0.5f);
    EXPECT_EQ(BackgroundTint[2], 1.0f);

    // And back down to black.
    BackgroundTintTarget[1] = BackgroundTintTarget[2] = 0.0f;
    for (frames = 0; frames < 1000 && BackgroundTint[2] != 0.0f; ++frames) EaseBackgroundTint();
    EXPECT_LE(frames, 100);
    EXPECT_EQ(BackgroundTint[1], 0.0f);
}

// The background is copied from a picture of its stripes; drawn stripe by stripe it is the
// reference. The software renderer gives the very same pixels both ways; 2 per channel leaves room
// for a copy rounded differently, far below what a stale tint or canvas changes.
class BackgroundTest : public ::testing::Test {
  protected:
    static constexpr int Tolerance = 2;

    void SetUp() override {
        UseHeadlessDisplay(800, 600);
        ResetDrawingLayer();
        ResetPalette();
        UseCanvas(1280, 960);
    }
    void TearDown() override {
        platform::FreeAllGraphics();
        ResetPalette();
        ResetDisplay();
    }

    // The canvas size is held both by the platform layer and in VirtualWidth and VirtualHeight.
    // Set them together, since Frame places its bar by the globals.
    static void UseCanvas(int width, int height) {
        platform::SetVirtualResolution(width, height);
        VirtualWidth = width;
        VirtualHeight = height;
    }
    // Setting the target along with the tint leaves the easing nothing to do, so successive frames
    // can be compared with each other.
    static void SetTint(float r, float g, float b) {
        BackgroundTint[0] = BackgroundTintTarget[0] = r;
        BackgroundTint[1] = BackgroundTintTarget[1] = g;
        BackgroundTint[2] = BackgroundTintTarget[2] = b;
    }

    // A frame of the background and a bar over it drawn with whatever draw state it left, so a
    // state or a renderer scale left behind shows as well.
    static platform::Pixmap Frame(void (*drawBackground)()) {
        platform::ClearFrame();
        drawBackground();
        platform::DrawRect(VirtualWidth / 2.0f, VirtualHeight / 2.0f, 96, 24);
        return ReadFrame();
    }

    // The largest difference of any channel, or 256 when the sizes differ.
    static int LargestDifference(const platform::Pixmap& a, const platform::Pixmap& b) {
        // 256 is more than two 8-bit channels can differ by, so a size mismatch fails any
        // tolerance. Comparing the buffer sizes also keeps the index below valid for both.
        if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) {
            return 256;
        }
        int largest = 0;
        for (size_t i = 0; i < a.rgba.size(); ++i) {
            largest = std::max(largest, std::abs(a.rgba[i] - b.rgba[i]));
        }
        return largest;
    }

    // The background as it is now against the reference, drawn from the same tint.
    static void ExpectMatchesReference(const std::string& what) {
        // Drawing the background also eases the tint by a frame. The tint is therefore saved, and
        // put back before the reference is drawn, so both start from the same value. Afterwards
        // the tint has advanced one frame, not two.
        float tint[3];
        std::copy(BackgroundTint, BackgroundTint + 3, tint);
        const platform::Pixmap cached = Frame(DrawBackground);
        float eased[3];
        std::copy(BackgroundTint, BackgroundTint + 3, eased);
        std::copy(tint, tint + 3, BackgroundTint);
        const platform::Pixmap direct = Frame(DrawBackgroundDirect);
        // Both ways of drawing must ease the tint identically, to the last bit; otherwise the
        // cached path would change the speed of the mood change.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(BackgroundTint[i], eased[i]) << what;
        EXPECT_LE(LargestDifference(cached, direct), Tolerance) << what;
    }
};

TEST_F(BackgroundTest, PictureMatchesStripesDrawnOneByOne) {
    struct Case {
        const char* name;
        int windowWidth, windowHeight, canvasWidth, canvasHeight;
        float tint[3];
    };
    // The sizes vary how the canvas scales to the window: 1600 x 900 in 800 x 600 halves to 800 x
    // 450 and leaves bars, 1440 x 900 in 1680 x 1050 grows by 7/6, and 1600 x 900 in 1366 x 768
    // shrinks by about 0.853, where rounding matters most.
    const Case cases[] = {
        {"title mood", 800, 600, 1280, 960, {0, 3, 4}},
        {"panel mood", 800, 600, 1280, 960, {0.2f, 0, 1}},
        {"black", 800, 600, 1280, 960, {0, 0, 0}},
        {"clamped at 255", 800, 600, 1280, 960, {0.5f, 2, 6}},
        {"16:9 letterboxed", 800, 600, 1600, 900, {0, 3, 4}},
        {"16:10 scaled up", 1680, 1050, 1440, 900, {0.2f, 0, 1}},
        {"16:9 at an uneven scale", 1366, 768, 1600, 900, {0, 3, 4}},
    };
    for (const Case& c : cases) {
        UseHeadlessDisplay(c.windowWidth, c.windowHeight);
        UseCanvas(c.canvasWidth, c.canvasHeight);
        SetTint(c.tint[0], c.tint[1], c.tint[2]);
        const platform::Pixmap direct = Frame(DrawBackgroundDirect);
        const platform::Pixmap made = Frame(DrawBackground);    // draws the picture
        const platform::Pixmap copied = Frame(DrawBackground);  // only copies it
        EXPECT_LE(LargestDifference(made, direct), Tolerance) << c.name;
        EXPECT_LE(LargestDifference(copied, direct), Tolerance) << c.name;
        // The reference itself shows stripes: blue rises with the stripes down the left edge.
        if (c.tint[2] > 0) {
            // The samples must miss the letterbox bars: a picture 450 high centred in 600 rows
            // spans rows 75 to 524, and rows 150 and 450 lie inside it.
            const int top = PixelAt(direct, 2, c.windowHeight / 4).b;
            const int bottom = PixelAt(direct, 2, c.windowHeight * 3 / 4).b;
            EXPECT_GT(bottom, top) << c.name;
            EXPECT_GT(top, 0) << c.name;
        }
    }
}

TEST_F(BackgroundTest, PictureFollowsTheEasingTint) {
    // From black to the title's mood, as the title screen starts.
    SetTint(0, 0, 0);
    BackgroundTintTarget[1] = 3;
    BackgroundTintTarget[2] = 4;
    ExpectMatchesReference("first frame");
    int frames = 0;
    // Drawing alone moves the tint here. Blue's gap of 4 falls below 0.005 after about 104 frames,
    // so 200 leaves ample room.
    while (BackgroundTint[2] != BackgroundTintTarget[2] && frames < 200) {
        // The frames between the compared ones ease the same tint through the picture's path.
        if (frames % 7 == 0) {
            ExpectMatchesReference("easing, frame " + std::to_string(frames));
        } else {
            DrawBackground();
        }
        ++frames;
    }
    EXPECT_LT(frames, 200);
    ExpectMatchesReference("settled");
}

TEST_F(BackgroundTest, PictureFollowsTintCanvasAndDisplayChanges) {
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The steps build on one another, as state is not reset in between. Each changes something the
    // stored picture may depend on, and the comparison after it fails if an outdated picture is
    // still copied.
    const Step steps[] = {
        {"first frame", [] { SetTint(0, 3, 4); }},
        {"nothing changed", [] {}},
        {"tint set at once", [] { SetTint(0.2f, 0, 1); }},
        {"canvas 1600 x 900", [] { UseCanvas(1600, 900); }},
        {"canvas 1440 x 900", [] { UseCanvas(1440, 900); }},
        {"canvas back to 1280 x 960", [] { UseCanvas(1280, 960); }},
        {"graphics freed", [] { platform::FreeAllGraphics(); }},
        {"display reopened larger",
         [] {
             UseHeadlessDisplay(1024, 768);
             UseCanvas(1280, 960);
         }},
        {"display closed, drawn without a renderer, then reopened",
         [] {
             // Both ways of drawing must get through a call with no display open, and the picture
             // must come out right again after reopening, here with another canvas size as well.
             platform::CloseDisplay();
             DrawBackground();
             DrawBackgroundDirect();
             UseHeadlessDisplay(800, 600);
             UseCanvas(1600, 900);
         }},
    };
    for (const Step& step : steps) {
        step.change();
        ExpectMatchesReference(step.name);
    }
}

}  // namespace
