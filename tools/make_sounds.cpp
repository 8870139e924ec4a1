// Writes the game's sound effects, sounds/*.wav: 16-bit mono PCM at 22050 Hz,
// synthesised here from sines, filtered noise and envelopes with fixed seeds,
// so every run writes the same bytes.
//
// Loudness: every effect is scaled to its own peak, chosen so that they sit
// together (the blast loudest, footsteps and the fuse quiet) and nothing
// reaches full scale. Every one-shot starts and ends at zero through short
// ramps, so nothing clicks; the fuse and the movers' hum are seamless loops
// (their ends run into their starts through a crossfade), and the game raises
// the fuse's pitch as it burns, which quickens its ticks.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "game/sound_effects.h"
#include "tools/lib/image_file.h"
#include "tools/lib/seeded_random.h"
#include "tools/lib/wave_file.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double rate = soundSampleRate;

using Signal = std::vector<double>;


int samplesOf(double seconds) { return static_cast<int>(std::lround(seconds * rate)); }

// Adds `part` into `into` starting at `at` seconds, growing `into` as needed.
void mixIn(Signal& into, const Signal& part, double at, double gain = 1.0) {
    const size_t start = static_cast<size_t>(samplesOf(at));
    if (into.size() < start + part.size()) into.resize(start + part.size(), 0.0);
    for (size_t i = 0; i < part.size(); ++i) into[start + i] += gain * part[i];
}

// White noise of the given length.
Signal noise(double seconds, uint32_t seed) {
    SeededRandom random{seed};
    Signal out(samplesOf(seconds));
    for (double& v : out) v = nextSigned(random);
    return out;
}

// One-pole low pass with its corner at `hertz`.
Signal lowPass(const Signal& in, double hertz) {
    const double a = 1.0 - std::exp(-2.0 * pi * hertz / rate);
    Signal out(in.size());
    double y = 0.0;
    for (size_t i = 0; i < in.size(); ++i) out[i] = y += a * (in[i] - y);
    return out;
}

// The input minus its low-passed self: a one-pole high pass.
Signal highPass(const Signal& in, double hertz) {
    Signal low = lowPass(in, hertz);
    for (size_t i = 0; i < in.size(); ++i) low[i] = in[i] - low[i];
    return low;
}

// A sine whose frequency glides exponentially from `from` to `to` hertz,
// with the given overtones (amplitude of harmonic k+2 in `overtones[k]`).
Signal tone(double seconds, double from, double to, const std::vector<double>& overtones = {}) {
    Signal out(samplesOf(seconds));
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / double(out.size());
        const double f = from * std::pow(to / from, t);
        phase += 2.0 * pi * f / rate;
        double v = std::sin(phase);
        for (size_t k = 0; k < overtones.size(); ++k) v += overtones[k] * std::sin(double(k + 2) * phase);
        out[i] = v;
    }
    return out;
}

// Short ramps at both ends, so a sound starts and stops at zero.
void rampEnds(Signal& s, double in, double out) {
    const int n = static_cast<int>(s.size());
    const int rampIn = std::min(n, samplesOf(in));
    const int rampOut = std::min(n, samplesOf(out));
    for (int i = 0; i < rampIn; ++i) s[i] *= 0.5 - 0.5 * std::cos(pi * i / rampIn);
    for (int i = 0; i < rampOut; ++i) s[n - 1 - i] *= 0.5 - 0.5 * std::cos(pi * i / rampOut);
}

// Multiplies by an envelope: a linear attack over `attack` seconds, then an
// exponential decay with the given time constant, and a short release, so a
// part cut off before it has died away does not click.
Signal shaped(Signal in, double attack, double decay) {
    for (size_t i = 0; i < in.size(); ++i) {
        const double t = double(i) / rate;
        const double rise = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
        in[i] *= rise * std::exp(-std::max(0.0, t - attack) / decay);
    }
    rampEnds(in, 0.0, 0.03);
    return in;
}

// A note of a synthetic horn or bell: a tone with overtones, shaped.
Signal note(double hertz, double seconds, double attack, double decay, const std::vector<double>& overtones) {
    return shaped(tone(seconds, hertz, hertz, overtones), attack, decay);
}

