#pragma once
// Calls into game code under the engine's exception rule: an exception escaping the call is
// logged at error level with the object's name and ends only that call.
#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>

#include "engine/object/ref.h"

namespace engine {

class Behaviour;
class GameObject;

namespace detail {
void LogException(const Object* context, std::string_view what, std::string_view message);
}  // namespace detail

// Runs fn(); an exception escaping it is logged at error level with the object's name and
// `what` ("tween callback", "OnClick") and ends only that call. False when it threw.
template <class F>
bool SafeCall(const Object* context, std::string_view what, F&& fn) noexcept {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        detail::LogException(context, what, e.what());
    } catch (...) {
        detail::LogException(context, what, "unknown exception");
    }
    return false;
}

// For modules that dispatch lifecycle hooks (physics triggers, visibility, app pause): calls
// fn(behaviour) through SafeCall on each behaviour of `object` whose class overrides `step`
// (a StepBit) and that is live (enabled, active, not being destroyed), or also the disabled
// ones when includeDisabled. The component list is copied first, so fn may add or destroy.
void ForEachBehaviour(GameObject* object, std::uint32_t step, std::string_view what,
                      const std::function<void(Behaviour&)>& fn, bool includeDisabled = false);
// Whether ForEachBehaviour would call `behaviour` now (for dispatchers with their own loop).
bool IsDispatchable(const Behaviour* behaviour, bool includeDisabled = false);

}  // namespace engine
