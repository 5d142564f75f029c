#pragma once
// Getter/setter tweens of plain values: numbers, vectors, colours, and typewriter text.
// The getter is read once, when the tween starts; the setter is called on every update.
// Both are owned by the tween and destroyed with it, so whatever they capture must outlive
// the tween or be checked through the tween's target predicate.
#include <cmath>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/tween/core.h"

namespace engine::tween {

// How a value type interpolates. The default covers anything with +, - and * float (floats,
// vectors, colours); specialise it for other types.
template <class T>
struct ValueTraits {
    static T Add(const T& a, const T& b) { return a + b; }
    static T Sub(const T& a, const T& b) { return a - b; }
    // start + change * p (p may overshoot 0..1).
    static T Interpolate(const T& start, const T& change, float p) { return start + change * p; }
    // Length of a change, for speed-based tweens.
    static float Magnitude(const T& change) {
        if constexpr (std::is_arithmetic_v<T>) {
            return static_cast<float>(std::fabs(change));
        } else if constexpr (requires { change.magnitude(); }) {
            return change.magnitude();
        } else {
            return 0.0f;
        }
    }
};

// Integers interpolate in floating point and round to the nearest value (halves to even),
// so a count from 0 to 5 shows every number and ends exactly on 5.
template <>
struct ValueTraits<int> {
    static int Add(int a, int b) { return a + b; }
    static int Sub(int a, int b) { return a - b; }
    static int Interpolate(int start, int change, float p) {
        return static_cast<int>(std::nearbyint(static_cast<double>(start) +
                                               static_cast<double>(change) * p));
    }
    static float Magnitude(int change) { return static_cast<float>(std::abs(change)); }
};

namespace detail {

template <class T>
class ValuePlugin final : public Plugin {
public:
    ValuePlugin(std::function<T()> getter, std::function<void(T)> setter, T end)
        : getter_(std::move(getter)), setter_(std::move(setter)), end_(std::move(end)) {}

    void Capture(bool relative) override {
        if (!fromSet_) {
            start_ = getter_ ? getter_() : T{};
            if (relative) end_ = ValueTraits<T>::Add(start_, end_);
        }
        change_ = ValueTraits<T>::Sub(end_, start_);
    }

    void Apply(float p, const ApplyState& state) override {
        T start = start_;
        if (state.incrementalLoops != 0) {
            start = ValueTraits<T>::Add(
                start, ValueTraits<T>::Interpolate(T{}, change_,
                                                   static_cast<float>(state.incrementalLoops)));
        }
        if (setter_) setter_(ValueTraits<T>::Interpolate(start, change_, p));
    }

    float Distance() const override { return ValueTraits<T>::Magnitude(change_); }

    bool MakeFrom(bool relative) override {
        const T current = getter_ ? getter_() : T{};
        start_ = relative ? ValueTraits<T>::Add(current, end_) : end_;
        end_ = current;
        fromSet_ = true;
        if (setter_) setter_(start_);
        return true;
    }

private:
    std::function<T()> getter_;
    std::function<void(T)> setter_;
    T start_{};
    T end_;
    T change_{};
    bool fromSet_ = false;
};

}  // namespace detail

// A tween of any value through a getter and a setter, from the value the getter answers
// when the tween starts to `endValue`, over `duration` seconds:
//     tween::To([&] { return hp; }, [&](float v) { hp = v; }, 0.0f, 1.0f);
// The value type is the getter's return type.
template <class Getter, class Setter,
          class T = std::remove_cvref_t<std::invoke_result_t<Getter&>>>
Tween To(Getter getter, Setter setter, std::type_identity_t<T> endValue, float duration) {
    return detail::Create(std::make_unique<detail::ValuePlugin<T>>(
                              std::function<T()>(std::move(getter)),
                              std::function<void(T)>(std::move(setter)), std::move(endValue)),
                          duration);
}

struct TextOptions {
    // Mark-up tags such as "<color=yellow>" are kept whole and take no time.
    bool richText = true;
};

// Typewriter text: the setter receives the first characters of `text`, more of them as the
// tween goes on, the whole text at the end. Characters are UTF-8 code points.
Tween Text(std::function<void(std::string)> setter, std::string text, float duration,
           TextOptions options = {});

}  // namespace engine::tween
