// Synthesizes the game's sound effects into assets/sounds/*.wav (22.05 kHz, mono, 16-bit).
// Everything is computed from fixed seeds, so running it again gives the same bytes.
//
//   gen_sounds [output folder]      (default: the source tree's assets/sounds)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Renders each sound into a buffer of doubles, sample by sample, by adding oscillators, filtered
// noise and decaying envelopes. The buffer is then scaled to a chosen peak, and one-shots usually
// get short end fades. Noise loops are rendered longer than needed and MakeLoop folds the surplus
// back over the start before scaling. main walks a table of names and makers and hands each result
// to WriteWav. Sounds share no state, since each maker creates its own generator and filters, so
// the table order does not affect the samples.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Buf = std::vector<double>;

// Small deterministic generator (xorshift*), one per sound.
struct Rng {
    uint64_t s;
    // Multiplying spreads small seeds such as 1 and 2 over the whole word. The + 1 gives seed 0 a
    // state of 1, because a state of 0 would stay 0 through the shifts and yield silence.
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    // Only the three shifts advance the state; the multiplication scrambles the returned value and
    // is not fed back.
    uint64_t next() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 2685821657736338717ull;
    }
    // The top 53 bits fill a double exactly, so the largest result is just under 1. Birds relies
    // on that: int(uni() * 3) can be 0, 1 or 2 but not 3.
    double uni() { return double(next() >> 11) / double(1ull << 53); }  // 0..1
    double noise() { return uni() * 2 - 1; }                              // -1..1
};

// Seconds to a sample count, rounded to the nearest: N(0.003) is 66.15, so 66.
int N(double seconds) { return int(std::lround(seconds * kRate)); }

// RBJ biquad, used as low-pass, high-pass or band-pass.
struct Biquad {
    // The defaults pass the input through unchanged. x1, x2, y1 and y2 hold the last two inputs
    // and outputs, starting from silence.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    static Biquad Make(const char* kind, double freq, double q) {
        Biquad f;
        f.Set(kind, freq, q);
        return f;
    }
    // Replaces the coefficients only and leaves the history alone, so a sound can retune a running
    // filter without restarting it. The sweeps in Boom, Splash, Wind, Thunder and Rocket depend on
    // this.
    void Set(const char* kind, double freq, double q) {
        // The upper limit is 9922.5 Hz, below half the sample rate. That keeps w strictly between
        // 0 and pi, so s and al stay positive and the recursion decays instead of ringing on.
        freq = std::clamp(freq, 10.0, kRate * 0.45);
        // al sets the width of the response: a larger q makes it smaller and the filter sharper. q
        // must not be 0.
        double w = 2 * kPi * freq / kRate, c = std::cos(w), s = std::sin(w), al = s / (2 * q);
        double a0 = 1 + al;
        std::string k = kind;
        if (k == "lp") {
            b0 = (1 - c) / 2; b1 = 1 - c; b2 = (1 - c) / 2;
        } else if (k == "hp") {
            b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2;
        } else {  // band-pass, 0 dB peak
            // Any kind other than "lp" or "hp" ends up here.
            b0 = al; b1 = 0; b2 = -al;
        }
        a1 = -2 * c;
        a2 = 1 - al;
        // Dividing by a0 once here spares the per-sample code a division.
        b0 /= a0; b1 /= a0; b2 /= a0; a1 /= a0; a2 /= a0;
    }
    // Each call consumes one sample of time, so a filter must be called exactly once per output
    // sample and in order. Two signals need two filters, even with equal settings.
    double operator()(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older values move first; assigning x1 before x2 would lose the previous input.
        x2 = x1; x1 = x; y2 = y1; y1 = y;
        return y;
    }
};

