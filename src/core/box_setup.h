#pragma once
// Private to core: how the dialog boxes and the waiting overlay come into a scene.
#include <string>
#include <string_view>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"

namespace core_detail {

// The component of `instance`, made from its template when the scene has none, switched on.
// A template that does not load (or lacks the component) is logged as an error and replaced
// by a bare stand-in without visuals, so the chained calls after Setup stay harmless.
template <class Box>
Box* SetupFromTemplate(engine::Ref<engine::GameObject>& instance, std::string_view templatePath) {
    if (!instance) {
        engine::GameObject* prefab = engine::Resources::Load<engine::GameObject>(templatePath);
        if (prefab == nullptr) {
            // The resource layer only warns about a missing file; for a box the game asked to
            // show, it is an error.
            engine::Debug::LogError(std::string(Box::kTypeName) + ": the template \"" +
                                    std::string(templatePath) +
                                    "\" cannot be loaded; it is shown without visuals");
        }
        engine::GameObject* copy = prefab ? engine::Instantiate(prefab) : nullptr;
        if (copy != nullptr && copy->GetComponent<Box>() == nullptr) {
            engine::Debug::LogError(std::string(templatePath) + " has no " +
                                    std::string(Box::kTypeName));
            engine::Destroy(copy);
            copy = nullptr;
        }
        if (copy == nullptr) {
            copy = engine::GameObject::Create(std::string(Box::kTypeName));
            copy->SetActive(false);
            copy->AddComponent<Box>();
        }
        instance = copy;
    }
    instance->SetActive(true);
    return instance->GetComponent<Box>();
}

}  // namespace core_detail
