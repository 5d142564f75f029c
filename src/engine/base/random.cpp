/*
 * Produces random numbers in two separate ways: a four-word generator for game values, and a
 * table-driven one that follows C#'s seeded sequence. RandomSource maps the outputs of NextUInt(),
 * mostly by way of value(), to ranges, shapes, rotations and colours. The SystemRandom constructor
 * fills a 55-entry table, which InternalSample() reads and rewrites on each call. Both depend on
 * call order, so adding, removing or reordering draws changes later results.
 */
#include "engine/base/random.h"

#include <climits>
#include <random>
#include <stdexcept>

namespace engine {
namespace {

constexpr std::uint32_t kSpreadMultiplier = 1812433253u;

// Wrapping 32-bit arithmetic, as C# integer operations behave by default.
constexpr std::int32_t Wrap(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

}  // namespace

// ---- RandomSource ----

void RandomSource::InitState(int seed) {
    const std::uint32_t s0 = static_cast<std::uint32_t>(seed);
    // Unsigned products wrap without undefined behaviour. Seed 0 gives s1 = 1, which is why no
    // seed yields the all-zero state.
    const std::uint32_t s1 = s0 * kSpreadMultiplier + 1u;
    const std::uint32_t s2 = s1 * kSpreadMultiplier + 1u;
    const std::uint32_t s3 = s2 * kSpreadMultiplier + 1u;
    state_ = {Wrap(s0), Wrap(s1), Wrap(s2), Wrap(s3)};
}

void RandomSource::SetState(State s) {
    // From all zeros NextUInt() would return 0 forever.
    if (s == State{}) {
        InitState(0);
        return;
    }
    state_ = s;
}

std::uint32_t RandomSource::NextUInt() {
    std::uint32_t x = static_cast<std::uint32_t>(state_.s0);
    const std::uint32_t w = static_cast<std::uint32_t>(state_.s3);
    x ^= x << 11;
    x ^= x >> 8;
    const std::uint32_t next = w ^ (w >> 19) ^ x;
    state_ = {state_.s1, state_.s2, state_.s3, Wrap(next)};
    return next;
}

float RandomSource::value() {
    constexpr std::uint32_t kMask = 0x7FFFFFu;
    return static_cast<float>(NextUInt() & kMask) / static_cast<float>(kMask);
}

int RandomSource::Range(int min, int max) {
    // Equal bounds return without a draw, leaving the state unchanged.
    if (min == max) return min;
    const std::uint32_t r = NextUInt();
    if (min < max) {
        const auto span = static_cast<std::uint32_t>(std::int64_t(max) - min);
        return static_cast<int>(std::int64_t(min) + r % span);
    }
    // Range(5, 2) has span 3 and counts down from 5, giving 5, 4 or 3.
    const auto span = static_cast<std::uint32_t>(std::int64_t(min) - max);
    return static_cast<int>(std::int64_t(min) - r % span);
}

float RandomSource::Range(float min, float max) {
    const float t = value();
    if (t >= 1.0f) return max;
    const float r = min + (max - min) * t;
    // Rounding may step a hair past an end; keep the result between them.
    return Mathf::Clamp(r, Mathf::Min(min, max), Mathf::Max(min, max));
}

Vector2 RandomSource::insideUnitCircle() {
    const float angle = Range(0.0f, 2.0f * Mathf::PI);
    // Area grows with the square of the radius, so the root spreads points evenly: a draw of 0.25
    // gives radius 0.5.
    const float radius = Mathf::Sqrt(value());
    return {Mathf::Cos(angle) * radius, Mathf::Sin(angle) * radius};
}

Vector3 RandomSource::onUnitSphere() {
    // Equal-height bands of a sphere have equal area, so a uniform z with a uniform angle covers
    // it evenly.
    const float z = Range(-1.0f, 1.0f);
    const float angle = Range(0.0f, 2.0f * Mathf::PI);
    const float r = Mathf::Sqrt(Mathf::Max(0.0f, 1.0f - z * z));
    return {r * Mathf::Cos(angle), r * Mathf::Sin(angle), z};
}

Vector3 RandomSource::insideUnitSphere() {
    const Vector3 direction = onUnitSphere();
    return direction * std::cbrt(value());
}

Quaternion RandomSource::rotation() {
    // Shoemake's method: three uniform numbers give a uniform unit quaternion.
    const float u1 = value();
    const float a = 2.0f * Mathf::PI * value();
    const float b = 2.0f * Mathf::PI * value();
    const float p = Mathf::Sqrt(1.0f - u1);
    const float q = Mathf::Sqrt(u1);
    return Quaternion::Normalize(
        {p * Mathf::Sin(a), p * Mathf::Cos(a), q * Mathf::Sin(b), q * Mathf::Cos(b)});
}

Color RandomSource::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax,
                             float valueMin, float valueMax, float alphaMin, float alphaMax) {
    // Separate statements fix the draw order. Four draws are spent even when a range is a single
    // point, as alpha is by default.
    const float h = Mathf::Lerp(hueMin, hueMax, value());
    const float s = Mathf::Lerp(saturationMin, saturationMax, value());
    const float v = Mathf::Lerp(valueMin, valueMax, value());
    Color c = Color::HSVToRGB(h, s, v, true);
    c.a = Mathf::Lerp(alphaMin, alphaMax, value());
    return c;
}

// ---- Random ----

RandomSource& Random::Shared() {
    static RandomSource source{static_cast<int>(std::random_device{}())};
    return source;
}

// ---- SystemRandom ----
//
// Knuth's subtractive generator (The Art of Computer Programming, vol. 2, 3.6) in the exact
// form of the C# runtime, including its quirks: the table is 1-based with 55 live entries,
// the second index starts 21 ahead, and a sample equal to int.MaxValue is moved down by one.

namespace {
constexpr std::int32_t kMBig = INT_MAX;
constexpr std::int32_t kMSeed = 161803398;
}  // namespace

SystemRandom::SystemRandom(int seed) {
    // -INT_MIN does not fit an int, so INT_MAX stands in for it. Seeds 5 and -5 give the same
    // sequence.
    const std::int32_t subtraction = seed == INT_MIN ? INT_MAX : (seed < 0 ? -seed : seed);
    std::int32_t mj = kMSeed - subtraction;
    seedArray_[55] = mj;
    std::int32_t mk = 1;
    for (int i = 1; i < 55; ++i) {
        // 21 and 55 share no factor, so the steps 21, 42, 8, ... fill slots 1 to 54 once each.
        const int ii = (21 * i) % 55;
        seedArray_[ii] = mk;
        mk = Wrap(std::int64_t(mj) - mk);
        if (mk < 0) mk = Wrap(std::int64_t(mk) + kMBig);
        mj = seedArray_[ii];
    }
    for (int k = 1; k < 5; ++k) {
        for (int i = 1; i < 56; ++i) {
            // Subtracts the entry 31 places ahead, wrapping within 1 to 55. Updates are in place,
            // so later entries use already changed ones.
            std::int32_t v = Wrap(std::int64_t(seedArray_[i]) - seedArray_[1 + (i + 30) % 55]);
            if (v < 0) v = Wrap(std::int64_t(v) + kMBig);
            seedArray_[i] = v;
        }
    }
    inext_ = 0;
    inextp_ = 21;
}

SystemRandom::SystemRandom() : SystemRandom(Random::Range(0, INT_MAX)) {}

int SystemRandom::InternalSample() {
    int locINext = inext_ + 1;
    int locINextp = inextp_ + 1;
    if (locINext >= 56) locINext = 1;
    if (locINextp >= 56) locINextp = 1;
    std::int32_t ret = Wrap(std::int64_t(seedArray_[locINext]) - seedArray_[locINextp]);
    // A result of kMBig would make Sample() return 1.0. The adjusted value is what gets stored and
    // feeds later draws.
    if (ret == kMBig) --ret;
    if (ret < 0) ret = Wrap(std::int64_t(ret) + kMBig);
    seedArray_[locINext] = ret;
    inext_ = locINext;
    inextp_ = locINextp;
    return ret;
}

double SystemRandom::Sample() {
    return InternalSample() * (1.0 / kMBig);
}

double SystemRandom::SampleForLargeRange() {
    int result = InternalSample();
    // A second draw picks the sign. The sum then lies in 0 to 4294967292 and is divided by
    // 4294967293, so the result stays below 1.
    const bool negative = InternalSample() % 2 == 0;
    if (negative) result = -result;
    double d = result;
    d += double(INT_MAX - 1);
    d /= 2.0 * double(static_cast<std::uint32_t>(INT_MAX)) - 1.0;
    return d;
}

int SystemRandom::Next() {
    return InternalSample();
}

int SystemRandom::Next(int maxValue) {
    if (maxValue < 0) throw std::out_of_range("SystemRandom::Next: maxValue must be >= 0");
    // Truncation keeps the result below maxValue; a maxValue of 0 still uses up a sample.
    return static_cast<int>(Sample() * maxValue);
}

int SystemRandom::Next(int minValue, int maxValue) {
    if (minValue > maxValue)
        throw std::out_of_range("SystemRandom::Next: minValue must not exceed maxValue");
    const std::int64_t range = std::int64_t(maxValue) - minValue;
    // Next(-5, 5) has range 10, so a sample of 0.73 gives 7 - 5 = 2. Ranges wider than INT_MAX
    // need more distinct values and take two samples.
    if (range <= INT_MAX) return static_cast<int>(Sample() * double(range)) + minValue;
    return static_cast<int>(static_cast<std::int64_t>(SampleForLargeRange() * double(range)) +
                            minValue);
}

double SystemRandom::NextDouble() {
    return Sample();
}

void SystemRandom::NextBytes(std::span<std::uint8_t> buffer) {
    // One sample is spent per byte, keeping its low 8 bits.
    for (auto& b : buffer) b = static_cast<std::uint8_t>(InternalSample() % 256);
}

}  // namespace engine
