/*
 * Keeps a table of decoded sounds and a table of channels that play them, and mirrors both into
 * OpenAL while a context is open. Handles are table indexes from 1, with 0 meaning none, and they
 * stay valid when the device is closed or replaced. A sound is loaded, cued on a channel and then
 * resumed; without a device the same calls still work and playing time is reckoned from the clock.
 * Opening a context uploads the sounds already loaded, and closing it drops the OpenAL objects but
 * keeps the tables. Calls can also be recorded, with or without a device.
 */
#include "platform/audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#ifdef __EMSCRIPTEN__
// The browser's OpenAL (over Web Audio) has no extension header and no loopback device; the
// loopback code below asks for the extension first, finds it missing and says so. These are the
// ALC_SOFT_loopback names it is written with.
using LPALCLOOPBACKOPENDEVICESOFT = ALCdevice* (*)(const ALCchar*);
using LPALCRENDERSAMPLESSOFT = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
constexpr ALCint ALC_FORMAT_CHANNELS_SOFT = 0x1990, ALC_FORMAT_TYPE_SOFT = 0x1991,
                 ALC_STEREO_SOFT = 0x1501, ALC_SHORT_SOFT = 0x1402;
#else
#include <AL/alext.h>
#endif

#include <cmath>
#include <cstdio>

#include "platform/clock.h"
#include "platform/platform.h"

namespace platform {

namespace {

// The samples stay here after the upload, so that a context opened later can be given the sound
// again. buffer is 0 while OpenAL holds no copy.
struct SoundEntry {
    bool used = false;
    WaveData wave;
    int lengthMs = 0;
    ALuint buffer = 0;
};

// The source outlives ReleaseChannel and is reused by the next owner of the slot; only CloseAudio
// deletes it. resumed says that the channel was started and not stopped since, not that it is
// still sounding, which ChannelPlaying works out.
struct ChannelEntry {
    bool allocated = false;
    ALuint source = 0;
    SoundHandle sound = 0;
    bool resumed = false;
    int startMs = 0;
    float rate = 1;
};

ALCdevice* device = nullptr;
ALCcontext* context = nullptr;
bool loopback = false;
LPALCRENDERSAMPLESSOFT renderSamples = nullptr;

// Entry 0 of both tables is never handed out, so a handle of 0 can mean "none" or "failed".
SoundEntry sounds[MaxSounds + 1];
ChannelEntry channels[MaxChannels + 1];

bool recording = false;
std::vector<AudioCall> recorded;

// Refuse absurd files rather than read them whole.
constexpr long MaxWaveBytes = 64L * 1024 * 1024;

// The channel and sound functions call this whether or not a device is open, and the setters pass
// the value after clamping, so a recording shows what was applied rather than what was asked.
void Record(AudioCallKind kind, int channel, int sound, float value) {
    if (recording) recorded.push_back(AudioCall{kind, channel, sound, value});
}

bool ValidSound(SoundHandle sound) { return sound > 0 && sound <= MaxSounds && sounds[sound].used; }

bool ValidChannel(ChannelHandle channel) {
    return channel > 0 && channel <= MaxChannels && channels[channel].allocated;
}

std::vector<std::string> SplitDeviceList(const ALCchar* list) {
    std::vector<std::string> names;
    if (!list) return names;
    // A run of strings, each ended by a NUL, the whole ended by a second NUL.
    while (*list) {
        std::string name(list);
        names.push_back(name);
        list += name.size() + 1;
    }
    return names;
}

// Without a context this does nothing; CreateContext comes back for every used sound. A failed
// upload leaves buffer at 0 while the entry stays loaded, so the sound keeps its handle and
// length.
void UploadSound(SoundEntry& entry) {
    if (!context || entry.buffer != 0) return;
    alGenBuffers(1, &entry.buffer);
    if (alGetError() != AL_NO_ERROR) {
        entry.buffer = 0;
        return;
    }
    const ALenum format = entry.wave.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(entry.buffer, format, entry.wave.samples.data(),
                 static_cast<ALsizei>(entry.wave.samples.size() * sizeof(int16_t)),
                 entry.wave.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &entry.buffer);
        entry.buffer = 0;
    }
}

// The OpenAL source behind a channel, made on first use: sources are only created as the
// channel table asks for them.
ALuint SourceOf(ChannelEntry& channel) {
    if (!context) return 0;
    if (channel.source == 0) {
        alGenSources(1, &channel.source);
        if (alGetError() != AL_NO_ERROR) {
            channel.source = 0;
            return 0;
        }
        // Pan is a position on the unit circle around the listener, so distance must not
        // change the loudness.
        alSourcei(channel.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(channel.source, AL_ROLLOFF_FACTOR, 0);
        alSource3f(channel.source, AL_POSITION, 0, 0, -1);
    }
    return channel.source;
}

// Undoes the volume, rate and pan a previous owner of the channel may have left on the source. A
// source of 0, as SourceOf returns without a context, is let through as nothing to do.
void SetSourceDefaults(ALuint source) {
    if (source == 0) return;
    alSourcef(source, AL_GAIN, 1);
    alSourcef(source, AL_PITCH, 1);
    alSource3f(source, AL_POSITION, 0, 0, -1);
}

// Needs device to be open. On failure it closes the device as well, through CloseAudio, so callers
// have only to report the error.
bool CreateContext(const ALCint* extraAttributes) {
    ALCint attributes[16];
    int n = 0;
    // OpenAL Soft gives 256 sources unless asked: ask for the whole channel table.
    attributes[n++] = ALC_MONO_SOURCES;
    attributes[n++] = MaxChannels + 4;
    attributes[n++] = ALC_STEREO_SOURCES;
    attributes[n++] = 4;
    // The extra list is name and value pairs ended by 0. The loopback format's three pairs take n
    // from 4 to 10, and the bound of 14 leaves room for the closing 0.
    for (int i = 0; extraAttributes && extraAttributes[i] != 0 && n < 14; ++i) {
        attributes[n++] = extraAttributes[i];
    }
    attributes[n] = 0;
    context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        CloseAudio();
        return false;
    }
    alDistanceModel(AL_NONE);
    // Sounds loaded before this context existed, or under an earlier one, have no buffer yet.
    for (int i = 1; i <= MaxSounds; ++i) {
        if (sounds[i].used) UploadSound(sounds[i]);
    }
    return true;
}

// Wave files are little-endian, so the lowest byte comes first whatever the machine's own order.
// The caller must have checked that four bytes are there. The top byte is widened to unsigned
// before the shift, since a value from 128 up would not fit a signed int.
uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (static_cast<uint32_t>(bytes[at + 3]) << 24);
}
uint16_t ReadU16(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

std::vector<std::string> AudioDriverNames() {
    if (IsHeadless()) return {};
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT")) {
        return SplitDeviceList(alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER));
    }
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT")) {
        return SplitDeviceList(alcGetString(nullptr, ALC_DEVICE_SPECIFIER));
    }
    // An OpenAL that cannot list its devices (the browser's) still names its one device.
    const char* only = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    if (only && *only) return {only};
    return {};
}

