#pragma once
// The field visitor: one declaration of a component's or record's fields that serves every
// use that needs to walk them (loading from JSON, writing JSON, Instantiate's copy and
// reference remapping).
//
// A class declares its fields once:
//
//     void VisitFields(FieldVisitor& v) override {
//         Base::VisitFields(v);
//         v("speed", speed);
//         v("target", target);       // Ref<T>
//         v("waves", waves);         // std::vector<WaveRecord>
//         v("movement", movement);   // std::shared_ptr<IMovement>, a Strategy
//     }
//
// Plain records (structs) give a non-virtual `void VisitFields(FieldVisitor&)` member.
// `v(name, field)` picks the visitor hook from the field's type. A visitor overrides only the
// hooks it cares about; the compound hooks (records, lists, strategies) descend by default.
// Inside a list each element is visited with an empty name.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/class_registry.h"
#include "engine/object/ref.h"

namespace engine {

class FieldVisitor;
class GameObject;
class Component;

// Base of polymorphic strategy objects held by value in components and records as
// std::shared_ptr<Base> (movements, weapon behaviours, ...). Declare each class with
// ENGINE_STRATEGY(Class, Base) so it carries its type tag and can be created by name.
class Strategy {
public:
    virtual ~Strategy() = default;
    virtual std::string_view TypeName() const = 0;
    virtual void VisitFields(FieldVisitor& v) {}
    // A deep copy of the same dynamic type (copy-constructed).
    virtual std::shared_ptr<Strategy> CloneStrategy() const = 0;
};

// ---- slots: small adapters that let a visitor read and write a field of a type it does not
// know statically.

// One named value of an enum field, its value widened as the slot reads it.
struct EnumFieldName {
    std::int64_t value;
    std::string_view name;
};

struct EnumSlot {
    virtual ~EnumSlot() = default;
    virtual std::int64_t Get() const = 0;
    virtual void Set(std::int64_t value) = 0;
    // The enum's named values in the order of its EnumText table (engine/base/enum_text.h),
    // or empty when it has none.
    virtual std::span<const EnumFieldName> Names() const { return {}; }
};

struct ObjectRefSlot {
    virtual ~ObjectRefSlot() = default;
    virtual Object* Get() const = 0;
    // Points the field at `target`. A game object given for a component field resolves to
    // the object's component of that type, and a component given for a game-object field to
    // its object. Returns false (field unchanged) when nothing fits.
    virtual bool Set(Object* target) = 0;
};

struct RecordSlot {
    virtual ~RecordSlot() = default;
    virtual void VisitFields(FieldVisitor& v) = 0;
};

struct ListSlot {
    virtual ~ListSlot() = default;
    virtual std::size_t Size() const = 0;
    virtual void Resize(std::size_t size) = 0;
    // Visits element `index` as a field with an empty name.
    virtual void VisitElement(FieldVisitor& v, std::size_t index) = 0;
};

struct StrategySlot {
    virtual ~StrategySlot() = default;
    virtual Strategy* Get() const = 0;
    // False (field unchanged) when `value` is not of the field's base type.
    virtual bool Set(std::shared_ptr<Strategy> value) = 0;
    // True for fields declared with FieldVisitor::SharedStrategy: copies share the object.
    virtual bool SharedOnCopy() const { return false; }
};

// A reference to a shared resource (data asset, sprite, material, clip) identified by its
// resource path. Typed references derive from this and load on SetPath; copies share the
// resource.
class ResourceSlot {
public:
    virtual ~ResourceSlot() = default;
    virtual std::string GetPath() const = 0;
    virtual void SetPath(std::string_view path) = 0;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    template <class T>
    void operator()(std::string_view name, T& value);
    // A strategy field whose object is shared, not deep-copied, by Instantiate.
    template <class T>
    void SharedStrategy(std::string_view name, std::shared_ptr<T>& value);

