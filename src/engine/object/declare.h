/*
 * Generates the overrides that the engine needs from each component class, so that a class states
 * only its name and its base. The common macro supplies the type name, registration, cloning and
 * declared type; the behaviour macro adds the step mask, execution order and method table. The
 * macros hold little logic themselves: they pass the class to the templates at the end, which
 * decide at compile time what it supports. Method tables build on one another, each class starting
 * from a copy of its base's table.
 */
#pragma once
// The class declaration macros. Put one first in the class body; they leave access public.
//
//     class Mover : public engine::Behaviour {
//         ENGINE_BEHAVIOUR(Mover, engine::Behaviour)
//         ENGINE_EXECUTION_ORDER(Mover, -100)          // optional
//         static void DeclareMethods(engine::MethodRegistrar<Mover>& m) { m("Fire", &Mover::Fire); }
//         ...
//     };
//
// Steps must be overridden as public or protected members (the macro reads which ones the
// class overrides, so only those are dispatched to it). Each macro also gives the class its
// registrar, kRegisteredByName, whose initialiser runs during static initialisation in every
// file that includes the declaration: that is all it takes for content to name the class.
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/object/component.h"
#include "engine/object/methods.h"
#include "engine/object/registry.h"
#include "engine/time/routine_event.h"

// The type name is the macro argument exactly as written. CloneComponent passes *this as Class, so
// a subclass without its own macro inherits this override and is cloned as Class, losing its own
// part; the same holds for TypeName and DeclaredType. The registration flag is inline, so
// including the declaration in several files still gives one variable.
#define ENGINE_DETAIL_CLASS_COMMON(Class, Base)                                          \
public:                                                                                  \
    using Super = Base;                                                                  \
    static constexpr std::string_view kTypeName = #Class;                                \
    static inline const bool kRegisteredByName =                                         \
        ::engine::detail::RegisterComponentClass<Class>();                               \
    std::string_view TypeName() const override { return kTypeName; }                     \
    std::unique_ptr<::engine::Component> CloneComponent() const override {               \
        return ::engine::detail::CloneComponentOf<Class>(*this);                         \
    }                                                                                    \
    const std::type_info& DeclaredType() const override { return typeid(Class); }

// A member pointer's type names the class that declares the member. If nothing below Behaviour
// overrides Update, &Class::Update has Behaviour's type and the bit is 0; an override in Class or
// in a base between them changes the type and sets the bit. Overloading a step's name in a class
// makes the address ambiguous, and this stops compiling.
#define ENGINE_DETAIL_STEP(Class, Step, Bit)                                               \
    (std::is_same_v<decltype(&Class::Step), decltype(&::engine::Behaviour::Step)> ? 0u     \
                                                                                  : (Bit))

// A component that is not a behaviour (no lifecycle steps, no named methods).
#define ENGINE_COMPONENT(Class, Base) ENGINE_DETAIL_CLASS_COMMON(Class, Base)

