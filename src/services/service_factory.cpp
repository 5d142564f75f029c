/*
 * Finds services by type, making them on demand from registered makers. A resolve tries the
 * singleton registrations first, then the transients, so a type registered as both gives the
 * shared instance. Reset and the scene-load pass work on the same stored instances, picking out
 * those that implement IMultiSceneSingleton.
 */
#include "services/service_factory.h"

#include <utility>
#include <vector>

namespace Vantorel {

ServiceFactory& ServiceFactory::Instance() {
    static ServiceFactory* instance = new ServiceFactory();  // never replaced, never freed
    return *instance;
}

std::shared_ptr<void> ServiceFactory::ResolveRaw(const std::type_info& type, bool onlyExisting) {
    const std::type_index key(type);
    if (auto it = singletons.find(key); it != singletons.end()) {
        auto stored = singletonInstances.find(key);
        // An entry whose behaviour was destroyed fails Alive and falls through to be made again,
        // replacing the dead entry.
        if (stored != singletonInstances.end() && stored->second.Alive()) return stored->second.pointer;
        if (onlyExisting || !it->second.make) return nullptr;
        Stored made = it->second.make();
        // Copied out first, because `made` is moved into the map on the next line.
        std::shared_ptr<void> pointer = made.pointer;
        singletonInstances.insert_or_assign(key, std::move(made));
        return pointer;
    }
    if (auto it = transients.find(key); it != transients.end()) {
        if (!it->second.make) return nullptr;
        Stored made = it->second.make();
        // Only plain objects are kept here; a behaviour belongs to its scene.
        if (made.behaviour.IsUnset() && made.pointer) transientInstances.push_back(made.pointer);
        return made.pointer;
    }
    return nullptr;
}

void ServiceFactory::Reset() {
    std::vector<std::pair<std::type_index, Stored>> survivors;
    for (auto& [type, stored] : singletonInstances) {
        if (stored.multiScene != nullptr && stored.Alive()) survivors.emplace_back(type, stored);
    }
    // Moved out first: destroying a dropped instance must not see a half-cleared locator.
    auto dropped = std::move(singletonInstances);
    // Both locals live until the function returns, so what they own is released after the
    // survivors are back in place.
    auto transientsMade = std::move(transientInstances);
    singletons.clear();
    transients.clear();
    singletonInstances.clear();
    transientInstances.clear();
    for (auto& [type, stored] : survivors) {
        // The maker must be copied before the next line moves `stored` away.
        singletons.insert_or_assign(type, stored.ownClass);
        singletonInstances.insert_or_assign(type, std::move(stored));
    }
}

void ServiceFactory::HandleNewSceneLoaded() {
    // Gathered first so that a routine which resolves or registers services cannot disturb the
    // loop over the map. The weak handle is read again before each start, as an earlier routine
    // may have destroyed the object.
    std::vector<std::pair<engine::Ref<engine::Object>, IMultiSceneSingleton*>> targets;
    for (auto& [type, stored] : singletonInstances) {
        if (stored.multiScene != nullptr && stored.behaviour) targets.emplace_back(stored.behaviour, stored.multiScene);
    }
    for (auto& [object, multi] : targets) {
        auto* behaviour = dynamic_cast<engine::Behaviour*>(object.get());
        if (behaviour != nullptr) behaviour->StartRoutine(multi->HandleNewSceneLoaded());
    }
}

std::string ServiceFactory::ConcreteName(const std::type_info& service) const {
    auto it = singletons.find(std::type_index(service));
    if (it != singletons.end()) return it->second.className;
    it = transients.find(std::type_index(service));
    return it != transients.end() ? it->second.className : std::string();
}

}  // namespace Vantorel
