#include "engine/drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/assets.h"
#include "engine/display.h"
#include "engine/frame.h"
#include "engine/palette.h"
#include "engine/settings.h"
#include "platform/display.h"
#include "test_support.h"

namespace {

class DrawingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UseHeadlessDisplay(800, 600);
        ResetDrawingLayer();
        ResetSettings();
        ResetFrameCycle();
        ResetPalette();
        ResetDisplay();
    }
    void TearDown() override { platform::FreeAllGraphics(); }

    // A sheet of 100 cells of 64 x 64, each black but for a white 8 x 8 square at its centre.
    static platform::ImageHandle MakeDotSheet(const std::string& folder) {
        platform::Pixmap sheet;
        sheet.width = sheet.height = 640;
        sheet.rgba.assign(640 * 640 * 4, 0);
        for (int cell = 0; cell < 100; ++cell) {
            const int left = (cell % 10) * 64 + 28, top = (cell / 10) * 64 + 28;
            for (int y = top; y < top + 8; ++y) {
                for (int x = left; x < left + 8; ++x) {
                    for (int c = 0; c < 4; ++c) sheet.rgba[(y * 640 + x) * 4 + c] = 255;
                }
            }
        }
        const std::string path = folder + "/dots.png";
        EXPECT_TRUE(platform::SavePng(sheet, path, 1));
        platform::SetCentreHandles(true);
        return platform::LoadImage(path, 64, 64, 100);
    }

    static bool Lit(const platform::Pixmap& picture, int x, int y) {
        Rgb pixel = PixelAt(picture, x, y);
        return pixel.r + pixel.g + pixel.b > 300;
    }
};

TEST_F(DrawingTest, ResetDrawStateRestoresKnownValues) {
    SetDrawColour(1, 2, 3, 0.25f);
    SetDrawScale(3, -2);
    SetBlendKind(3);
    ResetDrawState();
    int r, g, b;
    platform::GetColour(r, g, b);
    EXPECT_EQ(r + g + b, 3 * 255);
    EXPECT_FLOAT_EQ(platform::GetAlpha(), 1);
    EXPECT_EQ(BlendKind, 1);
    EXPECT_FLOAT_EQ(CurrentScale[0], 1);
    EXPECT_FLOAT_EQ(CurrentScale[1], 1);
}

TEST_F(DrawingTest, SetDrawColourClampsAndTruncates) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float r, g, b;
        bool withAlpha;
        float alpha;
        int wantR, wantG, wantB;
        float wantAlpha;
    };
    const Case cases[] = {
        {300, -5, 12.9f, false, 0, 255, 0, 12, 0.4f},  // alpha left out: stays
        {10.99f, 254.5f, 0.2f, true, 1.7f, 10, 254, 0, 1},
        {0, 0, 0, true, -0.2f, 0, 0, 0, 0},
        {nan, 100, 100, true, nan, 0, 100, 100, 0},
    };
    for (const Case& c : cases) {
        platform::SetAlpha(0.4f);
        if (c.withAlpha) {
            SetDrawColour(c.r, c.g, c.b, c.alpha);
        } else {
            SetDrawColour(c.r, c.g, c.b);
        }
        int r, g, b;
        platform::GetColour(r, g, b);
        EXPECT_EQ(r, c.wantR);
        EXPECT_EQ(g, c.wantG);
        EXPECT_EQ(b, c.wantB);
        EXPECT_FLOAT_EQ(platform::GetAlpha(), c.wantAlpha);
    }
}

TEST_F(DrawingTest, MouseOverIsStrictlyInside) {
    struct Case {
        int mouseX, mouseY;
        bool inside;
    };
    const Case cases[] = {{150, 150, true},  {100, 150, false}, {200, 150, false},
                          {150, 100, false}, {150, 200, false}, {101, 199, true}};
    for (const Case& c : cases) {
        MouseX = c.mouseX;
        MouseY = c.mouseY;
        EXPECT_EQ(MouseOver(100, 100, 100, 100), c.inside) << c.mouseX << "," << c.mouseY;
    }
}

