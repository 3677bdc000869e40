/*
 * Draws the display over the playfield: progress bar, intro curtains, counters, letter words, boss
 * bar, banner and messages. DrawHud calls the parts in a fixed order, and each reads the shared
 * game state. Drawing also advances that state: the banner and message timers run down here, the
 * shown score moves toward the real one, and 50 apples are exchanged for a life. DrawHud must
 * therefore run once a frame, or these run at the wrong speed.
 */
#include "gameplay/hud.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_effects.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/palette.h"
#include "gameplay/game_state.h"
#include "gameplay/level_end.h"
#include "platform/draw.h"
#include "scores/counters.h"
#include "world/enemy_table.h"
#include "world/level_builder.h"
#include "world/tile_map.h"

namespace {

constexpr int ItemSheet = 2, GoalFrame = 46, HeroMarkerFrame = 45;
constexpr int ApplesForLife = 50;
constexpr int LivesRiseFrames = 62;

int W() { return VirtualWidth; }
int H() { return VirtualHeight; }
int Trunc(double value) { return static_cast<int>(value); }

void DrawProgressBar() {
    ResetDrawState();
    DrawSprite(ItemSheet, static_cast<float>(W() - 32), static_cast<float>(H() - 16), GoalFrame);
    // PlayerX / 64 is the hero's column. At column 100 of a level of length 180 he is 100 / 200 =
    // 0.5 along, which on a screen 1280 wide puts the marker at 32 + 1216 * 0.5 = 640.
    const double along = (PlayerX / 64.0) / (LevelLength + 20);
    DrawSprite(ItemSheet, static_cast<float>(Trunc(32 + (W() - 64) * along)),
               static_cast<float>(H() - 16), HeroMarkerFrame);
    ResetDrawState();
}

void DrawLevelIntroCurtains() {
    if (LevelIntroTimer <= 0) return;
    ResetDrawState();
    ShimmerColour(LevelColour, 0, 0, 1);
    DrawCurtainsFirst(LevelIntroTimer);
    ShimmerColour(LevelShade, 0, 0, 1);
    DrawCurtainsSecond(LevelIntroTimer);
    ResetDrawState();
}

void DrawLivesChange() {
    const int t = LivesChangeTimer;
    if (t == 0) return;
    const int rise = std::abs(t);
    // The text stays opaque while it rises 4 pixels a frame: at 61 the product is 4, capped to 1,
    // and only at 62 does it reach 0.
    SetDrawColour(255, 255, 255, std::min(1.0f, static_cast<float>(LivesRiseFrames - rise) * 4));
    SetDrawScale(0.75f);
    DrawGlowText(1, Trunc(0.9 * W()), H() - 16 - 4 * rise, t > 0 ? "-1" : "+1", 2, 1,
                 ClockColourCycle(37));
    if (t > 0) {
        LivesChangeTimer = t + 1 > LivesRiseFrames ? 0 : t + 1;
    } else {
        LivesChangeTimer = t - 1 < -LivesRiseFrames ? 0 : t - 1;
    }
}

void DrawCounters() {
    SetDrawColour(255, 255, 255, 1);
    SetDrawScale(0.4f);
    DrawGlowText(1, W() / 2, H() - 12, ZeroPadded(Apples, 2), 1, 1, 0);
    SetDrawScale(0.25f);
    DrawGlowText(0, W() / 2, H() - 46, "Apples", 1, 1, 0);

    ShownScore = EaseShownScore(ShownScore, Score);
    SetDrawScale(0.4f);
    DrawGlowText(1, Trunc(0.065 * W()), H() - 12, ZeroPadded(static_cast<int>(ShownScore), 10), 0,
                 1, 0);
    SetDrawScale(0.25f);
    DrawGlowText(0, Trunc(0.1 * W()), H() - 46, "Score", 0, 1, 0);

    // Comes after the apples are drawn and before the lives are, so the frame that completes a set
    // shows 50 apples and already the new life.
    GrantAppleLife();

    SetDrawScale(0.4f);
    DrawGlowText(1, Trunc(0.9 * W()), H() - 12, std::to_string(std::max(0, Lives)), 2, 1, 0);
    SetDrawScale(0.25f);
    DrawGlowText(0, Trunc(0.9 * W()), H() - 46, "Lives", 2, 1, 0);
}

void DrawLetterWords() {
    ResetDrawState();
    SelectFont(1, 3);
    // Each word is drawn twice in one place, dim in full and then bright with the missing letters
    // blanked. FROZEN follows the smashed count modulo 6, so 8 smashed lights two letters and the
    // sixth of a round clears the word.
    const int top = H() - 40;
    SetDrawColour(200, 80, 80, 0.4f);
    DrawTextAt(Trunc(0.65 * W()), top, "FROZEN", 1, 0);
    DrawTextAt(Trunc(0.35 * W()), top, "CREDIT", 1, 0);
    SetDrawColour(80, 200, 200, 0.75f);
    DrawTextAt(Trunc(0.65 * W()), top, RevealFirst("FROZEN", LevelCounters[CountSmashed] % 6), 1,
               0);
    DrawTextAt(Trunc(0.35 * W()), top, RevealBits("CREDIT", LetterBits), 1, 0);
}

void DrawBossBar() {
    // UpdateCamera clears BossSeen every frame, so the bar stays up only while the boss keeps
    // being seen.
    if (BossSeen != 1) return;
    ResetDrawState();
    SetDrawColour(255, 255, 255, 0.4f);
    platform::DrawRect(398, static_cast<float>(H() - 58), static_cast<float>(W() - 796), 48);
    SetDrawColour(0, 0, 0, 0.4f);
    platform::DrawRect(400, static_cast<float>(H() - 56), static_cast<float>(W() - 800), 44);
    const int h = BossHealth;
    SetDrawColour(120, static_cast<float>(20 * h), 0, 0.6f);
    if (BossHealthFlash > 0) {
        BossHealthFlash -= 1;
        if (Now() % 600 < 300) {
            SetDrawColour(120, 0, 0, 0.6f);
        } else {
            SetDrawColour(0, 120, 0, 0.6f);
        }
    }
    // Runs after the colour is chosen, so a change of health starts to flash on the next frame,
    // alternating red and green for 90 frames.
    if (h != BossHealthShown) {
        BossHealthShown = h;
        BossHealthFlash = 90;
    }
    // The bar is full at health LevelNumber + 4, and one step remains at health 0. On a screen
    // 1280 wide, level 1 has steps of 480 / 6 = 80: health 5 fills all 480.
    const int step = (W() - 800) / (LevelNumber + 5);
    platform::DrawRect(400, static_cast<float>(H() - 56), static_cast<float>(step * (h + 1)), 44);
    SetDrawColour(255, 255, 255, 0.8f);
    SetDrawScale(0.4f);
    DrawGlowText(0, W() / 2, H() - 22, EnemyName(BossKind), 1, 1, 0);
    ResetDrawState();
}

void DrawBanner() {
    if (BannerTimer <= 0) return;
    BannerTimer -= BannerStyle == 0 ? 1.0f : 0.5f;
    // The text slides in from above and out again: p is -9 at timer 179, 15 from 155 down to 25,
    // then falls. A hat's banner lasts 180 frames, a level's title 360 because it loses only half
    // a step a frame.
    int p = std::min(15, Trunc(80 - std::fabs(BannerTimer - 90)));
    if (LevelIntroTimer > 0) p = 15;
    if (BannerStyle == 0) {
        SetDrawScale(1);
        SetDrawColour(255, 180, 100, 1);
        DrawGlowText(1, W() / 2, 7 * p, BannerName, 1, 1, 0);
        SetDrawScale(0.5f);
        SetDrawColour(100, 180, 255, 1);
        DrawGlowText(1, W() / 2, 13 * p, BannerText, 1, 1, 0);
        ResetDrawState();
        return;
    }
    ResetDrawState();
    auto shadowed = [](int size, int y, const std::string& text, int r, int g, int b) {
        SelectFont(2, size);
        SetDrawColour(0, 0, 0, 0.7f);
        DrawTextAt(W() / 2 + 2, y + 2, text, 1, 1);
        SetDrawColour(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1);
        DrawTextAt(W() / 2, y, text, 1, 1);
    };
    shadowed(8, 7 * p, BannerName, 255, 255, 128);
    shadowed(6, 13 * p, BannerText, 128, 255, 255);
    ResetDrawState();
}

void DrawBigMessage() {
    if (BigMessageTimer <= 0) return;
    BigMessageTimer -= 1;
    const int p = std::clamp(Trunc(80 - std::fabs(BigMessageTimer - 90)), 0, 15);
    // Any p of 1 or more is fully opaque, so the message appears and vanishes at once: hidden
    // until the timer is down to 169, and again from 10.
    SetDrawColour(255, 255, 255, std::min(1.0f, 8.0f * p));
    SetDrawScale(0.5f);
    DrawGlowText(1, W() / 2, H() / 2 + 64, "Extra Life", 1, 1, ClockColourCycle(37));
    DrawGlowText(1, W() / 2, H() / 2 + 100, BigMessage, 1, 1, ClockColourCycle(37));
    ResetDrawState();
}

// One set of the curtain stripes, with x as the first set's left edge of stripe i.
template <typename Edge>
void DrawStripes(int t, Edge edge) {
    // The division may drop up to 15 pixels over 16 rows, so 18 rows are drawn to reach the bottom
    // edge.
    const int height = H() / 16, width = Trunc(0.75 * W());
    for (int i = 0; i < 18; ++i) {
        // Stripes rest at -64 (odd ones at 0), then slide left 16 pixels a frame as t falls.
        // Stripe 0 is just off the screen at t = 30, and each later even stripe leaves i frames
        // sooner.
        int x = std::min(-64, Trunc(16.0 * (t - 30 - i) - 0.75 * W()));
        if (i % 2 == 1) x += 64;
        platform::DrawRect(static_cast<float>(edge(x)), static_cast<float>(i * height),
                           static_cast<float>(width), static_cast<float>(height));
    }
}

}  // namespace

