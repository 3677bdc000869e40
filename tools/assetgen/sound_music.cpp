#include "sound_music.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "sound_kit.h"

namespace art {

namespace {

constexpr float Pi = 3.1415926f;
float Time(size_t i) { return static_cast<float>(i) / SoundRate; }

// ---- Drums ----------------------------------------------------------------------------------

// What makes one kit sound unlike the others.
struct KitStyle {
    float kickFrom, kickTo, kickSweep, kickDecay, kickClick;
    float snareTone, snareNoiseHz, snareDecay, snareSnap;
    float hatBase, hatCutoff, hatClosedDecay, hatOpenDecay;
    float tomLow, tomHigh, tomDecay;
    float clapHz;
    float blipHz;
    Wave blipWave;
    float grit;   // saturation drive, 1 = clean
    int crushed;  // hold each sample this many times (a lo-fi kit), 1 = none
};

constexpr KitStyle Kits[4] = {
    // 1: soft and round, for calm levels.
    {120,   50,    0.06f, 0.22f, 0.25f, 190,  4500,    0.09f,      0.7f, 310, 8000,
     0.03f, 0.22f, 110,   165,   0.18f, 1100, 1046.5f, Wave::Sine, 1.0f, 1},
    // 2: punchy electronic, a clicky kick and a bright snare.
    {180,    48,   0.045f, 0.28f, 0.8f,  220,  6500, 0.12f,        1.0f, 360, 9500,
     0.025f, 0.3f, 98,     147,   0.22f, 1300, 1568, Wave::Square, 1.8f, 1},
    // 3: chip, everything through a coarse sample-and-hold.
    {160,   55,    0.05f, 0.18f, 0.5f,  240,  5000, 0.08f,         0.9f, 420, 7000,
     0.02f, 0.18f, 130,   196,   0.14f, 1500, 2093, Wave::Pulse25, 1.3f, 2},
    // 4: deep and dark, a long kick and a metallic top.
    {95,    40,    0.09f, 0.4f, 0.35f, 170, 3500, 0.15f,          0.6f, 280, 7500,
     0.04f, 0.35f, 82,    123,  0.28f, 900, 784,  Wave::Triangle, 1.5f, 1},
};

void Crush(Sound& sound, int hold) {
    if (hold <= 1) return;
    for (size_t i = 0; i < sound.samples.size(); ++i) {
        sound.samples[i] = sound.samples[i - i % hold];
    }
}

Sound Kick(const KitStyle& k) {
    Sound s = MakeSound(k.kickDecay * 3.5f);
    Oscillator body;
    Noise noise{101};
    Filter click;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        const float f = k.kickTo + (k.kickFrom - k.kickTo) * Exponential(t, k.kickSweep);
        const float v = body.Next(Wave::Sine, f) * AttackDecay(t, 0.001f, k.kickDecay);
        const float tick = click.Lowpass(noise.White(), 3000) * Exponential(t, 0.004f);
        s.samples[i] = Saturate(v + k.kickClick * tick, k.grit);
    }
    Crush(s, k.crushed);
    Finish(s, -9, 0.5f, 30);
    return s;
}

Sound Snare(const KitStyle& k) {
    Sound s = MakeSound(k.snareDecay * 4.0f);
    Oscillator tone, overtone;
    Noise noise{103};
    Filter rattle, snap;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        const float body =
            (tone.Next(Wave::Sine, k.snareTone * (1 + 0.4f * Exponential(t, 0.01f))) +
             0.5f * overtone.Next(Wave::Sine, k.snareTone * 1.7f)) *
            AttackDecay(t, 0.001f, 0.04f);
        const float n = noise.White();
        const float wires =
            rattle.Lowpass(n, k.snareNoiseHz) * AttackDecay(t, 0.001f, k.snareDecay);
        const float crack = snap.Highpass(n, 2000) * Exponential(t, 0.008f) * k.snareSnap;
        s.samples[i] = Saturate(0.6f * body + wires + crack, k.grit);
    }
    Crush(s, k.crushed);
    Finish(s, -9, 0.5f, 30);
    return s;
}

