#pragma once
// Engine systems: the per-engine state and frame work of an engine module (the physics world,
// the scene manager's requests, the live animators, ...). The Engine owns them: they are made
// right after it (engine/systems lists them with the phase slots they run in) and destroyed
// after its scenes have unloaded, so destroy steps still reach them.
#include <cstddef>

namespace engine {

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
};

namespace detail {
std::size_t NextSystemSlot();
// A small dense number per system class, so an engine finds its system of a class by index.
template <class T>
std::size_t SystemSlot() {
    static const std::size_t slot = NextSystemSlot();
    return slot;
}
}  // namespace detail

}  // namespace engine
