// The sound-effect bank, the channel table it shares with the music player, and the one
// routine through which every effect is played.
#pragma once
#include <string>

#include "platform/audio.h"

constexpr int SoundTableSize = 201;  // effects 1 to 200; entry 0 stays empty
constexpr int AudioChannelCount = 260;
constexpr int FirstMusicChannel = 0, LastMusicChannel = 19;
constexpr int FirstSfxChannel = 20, LastSfxChannel = 255;
constexpr int ChimeChannel = 256;

// The effects the game plays, by the event that plays them.
constexpr int SfxJump = 1;
constexpr int SfxLand = 2;
constexpr int SfxAirJump = 3;
constexpr int SfxHit = 4;
constexpr int SfxWeaponPickup = 5;
constexpr int SfxThrow = 6;
constexpr int SfxCapture = 7;
constexpr int SfxBump = 8;
constexpr int SfxLetter = 10;
constexpr int SfxApple = 11;
constexpr int SfxCrumble = 12;
constexpr int SfxLifeLost = 13;
constexpr int SfxIceHit = 17;
constexpr int SfxSquash = 19;
constexpr int SfxDrip = 20;
constexpr int SfxSpring = 22;
constexpr int SfxHatOn = 23;
constexpr int SfxExtraLife = 24;
constexpr int SfxLoadingBlip = 27;
constexpr int SfxLevelBuilt = 28;
constexpr int SfxLevelEnd = 29;
constexpr int SfxHatKept = 32;
constexpr int SfxHatOff = 33;
constexpr int SfxTally = 35;
constexpr int SfxBossHit = 36;
constexpr int SfxBurst = 37;
constexpr int SfxPound = 38;
constexpr int SfxMenu = 98;
constexpr int PlayedSoundIds[] = {1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 17, 19,
                                  20, 22, 23, 24, 27, 28, 29, 32, 33, 35, 36, 37, 38, 98};
static_assert(sizeof(PlayedSoundIds) / sizeof(PlayedSoundIds[0]) == 28,
              "every effect the game plays is listed once");

extern platform::SoundHandle SoundTable[SoundTableSize];
extern platform::ChannelHandle AudioChannels[AudioChannelCount];
extern int SfxChannelCursor;  // the ring slot of the most recent effect
extern platform::SoundHandle BadgeJingle;

// Empty bank, no channels, the cursor at 20 (sounds already loaded are freed).
void ResetSoundEffects();

// False when nothing is to be heard (a verification): every sound then loads as an empty handle,
// at once and without a log line. Play never depends on a sound being there: an effect's random
// draws come before its handle is looked at.
extern bool SoundsWanted;

// Loads the WAV `name` from `folder`. A missing file gives an empty handle and, when
// `reportMissing`, the detail line "Could not find NAME" (once per name); a file that is there but
// cannot be decoded gets the detail line "Could not read NAME".
platform::SoundHandle LoadSoundFile(const std::string& folder, const std::string& name,
                                    bool reportMissing = true);
// Loads "NNN.wav" for n = 1 to 200 from `folder` (a path ending in "/"; empty: the current
// folder), with its log lines.
void LoadSoundEffects(const std::string& folder = std::string());
// Loads "badgeget.wav" from `folder`.
void LoadBadgeJingle(const std::string& folder = std::string());
// Cues the chime on a channel of its own and starts it at the effect volume.
void PlayStartupChime();

void PlaySfx(int id, float rate, float volume, float pan);
void PlaySfxVaried(int id, float rate);

// Stops the channel in slot `slot` of AudioChannels, gives it back and clears the slot.
void ReleaseChannelSlot(int slot);
