// The heads-up display: the words and counters as shown, the score easing toward the score,
// the 50-apple life of the display step, the rising "+1"/"-1" and the boss bar's flash.
#include "gameplay/hud.h"

#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/hooks.h"
#include "engine/palette.h"
#include "engine/random_source.h"
#include "engine/settings.h"
#include "gameplay/cell_pass.h"
#include "gameplay/game_state.h"
#include "gameplay/object_slots.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "scores/counters.h"
#include "test_support.h"
#include "world/level_builder.h"
#include "world/tile_map.h"

namespace {

TEST(HudTextTest, LetterWordsAndCountersAsShown) {
    struct Reveal {
        const char* word;
        bool byBits;
        int n;
        const char* shown;
    };
    const Reveal reveals[] = {
        {"FROZEN", false, 0, "      "}, {"FROZEN", false, 1, "F     "},
        {"FROZEN", false, 5, "FROZE "}, {"FROZEN", false, 6, "FROZEN"},
        {"FROZEN", false, 9, "FROZEN"}, {"FROZEN", false, -2, "      "},
        {"CREDIT", true, 0, "      "},  {"CREDIT", true, 1, "C     "},
        {"CREDIT", true, 32, "     T"}, {"CREDIT", true, 0b010110, " RE I "},
        {"CREDIT", true, 63, "CREDIT"}, {"CREDIT", true, 64, "      "},
    };
    for (const Reveal& r : reveals) {
        EXPECT_EQ(r.byBits ? RevealBits(r.word, r.n) : RevealFirst(r.word, r.n), r.shown)
            << r.word << " " << r.n;
    }

    struct Padded {
        int value, width;
        const char* shown;
    };
    const Padded padded[] = {
        {0, 10, "0000000000"},
        {1234, 10, "0000001234"},
        {2147483647, 10, "2147483647"},
        {0, 2, "00"},
        {7, 2, "07"},
        {49, 2, "49"},
        {999999999, 10, "0999999999"},
    };
    for (const Padded& p : padded) EXPECT_EQ(ZeroPadded(p.value, p.width), p.shown) << p.value;
}

TEST(HudTextTest, TheShownScoreEasesInAndLandsExactly) {
    struct Case {
        float shown;
        int score;
        float next;
    };
    const Case cases[] = {
        {0, 1600, 100},                               // a sixteenth of the way
        {1000, 0, 937.5f},                            // down as well as up
        {1590, 1600, 1590.625f}, {1597, 1600, 1600},  // closer than 3 after the step: there
        {1596, 1600, 1596.25f},  {1600, 1600, 1600},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(EaseShownScore(c.shown, c.score), c.next) << c.shown << " to " << c.score;
    }
    // From nothing to a big score: always rising, never past it, and there in the end.
    float shown = 0;
    int frames = 0;
    while (shown != 123456 && frames < 1000) {
        const float next = EaseShownScore(shown, 123456);
        ASSERT_GT(next, shown);
        ASSERT_LE(next, 123456);
        shown = next;
        ++frames;
    }
    EXPECT_EQ(shown, 123456);
    EXPECT_GT(frames, 100);
    EXPECT_LT(frames, 200);
}

// The display step of a level in play, nothing drawn to a screen.
class HudTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UseHeadlessDisplay(800, 600);
        platform::CloseDisplay();
        InstallGameHooks();
        Fresh();
    }
    void TearDown() override {
        ResetGameState();
        ResetTileMap();
        ResetObjectSlots();
        ResetCounters();
        ResetEngineHooks();
    }
    void Fresh() {
        ResetDisplay();  // 1280 x 960
        ResetSettings();
        ResetGameState();
        ResetCounters();
        ResetTileMap();  // MapTop 64
        ResetObjectSlots();
        ResetLevelBuilder();
        ResetDrawingLayer();
        ResetFrameCycle();
        ResetCellPass();
        ResetRandomSource();
        DrawBudgets[LayerSprites] = DrawBudgets[LayerGlow] = 50000;
        LevelLength = 200;
    }
};