// Scales to the given peak (a fraction of full scale).
void scaleToPeak(Signal& s, double peak) {
    double most = 0.0;
    for (double v : s) most = std::max(most, std::fabs(v));
    if (most > 0.0)
        for (double& v : s) v *= peak / most;
}

// A gentle saturation for the blast's body, so its peaks round off.
Signal saturated(Signal s, double drive) {
    for (double& v : s) v = std::tanh(drive * v);
    return s;
}

Signal bombLaid() {
    Signal s;
    mixIn(s, shaped(tone(0.09, 2300, 2100, {0.3}), 0.001, 0.012), 0.0);
    mixIn(s, shaped(tone(0.09, 3700, 3600), 0.001, 0.008), 0.0, 0.5);
    mixIn(s, shaped(highPass(noise(0.02, 11), 2500), 0.0005, 0.004), 0.0, 0.8);
    mixIn(s, shaped(tone(0.12, 190, 150), 0.002, 0.03), 0.003, 0.9);
    return s;
}

Signal bombRefused() {
    Signal s;
    mixIn(s, shaped(lowPass(noise(0.12, 23), 600), 0.002, 0.02), 0.0, 2.5);
    mixIn(s, shaped(tone(0.15, 130, 90), 0.003, 0.035), 0.0);
    mixIn(s, shaped(lowPass(noise(0.1, 29), 400), 0.002, 0.015), 0.07, 1.5);
    return s;
}

// Half a second: hiss with crackle and four ticks; the last 40 ms are
// crossfaded with what follows them, so the loop has no seam.
Signal fuse() {
    const double loop = 0.5;
    const double fade = 0.04;
    Signal hiss = highPass(lowPass(noise(loop + fade, 37), 5500), 1200);
    SeededRandom crackle{41};
    for (size_t i = 0; i < hiss.size(); ++i) {
        hiss[i] *= 0.5;
        if (nextSigned(crackle) > 0.9985) hiss[i] += 2.0 * nextSigned(crackle);
    }
    Signal s = hiss;
    for (int k = 0; k < 5; ++k) mixIn(s, shaped(tone(0.03, 1650, 1500, {0.4}), 0.0005, 0.005), 0.02 + 0.125 * k);
    s.resize(samplesOf(loop + fade));
    const int n = samplesOf(loop);
    const int x = samplesOf(fade);
    Signal out(s.begin(), s.begin() + n);
    for (int i = 0; i < x; ++i) {
        const double w = double(i) / double(x);
        out[i] = s[i] * w + s[n + i] * (1.0 - w);
    }
    return out;
}

Signal blast() {
    Signal s;
    // The crack, the deep falling boom, and a long rumble that swells and fades.
    mixIn(s, shaped(lowPass(noise(0.25, 53), 3000), 0.001, 0.03), 0.0, 1.2);
    mixIn(s, shaped(tone(1.6, 75, 28, {0.35, 0.15}), 0.004, 0.45), 0.0, 1.4);
    Signal rumble = lowPass(lowPass(noise(1.6, 59), 180), 220);
    scaleToPeak(rumble, 1.0);
    mixIn(s, shaped(rumble, 0.08, 0.5), 0.02, 1.1);
    Signal debris = highPass(lowPass(noise(1.2, 61), 1800), 300);
    mixIn(s, shaped(debris, 0.05, 0.25), 0.05, 0.25);
    s = saturated(s, 1.6);
    rampEnds(s, 0.001, 0.2);
    return s;
}

Signal enemyKilled() {
    Signal s;
    mixIn(s, shaped(tone(0.55, 950, 110, {0.5, 0.33, 0.25}), 0.003, 0.18), 0.0);
    mixIn(s, shaped(lowPass(noise(0.3, 67), 1400), 0.002, 0.06), 0.0, 1.2);
    mixIn(s, shaped(tone(0.3, 160, 70), 0.005, 0.1), 0.03, 0.8);
    return s;
}

Signal playerHit() {
    Signal s;
    mixIn(s, shaped(tone(0.3, 110, 60, {0.3}), 0.002, 0.07), 0.0);
    mixIn(s, shaped(lowPass(noise(0.15, 71), 900), 0.001, 0.025), 0.0, 1.5);
    return s;
}