TEST_F(DrawingTest, TextAlignmentPutsTheRightCornerAtThePoint) {
    FontTable[3] = platform::LoadFont(RunTreeCommonFolder() + "/" + PrimaryFaceWide, 40);
    ASSERT_NE(FontTable[3], 0);
    SelectFont(1, 3);
    struct Case {
        int alignX, alignY;
    };
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}}) {
        platform::ClearFrame();
        ResetDrawState();
        DrawTextAt(400, 300, "HHHH", c.alignX, c.alignY);
        platform::Pixmap frame = ReadFrame();
        int minX = 9999, maxX = -1, minY = 9999, maxY = -1;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                if (!Lit(frame, x, y)) continue;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
        ASSERT_GE(maxX, 0) << "nothing drawn";
        const int width = platform::TextWidth("HHHH"), height = platform::TextHeight("HHHH");
        // The ink sits inside the text box: left/top aligned ink starts at the point, right and
        // bottom aligned ink ends at it; centred ink is centred on it.
        if (c.alignX == 0) {
            EXPECT_NEAR(minX, 400, 6);
        } else if (c.alignX == 1) {
            EXPECT_NEAR((minX + maxX) / 2.0, 400, 4);
        } else {
            EXPECT_NEAR(maxX, 400, 6);
            EXPECT_LE(maxX, 400);
        }
        if (c.alignY == 0) {
            EXPECT_GE(minY, 300);
            EXPECT_LT(maxY, 300 + height);
        } else if (c.alignY == 1) {
            EXPECT_NEAR(minY, 300 - height / 2, height / 2);
        } else {
            EXPECT_LE(maxY, 300);
            EXPECT_GE(minY, 300 - height);
        }
        EXPECT_GT(width, 0);
    }
}

TEST_F(DrawingTest, BudgetDropsSpritesBeyondIt) {
    const std::string folder = MakeTempFolder("budget");
    const platform::ImageHandle dots = MakeDotSheet(folder);
    ASSERT_NE(dots, 0);
    DrawBudgets[LayerSprites] = 500;
    BeginFrame(1);
    for (int i = 0; i < 500; ++i) DrawBudgeted(dots, 100, 100, 0, LayerSprites);
    DrawBudgeted(dots, 300, 300, 0, LayerSprites);  // the 501st
    EXPECT_EQ(DrawCounts[LayerSprites], 500);
    platform::Pixmap frame = ReadFrame();
    EXPECT_TRUE(Lit(frame, 100, 100));
    EXPECT_FALSE(Lit(frame, 300, 300));
    // A new frame starts counting again.
    BeginFrame(1);
    EXPECT_EQ(DrawCounts[LayerSprites], 0);
    RemoveTree(folder);
}

TEST_F(DrawingTest, SlowSystemSkipsBudgetedDrawingOnOddFrames) {
    DrawBudgets[LayerSprites] = 10;
    Settings[SettingSlowSystem] = 1;
    OddFrame = 1;
    DrawBudgeted(0, 10, 10, 0, LayerSprites);
    EXPECT_EQ(DrawCounts[LayerSprites], 0);
    OddFrame = 0;
    DrawBudgeted(0, 10, 10, 0, LayerSprites);
    EXPECT_EQ(DrawCounts[LayerSprites], 1);
}

TEST_F(DrawingTest, GlowTextCountsAndSpacing) {
    const std::string folder = MakeTempFolder("glowtext");
    SpriteSheets[FontSheetGlow] = MakeDotSheet(folder);
    SpriteSheets[FontSheetRaw] = SpriteSheets[FontSheetGlow];
    DrawBudgets[LayerSprites] = DrawBudgets[LayerGlow] = 100;
    Settings[SettingGlowy] = 100;
    GlowAlpha = 1;

    struct Case {
        int screenWidth;
        int wantCore;
    };
    for (Case c : {Case{1024, 2}, Case{800, 0}}) {
        ScreenWidth = c.screenWidth;
        BeginFrame(1);
        ResetDrawState();
        DrawGlowText(1, 100, 200, "A A", 0, 0, 0);
        EXPECT_EQ(DrawCounts[LayerGlow], 2);
        EXPECT_EQ(DrawCounts[LayerSprites], c.wantCore);
        platform::Pixmap frame = ReadFrame();
        // Characters sit 64 apart from a pen that starts one cell in: the first at 164, the
        // third at 292 (128 further), nothing where the space is.
        EXPECT_TRUE(Lit(frame, 164, 200));
        EXPECT_TRUE(Lit(frame, 292, 200));
        EXPECT_FALSE(Lit(frame, 228, 200));
        EXPECT_FALSE(Lit(frame, 100, 200));
    }

    // Centred at twice the scale: the text is (3 + 1) x 32 x 2 = 256 to the left.
    ScreenWidth = 1024;
    BeginFrame(1);
    ResetDrawState();
    SetDrawScale(2);
    DrawGlowText(0, 600, 300, "AB", 1, 1, 0);
    platform::Pixmap frame = ReadFrame();
    const int x0 = 600 - 3 * 32 * 2, y0 = 300 - 32 * 2;
    EXPECT_TRUE(Lit(frame, x0 + 128, y0));
    EXPECT_TRUE(Lit(frame, x0 + 256, y0));
    RemoveTree(folder);
}

