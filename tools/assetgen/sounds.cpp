// The numbered sound effects (284/NNN.wav) and the start-up chime (Common/badgeget.wav). Each
// effect is built for the event that plays it; effects played at a fixed rate other than 1 are
// built at the pitch that rate brings back to where it should sound.
#include <cmath>
#include <cstdio>
#include <functional>

#include "generators.h"
#include "sound_kit.h"
#include "sound_music.h"

namespace art {

namespace {

constexpr float TwoPi = 6.2831853f;

float Time(size_t i) { return static_cast<float>(i) / SoundRate; }

// A bell-like FM tone: a sine carrier with an inharmonic modulator whose depth dies away.
Sound Bell(float frequency, float seconds, float ratio, float depth, float decay) {
    Sound s = MakeSound(seconds);
    double carrier = 0, modulator = 0;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        const float index = depth * Exponential(t, decay * 0.4f);
        modulator += frequency * ratio / SoundRate;
        const float m =
            index * std::sin(TwoPi * static_cast<float>(modulator - std::floor(modulator)));
        carrier += frequency / SoundRate;
        const float c = std::sin(TwoPi * static_cast<float>(carrier - std::floor(carrier)) + m);
        s.samples[i] = c * AttackDecay(t, 0.002f, decay);
    }
    return s;
}

// 1: a springy jump, a pulse that rises fast and wobbles as it goes.
Sound Jump(float from, float to, float seconds, float brightness) {
    Sound s = MakeSound(seconds);
    Oscillator pulse, fifth;
    Filter tone;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        const float rise = 1 - Exponential(t, seconds * 0.25f);
        const float f = Lerp(from, to, rise) * (1 + 0.03f * std::sin(TwoPi * 18 * t));
        float v = 0.7f * pulse.Next(Wave::Pulse25, f) + 0.3f * fifth.Next(Wave::Triangle, f * 1.5f);
        v = tone.Lowpass(v, brightness * (1 - 0.5f * t / seconds));
        s.samples[i] = v * AttackDecay(t, 0.004f, seconds * 0.35f);
    }
    Finish(s);
    return s;
}

// 2: a soft thud: a dropping low sine under a puff of dark noise.
Sound Land() {
    Sound s = MakeSound(0.16f);
    Oscillator body;
    Noise noise{7};
    Filter dark;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        const float f = ExpSweep(150, 55, t / 0.09f);
        const float thump = body.Next(Wave::Sine, f) * AttackDecay(t, 0.003f, 0.045f);
        const float puff = dark.Lowpass(noise.White(), 700) * AttackDecay(t, 0.002f, 0.02f);
        s.samples[i] = thump + 0.8f * puff;
    }
    Finish(s, -3, 1, 20);
    return s;
}

// 4: a hit: a snapped band of noise over a short falling knock.
Sound Hit() {
    Sound s = MakeSound(0.18f);
    Oscillator knock;
    Noise noise{11};
    Filter band;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        const float snap = band.Bandpass(noise.White(), ExpSweep(2600, 900, t / 0.08f), 1.5f) *
                           AttackDecay(t, 0.001f, 0.03f);
        const float body =
            knock.Next(Wave::Sine, ExpSweep(340, 110, t / 0.1f)) * AttackDecay(t, 0.002f, 0.05f);
        s.samples[i] = 1.4f * snap + body;
    }
    Finish(s, -3, 1, 20);
    return s;
}

// 5, 10, 23: bright pickups: quick notes of a square softened by a low-pass, with a bell on top.
Sound Pickup(const std::vector<float>& notes, float noteSeconds, float tail) {
    const float seconds = noteSeconds * notes.size() + tail;
    Sound s = MakeSound(seconds);
    for (size_t n = 0; n < notes.size(); ++n) {
        Sound note = MakeSound(noteSeconds + tail);
        Oscillator square;
        Filter soft;
        for (size_t i = 0; i < note.samples.size(); ++i) {
            const float t = Time(i);
            const float v = soft.Lowpass(square.Next(Wave::Square, notes[n]), notes[n] * 5);
            note.samples[i] = 0.6f * v * AttackDecay(t, 0.002f, 0.06f);
        }
        MixInto(s, note, noteSeconds * n);
        MixInto(s, Bell(notes[n] * 2, noteSeconds + tail, 3.5f, 1.2f, 0.08f), noteSeconds * n,
                0.35f);
    }
    Finish(s, -3, 1, 15);
    return s;
}

