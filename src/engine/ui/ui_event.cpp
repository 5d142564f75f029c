/*
 * Carries out one call bound in content by resolving its target to a game object, choosing the
 * argument, gathering the behaviours that could receive it and calling the method by name on those
 * that have it. Lookups happen afresh on each invocation, so changes to the object's components
 * take effect at the next event.
 */
#include "engine/ui/ui_event.h"

namespace engine {

void PersistentCall::Invoke(const MethodArg& dynamic, const Object* context) const {
    // An entry without a method name is skipped silently, unlike the failures below.
    if (method.empty()) return;
    Object* t = target.get();
    // Casting a null target gives null, so a lost reference ends in the same warning as a target
    // that is neither a game object nor a component on one.
    GameObject* go = dynamic_cast<GameObject*>(t);
    if (go == nullptr) {
        if (auto* c = dynamic_cast<Component*>(t)) go = c->gameObject();
    }
    const std::string from = context ? " (from '" + context->name() + "')" : std::string();
    if (go == nullptr) {
        Debug::LogWarning("UI event: the target of " + method + " is missing" + from);
        return;
    }
    MethodArg arg;
    switch (argument) {
        case CallArgument::None:
            break;
        case CallArgument::Bool:
            arg = boolArgument;
            break;
        case CallArgument::Int:
            arg = intArgument;
            break;
        case CallArgument::Float:
            arg = floatArgument;
            break;
        case CallArgument::String:
            arg = stringArgument;
            break;
        case CallArgument::Object:
            arg = objectArgument;
            break;
        case CallArgument::Dynamic:
            arg = dynamic;
            break;
    }
    std::vector<Behaviour*> receivers;
    if (!component.empty()) {
        // The component named, or the target itself when it is one of that class.
        auto* own = dynamic_cast<Behaviour*>(t);
        // Preferring the target itself matters when its object holds several components of that
        // class, since a lookup by name yields just one of them.
        if (own != nullptr && own->TypeName() == component) {
            receivers.push_back(own);
        } else if (auto* b = dynamic_cast<Behaviour*>(go->GetComponent(component))) {
            receivers.push_back(b);
        }
        if (receivers.empty()) {
            Debug::LogWarning("UI event: '" + go->name() + "' has no " + component + " for " +
                              method + from);
            return;
        }
    } else {
        receivers = go->GetComponents<Behaviour>();
    }
    bool found = false;
    for (Behaviour* b : receivers) {
        // Checked just before each call, because an earlier receiver's method may have destroyed a
        // later one.
        if (!Object::IsAlive(b) || !b->HasMethod(method)) continue;
        found = true;
        b->CallMethod(method, arg);
    }
    if (!found) {
        Debug::LogWarning("UI event: no method " + method + " on '" + go->name() + "'" +
                          (component.empty() ? std::string() : " (" + component + ")") + from);
    }
}

}  // namespace engine