// Six detuned squares a metal plate would give, high-passed, over a little noise.
Sound Hat(const KitStyle& k, float decay, float peakDb) {
    const float ratios[6] = {1.0f, 1.342f, 1.738f, 2.091f, 2.523f, 3.0f};
    Sound s = MakeSound(std::max(0.08f, decay * 5));
    Oscillator metal[6];
    Noise noise{107};
    Filter high, higher, air;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        float v = 0;
        for (int m = 0; m < 6; ++m) v += metal[m].Next(Wave::Square, k.hatBase * ratios[m]);
        v = v / 6 + 0.35f * noise.White();
        // Two high-pass stages: a hat has nothing down where the kick and bass live.
        v = higher.Highpass(high.Highpass(v, k.hatCutoff, 1.0f), k.hatCutoff * 0.8f, 0.8f);
        v = air.Lowpass(v, 14000);
        s.samples[i] = v * AttackDecay(t, 0.0005f, decay);
    }
    Crush(s, k.crushed);
    Finish(s, peakDb, 0.3f, 20);
    return s;
}

Sound Tom(const KitStyle& k, float pitch) {
    Sound s = MakeSound(k.tomDecay * 4);
    Oscillator body;
    Noise noise{109};
    Filter skin;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        const float f = pitch * (1 + 0.6f * Exponential(t, 0.03f));
        const float v = body.Next(Wave::Sine, f) * AttackDecay(t, 0.001f, k.tomDecay);
        const float hit = skin.Bandpass(noise.White(), pitch * 4, 1.0f) * Exponential(t, 0.01f);
        s.samples[i] = Saturate(v + 0.5f * hit, k.grit);
    }
    Crush(s, k.crushed);
    Finish(s, -9, 0.5f, 40);
    return s;
}

// Three quick slaps of band-passed noise and a short tail: hands together.
Sound Clap(const KitStyle& k) {
    Sound s = MakeSound(0.35f);
    Noise noise{113};
    Filter band;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        float level = 0;
        for (int slap = 0; slap < 3; ++slap) {
            const float at = 0.011f * slap;
            if (t >= at) level = std::max(level, Exponential(t - at, 0.006f));
        }
        if (t > 0.033f) level = std::max(level, 0.5f * Exponential(t - 0.033f, 0.07f));
        s.samples[i] = band.Bandpass(noise.White(), k.clapHz, 1.4f) * level;
    }
    Crush(s, k.crushed);
    Finish(s, -10, 0.3f, 30);
    return s;
}

// A short pitched blip for the percussive accents.
Sound PercussionBlip(const KitStyle& k) {
    Sound s = MakeSound(0.12f);
    Oscillator tone;
    Filter soft;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        const float f = k.blipHz * (1 + 0.15f * Exponential(t, 0.008f));
        s.samples[i] =
            soft.Lowpass(tone.Next(k.blipWave, f), 5000) * AttackDecay(t, 0.001f, 0.025f);
    }
    Crush(s, k.crushed);
    Finish(s, -13, 0.5f, 20);
    return s;
}

// ---- Pitched samples ------------------------------------------------------------------------

enum class Shape { Saw, Square, Triangle, Pulse, Sine, Organ, Piano, Hollow };

// One sustained note at MusicPitchHz. Its timbre: a harmonic shape seen through a low-pass
// whose cutoff moves from `brightFrom` to `brightTo`, with detune, vibrato and breath.
struct ToneSpec {
    Shape shape;
    float brightFrom, brightTo, brightTime;  // cutoff Hz and the time it takes to settle
    float resonance;                         // extra level of harmonics near the cutoff
    float formantHz;                         // 0, or a fixed band of emphasis (vowel, brass)
    float detuneCents;                       // a second voice this far up, 0 = one voice
    float vibratoHz, vibratoDepth, vibratoDelay;
    float attack;
    float breath;   // level of filtered noise
    float limitHz;  // no harmonic above this (the sample is played several times faster)
    float peakDb;
};