    virtual void VisitBool(std::string_view name, bool& v) {}
    virtual void VisitInt32(std::string_view name, std::int32_t& v) {}
    virtual void VisitInt64(std::string_view name, std::int64_t& v) {}
    virtual void VisitFloat(std::string_view name, float& v) {}
    virtual void VisitDouble(std::string_view name, double& v) {}
    virtual void VisitString(std::string_view name, std::string& v) {}
    virtual void VisitVector2(std::string_view name, Vector2& v) {}
    virtual void VisitVector2Int(std::string_view name, Vector2Int& v) {}
    virtual void VisitVector3(std::string_view name, Vector3& v) {}
    virtual void VisitVector4(std::string_view name, Vector4& v) {}
    virtual void VisitQuaternion(std::string_view name, Quaternion& v) {}
    virtual void VisitColor(std::string_view name, Color& v) {}
    virtual void VisitColor32(std::string_view name, Color32& v) {}
    virtual void VisitRect(std::string_view name, Rect& v) {}
    virtual void VisitCurve(std::string_view name, AnimationCurve& v) {}
    virtual void VisitGradient(std::string_view name, Gradient& v) {}
    virtual void VisitEnum(std::string_view name, EnumSlot& slot) {}
    virtual void VisitObjectRef(std::string_view name, ObjectRefSlot& slot) {}
    virtual void VisitResource(std::string_view name, ResourceSlot& slot) {}
    // Compound fields descend by default.
    virtual void VisitRecord(std::string_view name, RecordSlot& slot) { slot.VisitFields(*this); }
    virtual void VisitList(std::string_view name, ListSlot& slot) {
        for (std::size_t i = 0; i < slot.Size(); ++i) slot.VisitElement(*this, i);
    }
    virtual void VisitStrategy(std::string_view name, StrategySlot& slot) {
        if (Strategy* s = slot.Get()) s->VisitFields(*this);
    }
};

// ---- strategy registry: create a strategy object by its class name.

namespace StrategyRegistry {
using Factory = std::shared_ptr<Strategy> (*)();
// Declared classes register themselves, as components do (see ComponentRegistry).
void Register(std::string_view typeName, const std::type_info& type, Factory factory);
// Null (and no log) when the name is unknown; null with an error when several classes have it.
std::shared_ptr<Strategy> Create(std::string_view typeName);
bool Contains(std::string_view typeName);
}  // namespace StrategyRegistry

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class T>
concept Record = requires(T& t, FieldVisitor& v) { t.VisitFields(v); };

// An EnumText table with its values widened once, at compile time, for the slots.
template <class E>
inline constexpr auto kEnumFieldNames = [] {
    constexpr auto& entries = EnumText<E>::entries;
    std::array<EnumFieldName, std::size(entries)> names{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        names[i] = {static_cast<std::int64_t>(entries[i].value), entries[i].name};
    }
    return names;
}();

template <class E>
struct EnumSlotFor final : EnumSlot {
    E& value;
    explicit EnumSlotFor(E& v) : value(v) {}
    std::int64_t Get() const override { return static_cast<std::int64_t>(value); }
    void Set(std::int64_t v) override { value = static_cast<E>(v); }
    std::span<const EnumFieldName> Names() const override {
        if constexpr (HasEnumText<E>) {
            return kEnumFieldNames<E>;
        } else {
            return {};
        }
    }
};

// Resolves `target` to the T it stands for (see ObjectRefSlot::Set); defined in game_object.h.
template <class T>
T* ResolveRefTarget(Object* target);

template <class T>
struct RefSlotFor final : ObjectRefSlot {
    Ref<T>& ref;
    explicit RefSlotFor(Ref<T>& r) : ref(r) {}
    Object* Get() const override {
        T* p = ref.get();
        if constexpr (std::is_base_of_v<Object, T>) {
            return p;
        } else {
            return dynamic_cast<Object*>(p);
        }
    }
    bool Set(Object* target) override {
        if (target == nullptr) {
            ref = nullptr;
            return true;
        }
        T* p = ResolveRefTarget<T>(target);
        if (p == nullptr) return false;
        ref = p;
        return true;
    }
};

template <class R>
struct RecordSlotFor final : RecordSlot {
    R& record;
    explicit RecordSlotFor(R& r) : record(r) {}
    void VisitFields(FieldVisitor& v) override { record.VisitFields(v); }
};

template <class V>
struct ListSlotFor final : ListSlot {
    V& list;
    explicit ListSlotFor(V& l) : list(l) {}
    std::size_t Size() const override { return list.size(); }
    void Resize(std::size_t size) override { list.resize(size); }
    void VisitElement(FieldVisitor& v, std::size_t index) override {
        if constexpr (std::is_same_v<typename V::value_type, bool>) {
            bool b = list[index];  // std::vector<bool> has no element references
            v(std::string_view{}, b);
            list[index] = b;
        } else {
            v(std::string_view{}, list[index]);
        }
    }
};

template <class T>
struct StrategySlotFor final : StrategySlot {
    std::shared_ptr<T>& ptr;
    bool shared;
    StrategySlotFor(std::shared_ptr<T>& p, bool sharedOnCopy) : ptr(p), shared(sharedOnCopy) {}
    Strategy* Get() const override { return ptr.get(); }
    bool Set(std::shared_ptr<Strategy> value) override {
        if (!value) {
            ptr.reset();
            return true;
        }
        auto typed = std::dynamic_pointer_cast<T>(value);
        if (!typed) return false;
        ptr = std::move(typed);
        return true;
    }
    bool SharedOnCopy() const override { return shared; }
};

template <class T>
inline constexpr bool kAlwaysFalse = false;

}  // namespace detail