TEST_F(HudTest, TheFiftyAppleLifeComesInTheDisplayStepWithAnyLeftOverKept) {
    struct Case {
        int hat, applesBefore;
        int afterPickup;  // what the pickup leaves for the display step
        bool life;
        int applesAfter;
    };
    const Case cases[] = {
        {0, 49, 50, true, 0}, {7, 49, 51, true, 1},  // the apple hat's apple counts two
        {7, 48, 50, true, 0}, {0, 48, 49, false, 49}, {7, 47, 49, false, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hat " << c.hat << ", " << c.applesBefore);
        Fresh();
        HatId = c.hat;
        HatTimer = 1000;
        Apples = c.applesBefore;
        MapTiles[MapIndex(9, 8)] = TileApple;
        PlayerScreenX = 64 * 8;
        PlayerScreenY = 64 * 9 + MapTop;
        RunCellPass();
        EXPECT_EQ(Apples, c.afterPickup);
        EXPECT_EQ(Lives, 5) << "not before the display step";
        DrawHud();
        EXPECT_EQ(Apples, c.applesAfter);
        EXPECT_EQ(Lives, c.life ? 6 : 5);
        EXPECT_EQ(BigMessage, c.life ? "Got 50 Apples" : "");
        EXPECT_EQ(LifetimeCounters[173], c.life ? 1 : 0);
        EXPECT_EQ(GameCounters[CountExtraLives], c.life ? 1 : 0);
        DrawHud();
        EXPECT_EQ(Lives, c.life ? 6 : 5) << "one life, once";
    }
}

TEST_F(HudTest, EachDisplayStepEasesTheShownScoreOnce) {
    Score = 1600;
    DrawHud();
    EXPECT_FLOAT_EQ(ShownScore, 100);
    DrawHud();
    EXPECT_FLOAT_EQ(ShownScore, 193.75f);
}

TEST_F(HudTest, ALivesChangeRisesFor62FramesThenClears) {
    for (const int start : {1, -1}) {
        SCOPED_TRACE(start);
        Fresh();
        LivesChangeTimer = start;
        int frames = 0;
        while (LivesChangeTimer != 0 && frames < 500) {
            ASSERT_EQ(LivesChangeTimer, start * (frames + 1)) << "keeps its sign while it rises";
            DrawHud();
            ++frames;
        }
        EXPECT_EQ(frames, 62);
        DrawHud();
        EXPECT_EQ(LivesChangeTimer, 0);
    }
}

// The counters as drawn, on an 800 x 600 canvas (so the glow alone, no core) whose font cells are
// solid white: each text's pixels show the opacity it was drawn at.
TEST_F(HudTest, TheSixCounterTextsGlowAtTheOpacityTheyAreGiven) {
    const std::string folder = MakeTempFolder("hud_counters");
    platform::Pixmap sheet;
    sheet.width = sheet.height = 640;
    sheet.rgba.assign(640 * 640 * 4, 255);
    ASSERT_TRUE(platform::SavePng(sheet, folder + "/cells.png", 1));
    UseHeadlessDisplay(800, 600);
    platform::SetCentreHandles(true);
    ScreenWidth = VirtualWidth = 800;
    VirtualHeight = 600;
    SpriteSheets[FontSheetGlow] = SpriteSheets[FontSheetRaw] =
        platform::LoadImage(folder + "/cells.png", 64, 64, 100);
    ASSERT_NE(SpriteSheets[FontSheetGlow], 0);

    // Where each text's first character is centred: the pen one cell in from the aligned start,
    // 32 x scale above the given y.
    struct Text {
        const char* what;
        int x, y;
    };
    const Text texts[] = {
        {"apples", 387, 575},      // "07" centred at (400, 588), scale 0.4
        {"\"Apples\"", 360, 546},  // centred at (400, 554), scale 0.25
        {"score", 78, 575},        // ten digits from x 52
        {"\"Score\"", 96, 546},    // from x 80
        {"lives", 694, 575},       // "3" ending at x 720
        {"\"Lives\"", 640, 546},   // ending at x 720
    };
    for (const float glow : {0.7f, 0.4f}) {
        SCOPED_TRACE(testing::Message() << "glow " << glow);
        GlowAlpha = glow;
        Apples = 7;
        Score = ShownScore = 1234;
        Lives = 3;
        BeginFrame(1);
        DrawHud();
        const platform::Pixmap frame = ReadFrame();
        for (const Text& t : texts) {
            const Rgb pixel = PixelAt(frame, t.x, t.y);
            EXPECT_NEAR(pixel.r, 255 * glow, 3) << t.what;
            EXPECT_NEAR(pixel.b, 255 * glow, 3) << t.what;
        }
    }
    SpriteSheets[FontSheetGlow] = SpriteSheets[FontSheetRaw] = 0;
    platform::FreeAllGraphics();
    platform::CloseDisplay();
    RemoveTree(folder);
}

TEST_F(HudTest, TheBossBarShowsOnlyWhileTheBossIsSeenAndFlashesWhenItsHealthChanges) {
    struct Case {
        int seen, health, shownBefore, flashBefore;
        int shownAfter, flashAfter;
    };
    const Case cases[] = {
        {1, 4, 6, 0, 4, 90},                         // a hit: the bar flashes
        {1, 3, 4, 40, 3, 90},                        // another hit restarts the flash
        {1, 4, 4, 40, 4, 39},                        // no change: the flash runs down
        {1, 4, 4, 0, 4, 0},   {0, 4, 6, 40, 6, 40},  // no bar, nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seen << " " << c.health << " " << c.shownBefore);
        Fresh();
        LevelNumber = 2;
        BossKind = 10;
        BossSeen = c.seen;
        BossHealth = c.health;
        BossHealthShown = c.shownBefore;
        BossHealthFlash = c.flashBefore;
        DrawHud();
        EXPECT_EQ(BossHealthShown, c.shownAfter);
        EXPECT_EQ(BossHealthFlash, c.flashAfter);
    }
}

}  // namespace