// 6: a whoosh: noise through a band that swings up and back as the weapon passes.
Sound Whoosh() {
    Sound s = MakeSound(0.28f);
    Noise noise{13};
    Filter band, smooth;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        const float x = t / 0.28f;
        const float centre = 500 + 2600 * std::sin(3.1415926f * std::pow(x, 0.7f));
        const float v = band.Bandpass(noise.White(), centre, 2.0f);
        const float swell = std::pow(std::sin(3.1415926f * x), 1.5f);
        s.samples[i] = smooth.Lowpass(v, 6000) * swell;
    }
    Finish(s, -3, 2, 20);
    return s;
}

// 7: a capture: three bubbles, each a sine that glides up as it pops, the last the highest.
Sound Bubbles() {
    Sound s = MakeSound(0.36f);
    const float starts[3] = {0.0f, 0.09f, 0.19f};
    const float bases[3] = {320, 420, 560};
    for (int b = 0; b < 3; ++b) {
        Sound bubble = MakeSound(0.15f);
        Oscillator sine;
        for (size_t i = 0; i < bubble.samples.size(); ++i) {
            const float t = Time(i);
            const float f = bases[b] * (1 + 1.8f * (1 - Exponential(t, 0.03f)));
            bubble.samples[i] = sine.Next(Wave::Sine, f) * AttackDecay(t, 0.004f, 0.04f);
        }
        MixInto(s, bubble, starts[b], 1.0f - 0.15f * b);
    }
    Finish(s, -3, 1, 20);
    return s;
}

// 8: played at about twice its speed: a woody tok, built an octave low.
Sound Bump() {
    Sound s = MakeSound(0.2f);
    Oscillator body, overtone;
    Noise noise{17};
    Filter click;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        const float v = body.Next(Wave::Sine, ExpSweep(260, 190, t / 0.05f)) +
                        0.35f * overtone.Next(Wave::Sine, 190 * 2.7f) * Exponential(t, 0.015f);
        const float tick = click.Bandpass(noise.White(), 1500, 1.0f) * Exponential(t, 0.004f);
        s.samples[i] = v * AttackDecay(t, 0.002f, 0.04f) + 0.6f * tick;
    }
    Finish(s, -3, 1, 25);
    return s;
}

// 11: an apple: a bell with a spray of high sparkles after it.
Sound Sparkle() {
    Sound s = Bell(1568, 0.42f, 2.0f, 1.5f, 0.12f);
    for (size_t i = 0; i < s.samples.size(); ++i) s.samples[i] *= 0.7f;
    MixInto(s, Bell(2349, 0.34f, 2.0f, 1.0f, 0.1f), 0.05f, 0.45f);
    Noise pick{19};
    for (int g = 0; g < 9; ++g) {
        const float at = 0.04f + 0.035f * g + 0.01f * pick.White();
        const float f = 3000 + 1800 * (0.5f + 0.5f * pick.White());
        MixInto(s, Bell(f, 0.06f, 1.41f, 0.5f, 0.018f), at, 0.3f * (1 - g / 11.0f));
    }
    Finish(s, -3, 1, 20);
    return s;
}

// 12: a crumble: crackling grains of dark noise that thin out and fall.
Sound Crumble() {
    Sound s = MakeSound(0.55f);
    Noise noise{23}, grains{29};
    Filter dark, rumble;
    float grain = 0;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        const float density = 0.004f * Exponential(t, 0.2f);
        if (0.5f + 0.5f * grains.White() < density) grain = 0.5f + 0.5f * grains.White();
        grain *= 0.9975f;
        const float crackle = dark.Lowpass(noise.White(), ExpSweep(3200, 900, t / 0.55f)) * grain;
        const float body = rumble.Lowpass(noise.White(), 250) * AttackDecay(t, 0.005f, 0.12f);
        s.samples[i] = 1.6f * crackle + 1.2f * body;
    }
    Finish(s, -3, 2, 40);
    return s;
}

// 13: a life lost: a falling wail in three wobbling steps down.
Sound LifeLost() {
    Sound s = MakeSound(1.05f);
    Oscillator tone, sub;
    Filter soft;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        const float f = ExpSweep(784, 98, t / 0.95f) * (1 + 0.035f * std::sin(TwoPi * 7 * t));
        const float v = 0.6f * tone.Next(Wave::Square, f) + 0.5f * sub.Next(Wave::Triangle, f / 2);
        const float level = t < 0.01f ? t / 0.01f : 1 - 0.6f * (t / 1.05f);
        s.samples[i] = soft.Lowpass(v, 2400) * level;
    }
    Finish(s, -5, 2, 120);  // long and dense: a lower peak keeps it level with the rest
    return s;
}

