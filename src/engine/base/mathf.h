#pragma once
// Float helpers shared by the whole engine and the game: constants, clamping, interpolation,
// angle arithmetic in degrees, rounding with C# semantics, damping and 2D Perlin noise.
// Everything is a pure function of its arguments; nothing here keeps state.
#include <algorithm>
#include <cmath>
#include <concepts>
#include <initializer_list>
#include <limits>
#include <span>

namespace engine::Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI * 2.0f / 360.0f;
inline constexpr float Rad2Deg = 1.0f / Deg2Rad;
// The smallest positive float (a denormal), as C#'s float.Epsilon.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

inline float Sin(float f) {
    return std::sin(f);
}
inline float Cos(float f) {
    return std::cos(f);
}
inline float Tan(float f) {
    return std::tan(f);
}
inline float Asin(float f) {
    return std::asin(f);
}
inline float Acos(float f) {
    return std::acos(f);
}
inline float Atan(float f) {
    return std::atan(f);
}
inline float Atan2(float y, float x) {
    return std::atan2(y, x);
}
inline float Sqrt(float f) {
    return std::sqrt(f);
}
inline float Abs(float f) {
    return std::fabs(f);
}
// The int forms are templates taking int exactly, so a call mixing floats and int literals
// (Clamp(speed, 0, 10)) picks the float form, as C# does.
template <std::same_as<int> Int>
constexpr int Abs(Int v) {
    return v < 0 ? -v : v;
}
inline float Pow(float f, float p) {
    return std::pow(f, p);
}
inline float Exp(float p) {
    return std::exp(p);
}
inline float Log(float f) {
    return std::log(f);
}
inline float Log(float f, float base) {
    return std::log(f) / std::log(base);
}
inline float Log10(float f) {
    return std::log10(f);
}

inline constexpr float Min(float a, float b) {
    return a < b ? a : b;
}
inline constexpr float Max(float a, float b) {
    return a > b ? a : b;
}
template <std::same_as<int> Int>
constexpr int Min(Int a, Int b) {
    return a < b ? a : b;
}
template <std::same_as<int> Int>
constexpr int Max(Int a, Int b) {
    return a > b ? a : b;
}
// Of a list; an empty list gives 0.
float Min(std::span<const float> values);
float Max(std::span<const float> values);
int Min(std::span<const int> values);
int Max(std::span<const int> values);
inline float Min(std::initializer_list<float> v) {
    return Min(std::span(v.begin(), v.size()));
}
inline float Max(std::initializer_list<float> v) {
    return Max(std::span(v.begin(), v.size()));
}
inline int Min(std::initializer_list<int> v) {
    return Min(std::span(v.begin(), v.size()));
}
inline int Max(std::initializer_list<int> v) {
    return Max(std::span(v.begin(), v.size()));
}

// 1 for zero and positive values (also -0), -1 for negative ones.
inline constexpr float Sign(float f) {
    return f >= 0.0f ? 1.0f : -1.0f;
}

// Bounds are not reordered: a value below `min` gives `min`, else one above `max` gives `max`.
inline constexpr float Clamp(float value, float min, float max) {
    return value < min ? min : (value > max ? max : value);
}
template <std::same_as<int> Int>
constexpr int Clamp(Int value, Int min, Int max) {
    return value < min ? min : (value > max ? max : value);
}
inline constexpr float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

// Rounding: halves go to the even neighbour, as C#'s Math.Round.
float Round(float f);
int RoundToInt(float f);
inline float Floor(float f) {
    return std::floor(f);
}
inline float Ceil(float f) {
    return std::ceil(f);
}
int FloorToInt(float f);
int CeilToInt(float f);

inline constexpr float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline constexpr float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// Where `value` lies between a and b, in [0, 1]; 0 when a == b.
inline constexpr float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}
// Steps `current` towards `target` by at most `maxDelta` (a negative delta moves away).
float MoveTowards(float current, float target, float maxDelta);
// Hermite-smoothed interpolation from `from` to `to`; t is clamped to [0, 1].
float SmoothStep(float from, float to, float t);

// |a - b| below a millionth of the larger magnitude, or below 8 * Epsilon near zero.
bool Approximately(float a, float b);

// `t` wrapped into [0, length] (so negative values wrap from the top).
float Repeat(float t, float length);
// `t` bounced back and forth between 0 and length.
float PingPong(float t, float length);

// Angles, all in degrees.
// The signed shortest turn from `current` to `target`, in (-180, 180].
float DeltaAngle(float current, float target);
// Like MoveTowards, but takes the short way round 360 degrees.
float MoveTowardsAngle(float current, float target, float maxDelta);
// Like Lerp, but takes the short way round 360 degrees (t clamped to [0, 1]).
float LerpAngle(float a, float b, float t);

// Critically damped spring toward `target`; `currentVelocity` is the caller's state, kept
// between calls. `smoothTime` is roughly the time to reach the target (seconds, at least
// 0.0001); `deltaTime` the step; speed is limited to `maxSpeed` units per second.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float deltaTime);
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float maxSpeed, float deltaTime);
// The same for an angle in degrees, taking the short way round.
float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                      float maxSpeed, float deltaTime);

// Powers of two for positive values; NextPowerOfTwo(0) is 0, values past 2^30 give 2^30.
int NextPowerOfTwo(int value);
int ClosestPowerOfTwo(int value);
inline constexpr bool IsPowerOfTwo(int value) {
    return value > 0 && (value & (value - 1)) == 0;
}

// Deterministic 2D gradient noise (improved Perlin noise, fixed permutation) in [0, 1];
// 0.5 at every integer lattice point, smooth between.
float PerlinNoise(float x, float y);

}  // namespace engine::Mathf
