#pragma once
// The Object base of everything that lives in a scene, and Ref<T>, the weak handle that
// every cross-object reference uses.
//
// Handles are (slot index, generation) pairs into one process-wide slot table. Every Object
// takes a slot when it is constructed; the moment it is destroyed (reads as none) its slot's
// generation is bumped, so every handle to it reads as none at once, in O(1), without
// touching the object's memory. The memory itself is freed later, at the end of the frame,
// when no call into the object can still be running (see Engine::Step), so a raw pointer
// held by code that is running right now never dangles either.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

namespace detail {

class World;

struct SlotId {
    std::uint32_t index = 0;       // 0: no slot
    std::uint32_t generation = 0;  // must match the table's for the slot to be alive
};

// All access is on the main thread. Slot 0 is reserved so an all-zero handle is none.
struct SlotTable {
    std::vector<std::uint32_t> generations;
    std::vector<std::uint32_t> freeSlots;
};
inline SlotTable g_slots;

SlotId AcquireSlot();
// Makes every handle to the slot stale and recycles its index.
void ReleaseSlot(SlotId id);

inline bool SlotAlive(std::uint32_t index, std::uint32_t generation) {
    return index != 0 && index < g_slots.generations.size() &&
           g_slots.generations[index] == generation;
}

}  // namespace detail

// Base of GameObject and Component. Copying an Object copies its name only: the copy is a
// new object with its own identity (instance id, handle slot).
class Object {
public:
    virtual ~Object();
    Object& operator=(const Object&) = delete;

    // A component's name is its game object's name.
    virtual const std::string& name() const { return name_; }
    virtual void SetName(std::string name) { name_ = std::move(name); }

    // Unique for the life of the process, never 0.
    std::int32_t GetInstanceID() const { return instanceId_; }
    // True once the object reads as none (after the end-of-frame destroy, DestroyImmediate or
    // an unload). Its memory may still be there until the end of the frame.
    bool IsDestroyed() const { return destroyed_; }
    // True when `obj` is non-null and not destroyed. Only for pointers known to be in
    // memory (the current call, this frame); keep a Ref<T> across frames.
    static bool IsAlive(const Object* obj) { return obj != nullptr && !obj->destroyed_; }

    // Plain class name ("Transform", "PlayerShip").
    virtual std::string_view TypeName() const { return "Object"; }

    detail::SlotId handleSlot() const { return slot_; }

    // Destroys a game object (with its children) or removes one component, at the end of the
    // current frame, or after `delaySeconds` of scaled time. From that call on the object gets
    // no further lifecycle step except its OnDisable and OnDestroy. Null or already destroyed:
    // nothing happens.
    static void Destroy(Object* obj, float delaySeconds = 0.0f);
    // Runs OnDisable/OnDestroy and makes the object read as none now. Memory is still freed
    // at the end of the frame.
    static void DestroyImmediate(Object* obj);
    // Moves a root game object (or a component's object) into the persistent scene that
    // survives scene loads.
    static void DontDestroyOnLoad(Object* obj);

protected:
    Object();
    explicit Object(std::string name);
    Object(const Object& other);

private:
    friend class detail::World;
    std::string name_;
    detail::SlotId slot_;
    std::int32_t instanceId_ = 0;
    bool destroyed_ = false;
};

// Destroy / DestroyImmediate / DontDestroyOnLoad as free functions.
inline void Destroy(Object* obj, float delaySeconds = 0.0f) { Object::Destroy(obj, delaySeconds); }
inline void DestroyImmediate(Object* obj) { Object::DestroyImmediate(obj); }
inline void DontDestroyOnLoad(Object* obj) { Object::DontDestroyOnLoad(obj); }

namespace detail {
template <class T>
SlotId SlotOfPointer(const T* p) {
    if constexpr (std::is_base_of_v<Object, T>) {
        return static_cast<const Object*>(p)->handleSlot();
    } else {
        static_assert(std::is_polymorphic_v<T>, "Ref<T> of an interface needs a virtual member");
        const Object* o = dynamic_cast<const Object*>(p);
        return o ? o->handleSlot() : SlotId{};
    }
}
}  // namespace detail

// Weak handle to an Object, a component type or an interface a component implements.
// 16 bytes, trivially copyable. A destroyed target reads as none everywhere; a switched-off
// one does not. Equality and hashing are by identity (which object was referenced), so a
// handle keeps its place in a map after its object dies; compare with nullptr (or test it
// as a bool) to ask whether the object is still there.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    Ref(const Ref<U>& other) : ptr_(other.ptr_), index_(other.index_), generation_(other.generation_) {}

    // O(1): the object, or null once it has been destroyed.
    T* get() const { return detail::SlotAlive(index_, generation_) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    void Reset(T* p = nullptr) {
        ptr_ = p;
        const detail::SlotId s = p ? detail::SlotOfPointer(p) : detail::SlotId{};
        index_ = s.index;
        generation_ = s.generation;
        if (s.index == 0) ptr_ = nullptr;
    }

    // True when the handle was never set (as opposed to set to an object now destroyed).
    bool IsUnset() const { return index_ == 0; }
    std::uint64_t IdentityKey() const { return (std::uint64_t{index_} << 32) | generation_; }

    friend bool operator==(const Ref& a, const Ref& b) {
        return a.index_ == b.index_ && a.generation_ == b.generation_;
    }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    template <class U>
        requires std::is_convertible_v<U*, const T*>
    friend bool operator==(const Ref& a, U* p) {
        return a.get() == p;
    }
    friend auto operator<=>(const Ref& a, const Ref& b) { return a.IdentityKey() <=> b.IdentityKey(); }

private:
    template <class U>
    friend class Ref;
    T* ptr_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

// Ref<Derived> from Ref<Base>: none when the object is not a Derived.
template <class To, class From>
Ref<To> RefCast(const Ref<From>& from) {
    return Ref<To>(dynamic_cast<To*>(from.get()));
}

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    std::size_t operator()(const engine::Ref<T>& r) const noexcept {
        return std::hash<std::uint64_t>{}(r.IdentityKey());
    }
};