// Rises linearly to 1 at `attack`, then falls to about 0.37 after each further `decay` seconds.
// Returning 0 for negative t lets callers pass t - start for layers that begin later. An attack of
// 0 skips the division and starts at full level.
double Env(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Scales by the largest absolute sample, so the gains inside a sound matter only relative to each
// other. A silent or empty buffer is left as it is, which avoids dividing by 0.
void Normalize(Buf& b, double peak) {
    double m = 0;
    for (double v : b) m = std::max(m, std::abs(v));
    if (m > 0)
        for (double& v : b) v *= peak / m;
}

// Short fades at both ends so one-shots start and stop without a click.
void Fade(Buf& b, double in = 0.003, double out = 0.01) {
    // Both lengths are capped at the buffer size, so a very short sound is not indexed out of
    // range. A length of 0 skips its loop and therefore its division.
    int a = std::min<int>(N(in), int(b.size())), z = std::min<int>(N(out), int(b.size()));
    // The first sample becomes 0 and the gain climbs linearly: with the default 66 samples, sample
    // 33 is halved. The next loop mirrors this so that the last sample is 0.
    for (int i = 0; i < a; ++i) b[i] *= double(i) / a;
    for (int i = 0; i < z; ++i) b[b.size() - 1 - i] *= double(i) / z;
}

// Makes a buffer loop seamlessly: the extra `tail` samples past the loop length are
// cross-faded over its beginning, then dropped.
void MakeLoop(Buf& b, int loopLen) {
    // The buffer must hold at least loopLen samples. With no surplus the loop below does nothing.
    int tail = int(b.size()) - loopLen;
    for (int i = 0; i < tail; ++i) {
        double w = double(i) / tail;
        // At i = 0 the weight is 0, so the first sample becomes b[loopLen], the one that naturally
        // follows the last sample kept. The wrap is therefore continuous, and the original
        // beginning returns by the end of the tail.
        b[i] = b[i] * w + b[loopLen + i] * (1 - w);
    }
    b.resize(loopLen);
}

// ---------------------------------------------------------------- the sounds

// Rotor loop: 20 blade slaps a second over a turbine whine and filtered air noise; one
// second long with whole periods of every tone, so it loops without a seam.
Buf Rotor() {
    Rng r(1);
    // The extra tenth of a second is the material for the cross-fade, and is gone from the result.
    int len = N(1.0), extra = N(0.1);
    Buf b(len + extra);
    Biquad air = Biquad::Make("lp", 500, 0.7), slapF = Biquad::Make("bp", 180, 1.2);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        // Position within the current slap, 0 to 1. It restarts every 1102.5 samples, that is
        // 22050 / 20.
        double ph = std::fmod(t * 20, 1.0);
        // The slap has practically died out before the next one. The 2 Hz term varies its strength
        // between 0.4 and 1, and also completes whole cycles in one second.
        double slap = std::exp(-ph * 14) * (0.7 + 0.3 * std::sin(2 * kPi * 2 * t));
        double n = r.noise();
        // Both filters get the same noise sample, so one random draw serves slap and air. The 40,
        // 620 and 1240 Hz tones have the same phase one second later, so cross-fading them leaves
        // them unchanged.
        double v = slapF(n) * slap * 5 + air(n) * 0.35 + std::sin(2 * kPi * 40 * t) * slap * 0.6 +
                   0.05 * std::sin(2 * kPi * 620 * t) + 0.03 * std::sin(2 * kPi * 1240 * t);
        b[i] = v;
    }
    MakeLoop(b, len);
    Normalize(b, 0.8);
    return b;
}

// Engine start (rising = true) or stop: the whine sweeps and the blade rate follows.
Buf Engine(bool rising) {
    Rng r(rising ? 2 : 3);
    double dur = rising ? 3.0 : 3.5;
    Buf b(N(dur));
    Biquad slapF = Biquad::Make("bp", 180, 1.2), air = Biquad::Make("lp", 400, 0.7);
    // Phases are counted in cycles and summed step by step because the frequencies change.
    // Computing sin(2 pi f t) with a moving f would bend the pitch wrongly.
    double whinePh = 0, bladePh = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate, u = t / dur;
        double k = rising ? u : 1 - u;           // 0 idle .. 1 full speed
        // Smoothstep: flat at both ends, so the speed eases in and out. For example k = 0.25 gives
        // 0.156 and k = 0.5 gives 0.5.
        double sm = k * k * (3 - 2 * k);
        // The whine runs between 120 and 620 Hz, and the blade rate below between 1 and 20 a
        // second. The upper ends equal the values in Rotor, so change them together to keep the
        // hand-over matched.
        whinePh += (120 + 500 * sm) / kRate;
        bladePh += (1 + 19 * sm) / kRate;
        double slap = std::exp(-std::fmod(bladePh, 1.0) * 12) * sm;
        double n = r.noise();
        double v = 0.08 * std::sin(2 * kPi * whinePh) * (0.3 + sm) + 0.04 * std::sin(4 * kPi * whinePh) +
                   slapF(n) * slap * 4 + air(n) * 0.3 * sm;
        // a starter's clicks at the beginning of the start
        if (rising && t < 0.4) v += (std::fmod(t * 30, 1.0) < 0.05 ? 0.3 : 0) * (1 - t / 0.4);
        // A start fades in over 0.3 s and stays up; a stop fades out over its last 0.8 s.
        double amp = rising ? std::min(1.0, t / 0.3) : std::min(1.0, (dur - t) / 0.8);
        b[i] = v * amp;
    }
    Normalize(b, 0.8);
    Fade(b);
    return b;
}