// 17: played at twice its speed: a glassy ring of inharmonic partials, built an octave low.
Sound Glass() {
    Sound s = MakeSound(0.5f);
    const float ratios[4] = {1.0f, 2.76f, 5.4f, 8.93f};
    const float levels[4] = {1.0f, 0.6f, 0.35f, 0.2f};
    const float decays[4] = {0.16f, 0.09f, 0.05f, 0.03f};
    Oscillator partials[4];
    Noise noise{31};
    Filter tick;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        float v = 0;
        for (int p = 0; p < 4; ++p) {
            v += levels[p] * partials[p].Next(Wave::Sine, 900 * ratios[p]) *
                 AttackDecay(t, 0.001f, decays[p]);
        }
        v += 0.4f * tick.Highpass(noise.White(), 3000) * Exponential(t, 0.003f);
        s.samples[i] = v;
    }
    Finish(s, -3, 1, 40);
    return s;
}

// 19: a squash: a quick squelch, a falling low tone through a closing filter.
Sound Squash() {
    Sound s = MakeSound(0.22f);
    Oscillator saw;
    Noise noise{37};
    Filter wah, band;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        const float f = ExpSweep(220, 70, t / 0.15f);
        const float v = wah.Lowpass(saw.Next(Wave::Saw, f), ExpSweep(2400, 300, t / 0.15f), 3.0f);
        const float squelch = band.Bandpass(noise.White(), 450, 2.0f) * Exponential(t, 0.03f);
        s.samples[i] = (v + 0.8f * squelch) * AttackDecay(t, 0.002f, 0.07f);
    }
    Finish(s, -3, 1, 25);
    return s;
}

// A short sine that sweeps from one pitch to another and dies away: plips and blips.
Sound SineFlick(float length, float from, float to, float sweep, float decay, int fadeMs) {
    Sound s = MakeSound(length);
    Oscillator sine;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        const float f = ExpSweep(from, to, t / sweep);
        s.samples[i] = sine.Next(Wave::Sine, f) * AttackDecay(t, 0.002f, decay);
    }
    Finish(s, -3, 1, fadeMs);
    return s;
}

// 20: a drip or a duck's shot: a plip, a sine that flicks up and stops.
Sound Plip() { return SineFlick(0.14f, 500, 1700, 0.035f, 0.03f, 20); }

// 22: a spring: a boing, a tone wobbling fast around a rising pitch while the wobble dies.
Sound Boing() {
    Sound s = MakeSound(0.6f);
    Oscillator tone, edge;
    Filter soft;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        const float wobble = 0.35f * Exponential(t, 0.18f) * std::sin(TwoPi * 14 * t);
        const float f = ExpSweep(150, 330, t / 0.4f) * (1 + wobble);
        const float v = tone.Next(Wave::Triangle, f) + 0.3f * edge.Next(Wave::Square, f);
        s.samples[i] = soft.Lowpass(v, 3000) * AttackDecay(t, 0.004f, 0.22f);
    }
    Finish(s, -3, 1, 40);
    return s;
}

// 24: an extra life: a brassy arpeggio that lands on a held, bright chord.
Sound Fanfare() {
    const float notes[4] = {392.0f, 523.25f, 659.25f, 783.99f};
    Sound s = MakeSound(0.85f);
    for (int n = 0; n < 4; ++n) {
        const float start = 0.075f * n;
        const float length = n < 3 ? 0.12f : 0.85f - start;
        Sound note = MakeSound(length);
        Oscillator saw, square;
        Filter brass;
        for (size_t i = 0; i < note.samples.size(); ++i) {
            const float t = Time(i);
            const float f = notes[n] * (1 + (n == 3 ? 0.006f * std::sin(TwoPi * 5.5f * t) : 0));
            const float v =
                0.6f * saw.Next(Wave::Saw, f) + 0.4f * square.Next(Wave::Square, f * 0.5f);
            const float opening = 1200 + 3000 * (1 - Exponential(t, 0.05f));
            const float level = n < 3 ? AttackDecay(t, 0.005f, 0.08f)
                                      : std::min(1.0f, t / 0.01f) * (1 - 0.5f * t / length);
            note.samples[i] = brass.Lowpass(v, opening) * level;
        }
        MixInto(s, note, start, n < 3 ? 0.8f : 1.0f);
    }
    // The held chord under the last note.
    Sound chord = MakeSound(0.55f);
    Oscillator a, b;
    for (size_t i = 0; i < chord.samples.size(); ++i) {
        const float t = Time(i);
        chord.samples[i] = (a.Next(Wave::Triangle, 523.25f) + b.Next(Wave::Triangle, 659.25f)) *
                           std::min(1.0f, t / 0.02f) * (1 - t / 0.6f) * 0.35f;
    }
    MixInto(s, chord, 0.3f);
    Finish(s, -3, 1, 150);
    return s;
}

