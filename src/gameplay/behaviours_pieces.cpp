// Pieces: crumbled floor dropping out of the map, moving-platform pieces, and the shards of
// every burst.
#include <cmath>
#include <limits>

#include "engine/random_source.h"
#include "gameplay/behaviours.h"

void DropPiece(ObjectSlot& piece, const TileProbe&) { ApplyGravity(piece, 0.2f, 12); }

void SlidePiece(ObjectSlot& piece, const TileProbe&) {
    piece.X += PlatformEase(piece) * piece.VX;
    // The sign is set, not flipped, so a piece still outside its range on the next frame keeps
    // heading back in.
    if (piece.X < piece.RangeLow) piece.VX = std::fabs(piece.VX);
    if (piece.X > piece.RangeHigh) piece.VX = -std::fabs(piece.VX);
}

// Only the direction is settled here; unlike SlidePiece, this step does not change the position.
void LiftPiece(ObjectSlot& piece, const TileProbe&) {
    if (piece.Y < piece.RangeLow) piece.VY = std::fabs(piece.VY);
    if (piece.Y > piece.RangeHigh) piece.VY = -std::fabs(piece.VY);
}

void ShardStep(ObjectSlot& shard, const TileProbe& probe) {
    ApplyGravity(shard, static_cast<float>(RandomRange(0.05, 0.2)),
                 std::numeric_limits<float>::infinity());
    // The loss averages about 0.01 a frame, so a shard at Fade 1 lasts roughly a hundred frames
    // before its slot is freed.
    shard.Fade -= static_cast<float>(RandomRange(0, 0.02));
    if (shard.Fade < 0.01f) {
        shard.Kind = 0;
        return;
    }
    if (shard.Behaviour == BehaviourBouncingShard &&
        (LandOn(shard, probe.FloorA) || LandOn(shard, probe.FloorB))) {
        shard.VY = -3;
    }
}
