// Audio costs on the game thread (PlaySfx with a warm ring, UpdateMusic on step and idle
// frames) and the mixer's load with 48 effects and the five music voices sounding at once.
//   audio_bench                       the game-thread figures (null audio layer)
//   ALSOFT_DRIVERS=wave ALSOFT_CONF=FILE audio_bench --benchmark_filter=MixerLoad
//                                     the mixer's share of one core on a real OpenAL device
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "allocation_counter.h"
#include "audio/music_player.h"
#include "audio/sound_effects.h"
#include "engine/random_source.h"
#include "engine/settings.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace {

// The built run tree's game folder, current, with the game's effects and music loaded.
void LoadGameSounds(bool headless) {
    if (headless) {
        platform::Options options;
        options.backend = platform::Backend::HeadlessNoVideo;
        std::string error;
        platform::Init(options, error);
    }
    platform::ChangeDir(std::string(GLOWHOP_RUN_TREE) + "/Files/284");
    ResetSettings();
    ResetSoundEffects();
    ResetMusicPlayer();
    LoadSoundEffects();
    LoadMusicFiles();
}

// state.range(0): 0 = the null layer, 1 = OpenAL Soft (set ALSOFT_DRIVERS=null for no sound).
void BM_PlaySfxWarmRing(benchmark::State& state) {
    LoadGameSounds(state.range(0) == 0);
    if (state.range(0) == 1 && !platform::OpenAudioDevice(nullptr)) {
        state.SkipWithError("no OpenAL device");
        return;
    }
    for (int i = 0; i < 2 * 236; ++i) PlaySfx(SfxHit, 1, 1, 0);  // every ring slot has a channel
    CountingAllocations = true;
    const long long before = Allocations;
    for (auto _ : state) PlaySfx(SfxHit, 1, 1, 0);
    state.counters["allocations"] = static_cast<double>(Allocations - before);
    platform::CloseAudio();
}
BENCHMARK(BM_PlaySfxWarmRing)->Arg(0)->Arg(1)->ArgName("openal");

void BM_PlaySfxVariedWarmRing(benchmark::State& state) {
    LoadGameSounds(true);
    for (int i = 0; i < 2 * 236; ++i) PlaySfxVaried(SfxJump, 1);
    CountingAllocations = true;
    const long long before = Allocations;
    for (auto _ : state) PlaySfxVaried(SfxJump, 1);
    state.counters["allocations"] = static_cast<double>(Allocations - before);
}
BENCHMARK(BM_PlaySfxVariedWarmRing);

// state.range(0): 1 = every frame takes a step, 0 = frames between steps.
// state.range(2): 1 = on OpenAL Soft rather than the null layer.
void BM_UpdateMusic(benchmark::State& state) {
    LoadGameSounds(true);
    if (state.range(2) == 1 && !platform::OpenAudioDevice(nullptr)) {
        state.SkipWithError("no OpenAL device");
        return;
    }
    platform::SetVirtualTime(0);
    StartSong(state.range(1) ? "BossBattle" : "Incidental_01", 4242, 105);
    int now = 0;
    for (int i = 0; i < 64 * 8; ++i) {  // settle into the tune
        now = NextStepTime + 1;
        platform::SetVirtualTime(now);
        UpdateMusic();
    }
    CountingAllocations = true;
    const long long before = Allocations;
    for (auto _ : state) {
        if (state.range(0)) {
            now = NextStepTime + 1;
            platform::SetVirtualTime(now);
        }
        UpdateMusic();
    }
    state.counters["allocations"] = static_cast<double>(Allocations - before);
    StopSong();
    platform::CloseAudio();
}
BENCHMARK(BM_UpdateMusic)
    ->ArgsProduct({{1, 0}, {0, 1}, {0, 1}})
    ->ArgNames({"stepFrame", "boss", "openal"});

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Five seconds of real time at 60 frames a second with 48 effects kept sounding and the boss
// tune playing: the process's CPU time over the wall time is the mixer's share of one core
// (the game thread here only sleeps and re-triggers).
void BM_MixerLoad(benchmark::State& state) {
    LoadGameSounds(false);
    if (!platform::OpenAudioDevice(nullptr)) {
        state.SkipWithError("no OpenAL device (try ALSOFT_DRIVERS=wave)");
        return;
    }
    LoadGameSounds(false);
    Settings[SettingSound] = Settings[SettingMusic] = Settings[SettingMaster] = 100;
    platform::ChannelHandle channels[48];
    for (platform::ChannelHandle& channel : channels) channel = platform::AllocateChannel();
    StartSong("BossBattle", 77, 105);
    double share = 0;
    for (auto _ : state) {
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = CpuSeconds();
        int sounding = 0;
        for (int frame = 0; frame < 300; ++frame) {
            sounding = 0;
            for (int i = 0; i < 48; ++i) {
                if (!platform::ChannelPlaying(channels[i])) {
                    platform::CueSound(SoundTable[PlayedSoundIds[i % 28]], channels[i]);
                    platform::SetChannelRate(channels[i], 0.8f + 0.01f * i);
                    platform::ResumeChannel(channels[i]);
                }
                sounding += platform::ChannelPlaying(channels[i]);
            }
            UpdateMusic();
            platform::SleepMs(16);
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        share = (CpuSeconds() - cpuStart) / wall;
        state.counters["effectsSounding"] = sounding;
    }
    state.counters["cpuShareOfOneCore"] = share;
    StopSong();
    platform::CloseAudio();
}
BENCHMARK(BM_MixerLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
