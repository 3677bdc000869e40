// The local score table on the title screen's side panel: the games of one difficulty ranked by
// score, the recent ones as a scrollable line graph, and the details of the chosen game (how far
// it got, the hats it found, its statistics). Drawn and hit-tested afresh every frame.
#pragma once

#include "scores/score_store.h"

constexpr int RankSlots = 15;  // ranked; rows 1 to 10 are shown
constexpr int RankRowsShown = 10;
constexpr int HistoryKept = 50;  // a difficulty keeps its 50 newest games and its 15 best
constexpr int GraphScrollMost = 1000;
constexpr int SelectBestRow = -99;

// The choice that outlives frames: a history position n (1 the newest shown), 1000 + n for rank
// row n, -99 for rank row 1 (after loading), 0 nothing (after a game).
extern int SelectionMark;
// How far the graph is scrolled toward older games, 0 to 1000 pixels.
extern int GraphScroll;

// The ranking of the last call: slot n (1..15) holds an index into ScoreList, or -1.
extern int RankList[RankSlots + 1];

// Ranks the records of (difficulty, level, flags); when `shown`, draws the panel at left `a` of
// width `b` (graph, rank rows, the details box), reads the mouse, and drops from ScoreList the
// games of this difficulty older than the 50 newest and not among the 15 best. Returns, when
// shown, the furthest stage any of those games reached (0 when none).
int DrawLocalTable(int a, int b, int difficulty, int level, int flags, bool shown);

// The ranking alone: fills RankList; returns the best score (at least 1).
int64_t RankRecords(int difficulty, int level, int flags);
