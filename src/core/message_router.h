#pragma once
// The typed message bus of one scene.
//
// A handler is registered for one message class and is called for messages whose exact
// run-time class is that class (a handler of a base class is not called for a derived
// message), in registration order. A handler is a member function bound to a target, or a
// free function; two handlers are equal when they call the same function on the same target,
// which is what registration (no duplicates), removal and queued removal compare.
//
//     router.AddHandler<GameEvent::OnAEnemyDead>(this, &GameplayController::OnEnemyDead);
//     router.RaiseMessage(GameEvent::OnAEnemyDead::Instance());
//
// A handler takes the message as T&, const T& or T*.
//
// Raising walks the class's list inside one failure guard. A handler that throws, a list that
// changes while it is walked (a handler added to it, or an entry removed from it by a nested
// raise), or a missing message ends that raise with one error line
//     "Exception while raising message <class>: <description>"
// and the handlers after that point are not called for it. Removals asked for while a raise
// is walking are queued and carried out at the end of the next raise that completes. Nested
// raises share the one "raising" flag: the inner raise sets and clears it and works off the
// queue, and the outer walk goes on with the flag clear.
//
// A handler whose target is a scene object (a component) that has been destroyed is skipped:
// its memory may already be gone, so calling it is never safe.
//
// Main thread only; nothing here locks.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/object/object.h"
#include "services/type_name.h"

namespace Vantorel {

namespace detail {
template <class T>
const std::type_info& RuntimeType(const T& msg) {
    if constexpr (std::is_polymorphic_v<T>) {
        return typeid(msg);
    } else {
        return typeid(T);
    }
}
}  // namespace detail

class MessageRouter {
public:
    // One registered callable: the object it is bound to (null for a free function), the
    // function it calls (kept as bytes so equal bindings compare equal) and the thunk that
    // calls it with the message.
    class Delegate {
    public:
        Delegate() = default;

        template <class T, class C, class R, class A>
        static Delegate Bind(C* target, R (C::*method)(A)) {
            using Method = R (C::*)(A);
            static_assert(sizeof(Method) <= sizeof(MethodBytes), "member pointer too large");
            Delegate d;
            d.target_ = const_cast<void*>(static_cast<const void*>(target));
            std::memcpy(d.method_.data(), &method, sizeof(Method));
            d.methodType_ = &typeid(Method);
            d.slot_ = SlotOf(target);
            d.invoke_ = [](const Delegate& self, void* msg) {
                Method m;
                std::memcpy(&m, self.method_.data(), sizeof(Method));
                C* c = static_cast<C*>(self.target_);
                (c->*m)(Arg<T, A>(msg));
            };
            return d;
        }

        template <class T, class R, class A>
        static Delegate Bind(R (*function)(A)) {
            using Function = R (*)(A);
            Delegate d;
            std::memcpy(d.method_.data(), &function, sizeof(Function));
            d.methodType_ = &typeid(Function);
            d.invoke_ = [](const Delegate& self, void* msg) {
                Function f;
                std::memcpy(&f, self.method_.data(), sizeof(Function));
                f(Arg<T, A>(msg));
            };
            return d;
        }

        void* target() const { return target_; }
        bool valid() const { return invoke_ != nullptr; }
        // False once the target is a scene object that has been destroyed.
        bool TargetAlive() const {
            return slot_.index == 0 || engine::detail::SlotAlive(slot_.index, slot_.generation);
        }
        void Invoke(void* msg) const { invoke_(*this, msg); }

        friend bool operator==(const Delegate& a, const Delegate& b) {
            return a.target_ == b.target_ && a.methodType_ == b.methodType_ &&
                   a.method_ == b.method_;
        }

    private:
        using MethodBytes = std::array<unsigned char, 2 * sizeof(void*)>;