Buf Touchdown() {
    Rng r(4);
    Buf b(N(0.45));
    Biquad lp = Biquad::Make("lp", 300, 0.8);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        // The phase (70 - 30t)t makes the heard frequency 70 - 60t, so the thump falls from 70 Hz
        // to 43 Hz at the end of the buffer.
        double thump = std::sin(2 * kPi * (70 - 30 * t) * t) * Env(t, 0.004, 0.09);
        double skid = lp(r.noise()) * Env(t, 0.002, 0.05) * 1.5;
        b[i] = thump + skid;
    }
    Normalize(b, 0.85);
    // The fade-in is shorter than the default because 3 ms would blunt most of the 4 ms attack.
    Fade(b, 0.001);
    return b;
}

// Noise boom with a low-pass sweeping down; `metal` adds inharmonic clangs (a crash).
Buf Boom(uint64_t seed, double dur, double metal) {
    // The caller picks the seed, so the crash and the explosion get different noise from the same
    // recipe.
    Rng r(seed);
    Buf b(N(dur));
    Biquad lp = Biquad::Make("lp", 2000, 0.7), sub = Biquad::Make("lp", 90, 0.9);
    const double partials[] = {523, 1187, 1733, 2411, 3307};
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        // Retuning every 64 samples, about 3 ms, saves the trigonometry on the others. The cutoff
        // falls from 2650 Hz towards 150 and is near 274 after one second. Sample 0 also retunes,
        // so the 2000 given above is never heard.
        if (i % 64 == 0) lp.Set("lp", 150 + 2500 * std::exp(-t * 3), 0.7);
        double n = r.noise();
        // The sub layer is boosted by 6 because a 90 Hz low-pass keeps little of the noise. Both
        // decays scale with dur: for 1.6 s they are 0.4 and 0.56 s.
        double v = lp(n) * Env(t, 0.005, dur * 0.25) + sub(n) * 6 * Env(t, 0.01, dur * 0.35);
        if (metal > 0) {
            for (int p = 0; p < 5; ++p) {
                // The clangs enter one after another, the last at 0.44 s; Env silences each one
                // before its start.
                double start = p * 0.11;
                v += metal * 0.15 * std::sin(2 * kPi * partials[p] * (t - start)) * Env(t - start, 0.001, 0.18);
            }
        }
        b[i] = v;
    }
    Normalize(b, 0.9);
    Fade(b, 0.001, 0.05);
    return b;
}

Buf Scrape() {
    Rng r(6);
    Buf b(N(0.8));
    Biquad bp = Biquad::Make("bp", 2200, 3.0), bp2 = Biquad::Make("bp", 3900, 5.0);
    double jitter = 1;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        // A new random level between 0.4 and 1 about every 9 ms gives the uneven grating. The draw
        // comes from the same generator as the noise, so changing the interval also changes the
        // noise that follows.
        if (i % 200 == 0) jitter = 0.4 + 0.6 * r.uni();
        double n = r.noise();
        b[i] = (bp(n) + 0.6 * bp2(n)) * jitter * Env(t, 0.02, 0.35);
    }
    Normalize(b, 0.7);
    Fade(b);
    return b;
}

Buf Click() {
    Rng r(7);
    Buf b(N(0.03));
    Biquad hp = Biquad::Make("hp", 1500, 0.7);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        b[i] = (std::sin(2 * kPi * 1800 * t) * 0.6 + hp(r.noise()) * 0.6) * Env(t, 0.0005, 0.004);
    }
    Normalize(b, 0.6);
    // Seven samples in and 3 ms out: the default fades would swallow most of a sound whose
    // envelope decays in 4 ms.
    Fade(b, 0.0003, 0.003);
    return b;
}

Buf Typewriter() {
    Rng r(8);
    Buf b(N(0.05));
    Biquad bp = Biquad::Make("bp", 3000, 2.0);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        // The noise strike dies in a few milliseconds, while the quieter 900 Hz body lasts a
        // little longer.
        b[i] = bp(r.noise()) * Env(t, 0.0004, 0.006) * 3 + 0.2 * std::sin(2 * kPi * 900 * t) * Env(t, 0.001, 0.01);
    }
    Normalize(b, 0.45);
    Fade(b, 0.0003, 0.005);
    return b;
}

Buf Splash() {
    Rng r(9);
    Buf b(N(1.1));
    Biquad lp = Biquad::Make("lp", 4000, 0.7);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        // The cutoff falls from 5400 Hz towards 400 as the spray dies down.
        if (i % 64 == 0) lp.Set("lp", 400 + 5000 * std::exp(-t * 4), 0.9);
        double bubbles = 0;
        for (int k = 0; k < 4; ++k) {
            // Four bubbles start at 0.15, 0.32, 0.49 and 0.66 s, each pitched 230 Hz above the
            // last. The 900 (t - s) term in the phase raises each one by 1800 Hz per second while
            // it sounds.
            double s = 0.15 + k * 0.17, f = 500 + 230 * k;
            bubbles += 0.2 * std::sin(2 * kPi * (f + 900 * (t - s)) * (t - s)) * Env(t - s, 0.002, 0.04);
        }
        b[i] = lp(r.noise()) * Env(t, 0.01, 0.3) + bubbles;
    }
    Normalize(b, 0.8);
    Fade(b);
    return b;
}

