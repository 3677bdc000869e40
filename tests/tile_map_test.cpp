#include "world/tile_map.h"

#include <gtest/gtest.h>

#include "engine/display.h"

namespace {

// The code table of the tile map, one row per family of codes.
struct CodeRow {
    int first, last;
    int floorForObjects;  // FloorClass(code, 0)
    int floorForPlayer;   // FloorClass(code, 1) with nothing held
    int floorHoldingDown;
    int wall, ceiling;
};

constexpr CodeRow CodeTable[] = {
    {1, 2, 1, 1, 1, 0, 0},   {3, 4, 2, 2, 0, 0, 0},         {5, 6, 2, 2, 2, 1, 0},
    {7, 8, 2, 2, 2, 1, 1},   {11, 12, 1, 1, 1, 0, 0},       {13, 14, 2, 2, 0, 0, 0},
    {15, 16, 2, 2, 2, 1, 0}, {17, 18, 2, 2, 2, 1, 1},       {21, 40, 1, 1, 1, 1, 0},
    {41, 50, 1, 1, 1, 1, 1}, {12345, 12345, 1, 1, 1, 0, 0},
};

// Everything not in the table (springs, pickups, water, triggers, codes 9, 10, 19, 20, 51 up)
// is air to every question.
const CodeRow* RowOf(int code) {
    for (const CodeRow& row : CodeTable) {
        if (code >= row.first && code <= row.last) return &row;
    }
    return nullptr;
}

class TileMapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetDisplay();
        ResetTileMap();
    }
    void TearDown() override { ResetTileMap(); }
};

TEST_F(TileMapTest, CellQuestionsFollowTheCodeTableForEveryCode) {
    for (int code = -5; code <= 12400; ++code) {
        const CodeRow* row = RowOf(code);
        const CodeRow air{code, code, 0, 0, 0, 0, 0};
        const CodeRow& expected = row ? *row : air;
        SCOPED_TRACE(code);

        DownHeld = false;
        DropHatWorn = false;
        EXPECT_EQ(FloorClass(code, 0), expected.floorForObjects);
        EXPECT_EQ(FloorClass(code, 1), expected.floorForPlayer);
        EXPECT_EQ(IsWall(code, 0), expected.wall);
        EXPECT_EQ(IsWall(code, 1), expected.wall);
        EXPECT_EQ(IsCeiling(code), expected.ceiling);

        // Down lets the hero through rungs only; movers keep standing on them.
        DownHeld = true;
        EXPECT_EQ(FloorClass(code, 1), expected.floorHoldingDown);
        EXPECT_EQ(FloorClass(code, 0), expected.floorForObjects);

        // The drop hat with Down drops the hero through everything; without Down it does nothing.
        DropHatWorn = true;
        EXPECT_EQ(FloorClass(code, 1), 0);
        EXPECT_EQ(FloorClass(code, 0), expected.floorForObjects);
        DownHeld = false;
        EXPECT_EQ(FloorClass(code, 1), expected.floorForPlayer);
    }
}

TEST_F(TileMapTest, ResetEmptiesEveryLayerAndPlacesRowZeroForTheCanvas) {
    MapTiles[MapIndex(24, 999)] = 7;
    MapColours[MapIndex(0, 0)] = 5;
    MapPattern[MapIndex(3, 4)] = 9;
    MapShade[MapIndex(19, 500)] = 2;
    const struct { int height, top; } canvases[] = {{960, 64}, {900, 34}};
    for (const auto& canvas : canvases) {
        VirtualHeight = canvas.height;
        ResetTileMap();
        EXPECT_EQ(MapTop, canvas.top);
    }
    for (int i = 0; i < MapCells; ++i) {
        ASSERT_EQ(MapTiles[i] | MapColours[i] | MapPattern[i] | MapShade[i], 0) << i;
    }
    EXPECT_EQ(MapIndex(24, 999), MapCells - 1);
    EXPECT_EQ(MapIndex(1, 0), MapColumns);
}

}  // namespace
