/*
 * Ranks one difficulty's games, draws them as a graph, rank rows and a details box, and thins out
 * the old ones. DrawLocalTable ranks first, because the graph's scale and the rows both come from
 * the ranking; it then settles on one selected game, from the mouse or from SelectionMark, and
 * hands it to DrawDetails. Erasing from ScoreList comes last, since the steps before it hold
 * indexes into that list. SelectionMark and GraphScroll carry the player's choice from one frame
 * to the next, and PreviewLevel borrows the level builder's roster for the cards and gives it
 * back.
 */
#include "scores/score_table.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/assets.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/frame.h"
#include "engine/random_source.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "world/enemy_table.h"
#include "world/level_builder.h"
#include "world/level_titles.h"

int SelectionMark = 0;
int GraphScroll = 0;
int RankList[RankSlots + 1];

namespace {

constexpr int FirstEnemySheet = 15;
constexpr int DotIcon = 7;
constexpr int RosterSlotsShown = 6;

// Right only while RankList's indexes still match ScoreList, so the pruning loop asks about a
// record before anything at or below its index has moved.
bool IsRanked(int index) {
    for (int slot = 1; slot <= RankSlots; ++slot) {
        if (RankList[slot] == index) return true;
    }
    return false;
}

bool Matches(const Scores& record, int difficulty, int level, int flags) {
    return record.Level == level && record.GameMode == difficulty && record.GameFlags == flags;
}

void Fill(float x, float y, float w, float h) { platform::DrawRect(x, y, w, h); }

// An enemy kind's picture (its first, stepped on by frameStep), untinted, centred at (x, y) at
// the current scale.
void DrawKind(int kind, int x, int y, int frameStep) {
    // Ten kinds to a sheet, ten frames to a kind: kind 14 is on sheet 16 from frame 30. A
    // frameStep above 9 would run into the next kind.
    DrawSprite(FirstEnemySheet + (kind - 1) / 10, static_cast<float>(x), static_cast<float>(y),
               ((kind - 1) * 10) % 100 + frameStep);
}

// The labels' font size: family 1 size 3, or smaller where two labels of a row would run into
// each other on a narrow panel (the fonts grow on small displays). One size for every row.
struct LabelPair {
    const char* left;
    const char* right;
};
// Tries sizes 3 and 2 and falls back to 1 without measuring. SelectFont must come before the
// measuring, because the widths are those of the selected font; it also stays selected, so callers
// select their own afterwards. The 8 is the least gap between the two labels.
int LabelFontSize(const LabelPair* pairs, int count, int room) {
    for (int size = 3; size > 1; --size) {
        SelectFont(1, size);
        bool fits = true;
        for (int i = 0; i < count; ++i) {
            fits = fits &&
                   platform::TextWidth(pairs[i].left) + platform::TextWidth(pairs[i].right) + 8 <=
                       room;
        }
        if (fits) return size;
    }
    return 1;
}

// A level's enemies and title as the card shows them. Choosing them re-seeds the shared
// generator and fills EnemyRoster, both of which play reads; the card only shows them, so both
// are put back as they were. Otherwise a game started after a card was drawn would play
// differently from its replay wherever no card was drawn (a verifier's empty store).
void PreviewLevel(int difficulty, int level, bool titleKnown, int* roster, std::string& title) {
    const int32_t randomState = RandomState;
    int rosterBefore[std::size(EnemyRoster)];
    std::copy(std::begin(EnemyRoster), std::end(EnemyRoster), rosterBefore);

    ChooseRoster(difficulty, level, 1);
    EnemyRoster[RosterSlotsShown] = 14;
    std::copy(EnemyRoster, EnemyRoster + RosterSlotsShown + 1, roster);
    // Fetched before the two restores below, so whatever it does to the generator or the roster is
    // undone as well.
    title = titleKnown ? LevelTitle(difficulty, level) : "? ? ?";

    std::copy(std::begin(rosterBefore), std::end(rosterBefore), EnemyRoster);
    RandomState = randomState;
}

// Draws the four stage cards, then the statistics and last the enlarged enemy under the mouse. The
// furthest stage of all matching games, reached, decides which titles are readable, while
// record.Best[1] colours the cards for this game alone.
void DrawDetails(const Scores& record, int a, int b, int difficulty, int reached) {
    const int H = VirtualHeight;
    SetDrawColour(255, 255, 255, 0.6f);
    Fill(static_cast<float>(a + 3), static_cast<float>(H - 848), static_cast<float>(b), 480);
    const int x0 = a + 9;
    int hoverKind = 0, hoverX = 0, hoverY = 0;
    for (int j = 1; j <= 4; ++j) {
        const int y = H - 846 + 64 * (j - 1);
        // Best[1] counts from 0 and j from 1: a game with Best[1] = 2 has cards 1 to 3 in blue and
        // card 4 in orange.
        const bool got = record.Best[1] >= j - 1;
        if (got) {
            SetDrawColour(0, 100, 200, 0.25f);
        } else {
            SetDrawColour(200, 100, 0, 0.25f);
        }
        Fill(static_cast<float>(a + 4), static_cast<float>(y), static_cast<float>(b - 2), 62);
        if (got) {
            SetDrawColour(0, 50, 80, 0.5f);
        } else {
            SetDrawColour(0, 0, 0, 0.5f);
        }
        Fill(static_cast<float>(a + 5), static_cast<float>(y + 1), static_cast<float>(b - 4), 18);

        int roster[RosterSlotsShown + 1];
        std::string title;
        PreviewLevel(difficulty, j, reached >= j - 1, roster, title);
        SelectFont(1, 3);
        SetDrawColour(0, 0, 0, 1);
        DrawTextAt(x0 + b / 2 + 1, y + 3, title, 1, 0);
        SetDrawColour(255, 255, 255, 1);
        DrawTextAt(x0 + b / 2, y + 2, title, 1, 0);

        for (int k = 0; k < RosterSlotsShown; ++k) {
            const int sx = x0 + static_cast<int>((k + 1.5) * 38), sy = y + 24;
            SetBlendKind(1);
            SetDrawColour(0, 0, 0, 0.5f);
            Fill(static_cast<float>(sx), static_cast<float>(sy), 34, 34);
            const int kind = roster[k + 1];
            // Best[11] to Best[14] hold one bit mask per stage, bit k standing for roster entry k
            // + 1. A Best[12] of 5 shows entries 1 and 3 on the second card. Skipping here also
            // keeps enemies not yet found from being enlarged and named.
            if (kind < 1 || ((record.Best[10 + j] >> k) & 1) == 0) continue;
            SetDrawScale(0.5f);
            DrawKind(kind, sx + 17, sy + 17, 0);
            ResetDrawState();
            if (MouseOver(sx, sy, 34, 34)) {
                hoverKind = kind;
                hoverX = sx - 64;
                hoverY = sy;
            }
        }
    }

    struct Row {
        const char* left;
        int64_t leftValue;
        const char* right;
        int64_t rightValue;
    };
    // The three hit counters are added as 64-bit numbers, because their sum can exceed 32 bits.
    const Row rows[] = {
        {"Total Score", record.Score, "Coins Collected", record.Best[2]},
        {"Objects Thrown", record.Best[4], "Hats Collected", record.Best[10]},
        {"Enemy Hit", int64_t{record.Best[5]} + record.Best[6] + record.Best[7],
         "'Credit' Collected", record.Best[8]},
        {"Lives Used", record.Best[20], "'Frozen' Collected", record.Best[3]},
    };
    LabelPair labels[4];
    for (int i = 0; i < 4; ++i) labels[i] = {rows[i].left, rows[i].right};
    // Left labels start at a + 9 and right ones end at a + b + 1, which leaves b - 8 between them.
    const int labelSize = LabelFontSize(labels, 4, b - 8);
    int y = H - 590;
    for (const Row& row : rows) {
        SelectFont(1, labelSize);
        SetDrawColour(0, 0, 0, 1);
        DrawTextAt(x0, y, row.left, 0, 0);
        DrawTextAt(a + b + 1, y, row.right, 2, 0);
        SelectFont(1, 1);
        SetDrawColour(80, 80, 0, 1);
        DrawTextAt(x0, y + 16, std::to_string(row.leftValue), 0, 0);
        DrawTextAt(a + b + 1, y + 16, std::to_string(row.rightValue), 2, 0);
        y += 48;
    }
    if (record.Best[21] > 0) {
        const int lastLabels = H - 590 + 3 * 48;
        SelectFont(1, 3);
        SetDrawColour(0, 0, 0, 1);
        DrawTextAt(x0 + b / 2, lastLabels + 32, "Continued", 1, 0);
        SelectFont(1, 1);
        SetDrawColour(80, 80, 0, 1);
        DrawTextAt(x0 + b / 2, lastLabels + 16 + 32, std::to_string(record.Best[21]), 1, 0);
    }

    if (hoverKind > 0) {
        SetDrawScale(2);
        SetDrawColour(0, 0, 0, 1);
        // 68 x 82 at scale 2.
        Fill(static_cast<float>(hoverX - 66), static_cast<float>(hoverY - 66), 68, 82);
        DrawKind(hoverKind, hoverX, hoverY, (Now() / 60) % 7);
        ResetDrawState();
        SelectFont(1, 3);
        SetDrawColour(255, 255, 255, 1);
        DrawTextAt(hoverX, hoverY + 78, EnemyName(hoverKind), 1, 1);
    }
    ResetDrawState();
}

// Score x 150 / best, formed in 128 bits (a file may hold any 64-bit score) and kept inside the
// graph: only a crafted file holds a negative score, which sits on the baseline.
int GraphHeight(int64_t score, int64_t best) {
    // The divisor must be at least 1, which RankRecords sees to. A score of 500 against a best of
    // 1000 gives 75, half the graph.
    const __int128 height = static_cast<__int128>(score) * 150 / best;
    return static_cast<int>(std::clamp<__int128>(height, 0, 150));
}

}  // namespace