// 27: the loading screen's soft blip.
Sound Blip() { return SineFlick(0.08f, 1400, 1000, 0.02f, 0.018f, 15); }

// 28: a level is ready: a rising swell that opens onto a soft chord.
Sound LevelBuilt() {
    Sound s = MakeSound(0.9f);
    Oscillator riser;
    Noise noise{41};
    Filter air;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        if (t > 0.4f) break;
        const float f = ExpSweep(180, 720, t / 0.4f);
        const float swell = std::sin(3.1415926f * std::min(1.0f, t / 0.4f) * 0.5f);
        const float v =
            0.5f * riser.Next(Wave::Triangle, f) + 0.3f * air.Bandpass(noise.White(), f * 3, 1.5f);
        s.samples[i] = v * swell * (t > 0.36f ? (0.4f - t) / 0.04f : 1);
    }
    const float chord[3] = {523.25f, 659.25f, 783.99f};
    for (float f : chord) MixInto(s, Bell(f, 0.5f, 1.0f, 0.8f, 0.2f), 0.38f, 0.4f);
    Finish(s, -3, 2, 80);
    return s;
}

// 29: a level's end: a bright climbing arpeggio that rings on.
Sound LevelEnd() {
    const float notes[5] = {523.25f, 659.25f, 783.99f, 1046.5f, 1318.5f};
    Sound s = MakeSound(1.1f);
    for (int n = 0; n < 5; ++n) {
        MixInto(s, Bell(notes[n], 1.1f - 0.09f * n, 1.0f, 1.0f, 0.25f), 0.09f * n, 0.5f);
        Sound pluck = MakeSound(0.3f);
        Oscillator square;
        Filter soft;
        for (size_t i = 0; i < pluck.samples.size(); ++i) {
            const float t = Time(i);
            pluck.samples[i] = soft.Lowpass(square.Next(Wave::Square, notes[n]), 3000) *
                               AttackDecay(t, 0.003f, 0.07f);
        }
        MixInto(s, pluck, 0.09f * n, 0.3f);
    }
    Finish(s, -3, 1, 150);
    return s;
}

// 33: a hat runs out: a powering-down slide.
Sound PowerDown() {
    Sound s = MakeSound(0.45f);
    Oscillator square;
    Filter soft;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        const float f = ExpSweep(880, 180, t / 0.42f) * (1 + 0.02f * std::sin(TwoPi * 30 * t));
        s.samples[i] = soft.Lowpass(square.Next(Wave::Square, f), ExpSweep(4000, 900, t / 0.45f)) *
                       std::min(1.0f, t / 0.005f) * (1 - 0.7f * t / 0.45f);
    }
    Finish(s, -8, 1, 60);  // a square wave: as loud as the others at a lower peak
    return s;
}

// 36: the boss is struck: a heavy clang, a low blow with a metal ring over it.
Sound BossHit() {
    Sound s = MakeSound(0.45f);
    Oscillator low, ringA, ringB;
    Noise noise{43};
    Filter crunch;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        const float blow =
            low.Next(Wave::Sine, ExpSweep(110, 45, t / 0.2f)) * AttackDecay(t, 0.002f, 0.12f);
        const float grit =
            Saturate(crunch.Lowpass(noise.White(), 1800), 2.0f) * AttackDecay(t, 0.001f, 0.04f);
        const float ring = (ringA.Next(Wave::Sine, 420) + 0.7f * ringB.Next(Wave::Sine, 663)) *
                           AttackDecay(t, 0.001f, 0.11f);
        s.samples[i] = blow + 0.8f * grit + 0.35f * ring;
    }
    Finish(s, -3, 1, 60);
    return s;
}

