/*
 * Generates random numbers from two 64-bit words of shared state. Every draw goes through NextU32
 * and advances that state, so a result depends on the seed and on how many draws came before it.
 */
#include "engine/core/Random.h"

namespace wf::Random {
namespace {
// xorshift128+: small, fast and identical on every platform (std distributions are not).
uint64_t s0 = 0x9E3779B97F4A7C15ull, s1 = 0xBF58476D1CE4E5B9ull;
uint32_t g_seed = 0;
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void InitState(uint32_t seed) {
    g_seed = seed;
    uint64_t x = seed;
    // SplitMix advances x, so the two calls mix different inputs. Different inputs give different
    // outputs, so s0 and s1 cannot both be zero, a state xorshift would never leave.
    s0 = SplitMix(x);
    s1 = SplitMix(x);
}
uint32_t Seed() { return g_seed; }
uint32_t NextU32() {
    uint64_t a = s0, b = s1;
    s0 = b;
    a ^= a << 23;
    s1 = a ^ b ^ (a >> 17) ^ (b >> 26);
    return uint32_t((s1 + b) >> 32);
}
// The top 24 bits fit a float exactly, and dividing by 16777215 lets both 0 and 1 occur.
float value() { return float(NextU32() >> 8) * (1.0f / 16777215.0f); }
float Range(float min, float max) { return min + (max - min) * value(); }
int Range(int min, int max) {
    if (max <= min) return min;
    // Range(3, 7) adds a remainder of 0 to 3, giving 3 to 6.
    return min + int(NextU32() % uint32_t(max - min));
}
Vec3 insideUnitSphere() {
    for (;;) {
        Vec3 v(Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f));
        // Rejecting points outside the sphere keeps the density even, at the price of a varying
        // number of draws.
        if (glm::dot(v, v) <= 1.f) return v;
    }
}
Vec2 insideUnitCircle() {
    for (;;) {
        Vec2 v(Range(-1.f, 1.f), Range(-1.f, 1.f));
        if (glm::dot(v, v) <= 1.f) return v;
    }
}
Vec3 onUnitSphere() {
    for (;;) {
        Vec3 v = insideUnitSphere();
        float l = glm::length(v);
        // Very short vectors are redrawn, since dividing by a length near zero would give a poor
        // direction.
        if (l > 1e-3f) return v / l;
    }
}
Quat rotation() { return Quaternion::Euler(Range(0.f, 360.f), Range(0.f, 360.f), Range(0.f, 360.f)); }
}  // namespace wf::Random