bool OpenALAvailable() {
    if (IsHeadless()) return false;
    // An open device is answer enough; otherwise the default device is opened briefly as a test
    // and closed again.
    if (device) return true;
    ALCdevice* probe = alcOpenDevice(nullptr);
    if (!probe) return false;
    alcCloseDevice(probe);
    return true;
}

bool SelectAudioDevice(int index) {
    if (IsHeadless()) return false;
    std::vector<std::string> names = AudioDriverNames();
    // An index outside the list gives a null name, which OpenAL takes as its default device. The
    // pointer is into names, which lives until the open call has returned.
    const char* name =
        (index >= 0 && index < static_cast<int>(names.size())) ? names[index].c_str() : nullptr;
    return OpenAudioDevice(name);
}

// The old device is closed first, so if the new one fails to open none is left. Allocated channels
// and loaded sounds survive the change, but playback does not carry over.
bool OpenAudioDevice(const char* name) {
    CloseAudio();
    device = alcOpenDevice(name);
    if (!device) return false;
    return CreateContext(nullptr);
}

bool OpenLoopbackAudio(int sampleRate, std::string& error) {
    CloseAudio();
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "OpenAL has no loopback device (ALC_SOFT_loopback)";
        return false;
    }
    // These are extension functions, so they are looked up at run time rather than linked.
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !renderSamples) {
        error = "OpenAL's loopback functions are missing";
        return false;
    }
    device = openLoopback(nullptr);
    if (!device) {
        error = "cannot open OpenAL's loopback device";
        return false;
    }
    // Set before CreateContext, whose failure path runs CloseAudio and clears it again.
    loopback = true;
    const ALCint format[] = {ALC_FORMAT_CHANNELS_SOFT,
                             ALC_STEREO_SOFT,
                             ALC_FORMAT_TYPE_SOFT,
                             ALC_SHORT_SOFT,
                             ALC_FREQUENCY,
                             sampleRate,
                             0};
    if (!CreateContext(format)) {
        error = "cannot render 16-bit stereo at " + std::to_string(sampleRate) + " Hz";
        return false;
    }
    return true;
}

