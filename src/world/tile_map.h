// The level grid: 25 rows of 1000 cells, each a tile code and a palette colour, and the three
// questions every mover asks of a cell.
#pragma once

constexpr int MapRows = 25;
constexpr int MapColumns = 1000;
constexpr int MapCells = MapRows * MapColumns;
constexpr int CellSize = 64;

// Row-major: cell (row, column) is at row * MapColumns + column.
extern int MapTiles[MapCells];
extern int MapColours[MapCells];  // palette index 0..27
// Filled by the level builder but never read in play: a repeating pattern and the level shade.
extern int MapPattern[MapCells];
extern int MapShade[MapCells];
// Screen y of row 0: VirtualHeight / 2 - 416.
extern int MapTop;

inline int MapIndex(int row, int column) { return row * MapColumns + column; }

// Tile codes the builder and the passes name.
constexpr int TileEmpty = 0;
constexpr int TileGroundLine = 1;
constexpr int TilePlatform = 2;
constexpr int TileRung = 3;
constexpr int TilePillar = 5;
constexpr int TileSolid = 7;
constexpr int TileSpring = 9;
constexpr int TileEnemyTrigger = 100;  // + kind
constexpr int TileFlowerStar = 201;
constexpr int TileIceGrass = 202;
constexpr int TileSphere = 203;
constexpr int TileLetter = 222;  // 222..227: the letters of "CREDIT"
constexpr int TileWater = 248;
constexpr int TileApple = 250;
constexpr int TileBossTrigger = 3100;      // + kind, state 15
constexpr int TileGiantTrigger = 3200;     // + kind; 3300 and 3400 for the larger giants
constexpr int TileSlidingPlatform = 5000;  // + pieces (1..9)
constexpr int TileLiftPlatform = 5010;     // + pieces (1..9)
constexpr int TilePhantomFloor = 12345;    // a floor that exists only while a level is built

// The hero's side of the floor question (forPlayer 1), set by the player step before it asks:
// Down held lets the ladder rungs give way, and with the drop hat worn too, every floor does.
extern bool DownHeld;
extern bool DropHatWorn;

void ResetTileMap();  // every layer 0, MapTop from the current canvas, nothing held

// 0 nothing to stand on, 1 a thin floor, 2 a solid top. With forPlayer 1 the ladder rungs give
// way while Down is held, and everything does with hat 3 and Down.
int FloorClass(int code, int forPlayer);
int IsWall(int code, int forPlayer);
int IsCeiling(int code);
