#pragma once
// Content by resource path. A resource path is relative to the content root, uses "/" and
// has no extension: "Pindle/Levels/Level_1" is the file "<root>/Pindle/Levels/Level_1.json".
// Paths are exact and case-sensitive ("Quillon2X/..." and "Quillon2x/..." are two folders).
// A path that could leave the content root (absolute, "..", "\\") is rejected and logged.
// A missing resource is none plus one log line naming the path.
//
// Kinds, by what the caller asks for:
//   Resources::Load<GameObject>(path)   object template (<path>.json)
//   Resources::Load<T>(path)            data asset T : DataAsset (<path>.json, data_asset.h)
//   Resources::LoadText(path)           text asset (<path>.txt)
//   Resources::LoadXml(path)            XML asset (<path>.xml), with its absolute file path
//
// Everything loaded is cached for the whole process: one instance per resource path, shared
// by every scene, template and caller that names it. Nothing is unloaded by a scene change.
//
// An object template is a JSON object tree ("kind" is optional; the root's name defaults to
// the path's last segment):
//     { "kind": "template", "name": "Ship", "id": "ship", "tag": "Player", "layer": 8 | "UI",
//       "active": true,
//       "transform": { "position": [x, y(, z)], "rotation": degreesAboutZ | [x, y, z],
//                      "scale": uniform | [x, y(, z)] },
//       "components": [ { "type": "ClassName", "id": "gun", "fields": { ... } } ],
//       "children": [ { ...the same form... },
//                     { "template": "Other/Template", "name": ..., "transform": ...,
//                       "overrides": [ { "path": "Child/Sub", "type": "ClassName",
//                                        "fields": { ... } } ] } ] }
// Fields take the JSON forms listed in json.h. A field referring to another object of the
// same tree is {"ref": "#id"} (an "id" of an object or component) or {"ref": "Child/Sub"}
// (names from the root; "." is the root); Instantiate points such references at the copy's
// own objects. {"template": "Other/Template"} in a reference field names another template's
// prototype, which copies keep. A field naming a resource is its path ("Data/Enemies/Bird"),
// see AssetRef.
// A "type": "Transform" component entry sets the fields of the object's own transform.
// Problems (wrong field type, unknown class, bad reference) are logged with the file and the
// JSON pointer of the place; the rest of the template is still built.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/object/object.h"
#include "engine/scene/data_asset.h"

namespace engine {

// The text of a content file, with the absolute path of the file for libraries that read
// files themselves (the bullet-pattern parser takes a file name).
class TextAsset {
public:
    TextAsset(std::string resourcePath, std::string text, std::filesystem::path filePath)
        : resourcePath_(std::move(resourcePath)),
          text_(std::move(text)),
          filePath_(std::move(filePath)) {}