// frames must have room for two samples per frame, left and right: 100 frames fill 200 values.
// Without a loopback device the caller gets silence instead of an untouched buffer.
void RenderAudio(int16_t* frames, int frameCount) {
    if (!loopback || !device || !renderSamples) {
        for (int i = 0; i < frameCount * 2; ++i) frames[i] = 0;
        return;
    }
    renderSamples(device, frames, frameCount);
}

void CloseAudio() {
    if (context) {
        // Sources go before buffers, because OpenAL refuses to delete a buffer that is still
        // attached to a source.
        for (int i = 1; i <= MaxChannels; ++i) {
            if (channels[i].source == 0) continue;
            alSourceStop(channels[i].source);
            alSourcei(channels[i].source, AL_BUFFER, 0);
            alDeleteSources(1, &channels[i].source);
            channels[i].source = 0;
        }
        for (int i = 1; i <= MaxSounds; ++i) {
            if (sounds[i].buffer == 0) continue;
            alDeleteBuffers(1, &sounds[i].buffer);
            sounds[i].buffer = 0;
        }
    }
    // A context should not be current when it is destroyed, and a device cannot be closed while it
    // still has contexts; hence the order of these three steps.
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
    context = nullptr;
    device = nullptr;
    loopback = false;
    // Whatever was playing stopped with the device.
    for (int i = 1; i <= MaxChannels; ++i) channels[i].resumed = false;
}

bool AudioDeviceOpen() { return context != nullptr; }

// Walks the chunks after the 12-byte header, skipping those it doesn't know, and returns at the
// first data chunk. Accepted is plain PCM, 8 or 16 bits, mono or stereo, at 1000 to 192000 Hz; the
// result is always 16-bit. On any failure wave is left empty.
bool ParseWave(const std::vector<uint8_t>& bytes, WaveData& wave) {
    wave = WaveData();
    if (bytes.size() < 12 || ReadU32(bytes, 0) != 0x46464952u /* RIFF */ ||
        ReadU32(bytes, 8) != 0x45564157u /* WAVE */) {
        return false;
    }
    int format = 0, channelCount = 0, bits = 0;
    long rate = 0;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t id = ReadU32(bytes, at);
        const uint32_t size = ReadU32(bytes, at + 4);
        const size_t body = at + 8;
        // A chunk running past the end is damage, not a short read to play in part.
        if (size > bytes.size() - body) return false;
        if (id == 0x20746d66u /* "fmt " */) {
            if (size < 16) return false;
            format = ReadU16(bytes, body);
            channelCount = ReadU16(bytes, body + 2);
            rate = static_cast<long>(ReadU32(bytes, body + 4));
            bits = ReadU16(bytes, body + 14);
            // WAVE_FORMAT_EXTENSIBLE: the real format is the first two bytes of the sub-format.
            if (format == 0xFFFE && size >= 26) format = ReadU16(bytes, body + 24);
            haveFormat = true;
        } else if (id == 0x61746164u /* "data" */) {
            // The format chunk has to come first, since the samples cannot be read without it.
            if (!haveFormat || format != 1 || (channelCount != 1 && channelCount != 2) ||
                (bits != 8 && bits != 16) || rate < 1000 || rate > 192000) {
                return false;
            }
            const size_t frameBytes = static_cast<size_t>(channelCount) * (bits / 8);
            // Rounds down, so an incomplete last frame is dropped: 10 bytes of 16-bit stereo, at 4
            // bytes a frame, give 2 frames and 4 samples.
            const size_t frameCount = size / frameBytes;
            if (frameCount == 0) return false;
            wave.channels = channelCount;
            wave.sampleRate = static_cast<int>(rate);
            wave.samples.resize(frameCount * channelCount);
            for (size_t i = 0; i < wave.samples.size(); ++i) {
                if (bits == 8) {
                    // 8-bit wave samples are unsigned with silence at 128. Shifted and scaled, 0
                    // becomes -32768, 128 becomes 0 and 255 becomes 32512.
                    wave.samples[i] = static_cast<int16_t>((bytes[body + i] - 128) * 256);
                } else {
                    wave.samples[i] = static_cast<int16_t>(ReadU16(bytes, body + 2 * i));
                }
            }
            return true;
        }
        // Chunks start at even offsets, so one of odd size is followed by a padding byte that its
        // size leaves out: a size of 25 moves on by 26.
        at = body + size + (size & 1);
    }
    return false;
}