// Two-tone siren, a loop of two half-second notes.
Buf Siren() {
    Buf b(N(1.0));
    // The running phase carries over when the note changes, so there is no jump at half a second.
    double ph = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        // The notes complete 220 and 293 cycles, so the phase ends on a whole number and the
        // buffer repeats without MakeLoop. A fade here would leave a gap on each repeat.
        double f = t < 0.5 ? 440 : 586;  // whole cycles per half second
        ph += f / kRate;
        double s = std::sin(2 * kPi * ph);
        b[i] = 0.6 * s + 0.25 * std::sin(6 * kPi * ph) + 0.1 * (s > 0 ? 1 : -1);
    }
    Normalize(b, 0.7);
    return b;
}

// Rising and falling wail, a loop of 2 s.
Buf Wail() {
    Buf b(N(2.0));
    double ph = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        // Sweeps between 300 and 1000 Hz, starting at the bottom. The sine averages out over its 2
        // s period, leaving 650 * 2 = 1300 whole cycles, so this loop needs no cross-fade either.
        double f = 650 + 350 * std::sin(2 * kPi * t / 2.0 - kPi / 2);
        ph += f / kRate;
        b[i] = 0.7 * std::sin(2 * kPi * ph) + 0.2 * std::sin(4 * kPi * ph);
    }
    Normalize(b, 0.7);
    return b;
}

// A decaying note with a weaker octave above it; `level` is the final peak, not a gain.
Buf Tone(double f, double dur, double decay, double level) {
    Buf b(N(dur));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        b[i] = (std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t)) * Env(t, 0.005, decay);
    }
    Normalize(b, level);
    Fade(b);
    return b;
}

Buf Beep() {
    Buf b(N(0.16));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        b[i] = std::sin(2 * kPi * 880 * t);
    }
    Normalize(b, 0.5);
    // 880 Hz for 0.16 s ends in the middle of a cycle, so the fade-out is what prevents a click.
    Fade(b, 0.005, 0.02);
    return b;
}

// Wind: slowly breathing band of noise, 4 s loop.
Buf Wind() {
    Rng r(12);
    int len = N(4.0), extra = N(0.5);
    Buf b(len + extra);
    Biquad bp = Biquad::Make("bp", 400, 0.8), bp2 = Biquad::Make("bp", 900, 2.0);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        if (i % 64 == 0) {
            // The bands move between 150 and 550 Hz and between 500 and 1100 Hz. Their periods of
            // 4 and 2 s fit the loop, so the tail meets the beginning with the same tuning.
            bp.Set("bp", 350 + 200 * std::sin(2 * kPi * t / 4.0), 0.8);
            bp2.Set("bp", 800 + 300 * std::sin(2 * kPi * t / 2.0 + 1), 3.0);
        }
        double n = r.noise();
        // Stays between 0.2 and 1, so the wind does not die away completely.
        double gust = 0.6 + 0.4 * std::sin(2 * kPi * t / 4.0) * std::sin(2 * kPi * t / 2.0 + 0.5);
        b[i] = (bp(n) + 0.4 * bp2(n)) * gust;
    }
    MakeLoop(b, len);
    Normalize(b, 0.6);
    return b;
}

// Birds: chirps at fixed places of a 3 s loop.
Buf Birds() {
    Rng r(13);
    Buf b(N(3.0));
    for (int c = 0; c < 9; ++c) {
        // The latest start is 2.63 s, and three notes add at most 0.19 s. The last chirp thus ends
        // before the 3 s mark and none is cut by the loop point.
        double start = 0.05 + c * 0.31 + r.uni() * 0.1;
        // Each chirp glides by -1800 to +4200 Hz over a note, so even the lowest one ends at 700
        // Hz or above.
        double f0 = 2500 + r.uni() * 1800, sweep = (r.uni() - 0.3) * 6000;
        int notes = 1 + int(r.uni() * 3);
        for (int k = 0; k < notes; ++k) {
            double s = start + k * 0.07, d = 0.05;
            double ph = 0;
            for (int i = N(s); i < N(s + d) && i < int(b.size()); ++i) {
                double t = double(i) / kRate - s;
                ph += (f0 + sweep * t / d) / kRate;
                // The half sine over the note starts and ends at 0, which stands in for a separate
                // fade.
                b[i] += std::sin(2 * kPi * ph) * std::sin(kPi * t / d) * 0.5;
            }
        }
    }
    Normalize(b, 0.5);
    Fade(b, 0.01, 0.01);
    return b;
}

