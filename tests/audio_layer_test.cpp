// The platform audio layer: WAV decoding, the null layer's channels on the virtual clock, and
// one run of the real layer on OpenAL Soft's null back end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "audio_test_support.h"
#include "platform/audio.h"

namespace {

std::vector<uint8_t> WithChunkBeforeData(std::vector<uint8_t> bytes) {
    // An odd-sized chunk between "fmt " and "data", padded to an even length as RIFF asks.
    const std::vector<uint8_t> chunk = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    bytes.insert(bytes.begin() + 36, chunk.begin(), chunk.end());
    return bytes;
}

TEST(AudioLayerTest, WaveFilesDecodeOrAreRefused) {
    std::vector<uint8_t> floatFormat = WaveBytes(100);
    floatFormat[20] = 3;
    std::vector<uint8_t> truncated = WaveBytes(100);
    truncated.resize(truncated.size() - 20);
    std::vector<uint8_t> noFormat = WaveBytes(100);
    noFormat[12] = 'x';  // "fmt " renamed: the data has no format before it
    std::vector<uint8_t> hugeSize = WaveBytes(100);
    hugeSize[40] = hugeSize[41] = hugeSize[42] = hugeSize[43] = 0xFF;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        int channels, rate;
        size_t samples;
    } cases[] = {
        {"16-bit mono", WaveBytes(100), true, 1, 22050, 100},
        {"8-bit mono", WaveBytes(100, 11025, 8), true, 1, 11025, 100},
        {"16-bit stereo", WaveBytes(50, 44100, 16, 2), true, 2, 44100, 100},
        {"chunk before data", WithChunkBeforeData(WaveBytes(100)), true, 1, 22050, 100},
        {"zero length", WaveBytes(0), false, 0, 0, 0},
        {"truncated data", truncated, false, 0, 0, 0},
        {"data size past the end", hugeSize, false, 0, 0, 0},
        {"float samples", floatFormat, false, 0, 0, 0},
        {"no format chunk", noFormat, false, 0, 0, 0},
        {"not RIFF", std::vector<uint8_t>{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
         false, 0, 0, 0},
        {"empty file", std::vector<uint8_t>{}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        platform::WaveData wave;
        EXPECT_EQ(platform::ParseWave(c.bytes, wave), c.ok) << c.what;
        EXPECT_EQ(wave.channels, c.channels) << c.what;
        EXPECT_EQ(wave.sampleRate, c.rate) << c.what;
        EXPECT_EQ(wave.samples.size(), c.samples) << c.what;
    }
    // 16-bit samples keep their values; 8-bit ones are centred on 128 and widened.
    platform::WaveData sixteen, eight;
    ASSERT_TRUE(platform::ParseWave(WaveBytes(100), sixteen));
    ASSERT_TRUE(platform::ParseWave(WaveBytes(100, 11025, 8), eight));
    EXPECT_NEAR(sixteen.samples[2], 0.5 * std::sin(2 * 3.14159265 * 440 * 2 / 22050) * 32767, 1);
    EXPECT_NEAR(eight.samples[2], 0.5 * std::sin(2 * 3.14159265 * 440 * 2 / 11025) * 32767, 300);
}

TEST(AudioLayerTest, NullChannelsPlayForTheirSoundsLengthAtTheirRate) {
    ScratchFolder folder("layer");
    ResetAudioWorld();
    ASSERT_TRUE(WriteWave("tone.wav", 400));
    const platform::SoundHandle sound = platform::LoadSound("tone.wav", 0);
    ASSERT_NE(sound, 0);
    EXPECT_EQ(platform::SoundLengthMs(sound), 400);
    EXPECT_EQ(platform::LoadSound("missing.wav", 0), 0);

    const platform::ChannelHandle channel = platform::CueSound(sound, 0);
    ASSERT_NE(channel, 0);
    EXPECT_FALSE(platform::ChannelPlaying(channel));  // cued paused
    platform::SetChannelRate(channel, 2);
    platform::ResumeChannel(channel);
    EXPECT_TRUE(platform::ChannelPlaying(channel));
    platform::SleepMs(199);
    EXPECT_TRUE(platform::ChannelPlaying(channel));
    platform::SleepMs(1);
    EXPECT_FALSE(platform::ChannelPlaying(channel));

    platform::CueSound(sound, channel);
    platform::ResumeChannel(channel);
    platform::StopChannel(channel);
    EXPECT_FALSE(platform::ChannelPlaying(channel));

    // Freeing a sound silences what plays it.
    platform::CueSound(sound, channel);
    platform::ResumeChannel(channel);
    platform::FreeSound(sound);
    EXPECT_FALSE(platform::ChannelPlaying(channel));
    platform::ResetAudio();
}

TEST(AudioLayerTest, ChannelsRunOutAtTheTableSizeAndComeBackWhenReleased) {
    ResetAudioWorld();
    std::vector<platform::ChannelHandle> channels;
    for (int i = 0; i < platform::MaxChannels; ++i) channels.push_back(platform::AllocateChannel());
    for (platform::ChannelHandle channel : channels) ASSERT_NE(channel, 0);
    EXPECT_EQ(platform::AllocateChannel(), 0);
    EXPECT_EQ(platform::CueSound(0, 0), 0);
    platform::ReleaseChannel(channels[17]);
    EXPECT_EQ(platform::AllocateChannel(), channels[17]);
    // Calls on channels that were never handed out do nothing.
    platform::ResumeChannel(9999);
    platform::StopChannel(-1);
    EXPECT_FALSE(platform::ChannelPlaying(0));
    platform::ResetAudio();
}

// OpenAL Soft with its null back end (ALSOFT_DRIVERS=null): the real layer opens a device,
// plays and stops a source.
TEST(AudioLayerTest, RealLayerOpensPlaysAndStopsOnOpenALSoft) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    ScratchFolder folder("openal");
    ResetAudioWorld();
    ASSERT_TRUE(WriteWave("tone.wav", 3000));
    // Loaded before the device opens: the sound is handed to OpenAL when it does.
    const platform::SoundHandle sound = platform::LoadSound("tone.wav", 0);
    ASSERT_NE(sound, 0);
    ASSERT_TRUE(platform::OpenAudioDevice(nullptr));
    EXPECT_TRUE(platform::AudioDeviceOpen());

    std::vector<platform::ChannelHandle> channels;
    for (int i = 0; i < 258; ++i) channels.push_back(platform::AllocateChannel());
    // More sources than OpenAL Soft gives unless the context asks: every one plays.
    for (platform::ChannelHandle channel : channels) {
        ASSERT_NE(channel, 0);
        platform::CueSound(sound, channel);
        platform::SetChannelVolume(channel, 0.1f);
        platform::SetChannelPan(channel, -0.5f);
        platform::SetChannelRate(channel, 1.5f);
        platform::ResumeChannel(channel);
    }
    for (platform::ChannelHandle channel : channels) {
        EXPECT_TRUE(platform::ChannelPlaying(channel)) << channel;
    }
    platform::StopChannel(channels[0]);
    EXPECT_FALSE(platform::ChannelPlaying(channels[0]));
    EXPECT_TRUE(platform::ChannelPlaying(channels[1]));
    platform::CloseAudio();
    EXPECT_FALSE(platform::AudioDeviceOpen());
    EXPECT_FALSE(platform::ChannelPlaying(channels[1]));
    platform::ResetAudio();
}

}  // namespace