TEST_F(DrawingTest, GlowTextColourCycleEndsOnADarkPalette) {
    // The palette starts black: no colour is bright enough, yet the text must still be drawn.
    DrawBudgets[LayerGlow] = 100;
    BeginFrame(1);
    DrawGlowText(0, 100, 100, "HI", 0, 0, 5);
    EXPECT_EQ(DrawCounts[LayerGlow], 2);
    // On the plain palette the picked colours are bright.
    SetCubePalette(PlainLevels);
    FadePalette(5000);
    DrawGlowText(0, 100, 100, "H", 0, 0, 5);
    int r, g, b;
    platform::GetColour(r, g, b);
    EXPECT_GE(r + g + b, 350);
}

TEST_F(DrawingTest, GlowTextLeavesTheAlphaItFoundWhateverItDrew) {
    // A caller sets the opacity once and draws several texts: each must start from that opacity.
    const std::string folder = MakeTempFolder("glowtext_alpha");
    SpriteSheets[FontSheetGlow] = MakeDotSheet(folder);
    SpriteSheets[FontSheetRaw] = SpriteSheets[FontSheetGlow];
    DrawBudgets[LayerSprites] = DrawBudgets[LayerGlow] = 100;
    GlowAlpha = 0.7f;
    SetCubePalette(PlainLevels);
    FadePalette(5000);
    struct Case {
        const char* what;
        int screenWidth, withCore, cycle;
        std::string text;
    };
    const Case cases[] = {
        {"glow only", 800, 1, 0, "AB"},
        {"with the core", 1024, 1, 0, "AB"},
        {"colour-cycled", 800, 0, 5, "AB"},
        {"colour-cycled, the last character skipped", 1024, 1, 5, "AB "},
        {"colour-cycled, nothing drawable", 800, 0, 5, std::string("\x01\x7f", 2)},
        {"empty", 800, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenWidth = c.screenWidth;
        BeginFrame(1);
        ResetDrawState();
        SetDrawColour(255, 255, 255, 0.6f);
        DrawGlowText(c.withCore, 100, 100, c.text, 0, 0, c.cycle);
        EXPECT_FLOAT_EQ(platform::GetAlpha(), 0.6f);
    }

    // Drawn one after the other from one opacity, two texts glow alike.
    ScreenWidth = 800;
    BeginFrame(1);
    ResetDrawState();
    SetDrawScale(2);
    SetDrawColour(255, 255, 255, 1);
    DrawGlowText(0, 100, 100, "A", 0, 0, 0);
    DrawGlowText(0, 100, 300, "A", 0, 0, 0);
    DrawGlowText(0, 100, 500, "A", 0, 0, 7);
    int r, g, b;  // the colour the cycle picked for its one character
    platform::GetColour(r, g, b);
    const platform::Pixmap frame = ReadFrame();
    // The dot of the one character: pen at 100 + 64 x 2, 16 pixels across at scale 2.
    for (const int y : {100, 300}) {
        EXPECT_NEAR(PixelAt(frame, 228, y).r, 178, 3) << y;
        EXPECT_NEAR(PixelAt(frame, 228, y).g, 178, 3) << y;
    }
    const Rgb cycled = PixelAt(frame, 228, 500);
    EXPECT_NEAR(cycled.r, 0.7 * r, 3);
    EXPECT_NEAR(cycled.g, 0.7 * g, 3);
    EXPECT_NEAR(cycled.b, 0.7 * b, 3);
    RemoveTree(folder);
}

// A watched replay that falls behind leaves frames undrawn: nothing lands on the screen, the
// back buffer holds no picture to take, but an offscreen picture made then is drawn whole, as it
// is kept and shown in later frames.
TEST_F(DrawingTest, AHiddenFrameDrawsOnlyItsKeptPictures) {
    ResetDrawState();
    SetDrawColour(255, 255, 255, 1);
    platform::ClearFrame(true);
    platform::DrawRect(100, 100, 50, 50);
    platform::Pixmap picture;
    EXPECT_FALSE(platform::ReadBackBuffer(picture));
    const platform::PictureHandle kept = platform::BeginPicture(0);
    ASSERT_NE(kept, 0);
    platform::DrawRect(400, 300, 50, 50);
    platform::EndPicture();
    platform::DrawPicture(kept);
    platform::PresentFrame();

    platform::ClearFrame(false);
    platform::Pixmap shown = ReadFrame();
    EXPECT_FALSE(Lit(shown, 420, 320));
    // The picture is opaque and covers the whole frame: it goes first.
    platform::DrawPicture(kept);
    platform::DrawRect(100, 100, 50, 50);
    shown = ReadFrame();
    EXPECT_TRUE(Lit(shown, 120, 120));
    EXPECT_TRUE(Lit(shown, 420, 320));
    platform::FreePicture(kept);
}

TEST_F(DrawingTest, RectanglesTurnAboutTheirCorner) {
    ResetDrawState();
    SetDrawColour(255, 255, 255, 1);
    SetDrawRotation(-45);
    platform::DrawRect(400, 300, 200, 10);
    platform::Pixmap frame = ReadFrame();
    // Turned -45 degrees the bar runs up and to the right from (400, 300).
    EXPECT_TRUE(Lit(frame, 400 + 70, 300 - 70 + 4));
    EXPECT_FALSE(Lit(frame, 400 + 100, 302));
    EXPECT_FALSE(Lit(frame, 400 + 70, 300 + 70));
}

TEST_F(DrawingTest, TurnedPicturesAndTextLandTheSameAtAnySize) {
    // A 300 x 100 picture, red on its left half and green on its right, handled at its top-left
    // and turned a quarter clockwise about (500, 50): it hangs down and to the left of that point.
    // Small pictures take the renderer's turned copy, large ones go out in pieces; both must agree.
    const std::string folder = MakeTempFolder("turned");
    platform::Pixmap picture;
    picture.width = 300;
    picture.height = 100;
    picture.rgba.assign(300 * 100 * 4, 255);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 300; ++x) {
            uint8_t* pixel = &picture.rgba[(y * 300 + x) * 4];
            pixel[0] = x < 150 ? 255 : 0;
            pixel[1] = x < 150 ? 0 : 255;
            pixel[2] = 0;
        }
    }
    ASSERT_TRUE(platform::SavePng(picture, folder + "/halves.png", 1));
    platform::SetCentreHandles(false);
    const platform::ImageHandle halves = platform::LoadImage(folder + "/halves.png");
    ASSERT_NE(halves, 0);
    struct Case {
        float scale;  // 2: 600 x 200 on screen, a turned copy; 3: 900 x 300, in pieces
        int greenY;   // a point on the green half, below the red
    };
    for (const Case& c : {Case{2, 450}, Case{3, 560}}) {
        platform::ClearFrame();
        ResetDrawState();
        SetDrawScale(c.scale, c.scale);
        SetDrawRotation(90);
        platform::DrawImage(halves, 500, 50);
        const platform::Pixmap frame = ReadFrame();
        EXPECT_GT(PixelAt(frame, 350, 200).r, 200) << c.scale;
        EXPECT_LT(PixelAt(frame, 350, 200).g, 60) << c.scale;
        EXPECT_GT(PixelAt(frame, 350, c.greenY).g, 200) << c.scale;
        EXPECT_LT(PixelAt(frame, 560, 200).r + PixelAt(frame, 560, 200).g, 60) << c.scale;
    }

    // Turned text runs down from its corner the same way, all of it in one batch.
    FontTable[3] = platform::LoadFont(RunTreeCommonFolder() + "/" + PrimaryFaceWide, 40);
    ASSERT_NE(FontTable[3], 0);
    SelectFont(1, 3);
    platform::ClearFrame();
    ResetDrawState();
    SetDrawRotation(90);
    platform::DrawText(400, 100, "IIIIII");
    const platform::Pixmap frame = ReadFrame();
    int below = 0, right = 0;
    for (int y = 100; y < 300; ++y) {
        for (int x = 340; x < 400; ++x) below += Lit(frame, x, y);
    }
    for (int y = 60; y < 160; ++y) {
        for (int x = 402; x < 600; ++x) right += Lit(frame, x, y);
    }
    EXPECT_GT(below, 200);
    EXPECT_EQ(right, 0);
    RemoveTree(folder);
}