template <class T>
void FieldVisitor::operator()(std::string_view name, T& value) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        VisitBool(name, value);
    } else if constexpr (std::is_same_v<U, std::int32_t>) {
        VisitInt32(name, value);
    } else if constexpr (std::is_same_v<U, std::int64_t>) {
        VisitInt64(name, value);
    } else if constexpr (std::is_same_v<U, float>) {
        VisitFloat(name, value);
    } else if constexpr (std::is_same_v<U, double>) {
        VisitDouble(name, value);
    } else if constexpr (std::is_same_v<U, std::string>) {
        VisitString(name, value);
    } else if constexpr (std::is_same_v<U, Vector2>) {
        VisitVector2(name, value);
    } else if constexpr (std::is_same_v<U, Vector2Int>) {
        VisitVector2Int(name, value);
    } else if constexpr (std::is_same_v<U, Vector3>) {
        VisitVector3(name, value);
    } else if constexpr (std::is_same_v<U, Vector4>) {
        VisitVector4(name, value);
    } else if constexpr (std::is_same_v<U, Quaternion>) {
        VisitQuaternion(name, value);
    } else if constexpr (std::is_same_v<U, Color>) {
        VisitColor(name, value);
    } else if constexpr (std::is_same_v<U, Color32>) {
        VisitColor32(name, value);
    } else if constexpr (std::is_same_v<U, Rect>) {
        VisitRect(name, value);
    } else if constexpr (std::is_same_v<U, AnimationCurve>) {
        VisitCurve(name, value);
    } else if constexpr (std::is_same_v<U, Gradient>) {
        VisitGradient(name, value);
    } else if constexpr (std::is_enum_v<U>) {
        detail::EnumSlotFor<U> slot(value);
        VisitEnum(name, slot);
    } else if constexpr (detail::IsRef<U>::value) {
        detail::RefSlotFor<std::remove_cvref_t<decltype(*value.get())>> slot(value);
        VisitObjectRef(name, slot);
    } else if constexpr (detail::IsVector<U>::value) {
        detail::ListSlotFor<U> slot(value);
        VisitList(name, slot);
    } else if constexpr (detail::IsSharedPtr<U>::value) {
        static_assert(std::is_base_of_v<Strategy, typename U::element_type>,
                      "a shared_ptr field must hold a Strategy type");
        detail::StrategySlotFor<typename U::element_type> slot(value, false);
        VisitStrategy(name, slot);
    } else if constexpr (std::is_base_of_v<ResourceSlot, U>) {
        VisitResource(name, value);
    } else if constexpr (detail::Record<U>) {
        detail::RecordSlotFor<U> slot(value);
        VisitRecord(name, slot);
    } else {
        static_assert(detail::kAlwaysFalse<T>, "field type not supported by FieldVisitor");
    }
}

template <class T>
void FieldVisitor::SharedStrategy(std::string_view name, std::shared_ptr<T>& value) {
    static_assert(std::is_base_of_v<Strategy, T>, "SharedStrategy needs a Strategy type");
    detail::StrategySlotFor<T> slot(value, true);
    VisitStrategy(name, slot);
}

}  // namespace engine

// Declares a strategy class: its type tag (the plain class name), its deep copy, and its
// registration for creation by name. Put it first in the class body; it leaves access public.
#define ENGINE_STRATEGY(Class, Base)                                                        \
public:                                                                                     \
    using Super = Base;                                                                     \
    static constexpr std::string_view kTypeName = #Class;                                   \
    static inline const bool kRegisteredByName =                                            \
        ::engine::detail::RegisterStrategyClass<Class>();                                   \
    std::string_view TypeName() const override { return kTypeName; }                        \
    std::shared_ptr<::engine::Strategy> CloneStrategy() const override {                    \
        return ::engine::detail::CloneStrategyOf<Class>(*this);                             \
    }

namespace engine::detail {
template <class C>
std::shared_ptr<Strategy> CloneStrategyOf(const C& c) {
    if constexpr (std::is_copy_constructible_v<C> && !std::is_abstract_v<C>) {
        return std::make_shared<C>(c);
    } else {
        return nullptr;
    }
}
template <class C>
bool RegisterStrategyClass() {
    if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>) {
        StrategyRegistry::Register(C::kTypeName, typeid(C),
                                   [] { return std::shared_ptr<Strategy>(std::make_shared<C>()); });
    }
    return true;
}
}  // namespace engine::detail