bool ReadWaveFile(const std::string& path, WaveData& wave) {
    wave = WaveData();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::vector<uint8_t> bytes;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    // A failed seek or ftell gives -1, which the size test below refuses along with empty and
    // oversized files. Every path after the open reaches the fclose.
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size > 0 && size <= MaxWaveBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok && ParseWave(bytes, wave);
}

// Takes the lowest free slot and returns its number, or 0 when the file can't be read or the table
// is full. A device isn't needed.
SoundHandle LoadSound(const std::string& path, int /*flags*/) {
    WaveData wave;
    if (!ReadWaveFile(path, wave)) return 0;
    for (int i = 1; i <= MaxSounds; ++i) {
        if (sounds[i].used) continue;
        SoundEntry& entry = sounds[i];
        entry.used = true;
        // Samples are counted over all channels, so 44100 stereo samples at 22050 Hz are 22050
        // frames, or 1000 ms. The wide type keeps frames * 1000 from overflowing, and the length
        // has to be taken before wave is moved away.
        const long long frames = static_cast<long long>(wave.samples.size()) / wave.channels;
        entry.lengthMs = static_cast<int>(frames * 1000 / wave.sampleRate);
        entry.wave = std::move(wave);
        UploadSound(entry);
        Record(AudioCallKind::Load, 0, i, 0);
        return i;
    }
    return 0;
}

void FreeSound(SoundHandle sound) {
    if (!ValidSound(sound)) return;
    Record(AudioCallKind::Free, 0, sound, 0);
    // Every channel that has the sound cued must let go of it first: OpenAL won't delete an
    // attached buffer, and the slot may soon hold another sound that the channel would then refer
    // to. The channels themselves stay allocated.
    for (int i = 1; i <= MaxChannels; ++i) {
        ChannelEntry& channel = channels[i];
        if (channel.sound != sound) continue;
        if (channel.source != 0) {
            alSourceStop(channel.source);
            alSourcei(channel.source, AL_BUFFER, 0);
        }
        channel.sound = 0;
        channel.resumed = false;
    }
    SoundEntry& entry = sounds[sound];
    if (entry.buffer != 0) alDeleteBuffers(1, &entry.buffer);
    entry = SoundEntry();
}

int SoundLengthMs(SoundHandle sound) { return ValidSound(sound) ? sounds[sound].lengthMs : 0; }

ChannelHandle AllocateChannel() {
    for (int i = 1; i <= MaxChannels; ++i) {
        ChannelEntry& channel = channels[i];
        if (channel.allocated) continue;
        channel.allocated = true;
        channel.sound = 0;
        channel.resumed = false;
        channel.rate = 1;
        // A reused slot may still have its old source with the last owner's settings. Without a
        // context SourceOf gives 0 and the source is made later, when a sound is cued.
        SetSourceDefaults(SourceOf(channel));
        Record(AudioCallKind::Allocate, i, 0, 0);
        return i;
    }
    return 0;
}

void ReleaseChannel(ChannelHandle handle) {
    if (!ValidChannel(handle)) return;
    Record(AudioCallKind::Release, handle, 0, 0);
    ChannelEntry& channel = channels[handle];
    if (channel.source != 0) {
        alSourceStop(channel.source);
        alSourcei(channel.source, AL_BUFFER, 0);
    }
    channel.allocated = false;
    channel.sound = 0;
    channel.resumed = false;
}

// A handle of 0 asks for a new channel, and the return value is the channel used, or 0 when none
// was free or the handle is not allocated. The sound is only attached here; ResumeChannel starts
// it. An unknown sound leaves the channel empty, though the recording keeps the number that was
// asked for.
ChannelHandle CueSound(SoundHandle sound, ChannelHandle handle) {
    if (handle == 0) handle = AllocateChannel();
    if (!ValidChannel(handle)) return 0;
    Record(AudioCallKind::Cue, handle, sound, 0);
    ChannelEntry& channel = channels[handle];
    channel.sound = ValidSound(sound) ? sound : 0;
    channel.resumed = false;
    const ALuint source = SourceOf(channel);
    if (source != 0) {
        // The source has to be stopped before its buffer is changed, as OpenAL refuses a new
        // buffer on one that is playing or paused.
        alSourceStop(source);
        alSourceRewind(source);
        const ALuint buffer = channel.sound ? sounds[channel.sound].buffer : 0;
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    }
    return handle;
}