float ShapeLevel(Shape shape, int k) {
    switch (shape) {
        case Shape::Saw: return 1.0f / k;
        case Shape::Square: return k % 2 ? 1.0f / k : 0;
        case Shape::Triangle: return k % 2 ? 1.0f / (k * k) : 0;
        case Shape::Pulse: return std::fabs(std::sin(Pi * k * 0.25f)) / k;
        case Shape::Sine: return k == 1 ? 1.0f : (k == 2 ? 0.08f : 0);
        case Shape::Organ: {
            const float bars[8] = {1, 0.8f, 0.5f, 0.55f, 0, 0.3f, 0, 0.25f};
            return k <= 8 ? bars[k - 1] : 0;
        }
        case Shape::Piano:
            return 1.0f / (k * std::sqrt(static_cast<float>(k))) * (k == 2 ? 1.6f : 1);
        case Shape::Hollow: return k % 2 ? 1.0f / k : 0.25f / k;
    }
    return 0;
}

Sound Tone(const ToneSpec& spec) {
    constexpr int Harmonics = 48;
    constexpr float Seconds = 2.0f;
    Sound s = MakeSound(Seconds);
    Additive voiceA, voiceB;
    std::vector<float> levels(Harmonics, 0.0f);
    Noise noise{211};
    Filter breathBand;
    const float detune = std::pow(2.0f, spec.detuneCents / 1200);
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        if (i % 32 == 0) {
            const float cutoff =
                spec.brightTo + (spec.brightFrom - spec.brightTo) * Exponential(t, spec.brightTime);
            for (int k = 1; k <= Harmonics; ++k) {
                const float f = MusicPitchHz * k;
                const float x = f / cutoff;
                float level = ShapeLevel(spec.shape, k) / std::sqrt(1 + x * x * x * x);
                level *= 1 + spec.resonance * std::exp(-(x - 1) * (x - 1) * 8);
                if (spec.formantHz > 0) {
                    const float y = (f - spec.formantHz) / (spec.formantHz * 0.35f);
                    level *= 0.5f + 1.5f * std::exp(-y * y);
                }
                levels[k - 1] = level;
            }
        }
        const float vibratoOn = std::min(1.0f, std::max(0.0f, (t - spec.vibratoDelay) / 0.3f));
        const float wobble =
            1 + spec.vibratoDepth * vibratoOn * std::sin(2 * Pi * spec.vibratoHz * t);
        const float f = MusicPitchHz * wobble;
        float v = voiceA.Next(levels, f, spec.limitHz);
        if (spec.detuneCents != 0) v = 0.6f * (v + voiceB.Next(levels, f * detune, spec.limitHz));
        if (spec.breath > 0) v += spec.breath * breathBand.Bandpass(noise.White(), 1800, 0.8f);
        s.samples[i] = v * std::min(1.0f, t / spec.attack);
    }
    Finish(s, spec.peakDb, 0, 120);
    return s;
}

// Bass: played from about a third of its speed to a little above it, so the full band is safe.
const ToneSpec BassSpecs[8] = {
    {Shape::Saw, 1800, 450, 0.15f, 0.5f, 0, 0, 0, 0, 0, 0.004f, 0, 9000, -9},    // round saw
    {Shape::Square, 2200, 600, 0.2f, 0.3f, 0, 0, 0, 0, 0, 0.004f, 0, 9000, -9},  // hollow
    {Shape::Piano, 2500, 700, 0.08f, 0, 0, 0, 0, 0, 0, 0.003f, 0, 9000, -9},     // plucked
    {Shape::Pulse, 2600, 800, 0.12f, 0.4f, 0, 0, 0, 0, 0, 0.004f, 0, 9000, -9},  // chip pulse
    {Shape::Triangle, 3000, 3000, 1, 0, 0, 0, 0, 0, 0, 0.006f, 0, 9000, -9},     // soft
    {Shape::Saw, 1100, 700, 0.3f, 0.2f, 0, 14, 0, 0, 0, 0.008f, 0, 9000, -9},    // wide
    {Shape::Organ, 4000, 4000, 1, 0, 0, 0, 0, 0, 0, 0.005f, 0, 9000, -9},        // organ
    {Shape::Saw, 3200, 350, 0.09f, 2.0f, 0, 0, 0, 0, 0, 0.003f, 0, 9000, -9},    // squelchy
};