Buf Horn() {
    Buf b(N(0.8));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        double v = 0;
        // Two notes sounded together, each from harmonics 1, 3 and 5 at strength 1/h, which gives
        // a hollow, square-like tone.
        for (double f : {392.0, 494.0})
            for (int h = 1; h <= 5; h += 2) v += std::sin(2 * kPi * f * h * t) / h;
        // Rises in 20 ms and falls in the last 50 ms, so no call to Fade follows.
        b[i] = v * std::min(1.0, t / 0.02) * std::min(1.0, (0.8 - t) / 0.05);
    }
    Normalize(b, 0.6);
    return b;
}

// Rising arpeggio C6 E6 G6 C7 with a bell-like decay.
Buf Arpeggio(std::vector<double> notes, double spacing, double dur) {
    Buf b(N(dur));
    for (size_t k = 0; k < notes.size(); ++k) {
        double s = k * spacing;
        // Each note is added from its start to the end of the buffer, so earlier ones ring on
        // under later ones. A note starting past the end adds nothing.
        for (size_t i = size_t(N(s)); i < b.size(); ++i) {
            double t = double(i) / kRate - s;
            // The ratio 2.01 is slightly off the octave, which makes the overtone drift against
            // the note like a bell.
            b[i] += (std::sin(2 * kPi * notes[k] * t) + 0.4 * std::sin(2 * kPi * notes[k] * 2.01 * t)) *
                    Env(t, 0.003, 0.18);
        }
    }
    Normalize(b, 0.6);
    Fade(b);
    return b;
}

Buf Magnet() {
    Rng r(15);
    Buf b(N(0.35));
    Biquad bp = Biquad::Make("bp", 800, 4.0);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        // Three layers with their own decays: a 30 ms noise hit, a 110 Hz thud and a metallic 1370
        // Hz ring.
        b[i] = bp(r.noise()) * Env(t, 0.001, 0.03) * 3 + std::sin(2 * kPi * 110 * t) * Env(t, 0.002, 0.12) +
               0.3 * std::sin(2 * kPi * 1370 * t) * Env(t, 0.001, 0.08);
    }
    Normalize(b, 0.8);
    Fade(b, 0.001);
    return b;
}

// Water pouring from the bucket: a 2 s loop of bright noise.
Buf Waterfall() {
    Rng r(16);
    int len = N(2.0), extra = N(0.3);
    Buf b(len + extra);
    Biquad bp = Biquad::Make("bp", 1800, 0.6), lp = Biquad::Make("lp", 300, 0.7);
    for (size_t i = 0; i < b.size(); ++i) {
        double n = r.noise();
        // About 44 samples a second get an extra spike. The second draw happens only on those
        // samples, so the chance value also decides the noise that follows.
        b[i] = bp(n) + lp(n) * 0.8 + (r.uni() < 0.002 ? r.noise() * 0.5 : 0);
    }
    MakeLoop(b, len);
    Normalize(b, 0.6);
    return b;
}

// Animal calls from a pitch contour with formant-ish harmonics.
Buf Call(uint64_t seed, double dur, std::function<double(double)> pitch, double vibrato, double brightness) {
    Rng r(seed);
    Buf b(N(dur));
    double ph = 0;
    Biquad lp = Biquad::Make("lp", 1200 + brightness * 2000, 0.8);
    for (size_t i = 0; i < b.size(); ++i) {
        // `pitch` receives the position in the call, 0 to 1, not seconds, so a contour stretches
        // with dur.
        double t = double(i) / kRate, u = t / dur;
        double f = pitch(u) * (1 + vibrato * std::sin(2 * kPi * 6 * t));
        ph += f / kRate;
        double v = 0;
        // The factor 1.5 - brightness is the same for each harmonic, so it sets only their level
        // against the breath noise; the timbre comes from the cutoff above. brightness must stay
        // below 1.5.
        for (int h = 1; h <= 8; ++h) v += std::sin(2 * kPi * ph * h) / (h * (1.5 - brightness));
        v += r.noise() * 0.05;
        // The half sine swells to the middle of the call and returns to silence.
        b[i] = lp(v) * std::sin(kPi * u);
    }
    Normalize(b, 0.7);
    Fade(b);
    return b;
}

