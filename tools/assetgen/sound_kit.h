// The synthesis kit every generated sound is made with: a float buffer, oscillators that stay
// below the Nyquist limit, noise, envelopes, simple filters and a finishing pass that leaves no
// clicks, no DC and a chosen peak.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace art {

constexpr int SoundRate = 44100;

struct Sound {
    std::vector<float> samples;  // mono, -1..1
};

Sound MakeSound(float seconds);
inline float SecondsOf(const Sound& sound) {
    return static_cast<float>(sound.samples.size()) / SoundRate;
}

// A small deterministic noise source (each sound seeds its own).
struct Noise {
    uint32_t state = 1;
    float White();  // -1..1
};

// Phase accumulating oscillator: call Next with the frequency of each sample.
enum class Wave { Sine, Triangle, Square, Saw, Pulse25 };
struct Oscillator {
    double phase = 0;  // 0..1
    float Next(Wave wave, float frequency);
};

// A sum of harmonics with given amplitudes, at `frequency`, skipping those above `limitHz`.
struct Additive {
    std::vector<double> phases;
    float Next(const std::vector<float>& amplitudes, float frequency, float limitHz);
};

// State-variable filter (Chamberlin, oversampled twice for stability at high cutoffs).
struct Filter {
    float low = 0, band = 0;
    float Lowpass(float in, float cutoffHz, float resonance = 0.7f);
    float Bandpass(float in, float cutoffHz, float resonance = 0.7f);
    float Highpass(float in, float cutoffHz, float resonance = 0.7f);

  private:
    float high = 0;
    void Run(float in, float cutoffHz, float resonance);
};

// Envelope shapes over time t in seconds.
float Exponential(float t, float timeConstant);                // 1 at 0, e^-t/T
float AttackDecay(float t, float attack, float timeConstant);  // linear rise, exp fall
float Lerp(float a, float b, float t);
float ExpSweep(float from, float to, float t);  // from..to along t 0..1, even in pitch

// Semitones above or below a frequency.
float Semitones(float frequency, float semitones);

// Adds `source` into `target` from `at` seconds, scaled.
void MixInto(Sound& target, const Sound& source, float at, float gain = 1);
// Soft saturation for a little grit (keeps -1..1).
float Saturate(float x, float drive);

// Removes DC (two passes of a 20 Hz high-pass), fades the first `fadeInMs` and last `fadeOutMs`
// to zero, and scales the peak to `peakDb` dBFS.
void Finish(Sound& sound, float peakDb = -3, float fadeInMs = 2, float fadeOutMs = 8);

// 16-bit mono PCM with a LIST/INFO chunk that says the file was generated.
bool SaveSound(const std::string& path, const Sound& sound);

}  // namespace art