TEST_F(DrawingTest, BlendKindsMixAsNamed) {
    struct Case {
        int kind;
        Rgb top;
        float alpha;
        Rgb want;
    };
    const Case cases[] = {
        {0, {10, 20, 30}, 0.5f, {10, 20, 30}},    // solid replaces, alpha ignored
        {1, {0, 0, 0}, 0.5f, {100, 50, 100}},     // alpha mixes halfway to black
        {2, {128, 255, 0}, 1, {100, 100, 0}},     // shade multiplies
        {3, {50, 100, 155}, 1, {250, 200, 255}},  // light adds (and saturates)
    };
    for (const Case& c : cases) {
        platform::ClearFrame();
        ResetDrawState();
        SetBlendKind(0);
        SetDrawColour(200, 100, 200, 1);
        platform::DrawRect(0, 0, 50, 50);
        SetBlendKind(c.kind);
        SetDrawColour(static_cast<float>(c.top.r), static_cast<float>(c.top.g),
                      static_cast<float>(c.top.b), c.alpha);
        platform::DrawRect(0, 0, 50, 50);
        Rgb got = PixelAt(ReadFrame(), 25, 25);
        EXPECT_NEAR(got.r, c.want.r, 2) << "blend " << c.kind;
        EXPECT_NEAR(got.g, c.want.g, 2) << "blend " << c.kind;
        EXPECT_NEAR(got.b, c.want.b, 2) << "blend " << c.kind;
    }
}

}  // namespace