void ResumeChannel(ChannelHandle handle) {
    if (!ValidChannel(handle)) return;
    Record(AudioCallKind::Resume, handle, channels[handle].sound, 0);
    ChannelEntry& channel = channels[handle];
    // With nothing cued the call is recorded but the channel is not marked as resumed, so it never
    // counts as playing.
    if (channel.sound == 0) return;
    channel.resumed = true;
    channel.startMs = NowMs();
    if (channel.source != 0) alSourcePlay(channel.source);
}

// The sound stays cued, so a later ResumeChannel plays it again from the start.
void StopChannel(ChannelHandle handle) {
    if (!ValidChannel(handle)) return;
    Record(AudioCallKind::Stop, handle, channels[handle].sound, 0);
    ChannelEntry& channel = channels[handle];
    channel.resumed = false;
    if (channel.source != 0) alSourceStop(channel.source);
}

bool ChannelPlaying(ChannelHandle handle) {
    if (!ValidChannel(handle)) return false;
    const ChannelEntry& channel = channels[handle];
    if (!channel.resumed || channel.sound == 0) return false;
    // With a source OpenAL knows the answer, including when the sound has run out by itself, which
    // resumed does not show.
    if (channel.source != 0) {
        ALint state = AL_STOPPED;
        alGetSourcei(channel.source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    // No device: the channel plays for as long as its sound would last at its rate.
    const double lasts = sounds[channel.sound].lengthMs / static_cast<double>(channel.rate);
    return ClockDiff(NowMs(), channel.startMs) < lasts;
}

void SetChannelVolume(ChannelHandle handle, float volume) {
    if (!ValidChannel(handle)) return;
    if (!(volume > 0)) volume = 0;  // not-a-number included
    if (volume > 1) volume = 1;
    Record(AudioCallKind::Volume, handle, channels[handle].sound, volume);
    if (channels[handle].source != 0) alSourcef(channels[handle].source, AL_GAIN, volume);
}

void SetChannelPan(ChannelHandle handle, float pan) {
    if (!ValidChannel(handle)) return;
    // Written as a negated comparison so that not-a-number is caught too and becomes -1.
    if (!(pan > -1)) pan = -1;
    if (pan > 1) pan = 1;
    Record(AudioCallKind::Pan, handle, channels[handle].sound, pan);
    const ALuint source = channels[handle].source;
    if (source == 0) return;
    // Maps -1..1 to a quarter turn either way from straight ahead: 0 gives (0, 0, -1) in front, 1
    // gives (1, 0, 0) at the right, and 0.5 about (0.71, 0, -0.71).
    const float angle = pan * 1.5707963f;
    alSource3f(source, AL_POSITION, std::sin(angle), 0, -std::cos(angle));
}

void SetChannelRate(ChannelHandle handle, float rate) {
    if (!ValidChannel(handle)) return;
    // OpenAL refuses a pitch of zero; keep the rate where the mixer still means something.
    if (!(rate > 1.0f / 64)) rate = 1.0f / 64;
    if (rate > 16) rate = 16;
    Record(AudioCallKind::Rate, handle, channels[handle].sound, rate);
    ChannelEntry& channel = channels[handle];
    // Kept in the table as well as on the source, because ChannelPlaying needs it when there is no
    // device.
    channel.rate = rate;
    if (channel.source != 0) alSourcef(channel.source, AL_PITCH, rate);
}

// Switching recording off keeps the calls made so far; only ClearRecordedAudioCalls and ResetAudio
// empty the list.
void RecordAudioCalls(bool on) { recording = on; }
const std::vector<AudioCall>& RecordedAudioCalls() { return recorded; }
void ClearRecordedAudioCalls() { recorded.clear(); }

void ResetAudio() {
    // Has to come first: the entries hold the only record of the OpenAL sources and buffers, and
    // overwriting them earlier would leave nothing to delete those by. Afterwards every handle
    // given out before is invalid.
    CloseAudio();
    for (int i = 1; i <= MaxChannels; ++i) channels[i] = ChannelEntry();
    for (int i = 1; i <= MaxSounds; ++i) sounds[i] = SoundEntry();
    recording = false;
    recorded.clear();
}

}  // namespace platform
