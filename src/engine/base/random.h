#pragma once
// Pseudo-random numbers.
//
// RandomSource is a xorshift128 generator (Marsaglia, 2003: 128 bits of state, period
// 2^128 - 1). A 32-bit seed is spread into the four state words by the Mersenne Twister's
// initialisation step (word[i] = word[i-1] * 1812433253 + 1), so every seed gives a distinct,
// never all-zero state. Each draw (value, Range, ...) consumes a fixed number of outputs, so
// a seeded source replays the same sequence for the same calls.
//
// Random is the process-wide shared source that game code calls everywhere (static by
// design). It is seeded from the operating system's entropy on first use; tests and the
// headless runner call Random::InitState(seed) for a reproducible run. Main thread only.
//
// SystemRandom reproduces the C# runtime's seeded System.Random (Knuth's subtractive
// generator) number for number, for code that creates its own generator from a seed.
#include <cstdint>
#include <span>

#include "engine/base/color.h"
#include "engine/base/quaternion.h"
#include "engine/base/vector.h"

namespace engine {

class RandomSource {
public:
    // The full generator state, for saving and restoring a sequence.
    struct State {
        std::int32_t s0 = 0;
        std::int32_t s1 = 0;
        std::int32_t s2 = 0;
        std::int32_t s3 = 0;
        friend constexpr bool operator==(const State&, const State&) = default;
    };

    explicit RandomSource(int seed = 0) { InitState(seed); }

    void InitState(int seed);
    State state() const { return state_; }
    // Restores a saved state. The all-zero state (which xorshift can never leave) is
    // replaced by the state of seed 0.
    void SetState(State s);

    // The next raw 32-bit output.
    std::uint32_t NextUInt();

    // Uniform in [0, 1], both ends included (23-bit resolution).
    float value();
    // Uniform integer from `min` up to `max` excluded; `min` when they are equal; when
    // min > max, a value in (max, min].
    int Range(int min, int max);
    // Uniform float between `min` and `max`, both ends included, in either order.
    float Range(float min, float max);

    // Uniform inside the disc of radius 1.
    Vector2 insideUnitCircle();
    // Uniform inside the ball of radius 1.
    Vector3 insideUnitSphere();
    // Uniform on the sphere of radius 1.
    Vector3 onUnitSphere();
    // Uniformly distributed rotation.
    Quaternion rotation();
    Quaternion rotationUniform() { return rotation(); }
    // A colour from uniform hue, saturation, value and alpha ranges (each within [0, 1]).
    Color ColorHSV(float hueMin = 0.0f, float hueMax = 1.0f, float saturationMin = 0.0f,
                   float saturationMax = 1.0f, float valueMin = 0.0f, float valueMax = 1.0f,
                   float alphaMin = 1.0f, float alphaMax = 1.0f);

private:
    State state_;
};

// The shared source. Every member forwards to one RandomSource.
class Random {
public:
    Random() = delete;

    static void InitState(int seed) { Shared().InitState(seed); }
    static RandomSource::State state() { return Shared().state(); }
    static void SetState(RandomSource::State s) { Shared().SetState(s); }

    static float value() { return Shared().value(); }
    static int Range(int min, int max) { return Shared().Range(min, max); }
    static float Range(float min, float max) { return Shared().Range(min, max); }
    static Vector2 insideUnitCircle() { return Shared().insideUnitCircle(); }
    static Vector3 insideUnitSphere() { return Shared().insideUnitSphere(); }
    static Vector3 onUnitSphere() { return Shared().onUnitSphere(); }
    static Quaternion rotation() { return Shared().rotation(); }
    static Quaternion rotationUniform() { return Shared().rotationUniform(); }
    static Color ColorHSV(float hueMin = 0.0f, float hueMax = 1.0f, float saturationMin = 0.0f,
                          float saturationMax = 1.0f, float valueMin = 0.0f, float valueMax = 1.0f,
                          float alphaMin = 1.0f, float alphaMax = 1.0f) {
        return Shared().ColorHSV(hueMin, hueMax, saturationMin, saturationMax, valueMin, valueMax,
                                 alphaMin, alphaMax);
    }

    // The source itself, for code that takes a RandomSource&.
    static RandomSource& Shared();
};

// C#'s System.Random for a given seed. Methods that C# rejects with an out-of-range
// argument exception throw std::out_of_range here.
class SystemRandom {
public:
    explicit SystemRandom(int seed);
    // Seeded with a draw from the shared Random, so a seeded run stays reproducible.
    SystemRandom();

    // Uniform in [0, 2^31 - 1).
    int Next();
    // Uniform in [0, maxValue); 0 when maxValue is 0. Throws for a negative maxValue.
    int Next(int maxValue);
    // Uniform in [minValue, maxValue); minValue when they are equal. Throws when
    // minValue > maxValue.
    int Next(int minValue, int maxValue);
    // Uniform in [0, 1).
    double NextDouble();
    void NextBytes(std::span<std::uint8_t> buffer);

private:
    int InternalSample();
    double Sample();
    double SampleForLargeRange();

    std::int32_t seedArray_[56] = {};
    int inext_ = 0;
    int inextp_ = 21;
};

}  // namespace engine