// A gentle eight-second loop for the menus: pads on four chords and a plucked melody.
Buf Music() {
    int len = N(8.0);
    Buf b(len + N(0.5));
    const double chords[4][3] = {{261.6, 329.6, 392.0}, {220.0, 261.6, 329.6}, {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}};
    const double melody[16] = {523.3, 587.3, 659.3, 523.3, 440.0, 523.3, 587.3, 440.0,
                               349.2, 440.0, 523.3, 587.3, 392.0, 493.9, 587.3, 659.3};
    for (size_t i = 0; i < b.size(); ++i) {
        // tl wraps at 8 s, so the extra half second plays the first chord and note again. The
        // oscillators use the unwrapped t, which keeps their phase running past the loop point for
        // MakeLoop to blend.
        double t = double(i) / kRate, tl = std::fmod(t, 8.0);
        int c = int(tl / 2.0) % 4;
        double ct = std::fmod(tl, 2.0);
        double pad = 0;
        for (double f : chords[c]) pad += std::sin(2 * kPi * f * t) + 0.2 * std::sin(2 * kPi * f * 2 * t);
        // Each chord fades in over 0.3 s and sinks to 0.4 of its level before the next one starts
        // from 0.
        pad *= 0.12 * std::min(1.0, ct / 0.3) * std::min(1.0, (2.0 - ct) / 0.3 + 0.4);
        int m = int(tl / 0.5) % 16;
        double mt = std::fmod(tl, 0.5);
        // The envelope restarts each half second while the sine does not, so the 5 ms attack
        // covers the jump between notes.
        double mel = 0.35 * std::sin(2 * kPi * melody[m] * t) * Env(mt, 0.005, 0.15);
        b[i] = pad + mel;
    }
    MakeLoop(b, len);
    Normalize(b, 0.6);
    return b;
}

// Menu and garage theme: a 9.6 s loop, slower and warmer than the flight music, with a soft
// rotor-like pulse under the chords.
Buf MenuMusic() {
    int len = N(9.6);
    Buf b(len + N(0.5));
    const double chords[4][3] = {{196.0, 246.9, 293.7}, {164.8, 196.0, 246.9}, {130.8, 164.8, 196.0}, {146.8, 185.0, 220.0}};
    const double melody[16] = {392.0, 440.0, 493.9, 587.3, 493.9, 440.0, 392.0, 329.6,
                               329.6, 392.0, 440.0, 392.0, 370.0, 440.0, 493.9, 440.0};
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate, tl = std::fmod(t, 9.6);
        int c = int(tl / 2.4) % 4;
        double ct = std::fmod(tl, 2.4);
        double pad = 0;
        // The added partial lies an octave below each chord note, where Music uses the octave
        // above.
        for (double f : chords[c]) pad += std::sin(2 * kPi * f * t) + 0.3 * std::sin(2 * kPi * f * 0.5 * t);
        pad *= 0.1 * std::min(1.0, ct / 0.6) * std::min(1.0, (2.4 - ct) / 0.6 + 0.3);
        // A 55 Hz tone that swells from nothing to full four times a second.
        double pulse = 0.08 * std::sin(2 * kPi * 55.0 * t) * (0.5 + 0.5 * std::cos(2 * kPi * 4.0 * t));
        int m = int(tl / 0.6) % 16;
        double mt = std::fmod(tl, 0.6);
        double mel = 0.3 * (std::sin(2 * kPi * melody[m] * t) + 0.25 * std::sin(2 * kPi * melody[m] * 2 * t)) *
                     Env(mt, 0.02, 0.35);
        b[i] = pad + pulse + mel;
    }
    MakeLoop(b, len);
    Normalize(b, 0.55);
    return b;
}

// Fire: a 3 s loop of low roar with random crackles.
Buf Fire() {
    Rng r(21);
    int len = N(3.0), extra = N(0.3);
    Buf b(len + extra);
    Biquad roar = Biquad::Make("lp", 250, 0.7), crack = Biquad::Make("hp", 2500, 0.7);
    double pop = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        // Roughly 33 crackles a second, each of random strength. The decay on the next line halves
        // `pop` in about 99 samples, or 4.5 ms.
        if (r.uni() < 0.0015) pop = 0.6 + 0.4 * r.uni();
        pop *= 0.993;
        double n = r.noise();
        b[i] = roar(n) * 0.9 + crack(n) * pop;
    }
    MakeLoop(b, len);
    Normalize(b, 0.6);
    return b;
}

// Rain: a 3 s loop of dense soft hiss and light drops.
Buf Rain() {
    Rng r(22);
    int len = N(3.0), extra = N(0.3);
    Buf b(len + extra);
    Biquad hiss = Biquad::Make("bp", 3500, 0.5), drops = Biquad::Make("bp", 5000, 4.0);
    double d = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        // Roughly 88 drops a second; the factor 0.96 halves each within about 17 samples, much
        // shorter than a crackle in Fire.
        if (r.uni() < 0.004) d = 0.3 + 0.7 * r.uni();
        d *= 0.96;
        double n = r.noise();
        b[i] = hiss(n) * 0.6 + drops(n) * d * 3;
    }
    MakeLoop(b, len);
    Normalize(b, 0.5);
    return b;
}