// Keeps the last characters only: 7 in width 2 gives "07", but 123 gives "23".
std::string ZeroPadded(int value, int width) {
    std::string text = std::string(static_cast<size_t>(width), '0') + std::to_string(value);
    return text.substr(text.size() - static_cast<size_t>(width));
}

std::string RevealFirst(const std::string& text, int n) {
    std::string shown = text;
    for (size_t i = static_cast<size_t>(std::max(0, n)); i < shown.size(); ++i) shown[i] = ' ';
    return shown;
}

// Bit 0 is the first letter: bits 5 on "CREDIT" leave C and E. Letters from index 31 on are
// blanked without shifting that far.
std::string RevealBits(const std::string& text, int bits) {
    std::string shown = text;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (i >= 31 || ((bits >> i) & 1) == 0) shown[i] = ' ';
    }
    return shown;
}

void DrawCurtainsFirst(int t) {
    DrawStripes(t, [](int x) { return x; });
}

// Mirrors the first set: x = -64 puts the left edge at half the width plus 64, and as x falls the
// stripes leave to the right.
void DrawCurtainsSecond(int t) {
    DrawStripes(t, [](int x) { return Trunc(0.5 * W()) - x; });
}

int ClockColourCycle(int step) { return (Now() / 180) * step + 2; }

// Closes a sixteenth of the gap per call, from 0 toward 1600 by 100 first. The snap within 3 ends
// an approach that would otherwise keep slowing down.
float EaseShownScore(float shown, int score) {
    shown -= (shown - static_cast<float>(score)) / 16;
    if (std::fabs(shown - static_cast<float>(score)) < 3) shown = static_cast<float>(score);
    return shown;
}

// Apples beyond 50 are kept, so 53 leaves 3. One call gives at most one life.
void GrantAppleLife() {
    if (Apples < ApplesForLife) return;
    Apples -= ApplesForLife;
    GainExtraLife("Got 50 Apples", 0.3f);
}

// DrawCounters has to precede DrawBigMessage for an apple life to start its message in the same
// frame.
void DrawHud() {
    DrawProgressBar();
    DrawLevelIntroCurtains();
    RunLevelEnd();
    DrawBossBanner();
    DrawLivesChange();
    DrawCounters();
    DrawLetterWords();
    DrawBossBar();
    DrawBanner();
    DrawBigMessage();
    ResetDrawState();
}
