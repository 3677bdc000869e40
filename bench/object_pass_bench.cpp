// The object pass at the busiest moment of each level: the boss fight, with the boss landing and
// taking off, the minions and weapon pickups it shakes loose, the enemies in view, thrown weapons
// and the shards of six bursts (or eighteen, most of the table). The level is played up to the boss
// by a standing hero, then that one frame's table is restored and UpdateObjects timed again and
// again (CPU time of the thread,
// --no-video). Reports the median and the 99.9th percentile, the live objects, and the heap
// allocations made inside the timed passes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "allocation_counter.h"
#include "engine/random_source.h"
#include "game_bench_support.h"
#include "gameplay/object_pass.h"
#include "gameplay/object_slots.h"
#include "gameplay/object_spawn.h"
#include "world/level_builder.h"
#include "world/tile_map.h"

namespace {

const char* const ScriptPath = "/tmp/glowhop_object_pass_bench.txt";
constexpr int TimedPasses = 3000;

// Everything one pass reads and writes, to run the same frame again.
struct Snapshot {
    ObjectSlot slots[ObjectSlotCount];
    std::vector<int> tiles, colours;
    int32_t random;
    float cameraX, cameraTargetX;
    int bossCooldown, bossTier, bossSeenBefore;
    int lives, safeTimer;
};

void Take(Snapshot& shot) {
    std::memcpy(shot.slots, ObjectSlots, sizeof ObjectSlots);
    shot.tiles.assign(MapTiles, MapTiles + MapCells);
    shot.colours.assign(MapColours, MapColours + MapCells);
    shot.random = RandomState;
    shot.cameraX = CameraX;
    shot.cameraTargetX = CameraTargetX;
    shot.bossCooldown = BossCooldown;
    shot.bossTier = BossTier;
    shot.bossSeenBefore = BossSeenBefore;
    shot.lives = Lives;
    shot.safeTimer = SafeTimer;
}

void Restore(const Snapshot& shot) {
    std::memcpy(ObjectSlots, shot.slots, sizeof ObjectSlots);
    std::copy(shot.tiles.begin(), shot.tiles.end(), MapTiles);
    std::copy(shot.colours.begin(), shot.colours.end(), MapColours);
    RandomState = shot.random;
    CameraX = shot.cameraX;
    CameraTargetX = shot.cameraTargetX;
    BossCooldown = shot.bossCooldown;
    BossTier = shot.bossTier;
    BossSeenBefore = shot.bossSeenBefore;
    BossSeen = 0;
    Lives = shot.lives;
    SafeTimer = shot.safeTimer;
}

int FindBoss() {
    for (int s = 0; s < ObjectSlotCount; ++s) {
        if (ObjectSlots[s].Kind > 0 && ObjectSlots[s].State == StateBoss) return s;
    }
    return -1;
}

void ThrowAt(float x, float y, int kind, float vx) {
    const int s = AllocateSlot();
    if (s < 0) return;
    ObjectSlot& weapon = ObjectSlots[s];
    weapon = ObjectSlot{};
    weapon.Kind = static_cast<float>(kind);
    weapon.X = x;
    weapon.Y = y;
    weapon.VX = vx;
    weapon.Behaviour = kind == KindFlowerStar ? 0.0f : kind == KindIceGrass ? 3.0f : 1.0f;
    weapon.State = kind == KindFlowerStar ? StateNoAnimation : 0.0f;
    weapon.Fade = 1;
    weapon.Hits = 20;
    weapon.Colour = 6;
}

// range(0): difficulty, range(1): level, range(2): bursts of 48 shards (6 as in a fierce fight,
// 18 to fill most of the table).
void BM_BossFightObjectPass(benchmark::State& state) {
    SetUpGameBench(platform::Backend::HeadlessNoVideo, 1280, 960, 0, ScriptPath);
    static Snapshot shot;
    std::vector<double> passMs;
    passMs.reserve(TimedPasses);
    long long allocations = 0;
    int alive = 0;
    bool bossFound = false;
    for (auto _ : state) {
        state.PauseTiming();
        platform::FlushInput();
        Difficulty = static_cast<int>(state.range(0));
        StartGame(static_cast<int>(state.range(1)));
        // The hero stands a little short of the boss's trigger; the camera follows him there.
        PlayerX = static_cast<float>(64 * BossTriggerColumn - 400);
        PlayerY = -100;
        CameraX = CameraTargetX = PlayerX - 0.3f * VirtualWidth;
        for (int frame = 0; frame < 600; ++frame) {
            Lives = 5;
            SafeTimer = 300;
            RunGameFrame();
            FinishGameFrame(EndFrame(60, 0, 0));
        }
        const int boss = FindBoss();
        bossFound = boss >= 0;
        const float x = bossFound ? ObjectSlots[boss].X : PlayerX + 400;
        const float y = bossFound ? ObjectSlots[boss].Y : 500;
        const int bursts = static_cast<int>(state.range(2));
        for (int burst = 0; burst < bursts; ++burst) {
            BurstRing(x - 100 + 20 * burst, y, 24, 12, 4);
        }
        ThrowAt(x - 300, y - 40, KindFlowerStar, 13);
        ThrowAt(x - 250, y - 20, KindIceGrass, 4);
        ThrowAt(x - 200, y - 60, KindSphere, 9);
        // The hero close by, so the touch tests run their pictures.
        PlayerScreenX = static_cast<int>(x - CameraX - 150);
        PlayerScreenY = static_cast<int>(y);
        BossSeenBefore = 1;
        Take(shot);
        alive = LiveObjectCount();
        for (int pass = 0; pass < TimedPasses; ++pass) {
            Restore(shot);
            Allocations = 0;
            CountingAllocations = true;
            const double start = ThreadCpuMs();
            UpdateObjects();
            const double spent = ThreadCpuMs() - start;
            CountingAllocations = false;
            allocations += Allocations;
            passMs.push_back(spent);
        }
        state.ResumeTiming();
    }
    std::sort(passMs.begin(), passMs.end());
    state.counters["median_ms"] = passMs[passMs.size() / 2];
    state.counters["p999_ms"] = passMs[passMs.size() * 999 / 1000];
    state.counters["objects"] = alive;
    state.counters["boss"] = bossFound ? 1 : 0;
    state.counters["heap_allocations"] = static_cast<double>(allocations);
}

}  // namespace

BENCHMARK(BM_BossFightObjectPass)
    ->ArgsProduct({{0, 1, 2}, {1, 2, 3, 4}, {6, 18}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_MAIN();