// A falling, wavering voice-like tone after a short pause for the hit's thud.
Signal playerDying() {
    const double length = 1.4;
    Signal voice(samplesOf(length));
    double phase = 0.0;
    for (size_t i = 0; i < voice.size(); ++i) {
        const double t = double(i) / rate;
        const double f = 330.0 * std::pow(0.3, t / length) * (1.0 + 0.03 * std::sin(2 * pi * 6.0 * t));
        phase += 2 * pi * f / rate;
        voice[i] = std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.3 * std::sin(3 * phase) + 0.15 * std::sin(5 * phase);
    }
    voice = lowPass(shaped(voice, 0.06, 0.6), 1600);
    Signal s;
    mixIn(s, voice, 0.2);
    return s;
}

// Rising notes that ring on: bell-like for the freeze.
Signal freezePickUp() {
    Signal s;
    const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
    for (int k = 0; k < 4; ++k) {
        mixIn(s, note(notes[k], 0.7, 0.003, 0.2, {0.0, 0.25}), 0.07 * k);
        mixIn(s, note(notes[k] * 1.004, 0.7, 0.003, 0.2, {}), 0.07 * k, 0.5);
    }
    return s;
}

Signal bombPickUp() {
    Signal s;
    mixIn(s, note(440.0, 0.25, 0.004, 0.07, {0.5, 0.3, 0.2}), 0.0);
    mixIn(s, note(659.3, 0.45, 0.004, 0.14, {0.5, 0.3, 0.2}), 0.1);
    return s;
}

// A rising, growling power chord.
Signal ramboPickUp() {
    Signal s;
    const std::vector<double> saw = {0.5, 0.33, 0.25, 0.2, 0.17, 0.14};
    mixIn(s, lowPass(shaped(tone(0.8, 82.4, 110.0, saw), 0.01, 0.35), 2000), 0.0);
    mixIn(s, lowPass(shaped(tone(0.8, 123.5, 164.8, saw), 0.01, 0.35), 2000), 0.0, 0.7);
    mixIn(s, shaped(lowPass(noise(0.1, 79), 2000), 0.001, 0.02), 0.0, 0.8);
    return s;
}

Signal effectEnd() {
    Signal s;
    mixIn(s, note(784.0, 0.4, 0.004, 0.1, {0.0, 0.2}), 0.0);
    mixIn(s, note(523.3, 0.6, 0.004, 0.16, {0.0, 0.2}), 0.16);
    return s;
}

Signal playerStep() {
    Signal s;
    mixIn(s, shaped(lowPass(noise(0.08, 83), 700), 0.002, 0.015), 0.0, 1.5);
    mixIn(s, shaped(tone(0.08, 100, 80), 0.002, 0.02), 0.0, 0.6);
    // The scuff of the sole, kept below the top octave so it is no sharp click.
    mixIn(s, shaped(lowPass(highPass(noise(0.04, 89), 2000), 5000), 0.002, 0.008), 0.004, 0.4);
    return s;
}

// Heavy boots with a metallic clank of armour.
Signal enemyStep() {
    Signal s;
    mixIn(s, shaped(tone(0.2, 70, 45, {0.3}), 0.003, 0.045), 0.0);
    mixIn(s, shaped(lowPass(noise(0.12, 97), 500), 0.002, 0.025), 0.0, 1.4);
    mixIn(s, shaped(tone(0.1, 620, 600, {0.0, 0.4}), 0.001, 0.02), 0.01, 0.15);
    return s;
}

// Three rising horn notes, the last one held.
Signal levelIntro() {
    Signal s;
    const std::vector<double> horn = {0.6, 0.35, 0.2, 0.1};
    mixIn(s, lowPass(note(392.0, 0.25, 0.02, 0.12, horn), 2500), 0.0);
    mixIn(s, lowPass(note(523.3, 0.25, 0.02, 0.12, horn), 2500), 0.2);
    mixIn(s, lowPass(note(659.3, 0.8, 0.02, 0.3, horn), 2500), 0.4);
    mixIn(s, lowPass(note(329.6, 0.8, 0.04, 0.3, horn), 1500), 0.4, 0.5);
    return s;
}

