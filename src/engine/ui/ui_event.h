#pragma once
// Events of controls (a button's click, a toggle's or slider's new value, an input field's
// text): listeners added from code, and calls bound in content, each an operation by name on
// a component of an object with an optional argument, invoked through the object module's
// method table. In content:
//     "onClick": {"calls": [{"target": {"ref": "#home"}, "component": "HomeScene",
//                            "method": "OnClickPlay", "argument": "Int", "intArgument": 2}]}
// "argument" is "None", "Bool", "Int", "Float", "String", "Object" (objectArgument) or
// "Dynamic" (the event's own value: the toggle's state, the slider's value, the text). An
// empty "component" calls every behaviour of the target that has the method.
//
// Content calls run first, then code listeners, in the order added. A call whose target is
// gone, or that names a method the component lacks, logs a warning and the rest still run;
// an exception in one is logged and ends only that call.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/object/object.h"

namespace engine {

enum class CallArgument : std::uint8_t { None, Bool, Int, Float, String, Object, Dynamic };
template <>
struct EnumText<CallArgument> {
    static constexpr EnumEntry<CallArgument> entries[] = {
        {CallArgument::None, "None"},      {CallArgument::Bool, "Bool"},
        {CallArgument::Int, "Int"},        {CallArgument::Float, "Float"},
        {CallArgument::String, "String"},  {CallArgument::Object, "Object"},
        {CallArgument::Dynamic, "Dynamic"}};
};

struct PersistentCall {
    Ref<Object> target;  // a game object or one of its components
    std::string component;
    std::string method;
    CallArgument argument = CallArgument::None;
    bool boolArgument = false;
    int intArgument = 0;
    float floatArgument = 0.0f;
    std::string stringArgument;
    Ref<Object> objectArgument;

    void VisitFields(FieldVisitor& v) {
        v("target", target);
        v("component", component);
        v("method", method);
        v("argument", argument);
        v("boolArgument", boolArgument);
        v("intArgument", intArgument);
        v("floatArgument", floatArgument);
        v("stringArgument", stringArgument);
        v("objectArgument", objectArgument);
    }
    // Runs the call; `dynamic` is the event's value for CallArgument::Dynamic.
    void Invoke(const MethodArg& dynamic, const Object* context) const;
};

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    UIEvent() = default;
    // A copy (Instantiate) keeps the content calls; listeners added from code stay with the
    // original, whose code added them.
    UIEvent(const UIEvent& other) : calls_(other.calls_) {}
    UIEvent& operator=(const UIEvent& other) {
        calls_ = other.calls_;
        return *this;
    }

    void AddListener(Listener fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }
    std::vector<PersistentCall>& calls() { return calls_; }
    int GetPersistentEventCount() const { return static_cast<int>(calls_.size()); }

    // `context` names the sending object in logs.
    void Invoke(Args... args, const Object* context = nullptr) const {
        MethodArg dynamic = DynamicArg(args...);
        // Copies: a listener may add or remove listeners.
        const std::vector<PersistentCall> calls = calls_;
        for (const PersistentCall& c : calls) c.Invoke(dynamic, context);
        const std::vector<Listener> listeners = listeners_;
        for (const Listener& fn : listeners) {
            if (fn) SafeCall(context, "UI event listener", [&] { fn(args...); });
        }
    }

    void VisitFields(FieldVisitor& v) { v("calls", calls_); }

private:
    static MethodArg DynamicArg() { return {}; }
    template <class A>
    static MethodArg DynamicArg(const A& a) {
        if constexpr (std::is_same_v<A, bool>)
            return MethodArg(a);
        else if constexpr (std::is_same_v<A, int>)
            return MethodArg(a);
        else if constexpr (std::is_same_v<A, float>)
            return MethodArg(a);
        else if constexpr (std::is_same_v<A, std::string>)
            return MethodArg(a);
        else
            return MethodArg();
    }
    template <class A, class B, class... Rest>
    static MethodArg DynamicArg(const A& a, const B&, const Rest&...) {
        return DynamicArg(a);
    }

    std::vector<PersistentCall> calls_;
    std::vector<Listener> listeners_;
};

}  // namespace engine