// StepMask comes out as a constant: a class overriding just Update and OnDestroy gives 8 | 128 =
// 136. StaticMethods builds its table on first use and asks Base for its own first, so Base must
// be Behaviour or derive from it. The lambda takes the registrar as auto& and reads the class back
// from Owner because requires can answer false only for dependent names; writing Class there would
// fail to compile for a class without DeclareMethods.
#define ENGINE_BEHAVIOUR(Class, Base)                                                       \
    ENGINE_DETAIL_CLASS_COMMON(Class, Base)                                                 \
    std::uint32_t StepMask() const override {                                               \
        return ENGINE_DETAIL_STEP(Class, Awake, ::engine::kStepAwake) |                     \
               ENGINE_DETAIL_STEP(Class, OnEnable, ::engine::kStepOnEnable) |               \
               ENGINE_DETAIL_STEP(Class, Start, ::engine::kStepStart) |                     \
               ENGINE_DETAIL_STEP(Class, Update, ::engine::kStepUpdate) |                   \
               ENGINE_DETAIL_STEP(Class, LateUpdate, ::engine::kStepLateUpdate) |           \
               ENGINE_DETAIL_STEP(Class, FixedUpdate, ::engine::kStepFixedUpdate) |         \
               ENGINE_DETAIL_STEP(Class, OnDisable, ::engine::kStepOnDisable) |             \
               ENGINE_DETAIL_STEP(Class, OnDestroy, ::engine::kStepOnDestroy) |             \
               ENGINE_DETAIL_STEP(Class, OnTriggerEnter2D, ::engine::kStepTriggerEnter2D) | \
               ENGINE_DETAIL_STEP(Class, OnTriggerStay2D, ::engine::kStepTriggerStay2D) |   \
               ENGINE_DETAIL_STEP(Class, OnTriggerExit2D, ::engine::kStepTriggerExit2D) |   \
               ENGINE_DETAIL_STEP(Class, OnCollisionEnter2D, ::engine::kStepCollisionEnter2D) | \
               ENGINE_DETAIL_STEP(Class, OnBecameVisible, ::engine::kStepBecameVisible) |   \
               ENGINE_DETAIL_STEP(Class, OnBecameInvisible, ::engine::kStepBecameInvisible) | \
               ENGINE_DETAIL_STEP(Class, OnApplicationPause, ::engine::kStepApplicationPause) | \
               ENGINE_DETAIL_STEP(Class, OnApplicationFocus, ::engine::kStepApplicationFocus);  \
    }                                                                                       \
    int ExecutionOrder() const override { return ::engine::detail::ExecutionOrderOf<Class>(); } \
    static const ::engine::MethodTable& StaticMethods() {                                   \
        static const ::engine::MethodTable table = ::engine::detail::BuildMethods<Class>(   \
            Base::StaticMethods(), [](auto& registrar) {                                    \
                using Owner = typename std::remove_cvref_t<decltype(registrar)>::Owner;     \
                if constexpr (requires { Owner::DeclareMethods(registrar); }) {             \
                    Owner::DeclareMethods(registrar);                                       \
                }                                                                           \
            });                                                                             \
        return table;                                                                       \
    }                                                                                       \
    const ::engine::MethodTable& Methods() const override { return StaticMethods(); }

// The class's execution order (default 0; lower runs first). Not inherited by subclasses.
#define ENGINE_EXECUTION_ORDER(Class, order) \
public:                                      \
    using ExecutionOrderOwner = Class;       \
    static constexpr int kExecutionOrder = (order);

namespace engine::detail {

// Copies a component as its static type C. The caller owns the copy, which belongs to no game
// object yet; null means that C cannot be copied.
template <class C>
std::unique_ptr<Component> CloneComponentOf(const C& c) {
    // The untaken branch is discarded at compile time, so classes that are abstract or not
    // copyable can still use the macros.
    if constexpr (std::is_copy_constructible_v<C> && !std::is_abstract_v<C>) {
        // Opened on the source before the copy constructor runs, so that the scope spans the
        // copying of every member.
        EventCopyScope events(c);
        std::unique_ptr<Component> copy(new C(c));
        // Needs the finished object, so it comes after construction. The unique_ptr already owns
        // the copy and frees it if this throws.
        events.Adopt(*copy);
        return copy;
    } else {
        return nullptr;
    }
}

// A subclass inherits both names of the order macro, so finding them is not enough. If Mover
// declares -100 and Runner derives from it without an order, Runner's ExecutionOrderOwner is still
// Mover and Runner gets 0.
template <class C>
constexpr int ExecutionOrderOf() {
    if constexpr (requires { typename C::ExecutionOrderOwner; }) {
        // Nested instead of joined with &&, because naming ExecutionOrderOwner in the same
        // condition would not compile for a class that lacks it.
        if constexpr (std::is_same_v<typename C::ExecutionOrderOwner, C>) return C::kExecutionOrder;
    }
    return 0;
}

template <class C, class F>
MethodTable BuildMethods(const MethodTable& inherited, F&& declare) {
    // A copy, so that the names declared for C do not reach the base's table, which is static and
    // shared with its other subclasses.
    MethodTable table = inherited;
    // Works on the local table, so declare has to finish before the table is returned.
    MethodRegistrar<C> registrar(table);
    declare(registrar);
    return table;
}

}  // namespace engine::detail