namespace {

TEST_F(DrawingTest, GlowIconDrawsTheIconAndAGrownGlowAndKeepsTheDrawState) {
    const std::string folder = MakeTempFolder("glow_icon");
    const platform::ImageHandle sheet = MakeDotSheet(folder);
    DrawBudgets[LayerSprites] = DrawBudgets[LayerGlow] = 10;
    SetDrawScale(2);
    SetDrawColour(255, 255, 255, 0.9f);
    SetBlendKind(1);
    DrawGlowIcon(sheet, 100, 100, 4, 0, 1.5f, 0.8f);
    EXPECT_EQ(DrawCounts[LayerSprites], 1);
    EXPECT_EQ(DrawCounts[LayerGlow], 1);
    EXPECT_FLOAT_EQ(CurrentScale[0], 2);
    EXPECT_FLOAT_EQ(CurrentScale[1], 2);
    EXPECT_FLOAT_EQ(platform::GetAlpha(), 0.9f);
    EXPECT_EQ(BlendKind, 1);
    // Both from the corner: the icon's dot (16 x 16 at scale 2) sits around (164, 164), the
    // glow's at scale 3 around (196, 196).
    const platform::Pixmap frame = ReadFrame();
    EXPECT_TRUE(Lit(frame, 164, 164));
    EXPECT_TRUE(Lit(frame, 196, 196));

    // The skipped frames of slow-system mode draw nothing.
    Settings[SettingSlowSystem] = 1;
    OddFrame = 1;
    DrawCounts[LayerSprites] = DrawCounts[LayerGlow] = 0;
    DrawGlowIcon(sheet, 100, 100, 4, 0, 1.5f, 0.8f);
    EXPECT_EQ(DrawCounts[LayerSprites] + DrawCounts[LayerGlow], 0);
    OddFrame = 0;
    DrawGlowIcon(sheet, 100, 100, 4, 0, 1.5f, 0.8f);
    EXPECT_EQ(DrawCounts[LayerSprites] + DrawCounts[LayerGlow], 2);
    RemoveTree(folder);
}

}  // namespace
