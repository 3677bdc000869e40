// Shared pieces of the audio suites: small WAV files written on the spot, a scratch folder
// made current for the test, and the audio modules back at their start-up state on the null
// layer with the virtual clock.
#pragma once
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/music_player.h"
#include "audio/sound_effects.h"
#include "engine/random_source.h"
#include "engine/settings.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "test_support.h"

inline void PutLe(std::vector<uint8_t>& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The bytes of a PCM WAV holding a 440 Hz tone of `frames` frames.
inline std::vector<uint8_t> WaveBytes(int frames, int rate = 22050, int bits = 16,
                                      int channels = 1) {
    std::vector<uint8_t> data;
    for (int i = 0; i < frames; ++i) {
        const double v = 0.5 * std::sin(2 * 3.14159265 * 440 * i / rate);
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                data.push_back(static_cast<uint8_t>(128 + std::lround(v * 127)));
            } else {
                PutLe(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))), 2);
            }
        }
    }
    std::vector<uint8_t> bytes;
    for (char c : std::string("RIFF")) bytes.push_back(static_cast<uint8_t>(c));
    PutLe(bytes, static_cast<uint32_t>(36 + data.size()), 4);
    for (char c : std::string("WAVEfmt ")) bytes.push_back(static_cast<uint8_t>(c));
    PutLe(bytes, 16, 4);
    PutLe(bytes, 1, 2);
    PutLe(bytes, static_cast<uint32_t>(channels), 2);
    PutLe(bytes, static_cast<uint32_t>(rate), 4);
    PutLe(bytes, static_cast<uint32_t>(rate * channels * bits / 8), 4);
    PutLe(bytes, static_cast<uint32_t>(channels * bits / 8), 2);
    PutLe(bytes, static_cast<uint32_t>(bits), 2);
    for (char c : std::string("data")) bytes.push_back(static_cast<uint8_t>(c));
    PutLe(bytes, static_cast<uint32_t>(data.size()), 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // An empty vector may hold no buffer at all, and fwrite must not be handed a null one.
    const bool ok =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// A tone of `ms` milliseconds at 22050 Hz.
inline bool WriteWave(const std::string& path, int ms) {
    return WriteBytes(path, WaveBytes(22050 * ms / 1000));
}

// A fresh folder, current for the life of the object.
struct ScratchFolder {
    std::string path, previous;
    explicit ScratchFolder(const std::string& tag) {
        char buffer[PATH_MAX];
        if (getcwd(buffer, sizeof buffer)) previous = buffer;
        path = MakeTempFolder(tag);
        if (!path.empty() && chdir(path.c_str()) != 0) path.clear();
    }
    ~ScratchFolder() {
        if (!previous.empty() && chdir(previous.c_str()) != 0) return;
        RemoveTree(path);
    }
};

// Every audio module at start-up, nothing loaded, the null layer recording, virtual time 0.
inline void ResetAudioWorld() {
    // The headless back end without video: no SDL, the virtual clock, the null audio layer.
    platform::Options options;
    options.backend = platform::Backend::HeadlessNoVideo;
    std::string error;
    platform::Init(options, error);
    platform::ResetAudio();
    ResetSettings();
    ResetSoundEffects();
    ResetMusicPlayer();
    ResetRandomSource();
    platform::UseVirtualClock(true);
    platform::SetVirtualTime(0);
    platform::RecordAudioCalls(true);
}

inline std::vector<platform::AudioCall> CallsOf(platform::AudioCallKind kind) {
    std::vector<platform::AudioCall> calls;
    for (const platform::AudioCall& call : platform::RecordedAudioCalls()) {
        if (call.kind == kind) calls.push_back(call);
    }
    return calls;
}
