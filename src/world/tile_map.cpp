/*
 * Stores the level layers and sorts tile codes into floors, walls and ceilings by number range.
 * Only floor answers for the player read shared state, the two flags below.
 */
#include "world/tile_map.h"

#include <algorithm>

#include "engine/display.h"

int MapTiles[MapCells];
int MapColours[MapCells];
int MapPattern[MapCells];
int MapShade[MapCells];
int MapTop = 64;
bool DownHeld = false;
bool DropHatWorn = false;

void ResetTileMap() {
    std::fill(std::begin(MapTiles), std::end(MapTiles), 0);
    std::fill(std::begin(MapColours), std::end(MapColours), 0);
    std::fill(std::begin(MapPattern), std::end(MapPattern), 0);
    std::fill(std::begin(MapShade), std::end(MapShade), 0);
    // A canvas 960 high gives 480 - 416 = 64, the value MapTop starts with.
    MapTop = VirtualHeight / 2 - 416;
    DownHeld = DropHatWorn = false;
}

int FloorClass(int code, int forPlayer) {
    int result = 0;
    if (code == 1 || code == 2 || code == 11 || code == 12 || code == TilePhantomFloor) result = 1;
    if (code == 3 || code == 4 || code == 13 || code == 14) {
        result = (forPlayer == 1 && DownHeld) ? 0 : 2;
    }
    if ((code >= 5 && code <= 8) || (code >= 15 && code <= 18)) result = 2;
    if (code >= 21 && code <= 50) result = 1;
    // Tested last so that it overrides even the solid tops found above, 5..8 and 15..18.
    if (forPlayer == 1 && DropHatWorn && DownHeld) result = 0;
    return result;
}

int IsWall(int code, int /*forPlayer*/) {
    return (code >= 5 && code <= 8) || (code >= 15 && code <= 18) || (code >= 21 && code <= 50);
}

int IsCeiling(int code) {
    return code == 7 || code == 8 || code == 17 || code == 18 || (code >= 41 && code <= 50);
}
