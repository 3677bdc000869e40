// Renders a tune through the music player and OpenAL Soft's loopback device into a WAV file,
// on the virtual clock, so a seed can be heard (or looked at) without running the game.
#pragma once
#include <string>

constexpr int PreviewSampleRate = 44100;

// Reads the music from GameDataFolder (decided first). False, with `error` filled, when the folder, the
// script, the mixer or the output file is missing.
bool RenderTunePreview(const std::string& tune, int seed, int tempo, int seconds,
                       const std::string& wavPath, std::string& error);
