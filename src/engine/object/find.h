#pragma once
// Find by type, in scene order (loaded scenes in load order, then the persistent scene; roots
// in order, children depth first in sibling order). Objects inactive in the hierarchy (and the
// components on them) are skipped unless includeInactive; a disabled behaviour on an active
// object is found. Objects already being destroyed are found until the end of the frame.
#include <functional>
#include <vector>

#include "engine/object/component.h"

namespace engine {

namespace detail {
// Calls fn on every component in scene order until fn returns true.
void ForEachComponent(bool includeInactive, const std::function<bool(Component*)>& fn);
}

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    T* found = nullptr;
    detail::ForEachComponent(includeInactive, [&](Component* c) {
        found = dynamic_cast<T*>(c);
        return found != nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    detail::ForEachComponent(includeInactive, [&](Component* c) {
        if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
        return false;
    });
    return out;
}

}  // namespace engine