// Lead: played two to four and a half times faster, so nothing above 4.4 kHz is kept.
const ToneSpec LeadSpecs[8] = {
    {Shape::Square, 3000, 1400, 0.25f, 0.2f, 0, 0, 5.5f, 0.008f, 0.25f, 0.006f, 0, 4400, -11},
    {Shape::Saw, 3500, 1600, 0.3f, 0.5f, 0, 0, 5.0f, 0.007f, 0.2f, 0.006f, 0, 4400, -11},
    {Shape::Pulse, 4400, 2500, 0.3f, 0, 0, 0, 6.0f, 0.006f, 0.3f, 0.004f, 0, 4400, -11},
    {Shape::Triangle, 4400, 4400, 1, 0, 0, 0, 4.5f, 0.01f, 0.2f, 0.02f, 0.08f, 4400, -11},
    {Shape::Saw, 4000, 1800, 0.2f, 0, 1200, 0, 5.0f, 0.006f, 0.3f, 0.01f, 0, 4400, -11},
    {Shape::Saw, 2600, 1500, 0.4f, 0.3f, 0, 9, 5.5f, 0.005f, 0.3f, 0.008f, 0, 4400, -11},
    {Shape::Piano, 4400, 2000, 0.1f, 0, 0, 0, 5.0f, 0.006f, 0.25f, 0.003f, 0, 4400, -11},
    {Shape::Sine, 4400, 4400, 1, 0, 0, 0, 5.0f, 0.012f, 0.15f, 0.012f, 0.04f, 4400, -11},
};

// Accompaniment: one to three times faster, played at half the others' gain.
const ToneSpec AccompanySpecs[8] = {
    {Shape::Saw, 1400, 1100, 0.5f, 0, 0, 10, 4.0f, 0.003f, 0.3f, 0.03f, 0, 6000, -8},     // pad
    {Shape::Piano, 4000, 1200, 0.12f, 0, 0, 0, 0, 0, 0, 0.003f, 0, 6000, -8},             // piano
    {Shape::Organ, 5000, 5000, 1, 0, 0, 4, 6.0f, 0.002f, 0.1f, 0.008f, 0, 6000, -8},      // organ
    {Shape::Saw, 2600, 2000, 0.3f, 0, 0, 7, 5.5f, 0.005f, 0.2f, 0.04f, 0, 6000, -8},      // strings
    {Shape::Pulse, 5000, 1600, 0.07f, 0.3f, 0, 0, 0, 0, 0, 0.002f, 0, 6000, -8},          // clav
    {Shape::Saw, 2200, 2200, 1, 0, 750, 6, 5.0f, 0.006f, 0.2f, 0.025f, 0.03f, 6000, -8},  // choir
    {Shape::Hollow, 3000, 900, 0.08f, 0, 0, 0, 0, 0, 0, 0.002f, 0, 6000, -8},             // mallet
    {Shape::Square, 1300, 1000, 0.3f, 0.2f, 0, 5, 5.0f, 0.003f, 0.3f, 0.01f, 0, 6000, -8},  // reed
};

bool SaveMusic(const Output& out, const std::string& name, const Sound& sound) {
    return SaveSound(out.gameFolder + "/music/" + name, sound);
}

}  // namespace

bool GenerateMusicSamples(const Output& out) {
    bool ok = true;
    char name[32];
    for (int kit = 1; kit <= 4; ++kit) {
        const KitStyle& k = Kits[kit - 1];
        const Sound hits[8] = {Kick(k),
                               Snare(k),
                               Hat(k, k.hatClosedDecay, -15),
                               Hat(k, k.hatOpenDecay, -16),
                               Tom(k, k.tomLow),
                               Tom(k, k.tomHigh),
                               Clap(k),
                               PercussionBlip(k)};
        for (int n = 1; n <= 8; ++n) {
            std::snprintf(name, sizeof name, "d%d-%d.wav", kit, n);
            ok = SaveMusic(out, name, hits[n - 1]) && ok;
        }
    }
    const struct {
        const char* prefix;
        const ToneSpec* specs;
    } groups[3] = {{"bass", BassSpecs}, {"lead", LeadSpecs}, {"accompany", AccompanySpecs}};
    for (const auto& group : groups) {
        for (int n = 1; n <= 8; ++n) {
            std::snprintf(name, sizeof name, "%s%02d.wav", group.prefix, n);
            ok = SaveMusic(out, name, Tone(group.specs[n - 1])) && ok;
        }
    }
    return ok;
}

}  // namespace art