        template <class T, class A>
        static decltype(auto) Arg(void* msg) {
            using Plain = std::remove_cvref_t<std::remove_pointer_t<A>>;
            static_assert(std::is_same_v<Plain, T>, "handler must take the message class it is registered for");
            if constexpr (std::is_pointer_v<A>) {
                return static_cast<T*>(msg);
            } else {
                return *static_cast<T*>(msg);
            }
        }
        template <class C>
        static engine::detail::SlotId SlotOf(C* target) {
            if constexpr (std::is_base_of_v<engine::Object, C>) {
                return target ? static_cast<const engine::Object*>(target)->handleSlot()
                              : engine::detail::SlotId{};
            } else if constexpr (std::is_polymorphic_v<C>) {
                auto* o = dynamic_cast<const engine::Object*>(target);
                return o ? o->handleSlot() : engine::detail::SlotId{};
            } else {
                return {};
            }
        }

        void* target_ = nullptr;
        MethodBytes method_{};
        const std::type_info* methodType_ = nullptr;
        engine::detail::SlotId slot_;
        void (*invoke_)(const Delegate&, void*) = nullptr;
    };

    struct MessageHandler {
        void* Target = nullptr;
        ::Vantorel::MessageRouter::Delegate Delegate;
        friend bool operator==(const MessageHandler& a, const MessageHandler& b) {
            return a.Delegate == b.Delegate;
        }
    };

    // ---- registration
    template <class T, class C, class R, class A>
    void AddHandler(C* target, R (C::*method)(A)) {
        AddHandler(typeid(T), Delegate::Bind<T>(target, method));
    }
    template <class T, class R, class A>
    void AddHandler(R (*function)(A)) {
        AddHandler(typeid(T), Delegate::Bind<T>(function));
    }
    template <class T, class C, class R, class A>
    void RemoveHandler(C* target, R (C::*method)(A)) {
        RemoveHandler(typeid(T), Delegate::Bind<T>(target, method));
    }
    template <class T, class R, class A>
    void RemoveHandler(R (*function)(A)) {
        RemoveHandler(typeid(T), Delegate::Bind<T>(function));
    }
    void AddHandler(const std::type_info& messageClass, const Delegate& handler);
    void RemoveHandler(const std::type_info& messageClass, const Delegate& handler);

    // ---- raising. A null pointer is a missing message (the error line, nothing called).
    template <class T>
    void RaiseMessage(T* msg) {
        if (msg == nullptr) {
            Raise(nullptr, nullptr);
        } else {
            Raise(&detail::RuntimeType(*msg), const_cast<std::remove_cv_t<T>*>(msg));
        }
    }
    template <class T>
        requires(!std::is_pointer_v<std::remove_cvref_t<T>> &&
                 !std::is_null_pointer_v<std::remove_cvref_t<T>>)
    void RaiseMessage(T& msg) {
        RaiseMessage(&msg);
    }
    void RaiseMessage(std::nullptr_t) { Raise(nullptr, nullptr); }

    // Empties every handler list. The removal queue and the raising flag stay as they are.
    void Reset();

    // ---- inspection
    bool isRaisingMessage() const { return isRaisingMessage_; }
    std::size_t HandlerCount(const std::type_info& messageClass) const;
    template <class T>
    std::size_t HandlerCount() const {
        return HandlerCount(typeid(T));
    }
    std::size_t PendingRemovalCount() const { return pendingRemovals.size(); }

private:
    struct HandlerList {
        std::vector<MessageHandler> entries;
        std::uint64_t version = 0;  // bumped by every change, so a walk can see one
    };
    struct PendingRemoval {
        std::type_index messageClass;
        Delegate handler;
    };

    void Raise(const std::type_info* type, void* msg);

    // Lists are shared so a walk keeps its list alive across a Reset from inside a handler.
    std::unordered_map<std::type_index, std::shared_ptr<HandlerList>> handlers;
    std::vector<PendingRemoval> pendingRemovals;
    bool isRaisingMessage_ = false;
};

}  // namespace Vantorel