// An insertion sort over the matching records in list order. The comparison is strict, so of two
// equal scores the one met first, the newer, keeps the higher row. A record that beats nothing
// when all 15 slots are full is left out.
int64_t RankRecords(int difficulty, int level, int flags) {
    for (int& slot : RankList) slot = -1;
    int64_t best = 0;
    for (size_t i = 0; i < ScoreList.size(); ++i) {
        const Scores& record = ScoreList[i];
        if (!Matches(record, difficulty, level, flags)) continue;
        best = std::max(best, record.Score);
        int empty = -1, lower = -1;
        // Walking down to slot 1 leaves in lower the best-placed slot with a smaller score and in
        // empty the first free one. With 500 and 300 ranked, a 400 gets lower = 2 and a 200 gets
        // empty = 3.
        for (int slot = RankSlots; slot >= 1; --slot) {
            if (RankList[slot] < 0) {
                empty = slot;
            } else if (ScoreList[static_cast<size_t>(RankList[slot])].Score < record.Score) {
                lower = slot;
            }
        }
        const int at = lower > 0 ? lower : empty;
        if (at < 0) continue;
        // Shifted from the bottom up, so no index is overwritten before it is copied; the one in
        // slot 15 drops out.
        for (int slot = RankSlots; slot > at; --slot) RankList[slot] = RankList[slot - 1];
        RankList[at] = static_cast<int>(i);
    }
    // Never 0, because GraphHeight divides by it.
    return best == 0 ? 1 : best;
}