    const std::string& text() const { return text_; }
    const std::string& resourcePath() const { return resourcePath_; }
    const std::filesystem::path& filePath() const { return filePath_; }

private:
    std::string resourcePath_;
    std::string text_;
    std::filesystem::path filePath_;
};

namespace Resources {

// The folder resource paths are relative to. Defaults to the source tree's content/ folder
// (KELVARIN_CONTENT_DIR). Changing it drops every cached resource, so tests and tools can
// point at their own folders; objects already made from cached templates are unaffected.
void SetContentRoot(const std::filesystem::path& root);
const std::filesystem::path& ContentRoot();

// True when `resourcePath` is a relative path of plain segments inside the content root.
bool IsValidPath(std::string_view resourcePath);

// Absolute file of `resourcePath` + `extension` (".json", ".txt", ".xml"), or empty when the
// path is invalid (logged) or no such file exists (not logged).
std::filesystem::path FilePath(std::string_view resourcePath, std::string_view extension);

// "<path>.txt" as a text asset, or none (logged).
std::shared_ptr<const TextAsset> LoadText(std::string_view resourcePath);

// "<path>.xml" as a text asset whose filePath() the XML library can open, or none (logged).
std::shared_ptr<const TextAsset> LoadXml(std::string_view resourcePath);

// Forgets every cached resource (templates, data assets, texts). Existing shared_ptr
// holders keep theirs and template prototypes stay alive until the engine goes; the next
// load reads the file again.
void UnloadAll();

// By what is asked for:
//   Load<GameObject>(path)  -> GameObject*, the template's prototype: an object of the
//                              prototype scene that never gets lifecycle steps; Instantiate
//                              makes live copies. Do not change or destroy it.
//   Load<C>(path)           -> C*, component C of a template's root (C derives Component)
//   Load<A>(path)           -> std::shared_ptr<A>, the data asset A (A derives DataAsset)
//   Load<TextAsset>(path)   -> std::shared_ptr<const TextAsset> of "<path>.txt"
// None (null) with one log line when the resource is missing, malformed or of another type.
template <class T>
auto Load(std::string_view resourcePath);

}  // namespace Resources

namespace detail {
// Cached template prototype, or null (logged).
GameObject* LoadTemplate(std::string_view resourcePath);
// Cached data asset, or null (logged). `makeDefault` makes the instance for a file that
// names no "type" (null when the requested class cannot be made).
std::shared_ptr<DataAsset> LoadDataAsset(std::string_view resourcePath,
                                         std::shared_ptr<DataAsset> (*makeDefault)());
void LogWrongResourceType(std::string_view resourcePath, std::string_view actual,
                          std::string_view wanted);

template <class T>
std::shared_ptr<DataAsset> MakeDataAsset() {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        return std::make_shared<T>();
    } else {
        return nullptr;
    }
}
template <class T>
std::string_view TypeNameOf() {
    if constexpr (requires { T::kTypeName; }) {
        return T::kTypeName;
    } else {
        return "the requested type";
    }
}
}  // namespace detail

template <class T>
auto Resources::Load(std::string_view resourcePath) {
    if constexpr (std::is_same_v<T, GameObject>) {
        return detail::LoadTemplate(resourcePath);
    } else if constexpr (std::is_base_of_v<Component, T>) {
        GameObject* prototype = detail::LoadTemplate(resourcePath);
        T* component = prototype ? prototype->GetComponent<T>() : nullptr;
        if (prototype && !component) {
            detail::LogWrongResourceType(resourcePath, "a template without that component",
                                         detail::TypeNameOf<T>());
        }
        return component;
    } else if constexpr (std::is_base_of_v<DataAsset, T>) {
        std::shared_ptr<DataAsset> asset =
            detail::LoadDataAsset(resourcePath, &detail::MakeDataAsset<T>);
        std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(asset);
        if (asset && !typed) {
            detail::LogWrongResourceType(resourcePath, asset->TypeName(), detail::TypeNameOf<T>());
        }
        return typed;
    } else if constexpr (std::is_same_v<T, TextAsset> || std::is_same_v<T, const TextAsset>) {
        return LoadText(resourcePath);
    } else {
        static_assert(detail::kAlwaysFalse<T>, "Resources::Load of an unsupported type");
    }
}

namespace detail {
template <class T>
struct AssetHolder {
    using type = Ref<T>;  // template prototypes and their components live in the prototype scene
};
template <class T>
requires std::is_base_of_v<DataAsset, T>
struct AssetHolder<T> {
    using type = std::shared_ptr<T>;
};
template <>
struct AssetHolder<TextAsset> {
    using type = std::shared_ptr<const TextAsset>;
};
}  // namespace detail

// A field that names a resource by path: a data asset, a text asset, a template
// (GameObject) or a template's component. Copies share the resource. Loads at SetPath; a missing
// resource leaves it none (logged by the load).
//     AssetRef<EnemyDatabase> enemy;   v("enemy", enemy);   // JSON: "enemy": "Data/Enemy1"
template <class T>
class AssetRef final : public ResourceSlot {
public:
    using Held = typename detail::AssetHolder<T>::type;

    AssetRef() = default;
    explicit AssetRef(std::string_view path) { SetPath(path); }

    std::string GetPath() const override { return path_; }
    void SetPath(std::string_view path) override {
        path_ = std::string(path);
        held_ = Held();
        if (!path_.empty()) held_ = Held(Resources::Load<T>(path_));
    }

    auto* get() const { return held_.get(); }
    auto* operator->() const { return get(); }
    auto& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // A shared_ptr for data and text assets, a Ref for templates and their components.
    const Held& held() const { return held_; }

private:
    std::string path_;
    Held held_{};
};

}  // namespace engine
