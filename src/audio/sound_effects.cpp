/*
 * Loads numbered effects into a bank and plays them on a ring of channels, from the same channel
 * table that holds the music and chime slots. PlaySfxVaried adds a random pan and detune and
 * passes on to PlaySfx, which moves the ring cursor, limits its arguments and starts the sound. A
 * handle of 0 means empty throughout, for sounds and channels alike, and the play routines return
 * quietly on it. Volumes are read from Settings when a sound starts.
 */
#include "audio/sound_effects.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "engine/debug_log.h"
#include "engine/random_source.h"
#include "engine/settings.h"
#include "platform/files.h"
#include "platform/platform.h"

platform::SoundHandle SoundTable[SoundTableSize] = {};
platform::ChannelHandle AudioChannels[AudioChannelCount] = {};
int SfxChannelCursor = FirstSfxChannel;
platform::SoundHandle BadgeJingle = 0;

namespace {
// The product of the two volume settings as a gain (integer product, then divided). Formed in
// 64 bits: a hand-edited file may hold volumes whose product overflows an int.
float SettingsGain(int setting) {
    // Both settings are percentages: 50 and 80 give 4000, then 0.4.
    const int64_t product = static_cast<int64_t>(Settings[setting]) * Settings[SettingMaster];
    return static_cast<float>(product) / 100 / 100;
}
}  // namespace

void ResetSoundEffects() {
    for (platform::SoundHandle& sound : SoundTable) {
        platform::FreeSound(sound);
        sound = 0;
    }
    // Covers the whole table, so music channels and the chime stop here as well as the effects.
    for (int slot = 0; slot < AudioChannelCount; ++slot) ReleaseChannelSlot(slot);
    platform::FreeSound(BadgeJingle);
    BadgeJingle = 0;
    SfxChannelCursor = FirstSfxChannel;
}

bool SoundsWanted = true;

platform::SoundHandle LoadSoundFile(const std::string& folder, const std::string& name,
                                    bool reportMissing) {
    if (!SoundsWanted) return 0;
    const std::string path = folder + name;
    const platform::SoundHandle sound = platform::LoadSound(path, 0);
    if (sound == 0) {
        // An empty handle alone does not say why loading failed; a regular file at the path means
        // it was there but could not be decoded.
        if (platform::FileType(path) == platform::FileRegular) {
            LogLine("\tCould not read " + name);
        } else if (reportMissing) {
            LogMissingFile(name);
        }
    }
    return sound;
}

void LoadSoundEffects(const std::string& folder) {
    LogLine("Loading Sound effects");
    if (!platform::IsHeadless() && !platform::AudioDeviceOpen()) {
        LogLine("\tNo audio device could be opened: the game runs silent");
    }
    for (int n = 1; n <= 200; ++n) {
        char name[16];
        // Zero-padded to three digits: 7 becomes "007.wav".
        std::snprintf(name, sizeof name, "%03d.wav", n);
        const std::string path = folder + name;
        if (platform::FileType(path) != platform::FileRegular) {
            // Numbers the game never plays may be absent; one it plays is missed.
            if (std::find(std::begin(PlayedSoundIds), std::end(PlayedSoundIds), n) !=
                std::end(PlayedSoundIds)) {
                LogMissingFile(name);
            }
            continue;
        }
        LogLine("\tSFX(" + std::to_string(n) + ")");
        // A reload replaces the bank; the old sounds go first so nothing is held twice.
        platform::FreeSound(SoundTable[n]);
        SoundTable[n] = LoadSoundFile(folder, name);
    }
    LogLine("Sounds loaded");
    LogLine("");
}

void LoadBadgeJingle(const std::string& folder) {
    platform::FreeSound(BadgeJingle);
    BadgeJingle = LoadSoundFile(folder, "badgeget.wav");
}

void PlayStartupChime() {
    // Channel 0 asks for a new channel instead of reusing one, and the handle returned is kept in
    // the chime's slot, outside the ring, so no effect can cut it off.
    AudioChannels[ChimeChannel] = platform::CueSound(BadgeJingle, 0);
    const platform::ChannelHandle channel = AudioChannels[ChimeChannel];
    if (channel == 0) return;
    platform::SetChannelVolume(channel, SettingsGain(SettingSound));
    platform::ResumeChannel(channel);
}

void PlaySfx(int id, float rate, float volume, float pan) {
    // Muted, unknown and unloaded effects return before the cursor moves, so they use up no slot
    // of the ring.
    if (Settings[SettingSound] <= 0) return;
    if (id < 1 || id >= SoundTableSize || SoundTable[id] == 0) return;
    // Moved before use, so the first effect after a reset takes slot 21, and slot 20 comes into
    // use after 255.
    SfxChannelCursor += 1;
    if (SfxChannelCursor > LastSfxChannel) SfxChannelCursor = FirstSfxChannel;

    // Each test is written so that not-a-number takes the replacement too.
    if (!(volume >= 0)) volume = 0;
    if (!(volume <= 1)) volume = 1;
    if (!(rate >= 0.25f)) rate = 0.25f;
    if (!(rate <= 4)) rate = 4;
    if (!(pan >= -1)) pan = -1;
    if (!(pan <= 1)) pan = 1;

    platform::ChannelHandle& slot = AudioChannels[SfxChannelCursor];
    // The oldest effect is cut when the ring comes round to it still playing.
    if (slot != 0 && platform::ChannelPlaying(slot)) ReleaseChannelSlot(SfxChannelCursor);
    if (slot == 0) slot = platform::AllocateChannel();
    if (slot == 0) return;
    // Cued first and resumed last, so volume, pan and rate are set before anything is heard; a
    // reused channel would otherwise start with the values of its last effect.
    platform::CueSound(SoundTable[id], slot);
    platform::SetChannelVolume(slot, SettingsGain(SettingSound) * volume);
    platform::SetChannelPan(slot, pan);
    platform::SetChannelRate(slot, rate);
    platform::ResumeChannel(slot);
}

void PlaySfxVaried(int id, float rate) {
    // Both draws are made even when PlaySfx then plays nothing, so the random sequence does not
    // depend on volume or loaded files. Their order is part of that sequence.
    const double pan = RandomRange(-0.4, 0.4);
    const double detune = RandomRange(-0.001, 0.001);
    PlaySfx(id, static_cast<float>(rate + detune), 1, static_cast<float>(pan));
}

void ReleaseChannelSlot(int slot) {
    // An empty or out-of-range slot is ignored, so releasing twice does no harm.
    if (slot < 0 || slot >= AudioChannelCount || AudioChannels[slot] == 0) return;
    platform::StopChannel(AudioChannels[slot]);
    platform::ReleaseChannel(AudioChannels[slot]);
    AudioChannels[slot] = 0;
}
