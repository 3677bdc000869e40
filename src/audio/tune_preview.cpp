/*
 * Renders a tune to a 16-bit stereo WAV file without a sound card, by stepping a virtual clock
 * through 60 frames a second. Each step sets the time, lets the music player act on it, then pulls
 * that frame's samples from the loopback device and writes them. The header is written first, with
 * its sizes worked out from the length asked for, so the loop must produce exactly that many
 * samples. The clock, settings, sound table and music player are global state and are reset here
 * before the song starts.
 */
#include "audio/tune_preview.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "audio/music_player.h"
#include "audio/sound_effects.h"
#include "engine/folders.h"
#include "engine/settings.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

constexpr int FramesPerSecond = 60;

// Lowest byte first, as WAV needs on any machine: 44100 is stored as 68, 172, 0, 0.
void PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
void PutU16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// A 16-bit stereo PCM header for `dataBytes` of samples.
void WaveHeader(uint8_t header[44], uint32_t dataBytes) {
    // The dots hold the place of the size written just below; the loop stops at 16 to leave out
    // the closing zero.
    const uint8_t tags[] = "RIFF....WAVEfmt ";
    for (int i = 0; i < 16; ++i) header[i] = tags[i];
    // The size leaves out the first 8 bytes of the 44-byte header, hence 36 plus the samples.
    PutU32(header + 4, 36 + dataBytes);
    PutU32(header + 16, 16);
    PutU16(header + 20, 1);
    PutU16(header + 22, 2);
    PutU32(header + 24, PreviewSampleRate);
    // One stereo frame is 2 channels of 2 bytes, so 4 bytes, giving 176400 bytes a second.
    PutU32(header + 28, PreviewSampleRate * 4);
    PutU16(header + 32, 4);
    PutU16(header + 34, 16);
    header[36] = 'd';
    header[37] = 'a';
    header[38] = 't';
    header[39] = 'a';
    PutU32(header + 40, dataBytes);
}

}  // namespace

bool RenderTunePreview(const std::string& tune, int seed, int tempo, int seconds,
                       const std::string& wavPath, std::string& error) {
    if (!platform::ChangeDir(GameDataFolder)) {
        error = "cannot enter the game data folder " + GameDataFolder;
        return false;
    }
    if (platform::FileType("music/" + tune + ".ini") != platform::FileRegular) {
        error = "no music script music/" + tune + ".ini in " + GameDataFolder;
        return false;
    }
    // The clock is set to 0 before the song starts, so that the song begins at the time of the
    // first frame.
    platform::UseVirtualClock(true);
    platform::SetVirtualTime(0);
    if (!platform::OpenLoopbackAudio(PreviewSampleRate, error)) return false;

    // What a player at full volume hears.
    ResetSettings();
    Settings[SettingMaster] = 100;
    Settings[SettingMusic] = 100;
    ResetSoundEffects();
    ResetMusicPlayer();
    LoadMusicFiles();
    StartSong(tune, seed, tempo);
    // StartSong's outcome is read from this flag. From here on every early return has to close the
    // audio device opened above.
    if (!MusicPlaying) {
        error = "the tune " + tune + " did not start";
        platform::CloseAudio();
        return false;
    }

    FILE* file = std::fopen(wavPath.c_str(), "wb");
    if (!file) {
        error = "cannot write " + wavPath;
        platform::CloseAudio();
        return false;
    }
    const long long totalFrames = static_cast<long long>(seconds) * FramesPerSecond;
    // Ten seconds give 1764000 bytes; the product is formed in 64 bits before it is narrowed to
    // the header's field.
    const uint32_t dataBytes =
        static_cast<uint32_t>(static_cast<long long>(seconds) * PreviewSampleRate * 4);
    uint8_t header[44];
    WaveHeader(header, dataBytes);
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;

    // A frame is 44100 / 60 = 735 sample pairs; the extra pair leaves room for rounding if the
    // rates stop dividing evenly.
    std::vector<int16_t> block(2 * (PreviewSampleRate / FramesPerSecond + 1));
    long long rendered = 0;
    for (long long frame = 0; frame < totalFrames && ok; ++frame) {
        platform::SetVirtualTime(static_cast<int>(frame * 1000 / FramesPerSecond));
        // Runs before the samples are drawn, so that what it starts is heard within this frame.
        UpdateMusic();
        // Exactly the samples of this frame, so the file is as long as asked.
        const long long until = (frame + 1) * PreviewSampleRate / FramesPerSecond;
        const int count = static_cast<int>(until - rendered);
        platform::RenderAudio(block.data(), count);
        ok = std::fwrite(block.data(), sizeof(int16_t), 2 * static_cast<size_t>(count), file) ==
             2 * static_cast<size_t>(count);
        rendered = until;
    }
    // The close comes first in the expression so that it runs even after a failed write; it can
    // itself fail while flushing buffered data.
    ok = (std::fclose(file) == 0) && ok;
    StopSong();
    platform::CloseAudio();
    if (!ok) error = "cannot write " + wavPath;
    return ok;
}