// Thunder: a crack, then a long low rumble with swells.
Buf Thunder() {
    Rng r(23);
    Buf b(N(3.5));
    Biquad lp = Biquad::Make("lp", 3000, 0.7), sub = Biquad::Make("lp", 120, 0.8);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        if (i % 64 == 0) lp.Set("lp", 200 + 3000 * std::exp(-t * 6), 0.7);
        double swell = 0.6 + 0.4 * std::sin(2 * kPi * 0.9 * t) * std::sin(2 * kPi * 0.37 * t + 1);
        double n = r.noise();
        // The crack decays in 0.25 s and the rumble in 1.2 s; the swell acts on the rumble alone.
        b[i] = lp(n) * Env(t, 0.003, 0.25) + sub(n) * 5 * Env(t, 0.05, 1.2) * swell;
    }
    Normalize(b, 0.9);
    // The rumble is still at about 6 percent of its envelope at the end, so it needs the longer
    // fade-out.
    Fade(b, 0.001, 0.3);
    return b;
}

// Rocket launch: ignition pop and a whoosh fading away.
Buf Rocket() {
    Rng r(24);
    Buf b(N(1.4));
    Biquad bp = Biquad::Make("bp", 1500, 0.8);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        // The band slides from 2500 to 1000 Hz in 1.2 s and then holds.
        if (i % 64 == 0) bp.Set("bp", 2500 - 1500 * std::min(1.0, t / 1.2), 0.9);
        double n = r.noise();
        b[i] = bp(n) * Env(t, 0.02, 0.5) * 2 + n * Env(t, 0.001, 0.02);
    }
    Normalize(b, 0.8);
    Fade(b, 0.001, 0.1);
    return b;
}

// Motor hum loop at a fixed rate (whole cycles in one second): `base` firing frequency,
// `rough` amount of combustion noise.
Buf Motor(uint64_t seed, double base, double rough) {
    Rng r(seed);
    int len = N(1.0), extra = N(0.1);
    Buf b(len + extra);
    Biquad lp = Biquad::Make("lp", base * 6, 0.8);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        // `base` must be a whole number of hertz for tones and pulses to fit the one-second loop;
        // the callers pass 40, 25 and 18.
        double ph = std::fmod(t * base, 1.0);
        double pulse = std::exp(-ph * 5);
        double v = 0;
        for (int h = 1; h <= 6; ++h) v += std::sin(2 * kPi * base * h * t) / h;
        // Noise is multiplied by the pulse, so the roughness bunches around each firing. The
        // filter sits at base * 6, the frequency of the highest harmonic.
        b[i] = lp(v * 0.5 + pulse * 0.8 + r.noise() * rough * pulse);
    }
    MakeLoop(b, len);
    Normalize(b, 0.6);
    return b;
}

// Radio call: band-limited chirpy voice-like babble between two squelch clicks.
Buf Radio() {
    Rng r(25);
    Buf b(N(1.6));
    Biquad bp = Biquad::Make("bp", 1400, 1.2);
    double ph = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        double syll = 0.5 + 0.5 * std::sin(2 * kPi * 5.3 * t) * std::sin(2 * kPi * 1.7 * t + 0.4);
        // The voice pitch wanders between 120 and 240 Hz, with `syll` opening and closing it like
        // syllables.
        ph += (180 + 60 * std::sin(2 * kPi * 2.1 * t)) / kRate;
        double voice = 0;
        for (int h = 1; h <= 10; ++h) voice += std::sin(2 * kPi * ph * h) / h;
        double v = bp(voice * syll + r.noise() * 0.15);
        // The first 30 ms and the last 50 ms are replaced by plain noise. The filter has already
        // run, so its history stays continuous.
        if (t < 0.03 || t > 1.55) v = r.noise() * 0.6;  // squelch
        b[i] = v;
    }
    Normalize(b, 0.6);
    Fade(b);
    return b;
}

// Winch motor: an electric whine with gear ripple, 1 s loop.
Buf Winch() {
    Rng r(26);
    int len = N(1.0), extra = N(0.1);
    Buf b(len + extra);
    Biquad bp = Biquad::Make("bp", 900, 3);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        // Thirty ripples a second, between 0.4 and 1. With the 440 and 880 Hz tones they complete
        // whole cycles in the loop.
        double ripple = 0.7 + 0.3 * std::sin(2 * kPi * 30 * t);
        b[i] = (std::sin(2 * kPi * 440 * t) * 0.5 + std::sin(2 * kPi * 880 * t) * 0.25) * ripple + bp(r.noise()) * 0.3;
    }
    MakeLoop(b, len);
    Normalize(b, 0.5);
    return b;
}

// ---------------------------------------------------------------- output

