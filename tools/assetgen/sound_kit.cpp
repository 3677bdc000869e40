#include "sound_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace art {

namespace {
constexpr double Pi = 3.14159265358979323846;

// PolyBLEP: the correction that rounds a step of a naive wave so it does not alias.
double Blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

void PutU32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}
void PutTag(std::vector<uint8_t>& bytes, const char* tag) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(tag[i]));
}
}  // namespace

Sound MakeSound(float seconds) {
    Sound sound;
    sound.samples.assign(static_cast<size_t>(seconds * SoundRate), 0.0f);
    return sound;
}

float Noise::White() {
    // xorshift32
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
}

float Oscillator::Next(Wave wave, float frequency) {
    const double dt = std::min(0.49, std::max(0.0, static_cast<double>(frequency) / SoundRate));
    const double t = phase;
    double value = 0;
    switch (wave) {
        case Wave::Sine: value = std::sin(2 * Pi * t); break;
        case Wave::Triangle: value = t < 0.5 ? 4 * t - 1 : 3 - 4 * t; break;
        case Wave::Saw: value = 2 * t - 1 - Blep(t, dt); break;
        case Wave::Square:
        case Wave::Pulse25: {
            const double width = wave == Wave::Square ? 0.5 : 0.25;
            value = (t < width ? 1 : -1) + Blep(t, dt) - Blep(std::fmod(t + 1 - width, 1.0), dt);
            if (wave == Wave::Pulse25) value += 0.5;  // centre the narrow pulse
            break;
        }
    }
    phase += dt;
    if (phase >= 1) phase -= 1;
    return static_cast<float>(value);
}

float Additive::Next(const std::vector<float>& amplitudes, float frequency, float limitHz) {
    if (phases.size() < amplitudes.size()) phases.resize(amplitudes.size(), 0.0);
    double sum = 0;
    for (size_t k = 0; k < amplitudes.size(); ++k) {
        const double f = frequency * static_cast<double>(k + 1);
        if (f < limitHz && amplitudes[k] != 0) sum += amplitudes[k] * std::sin(2 * Pi * phases[k]);
        phases[k] += f / SoundRate;
        phases[k] -= std::floor(phases[k]);
    }
    return static_cast<float>(sum);
}

void Filter::Run(float in, float cutoffHz, float resonance) {
    const float f = 2 * static_cast<float>(std::sin(Pi * std::min(cutoffHz, SoundRate * 0.24f) /
                                                    (2.0 * SoundRate)));
    const float damping = 1.0f / std::max(0.5f, resonance);
    for (int pass = 0; pass < 2; ++pass) {
        low += f * band;
        high = in - low - damping * band;
        band += f * high;
    }
}
float Filter::Lowpass(float in, float cutoffHz, float resonance) {
    Run(in, cutoffHz, resonance);
    return low;
}
float Filter::Bandpass(float in, float cutoffHz, float resonance) {
    Run(in, cutoffHz, resonance);
    return band;
}
float Filter::Highpass(float in, float cutoffHz, float resonance) {
    Run(in, cutoffHz, resonance);
    return high;
}

float Exponential(float t, float timeConstant) { return std::exp(-t / timeConstant); }
float AttackDecay(float t, float attack, float timeConstant) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / timeConstant);
}
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
float ExpSweep(float from, float to, float t) {
    t = std::min(1.0f, std::max(0.0f, t));
    return from * std::pow(to / from, t);
}
float Semitones(float frequency, float semitones) {
    return frequency * std::pow(2.0f, semitones / 12.0f);
}

void MixInto(Sound& target, const Sound& source, float at, float gain) {
    const size_t start = static_cast<size_t>(at * SoundRate);
    for (size_t i = 0; i < source.samples.size() && start + i < target.samples.size(); ++i) {
        target.samples[start + i] += gain * source.samples[i];
    }
}

float Saturate(float x, float drive) {
    return static_cast<float>(std::tanh(x * drive) / std::tanh(drive));
}

void Finish(Sound& sound, float peakDb, float fadeInMs, float fadeOutMs) {
    std::vector<float>& s = sound.samples;
    if (s.empty()) return;
    // Two one-pole high-passes at 20 Hz, forwards then backwards, so no phase smear stays.
    const float a = static_cast<float>(std::exp(-2 * Pi * 20.0 / SoundRate));
    for (int pass = 0; pass < 2; ++pass) {
        float previousIn = 0, previousOut = 0;
        for (size_t n = 0; n < s.size(); ++n) {
            const size_t i = pass == 0 ? n : s.size() - 1 - n;
            const float out = a * (previousOut + s[i] - previousIn);
            previousIn = s[i];
            previousOut = out;
            s[i] = out;
        }
    }
    const size_t fadeIn = std::min(s.size(), static_cast<size_t>(fadeInMs * SoundRate / 1000));
    const size_t fadeOut = std::min(s.size(), static_cast<size_t>(fadeOutMs * SoundRate / 1000));
    for (size_t i = 0; i < fadeIn; ++i) s[i] *= static_cast<float>(i) / fadeIn;
    for (size_t i = 0; i < fadeOut; ++i) {
        // Raised cosine: no corner at the end.
        const double x = static_cast<double>(i) / fadeOut;
        s[s.size() - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(Pi * x));
    }
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    if (peak <= 0) return;
    const float gain = std::pow(10.0f, peakDb / 20) / peak;
    for (float& v : s) v *= gain;
}

bool SaveSound(const std::string& path, const Sound& sound) {
    static const char Stamp[] = "generated by Glowhop assetgen; do not edit";
    std::vector<uint8_t> info;
    PutTag(info, "INFO");
    PutTag(info, "ISFT");
    const uint32_t stampSize = sizeof Stamp;  // with its NUL, an even size
    PutU32(info, stampSize);
    for (char c : Stamp) info.push_back(static_cast<uint8_t>(c));
    if (info.size() & 1) info.push_back(0);

    const uint32_t dataBytes = static_cast<uint32_t>(sound.samples.size() * 2);
    std::vector<uint8_t> bytes;
    PutTag(bytes, "RIFF");
    PutU32(bytes, static_cast<uint32_t>(4 + 24 + 8 + info.size() + 8 + dataBytes));
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    PutU32(bytes, 16);
    PutU16(bytes, 1);
    PutU16(bytes, 1);
    PutU32(bytes, SoundRate);
    PutU32(bytes, SoundRate * 2);
    PutU16(bytes, 2);
    PutU16(bytes, 16);
    PutTag(bytes, "LIST");
    PutU32(bytes, static_cast<uint32_t>(info.size()));
    bytes.insert(bytes.end(), info.begin(), info.end());
    PutTag(bytes, "data");
    PutU32(bytes, dataBytes);
    for (float v : sound.samples) {
        const float clamped = std::min(1.0f, std::max(-1.0f, v));
        PutU16(bytes, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32767))));
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return (std::fclose(file) == 0) && ok;
}

}  // namespace art