Signal winFanfare() {
    Signal s;
    const std::vector<double> brass = {0.7, 0.5, 0.35, 0.25, 0.15};
    const double melody[][3] = {{523.3, 0.0, 0.15}, {523.3, 0.16, 0.15}, {523.3, 0.32, 0.15},
                                {659.3, 0.48, 0.3},  {587.3, 0.8, 0.15},  {659.3, 0.96, 0.15},
                                {784.0, 1.12, 1.1}};
    for (const auto& n : melody) {
        mixIn(s, lowPass(note(n[0], n[2] + 0.1, 0.015, n[2] * 0.8, brass), 3000), n[1]);
        mixIn(s, lowPass(note(n[0] / 2.0, n[2] + 0.1, 0.02, n[2] * 0.8, brass), 1500), n[1], 0.4);
    }
    mixIn(s, lowPass(note(392.0, 1.2, 0.03, 0.6, brass), 2000), 1.12, 0.5);
    return s;
}

// A shimmering rise with a rushing breath under it: gone here, standing there.
Signal teleport() {
    Signal s;
    mixIn(s, shaped(tone(0.5, 260, 1300, {0.35, 0.0, 0.15}), 0.03, 0.22), 0.0);
    mixIn(s, shaped(tone(0.45, 390, 1950), 0.04, 0.18), 0.03, 0.35);
    mixIn(s, shaped(lowPass(highPass(noise(0.5, 101), 600), 3500), 0.08, 0.16), 0.0, 0.6);
    return s;
}

// The movers' motor: a buzzing fundamental with the ragged overtones of a
// geared drive. The start winds it up and the run loop holds it, so the two
// meet at the same pitch.
const std::vector<double> motorOvertones = {0.6, 0.45, 0.3, 0.2, 0.12, 0.08};
constexpr double motorHertz = 60.0;

// A heavy latch letting go: a low thump with a short burst of dark noise.
Signal clunk(uint32_t seed) {
    Signal s;
    mixIn(s, shaped(tone(0.25, 95, 55, {0.4, 0.15}), 0.002, 0.06), 0.0);
    mixIn(s, shaped(lowPass(noise(0.12, seed), 900), 0.001, 0.02), 0.0, 1.6);
    mixIn(s, shaped(tone(0.15, 310, 300, {0.0, 0.3}), 0.001, 0.025), 0.005, 0.25);
    return s;
}

// The clunk, then the motor rising to its running pitch and fading as the
// run loop takes over.
Signal moverStart() {
    Signal s;
    mixIn(s, clunk(103), 0.0);
    Signal motor = lowPass(tone(0.85, motorHertz * 0.45, motorHertz, motorOvertones), 1200);
    rampEnds(motor, 0.45, 0.3);
    mixIn(s, motor, 0.06, 0.45);
    Signal grind = lowPass(highPass(noise(0.85, 107), 150), 700);
    rampEnds(grind, 0.45, 0.3);
    mixIn(s, grind, 0.06, 0.35);
    return s;
}

// One second of motor, rumble, a slow chug and the rattle of gears. Every tone
// and the chug make whole cycles in the second, and the rumble's last 60 ms
// are crossfaded into its start, so the loop has no seam.
Signal moverRun() {
    const double loop = 1.0;
    const double fade = 0.06;
    const int n = samplesOf(loop);
    const int x = samplesOf(fade);
    Signal rumble = lowPass(lowPass(noise(loop + fade, 109), 220), 260);
    scaleToPeak(rumble, 1.0);
    Signal s(n);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        double motor = std::sin(2 * pi * motorHertz * t);
        for (size_t k = 0; k < motorOvertones.size(); ++k)
            motor += motorOvertones[k] * std::sin(2 * pi * motorHertz * double(k + 2) * t + 0.7 * double(k));
        const double whine = std::sin(2 * pi * 410.0 * t);
        const double chug = 1.0 + 0.18 * std::sin(2 * pi * 6.0 * t);
        const double rough = i < x ? rumble[i] * double(i) / x + rumble[n + i] * (1.0 - double(i) / x) : rumble[i];
        s[i] = chug * (0.5 * motor + 0.6 * rough) + 0.05 * whine;
    }
    // The gears' teeth rattling, twelve a second, each over before the loop ends.
    for (int k = 0; k < 12; ++k)
        mixIn(s, shaped(lowPass(lowPass(highPass(noise(0.02, 131 + k), 500), 1800), 1800), 0.001, 0.005),
              k / 12.0 + 0.01, 6.0);
    return s;
}