bool WriteWav(const std::filesystem::path& path, const Buf& b) {
    std::vector<int16_t> pcm(b.size());
    // Clamping comes before the conversion because a value beyond 1 would not fit 16 bits. The
    // range used is -32767 to 32767.
    for (size_t i = 0; i < b.size(); ++i)
        pcm[i] = int16_t(std::lround(std::clamp(b[i], -1.0, 1.0) * 32767.0));
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    // Numbers are written lowest byte first, one byte at a time, so the file does not depend on
    // the byte order of the machine.
    auto u32 = [&](uint32_t v) { for (int k = 0; k < 4; ++k) out.put(char((v >> (8 * k)) & 0xFF)); };
    auto u16 = [&](uint16_t v) { out.put(char(v & 0xFF)); out.put(char(v >> 8)); };
    uint32_t dataBytes = uint32_t(pcm.size() * 2);
    // The RIFF size excludes its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
    // the data header make 36.
    out.write("RIFF", 4); u32(36 + dataBytes); out.write("WAVE", 4);
    // A 16-byte format chunk: PCM, one channel, sample rate, bytes per second, 2 bytes per frame,
    // 16 bits per sample. Changing the sample type or channel count means changing several of
    // these together.
    out.write("fmt ", 4); u32(16); u16(1); u16(1); u32(kRate); u32(kRate * 2); u16(2); u16(16);
    out.write("data", 4); u32(dataBytes);
    for (int16_t s : pcm) u16(uint16_t(s));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path dir = argc > 1 ? std::filesystem::path(argv[1])
                                         : std::filesystem::path(WF_ASSET_DIR) / "sounds";
    // An existing folder is accepted; failing to create one throws.
    std::filesystem::create_directories(dir);
    // Pairs the file name without extension with its maker. Sounds that need arguments are wrapped
    // in lambdas.
    struct Item {
        const char* name;
        std::function<Buf()> make;
    };
    const std::vector<Item> items = {
        {"rotor", Rotor},
        {"engine_start", [] { return Engine(true); }},
        {"engine_stop", [] { return Engine(false); }},
        {"touchdown", Touchdown},
        {"crash", [] { return Boom(5, 1.6, 1.0); }},
        {"scrape", Scrape},
        {"click", Click},
        {"typewriter", Typewriter},
        {"splash", Splash},
        {"siren", Siren},
        {"siren2", Wail},
        {"beep", Beep},
        {"explosion", [] { return Boom(11, 2.2, 0.0); }},
        {"wind", Wind},
        {"birds", Birds},
        {"horn", Horn},
        {"star", [] { return Arpeggio({1046.5, 1318.5, 1568.0, 2093.0}, 0.07, 0.6); }},
        {"ring", [] { return Tone(1318.5, 0.5, 0.15, 0.55); }},
        {"ok", [] { return Arpeggio({784.0, 1046.5}, 0.12, 0.6); }},
        {"win", [] { return Arpeggio({523.25, 659.25, 784.0, 1046.5, 1318.5, 1568.0}, 0.11, 1.3); }},
        {"fail", [] { return Arpeggio({392.0, 311.1}, 0.18, 0.7); }},
        {"magnet", Magnet},
        {"waterfall", Waterfall},
        {"moo", [] { return Call(17, 1.3, [](double u) { return 150 - 40 * u + 30 * std::sin(3.1 * u); }, 0.01, 0.2); }},
        {"bleat", [] { return Call(18, 0.7, [](double u) { return 480 + 60 * std::sin(9 * u); }, 0.06, 0.6); }},
        {"howl", [] { return Call(19, 2.0, [](double u) { return 380 + 320 * std::sin(kPi * u); }, 0.008, 0.4); }},
        {"growl", [] { return Call(20, 0.9, [](double u) { return 85 + 15 * std::sin(23 * u); }, 0.08, 0.7); }},
        {"music", Music},
        {"menu_music", MenuMusic},
        {"fire", Fire},
        {"rain", Rain},
        {"thunder", Thunder},
        {"rocket", Rocket},
        {"car_engine", [] { return Motor(27, 40, 0.3); }},
        {"boat_engine", [] { return Motor(28, 25, 0.6); }},
        {"truck_engine", [] { return Motor(29, 18, 0.8); }},  // a slow, rough diesel
        {"radio", Radio},
        {"winch", Winch},
    };
    // A failed file is counted and the rest are still written; the exit code is 1 if there was any
    // failure.
    int failures = 0;
    for (const Item& it : items) {
        Buf b = it.make();
        auto path = dir / (std::string(it.name) + ".wav");
        if (!WriteWav(path, b)) {
            std::fprintf(stderr, "gen_sounds: cannot write %s\n", path.string().c_str());
            ++failures;
            continue;
        }
        std::printf("%-14s %6.2f s  %s\n", it.name, double(b.size()) / kRate, path.string().c_str());
    }
    return failures ? 1 : 0;
}
