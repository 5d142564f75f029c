/*
 * Provides scalar helpers for rounding, stepping, wrapping, damping and noise. They keep no state
 * of their own; SmoothDamp's velocity lives with the caller and must be passed back on the next
 * step. The angle functions use DeltaAngle to find the shortest turn and then work on plain
 * numbers, so their results may leave the 0 to 360 range. PerlinNoise hashes the corners of a
 * lattice cell and blends their gradients.
 */
#include "engine/base/mathf.h"

#include <array>
#include <climits>

namespace engine::Mathf {
namespace {

template <typename T>
T MinOf(std::span<const T> values) {
    // An empty span gives zero, since min_element would return the end iterator, which must not be
    // dereferenced.
    if (values.empty()) return T{};
    return *std::min_element(values.begin(), values.end());
}

template <typename T>
T MaxOf(std::span<const T> values) {
    if (values.empty()) return T{};
    return *std::max_element(values.begin(), values.end());
}

// Float to int with saturation instead of undefined behaviour; NaN gives INT_MIN, as the
// usual x86 conversion does.
int SaturatingToInt(float f) {
    // Written as a negated comparison so that NaN, which fails every ordering test, takes this
    // branch too.
    if (!(f >= -2147483648.0f)) return INT_MIN;
    // INT_MAX has no exact float; the largest float below this limit is 2147483520, which fits.
    if (f >= 2147483648.0f) return INT_MAX;
    return static_cast<int>(f);
}

}  // namespace

float Min(std::span<const float> values) {
    return MinOf(values);
}
float Max(std::span<const float> values) {
    return MaxOf(values);
}
int Min(std::span<const int> values) {
    return MinOf(values);
}
int Max(std::span<const int> values) {
    return MaxOf(values);
}

float Round(float f) {
    // Round half to even independently of the current floating-point rounding mode.
    const float r = std::round(f);  // halves away from zero
    // For an exact half, rounding half the value and doubling it lands on the even neighbour: 2.5
    // goes through 1.25 and 1 to 2, and 3.5 through 1.75 and 2 to 4.
    if (std::fabs(f - std::trunc(f)) == 0.5f) return 2.0f * std::round(f * 0.5f);
    return r;
}

int RoundToInt(float f) {
    return SaturatingToInt(Round(f));
}
int FloorToInt(float f) {
    return SaturatingToInt(std::floor(f));
}
int CeilToInt(float f) {
    return SaturatingToInt(std::ceil(f));
}

float MoveTowards(float current, float target, float maxDelta) {
    // Returning the target itself makes the last step land exactly on it instead of passing it.
    if (Abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // This cubic has zero slope at both ends, so movement eases in and out; t = 0.25 becomes
    // 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

bool Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude, about 1 at 1000000. The Epsilon term serves
    // values near zero, where a relative tolerance of 0 would reject even two equal zeros.
    return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}

float Repeat(float t, float length) {
    // floor wraps negative input upwards, so -30 with length 360 gives 330. The clamp catches
    // rounding that lands just outside the range.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// Folds a sawtooth of twice the length into a triangle: with length 3, t = 4 gives 3 - |4 - 3| =
// 2.
float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - Abs(t - length);
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // Turns over half a circle go the other way: 10 to 350 gives 340, then -20. Exactly 180 stays
    // positive.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    // Gives back the caller's own target, not current + delta, so from 350 to 10 the value jumps
    // to 10 rather than 370. The steps before that continue past 360.
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float deltaTime) {
    return SmoothDamp(current, target, currentVelocity, smoothTime, Infinity, deltaTime);
}

float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float maxSpeed, float deltaTime) {
    // The lower limit keeps the division below away from zero.
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x), giving about 0.368 at x = 1. For x >= 0 it stays between 0 and 1, so a
    // long time step does not blow up.
    const float factor = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    // Speed is limited by pulling the working target closer to current; originalTarget keeps the
    // real one for the overshoot test.
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;
    // Needs the old velocity, so it must come before the update on the next line.
    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * factor;
    float output = target + (change + temp) * factor;
    // Never overshoot: stop on the target instead.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        currentVelocity = 0.0f;
    }
    return output;
}

float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                      float maxSpeed, float deltaTime) {
    // Moves the target to within half a turn of current, so the linear version takes the short way
    // round.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

int NextPowerOfTwo(int value) {
    if (value <= 0) return 0;
    // The next power would not fit in an int, so here the result is smaller than the value.
    if (value > (1 << 30)) return 1 << 30;
    // Subtracting one lets exact powers map to themselves. The shifts then fill all lower bits: 37
    // becomes 36, then 63, and the final + 1 gives 64.
    unsigned v = static_cast<unsigned>(value) - 1u;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(v + 1u);
}

int ClosestPowerOfTwo(int value) {
    if (value <= 0) return 0;
    const int next = NextPowerOfTwo(value);
    const int prev = next >> 1;
    // Ties go up: 6 lies between 4 and 8 and gives 8. prev is 0 only for a value of 1.
    if (next - value <= value - prev || prev == 0) return next;
    return prev;
}

namespace {

// The reference permutation of improved noise, repeated so indexes need no wrapping.
constexpr std::array<unsigned char, 256> kPermutation = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103,
    30,  69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,
    197, 62,  94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174,
    20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231,
    83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143,
    54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196,
    135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124,
    123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,
    182, 189, 28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101,
    155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185,
    112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,
    51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176,
    115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243,
    141, 128, 195, 78,  66,  215, 61,  156, 180};

// The mask wraps the index, so sums such as Perm(xi) + yi + 1, which can reach 511, are valid.
constexpr int Perm(int i) {
    return kPermutation[static_cast<std::size_t>(i & 255)];
}

// First and second derivatives are zero at 0 and 1, so neighbouring cells join without a visible
// crease.
constexpr float Fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// Gradient of improved noise for hash `h`, evaluated in the z = 0 plane.
constexpr float Grad(int h, float x, float y) {
    // The low four bits choose the direction; 0.0f stands where the z term would be. Hash 5, for
    // example, gives -x.
    h &= 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : 0.0f);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

}  // namespace

float PerlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    // Lattice cell, wrapped to the permutation's period (done in double so that large
    // coordinates do not overflow int).
    const int xi = static_cast<int>(std::fmod(double(fx), 256.0) + 256.0) & 255;
    // fmod keeps the sign, so 256 is added before the cast: a floor of -3 becomes 253.
    const int yi = static_cast<int>(std::fmod(double(fy), 256.0) + 256.0) & 255;
    x -= fx;
    y -= fy;
    const float u = Fade(x);
    const float v = Fade(y);
    // Hashes of the four corners (z fixed at lattice plane 0).
    const int a = Perm(xi) + yi;
    const int b = Perm(xi + 1) + yi;
    // The outer Perm is the z step of the hash with zero added. In each name the first letter is
    // the x side and the second the y side.
    const int aa = Perm(Perm(a)), ab = Perm(Perm(a + 1));
    const int ba = Perm(Perm(b)), bb = Perm(Perm(b + 1));
    const float n =
        LerpUnclamped(LerpUnclamped(Grad(aa, x, y), Grad(ba, x - 1.0f, y), u),
                      LerpUnclamped(Grad(ab, x, y - 1.0f), Grad(bb, x - 1.0f, y - 1.0f), u), v);
    // Maps noise around 0 to the middle of [0, 1]; at whole coordinates the result is exactly 0.5.
    return Clamp01((n + 1.0f) * 0.5f);
}

}  // namespace engine::Mathf