// 37: something's hit points run out: a burst, noise whose brightness falls away fast.
Sound Burst() {
    Sound s = MakeSound(0.5f);
    Oscillator thump;
    Noise noise{47};
    Filter dark;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        const float blast = dark.Lowpass(noise.White(), ExpSweep(5000, 250, t / 0.35f)) *
                            AttackDecay(t, 0.002f, 0.11f);
        const float body =
            thump.Next(Wave::Sine, ExpSweep(130, 50, t / 0.15f)) * AttackDecay(t, 0.002f, 0.07f);
        s.samples[i] = 1.3f * blast + body;
    }
    Finish(s, -3, 1, 60);
    return s;
}

// 38: a ground pound: a deep boom with a rumble that rolls on.
Sound Pound() {
    Sound s = MakeSound(0.75f);
    Oscillator boom;
    Noise noise{53};
    Filter rumble, knock;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        const float deep =
            boom.Next(Wave::Sine, ExpSweep(85, 34, t / 0.3f)) * AttackDecay(t, 0.003f, 0.22f);
        const float roll = rumble.Lowpass(noise.White(), 180, 1.2f) * AttackDecay(t, 0.01f, 0.2f);
        const float hit = knock.Lowpass(noise.White(), 1200) * Exponential(t, 0.012f);
        s.samples[i] = Saturate(deep + 1.5f * roll + 0.6f * hit, 1.5f);
    }
    Finish(s, -3, 2, 120);
    return s;
}

// 98: a menu click, short and round (played from 0.95 to twice its speed).
Sound Click() {
    Sound s = MakeSound(0.05f);
    Oscillator sine;
    Noise noise{59};
    Filter tick;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = Time(i);
        const float v =
            sine.Next(Wave::Sine, ExpSweep(1500, 1100, t / 0.02f)) * AttackDecay(t, 0.001f, 0.012f);
        s.samples[i] =
            v + 0.25f * tick.Bandpass(noise.White(), 4000, 1.0f) * Exponential(t, 0.002f);
    }
    Finish(s, -3, 0.5f, 10);
    return s;
}

// The start-up chime: a short, bright rising arpeggio of bells.
Sound Chime() {
    const float notes[4] = {659.25f, 830.61f, 987.77f, 1318.5f};
    Sound s = MakeSound(1.2f);
    for (int n = 0; n < 4; ++n) {
        MixInto(s, Bell(notes[n], 1.2f - 0.08f * n, 2.0f, 1.6f, 0.3f), 0.08f * n, 0.45f);
        MixInto(s, Bell(notes[n] * 2, 0.4f, 3.0f, 0.7f, 0.08f), 0.08f * n, 0.15f);
    }
    Finish(s, -3, 1, 200);
    return s;
}

struct EffectRow {
    int id;
    std::function<Sound()> make;
};

}  // namespace

bool GenerateSounds(const Output& out) {
    const EffectRow effects[] = {
        {1, [] { return Jump(260, 720, 0.2f, 5000); }},
        {2, Land},
        {3, [] { return Jump(480, 1300, 0.18f, 7000); }},
        {4, Hit},
        {5,
         [] {
             return Pickup({880, 1318.5f}, 0.06f, 0.12f);
         }},
        {6, Whoosh},
        {7, Bubbles},
        {8, Bump},
        {10,
         [] {
             return Pickup({1046.5f, 1318.5f, 1568}, 0.05f, 0.2f);
         }},
        {11, Sparkle},
        {12, Crumble},
        {13, LifeLost},
        {17, Glass},
        {19, Squash},
        {20, Plip},
        {22, Boing},
        {23,
         [] {
             return Pickup({523.25f, 659.25f, 783.99f, 1046.5f}, 0.045f, 0.25f);
         }},
        {24, Fanfare},
        {27, Blip},
        {28, LevelBuilt},
        {29, LevelEnd},
        {32,
         [] {
             return Pickup({659.25f, 987.77f}, 0.07f, 0.15f);
         }},
        {33, PowerDown},
        {35, [] { return Pickup({2093}, 0.04f, 0.06f); }},
        {36, BossHit},
        {37, Burst},
        {38, Pound},
        {98, Click},
    };
    bool ok = true;
    for (const EffectRow& row : effects) {
        char name[16];
        std::snprintf(name, sizeof name, "/%03d.wav", row.id);
        ok = SaveSound(out.gameFolder + name, row.make()) && ok;
    }
    ok = SaveSound(out.commonFolder + "/badgeget.wav", Chime()) && ok;
    return GenerateMusicSamples(out) && ok;
}

}  // namespace art
