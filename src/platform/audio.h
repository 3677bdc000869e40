// Audio: output devices, sounds loaded from WAV files and the channels that play them.
// With a device open the layer plays through OpenAL Soft; without one (headless runs, a machine
// without a sound card) every call still answers, nothing is heard, and a channel counts as
// playing for as long as its sound would last on the platform clock.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

using SoundHandle = int;    // 0 = no sound
using ChannelHandle = int;  // 0 = no channel

// Enough for every channel slot of the game's channel table.
constexpr int MaxChannels = 260;
// Live sounds at once: the effect bank, the chime and the music samples with room to spare.
constexpr int MaxSounds = 1024;

// Names of the output devices OpenAL Soft offers, in its order (empty when there are none,
// and always empty in headless runs).
std::vector<std::string> AudioDriverNames();
// Whether OpenAL can be used at all on this machine (a device can be opened).
bool OpenALAvailable();
// Makes device `index` of AudioDriverNames() the one used; false when it cannot be opened.
bool SelectAudioDevice(int index);
// Opens the named OpenAL device (nullptr: the default one) whatever the back end.
bool OpenAudioDevice(const char* name);
// Stops every channel and closes the device (sounds stay loaded and return with a device).
void CloseAudio();
// Whether sound is actually heard (a device or the loopback renderer is open).
bool AudioDeviceOpen();

// Opens OpenAL Soft's loopback device: nothing goes to a sound card; RenderAudio pulls exactly
// the frames asked for, as 16-bit interleaved stereo at `sampleRate`.
bool OpenLoopbackAudio(int sampleRate, std::string& error);
void RenderAudio(int16_t* frames, int frameCount);

// A decoded WAV file: 16-bit samples, interleaved when stereo.
struct WaveData {
    int channels = 0;
    int sampleRate = 0;
    std::vector<int16_t> samples;
};
// Reads PCM WAV (8 or 16 bit, mono or stereo, any rate). False for a missing, damaged, truncated
// or empty file: a chunk that claims more bytes than the file holds is damage, not a short sound
// to play in part, and zero channels, rate or bits are refused before anything is divided by them.
bool ReadWaveFile(const std::string& path, WaveData& wave);
bool ParseWave(const std::vector<uint8_t>& bytes, WaveData& wave);

// Loads a WAV file (flags: 0 = plain, no looping); 0 when it is missing or damaged.
SoundHandle LoadSound(const std::string& path, int flags);
void FreeSound(SoundHandle sound);     // stops the channels that play it
int SoundLengthMs(SoundHandle sound);  // at rate 1; 0 for no sound

ChannelHandle AllocateChannel();             // 0 when every channel is taken
void ReleaseChannel(ChannelHandle channel);  // stops it and gives it back
// Prepares `sound` on `channel`, paused at its start. Given no channel it allocates one and
// returns it; 0 when none could be had.
ChannelHandle CueSound(SoundHandle sound, ChannelHandle channel);
void ResumeChannel(ChannelHandle channel);
void StopChannel(ChannelHandle channel);
bool ChannelPlaying(ChannelHandle channel);
void SetChannelVolume(ChannelHandle channel, float volume);  // gain 0 to 1
void SetChannelPan(ChannelHandle channel, float pan);        // -1 left .. 1 right
void SetChannelRate(ChannelHandle channel, float rate);      // 1 = as recorded

// What the game asked of the layer, kept while recording is on (tests read it).
enum class AudioCallKind { Load, Free, Allocate, Release, Cue, Resume, Stop, Volume, Pan, Rate };
struct AudioCall {
    AudioCallKind kind;
    int channel;  // the channel concerned (0 if none)
    int sound;    // the sound concerned (0 if none)
    float value;  // volume, pan or rate
};
void RecordAudioCalls(bool on);
const std::vector<AudioCall>& RecordedAudioCalls();
void ClearRecordedAudioCalls();

// Releases every channel and sound and closes any device: the layer as at program start.
void ResetAudio();

}  // namespace platform
