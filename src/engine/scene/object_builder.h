#pragma once
// Private to the scene module: builds game object trees from the JSON of template and scene
// files. One builder per file; it keeps the file's local ids, the fields it still has to
// read object references into, and the problems it found.
//
// An entry is either inline,
//     { "name": "Ship", "id": "ship", "tag": "Player", "layer": 8 | "UI", "active": true,
//       "transform": { "position": [x, y, z], "rotation": 90 | [x, y, z], "scale": 2 | [x, y, z] },
//       "components": [ { "type": "Mover", "id": "mover", "fields": { ... } } ],
//       "children": [ entry, ... ] }
// or an instance of a template with overrides,
//     { "template": "Path/To/Template", "name": ..., "id": ..., "tag", "layer", "active",
//       "transform": ..., "overrides": [ { "path": "Child/Sub", "type": "Mover", "fields": { ... }
//       } ], "components": [ ... added ... ], "children": [ ... added ... ] }
// Rotation as one number is an angle about z in degrees; as three numbers, Euler angles.
// Object references in fields: {"ref": "#id"} (an id of this file) or {"ref": "a/b"}, a path
// of names: inside a template from its root ("." is the root itself), in a scene from a root
// object's name.
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/object/object.h"
#include "engine/scene/content_files.h"

namespace engine::content {

class ObjectBuilder {
public:
    enum class Scope { Template, Scene };

    // `shownName` names the file in messages ("Scenes/Demo.json").
    ObjectBuilder(std::string shownName, Scope scope);

    // Called with the template's root as soon as it exists, before its components read their
    // fields, so a template whose fields name its own path gets this very prototype.
    void OnRootCreated(std::function<void(GameObject*)> fn) { onRoot_ = std::move(fn); }

    // Builds `entry` under `parent`, or as a root of `scene` when parent is null. Returns
    // null when the entry cannot be built (the problem is recorded); a bad field or a
    // component of an unknown class is recorded and skipped, the rest is built.
    GameObject* Build(const Json& entry, const std::string& pointer, Transform* parent,
                      Scene* scene);

    // Second pass, once every object of the file exists: object references of every field
    // read so far. Template scope resolves paths from `templateRoot`.
    void ResolveReferences(GameObject* templateRoot);

    // Logs every recorded problem (errors at error level, unknown keys as warnings), each
    // with the file, the JSON pointer and what is wrong. Returns the number of errors.
    std::size_t LogProblems();

    void Error(const std::string& pointer, const std::string& what);

private:
    struct PendingFields {
        Ref<Component> component;
        const Json* fields;
        std::string pointer;
    };

    void ApplyCommon(GameObject* go, const Json& entry, const std::string& pointer);
    void ApplyTransform(Transform* t, const Json& node, const std::string& pointer);
    void AddComponents(GameObject* go, const Json& list, const std::string& pointer);
    void ApplyOverrides(GameObject* go, const Json& list, const std::string& pointer);
    void ReadFields(Component* c, const Json& fields, const std::string& pointer);
    void RegisterId(const Json& owner, Object* object, const std::string& pointer);
    void CheckKeys(const Json& node, const std::string& pointer,
                   std::span<const std::string_view> known);
    Object* Resolve(std::string_view ref, std::string& error);

    std::string shownName_;
    Scope scope_;
    std::function<void(GameObject*)> onRoot_;
    GameObject* templateRoot_ = nullptr;
    std::vector<Ref<GameObject>> roots_;  // built roots in order, for scene paths
    std::map<std::string, Ref<Object>, std::less<>> ids_;
    std::vector<PendingFields> pending_;
    std::vector<std::string> errors_;
    std::vector<std::string> warnings_;
};

}  // namespace engine::content