// The motor winding down into a thud, and the clank of the piece settling.
Signal moverStop() {
    Signal s;
    Signal motor = lowPass(tone(0.2, motorHertz, motorHertz * 0.6, motorOvertones), 1200);
    rampEnds(motor, 0.01, 0.15);
    mixIn(s, motor, 0.0, 0.3);
    mixIn(s, shaped(tone(0.35, 80, 45, {0.35}), 0.002, 0.08), 0.12);
    mixIn(s, shaped(lowPass(noise(0.15, 113), 700), 0.001, 0.025), 0.12, 1.8);
    // The clank: a few inharmonic partials of struck steel.
    const double partials[][2] = {{523.0, 1.0}, {1187.0, 0.6}, {1953.0, 0.4}, {2871.0, 0.2}};
    for (const auto& p : partials) mixIn(s, shaped(tone(0.45, p[0], p[0] * 0.99), 0.001, 0.09), 0.13, 0.22 * p[1]);
    return s;
}

// A small switch: the press and, 30 ms on, the latch, both bright and short.
Signal buttonClick() {
    Signal s;
    for (int k = 0; k < 2; ++k) {
        const double at = 0.03 * k;
        const double gain = k == 0 ? 1.0 : 0.6;
        mixIn(s, shaped(highPass(noise(0.02, 127 + k), 3000), 0.0003, 0.003), at, 1.2 * gain);
        mixIn(s, shaped(tone(0.04, 3300, 3150, {0.3}), 0.0005, 0.006), at, 0.6 * gain);
        mixIn(s, shaped(tone(0.05, 900, 820), 0.0005, 0.01), at, 0.35 * gain);
    }
    return s;
}

// One effect: how it is made and how loud it is.
struct EffectRecipe {
    SoundEffect effect;
    Signal (*make)();
    double peak;  // fraction of full scale
    bool loop;
};

const EffectRecipe recipes[soundEffectCount] = {
    {SoundEffect::BombLaid, bombLaid, 0.5, false},
    {SoundEffect::BombRefused, bombRefused, 0.45, false},
    {SoundEffect::Fuse, fuse, 0.35, true},
    {SoundEffect::Blast, blast, 0.89, false},
    {SoundEffect::EnemyKilled, enemyKilled, 0.6, false},
    {SoundEffect::PlayerHit, playerHit, 0.6, false},
    {SoundEffect::PlayerDying, playerDying, 0.55, false},
    {SoundEffect::FreezePickUp, freezePickUp, 0.5, false},
    {SoundEffect::BombPickUp, bombPickUp, 0.5, false},
    {SoundEffect::RamboPickUp, ramboPickUp, 0.55, false},
    {SoundEffect::EffectEnd, effectEnd, 0.45, false},
    {SoundEffect::PlayerStep, playerStep, 0.3, false},
    {SoundEffect::EnemyStep, enemyStep, 0.5, false},
    {SoundEffect::LevelIntro, levelIntro, 0.5, false},
    {SoundEffect::WinFanfare, winFanfare, 0.6, false},
    {SoundEffect::Teleport, teleport, 0.5, false},
    {SoundEffect::MoverStart, moverStart, 0.55, false},
    {SoundEffect::MoverRun, moverRun, 0.3, true},
    {SoundEffect::MoverStop, moverStop, 0.55, false},
    {SoundEffect::ButtonClick, buttonClick, 0.45, false},
};

// Rounds to 16 bits; the peaks stay below full scale, so nothing clips.
std::vector<int16_t> quantised(const Signal& s) {
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(s[i], -1.0, 1.0) * 32767.0));
    return out;
}

}  // namespace

// Usage: make_sounds DATA_DIR
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cout << "usage: make_sounds DATA_DIR" << std::endl;
        return 1;
    }
    bool ok = true;
    for (const EffectRecipe& recipe : recipes) {
        Signal s = recipe.make();
        if (!recipe.loop) rampEnds(s, 0.002, 0.02);
        scaleToPeak(s, recipe.peak);
        const std::string path = std::string(argv[1]) + "/sounds/" + soundFileName(recipe.effect);
        const bool written = writeFileBytes(path, encodeWave(quantised(s), 1, soundSampleRate));
        std::cout << (written ? "wrote " : "cannot write ") << path << " (" << s.size() << " samples)" << std::endl;
        ok = ok && written;
    }
    return ok ? 0 : 1;
}