int DrawLocalTable(int a, int b, int difficulty, int level, int flags, bool shown) {
    // Ranking runs even when the panel is hidden, so RankList is refreshed; drawing, mouse and
    // pruning are then skipped.
    const int64_t best = RankRecords(difficulty, level, flags);
    if (!shown) return 0;
    const int H = VirtualHeight, W = VirtualWidth;
    const bool held = platform::MouseDown(1);
    int selected = -1;  // index into ScoreList
    int reached = 0;

    ResetDrawState();
    SetDrawColour(0, 0, 0, 0.6f);
    Fill(static_cast<float>(a + 7), static_cast<float>(H - 585), static_cast<float>(b + 2), 575);
    SetDrawColour(0, 0, 80, 1);
    platform::DrawLine(static_cast<float>(a + 7), static_cast<float>(H - 160),
                       static_cast<float>(a + b + 9), static_cast<float>(H - 160));

    // The history graph, newest game at the right.
    int number = 0;
    bool havePrevious = false;
    int previousX = 0, previousY = 0, selectedColumn = -1000000;
    for (size_t i = 0; i < ScoreList.size(); ++i) {
        const Scores& record = ScoreList[i];
        if (!Matches(record, difficulty, level, flags)) continue;
        // Counted before the test for columns left of the panel, so number ends as the count of
        // all matching games, which the pruning at the end starts from.
        ++number;
        reached = std::max(reached, record.Best[1]);
        // The newest stands at W - 24 and each older game 24 further left; GraphScroll pushes the
        // whole row right. With a scroll of 48 the third newest stands at W - 24.
        const int x = W + GraphScroll - 24 - 24 * (number - 1);
        if (x <= a + 1) continue;
        const int v = GraphHeight(record.Score, best);
        const int y = (H - 10) - v;
        SetBlendKind(1);
        SetDrawColour(static_cast<float>(255 - v), 255, 80, 1);
        DrawBudgetedCorner(PointerIcons, x - 8, y - 8, DotIcon, 1);
        if (havePrevious) {
            SetDrawColour(255, static_cast<float>(80 + v), 80, 1);
            platform::DrawLine(static_cast<float>(previousX), static_cast<float>(previousY),
                               static_cast<float>(x), static_cast<float>(y));
        }
        SetDrawColour(0, 0, 0, 0.3f);
        platform::DrawLine(static_cast<float>(x - 9), static_cast<float>(H - 160),
                           static_cast<float>(x - 9), static_cast<float>(H - 11));
        havePrevious = true;
        previousX = x;
        previousY = y;

        // The stored choice applies only while nothing is selected, and a hovered column replaces
        // it, so the mouse wins whichever comes first.
        if (selected < 0 && number == SelectionMark) {
            selected = static_cast<int>(i);
            selectedColumn = x;
        }
        if (MouseOver(x - 9, H - 160, 19, 150)) {
            selected = static_cast<int>(i);
            selectedColumn = x;
            if (held) SelectionMark = number;
        }
    }
    if (MouseOver(W - b - 32, H - 160, 64, 150))
        GraphScroll = std::min(GraphScrollMost, GraphScroll + 8);
    if (MouseOver(W - 32, H - 160, 62, 150)) GraphScroll = std::max(0, GraphScroll - 8);

    // The best games, rows 1 to 10.
    if (SelectionMark == SelectBestRow) SelectionMark = 1001;
    int selectedRow = 0;
    for (int row = 1; row <= RankRowsShown; ++row) {
        if (RankList[row] < 0) continue;
        const Scores& record = ScoreList[static_cast<size_t>(RankList[row])];
        const int y = H - 364 + 20 * (row - 1);
        if (SelectionMark == 1000 + row && selected < 0) {
            selected = RankList[row];
            selectedRow = row;
        }
        if (MouseOver(a + 7, y, b + 2, 20)) {
            selected = RankList[row];
            selectedRow = row;
            if (held) SelectionMark = 1000 + row;
        }
        SelectFont(1, 3);
        SetDrawColour(180, 220, 255, 1);
        DrawTextAt(a + 17, y + 10, std::to_string(record.Best[2]), 0, 1);
        // Padded and cut to the last 12 digits: 4500 shows as 000000004500.
        const std::string digits = "000000000000" + std::to_string(record.Score);
        DrawTextAt(a + b - 7, y + 10, digits.substr(digits.size() - 12), 2, 1);
    }
    SetDrawColour(255, 255, 255, 0.3f);
    if (selectedRow > 0) {
        Fill(static_cast<float>(a + 7), static_cast<float>(H - 364 + 20 * (selectedRow - 1)),
             static_cast<float>(b + 2), 20);
    } else if (selected >= 0 && selectedColumn > -1000000) {
        Fill(static_cast<float>(selectedColumn - 9), static_cast<float>(H - 160), 19, 150);
    }

    if (selected >= 0) {
        DrawDetails(ScoreList[static_cast<size_t>(selected)], a, b, difficulty, reached);
    }
    ResetDrawState();

    // Old games of this difficulty that are not among its best make room. Walking back from the
    // oldest, an erased record moves only those already passed.
    for (size_t i = ScoreList.size(); i-- > 0;) {
        if (!Matches(ScoreList[i], difficulty, level, flags)) continue;
        // Here number counts back from the oldest: with 60 matching games, positions 60 to 51 are
        // erased unless ranked.
        if (number > HistoryKept && !IsRanked(static_cast<int>(i))) {
            ScoreList.erase(ScoreList.begin() + static_cast<std::ptrdiff_t>(i));
        }
        --number;
    }
    return reached;
}
