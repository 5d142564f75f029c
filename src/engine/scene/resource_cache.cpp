/*
 * Turns JSON content files into object templates and data assets, with one process-wide cache for
 * each kind. LoadTemplate and LoadDataAsset take the same route: look the path up, read and check
 * the file through LoadContentObject, build the result and log what went wrong. Both put the new
 * object in the cache while it is still being filled, so content that leads back to its own path
 * meets the instance under construction instead of starting another load. A data asset class named
 * by a file has to be registered before that file is loaded.
 */
#include "engine/scene/resource_cache.h"

#include <map>

#include "engine/base/base.h"
#include "engine/scene/content_files.h"
#include "engine/scene/json_io.h"
#include "engine/scene/object_builder.h"
#include "engine/scene/resources.h"

namespace engine {

struct DataAssetAccess {
    static void SetOrigin(DataAsset& asset, std::string_view path) {
        asset.resourcePath_ = std::string(path);
        // For "Data/Enemies/Bird" the last slash is at index 12, so the name is substr(13),
        // "Bird". A path without a slash is its own name.
        const std::size_t slash = path.rfind('/');
        asset.name_ = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
    }
};

namespace {

// Keyed by resource path. Templates are held weakly: the prototype scene owns them, and a
// prototype destroyed by someone is simply loaded again.
std::map<std::string, Ref<GameObject>, std::less<>>& Templates() {
    // The std::less<> comparator lets find take a string_view without building a std::string
    // first.
    static std::map<std::string, Ref<GameObject>, std::less<>> cache;
    return cache;
}

// The cache holds a share of each asset, so an asset stays loaded when no caller keeps it, until
// ClearObjectCaches runs.
std::map<std::string, std::shared_ptr<DataAsset>, std::less<>>& DataAssets() {
    static std::map<std::string, std::shared_ptr<DataAsset>, std::less<>> cache;
    return cache;
}

detail::ClassRegistry<DataAssetRegistry::Factory>& DataAssetClasses() {
    // Constructed on first use, so a Register call made during static initialization of another
    // file still finds a working registry.
    static detail::ClassRegistry<DataAssetRegistry::Factory> registry("data asset");
    return registry;
}

std::string LastSegment(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void LogMissing(std::string_view path) {
    Debug::LogWarning("Resources: missing resource \"" + std::string(path) + "\"");
}

// The file's "kind", when it has one, must be `expected`.
bool CheckKind(const content::Json& json, std::string_view expected, const std::string& shown) {
    auto kind = json.find("kind");
    if (kind == json.end()) return true;
    // The is_string test has to come first: get_ref throws when the value is not a string.
    if (kind->is_string() && kind->get_ref<const std::string&>() == expected) return true;
    Debug::LogError("Resources: " + shown + " /kind: expected \"" + std::string(expected) +
                    "\", got " + content::Brief(*kind));
    return false;
}

// The JSON object of content file "<resourcePath>.json" of `kind` ("kind" may be absent), or
// none: a missing file logs as missing, a file that is not such an object logs what it is.
std::optional<content::Json> LoadContentObject(std::string_view resourcePath, std::string_view kind,
                                               std::string& shown) {
    // Tells an absent file apart from one that failed to load for another reason; only the absent
    // one gets the missing-resource line here.
    bool missing = false;
    std::optional<content::Json> json = content::LoadJsonFile(resourcePath, &missing);
    if (!json) {
        if (missing) LogMissing(resourcePath);
        return std::nullopt;
    }
    // Set only once the file has loaded, so callers can use `shown` only when they got a JSON
    // value back.
    shown = content::ShownName(resourcePath, ".json");
    // Has to precede CheckKind: find on an array or a number returns end(), which CheckKind would
    // take for an object without a "kind".
    if (!json->is_object()) {
        Debug::LogError("Resources: " + shown + " (root): expected an object, got " +
                        std::string(content::TypeName(*json)));
        return std::nullopt;
    }
    if (!CheckKind(*json, kind, shown)) return std::nullopt;
    return json;
}

// Presents a data asset as the record slot that JsonReader::ReadRoot fills, passing the visitor on
// to the asset. It holds a plain reference, so the asset must outlive it.
class AssetFields final : public RecordSlot {
public:
    explicit AssetFields(DataAsset& a) : a_(a) {}
    void VisitFields(FieldVisitor& v) override { a_.VisitFields(v); }

private:
    DataAsset& a_;
};

}  // namespace

namespace content {
void ClearObjectCaches() {
    // This drops weak references only; the prototypes stay in their scene, and the next load of a
    // path builds a new one beside the old.
    Templates().clear();
    DataAssets().clear();
}
}  // namespace content

namespace DataAssetRegistry {
void Register(std::string_view typeName, const std::type_info& type, Factory factory) {
    DataAssetClasses().Add(typeName, type, factory);
}
std::shared_ptr<DataAsset> Create(std::string_view typeName) {
    Factory factory = DataAssetClasses().Find(typeName);
    // An unregistered name gives null without a log line; LoadDataAsset reports it with the file's
    // name.
    return factory ? factory() : nullptr;
}
bool Contains(std::string_view typeName) {
    return DataAssetClasses().Contains(typeName);
}
}  // namespace DataAssetRegistry

namespace detail {

void LogWrongResourceType(std::string_view resourcePath, std::string_view actual,
                          std::string_view wanted) {
    Debug::LogError("Resources: \"" + std::string(resourcePath) + "\" is " + std::string(actual) +
                    ", not " + std::string(wanted));
}

GameObject* LoadTemplate(std::string_view resourcePath) {
    auto& cache = Templates();
    if (auto it = cache.find(resourcePath); it != cache.end()) {
        // An entry whose prototype has been destroyed is removed, and the load goes on as if the
        // path had never been cached.
        if (it->second) return it->second.get();
        cache.erase(it);
    }
    std::string shown;
    // Must stay alive until ResolveReferences returns, since the builder's pending fields point
    // into this JSON.
    const std::optional<content::Json> json = LoadContentObject(resourcePath, "template", shown);
    if (!json) return nullptr;

    const std::string key(resourcePath);
    content::ObjectBuilder builder(shown, content::ObjectBuilder::Scope::Template);
    // Capturing locals by reference is fine because the builder holding the callback is itself
    // local to this call.
    builder.OnRootCreated([&](GameObject* root) { cache[key] = Ref<GameObject>(root); });
    GameObject* root = builder.Build(*json, "", nullptr, Scene::Prototypes());
    if (root == nullptr) {
        builder.LogProblems();
        // The callback may have cached the root before Build gave up; without this erase the
        // failed path would keep its entry.
        cache.erase(key);
        return nullptr;
    }
    if (!json->contains("name")) root->SetName(LastSegment(resourcePath));
    // Runs after the whole tree is built, so a field can refer to an object that comes later in
    // the file. Problems are logged after it to include references that did not resolve, and they
    // do not stop the root from being returned.
    builder.ResolveReferences(root);
    builder.LogProblems();
    return root;
}

std::shared_ptr<DataAsset> LoadDataAsset(std::string_view resourcePath,
                                         std::shared_ptr<DataAsset> (*makeDefault)()) {
    auto& cache = DataAssets();
    // A hit is returned whatever its class; Resources::Load<T> does the cast and reports a
    // mismatch.
    if (auto it = cache.find(resourcePath); it != cache.end()) return it->second;
    std::string shown;
    const std::optional<content::Json> json = LoadContentObject(resourcePath, "data", shown);
    if (!json) return nullptr;

    std::shared_ptr<DataAsset> asset;
    // A "type" in the file wins over the class the caller asked for; makeDefault is used only when
    // the key is absent. Each failure in this block returns before the asset is cached, so the
    // next call tries the file again.
    if (auto type = json->find("type"); type != json->end()) {
        if (!type->is_string()) {
            Debug::LogError("Resources: " + shown + " /type: expected a class name, got " +
                            content::Brief(*type));
            return nullptr;
        }
        asset = DataAssetRegistry::Create(type->get_ref<const std::string&>());
        if (!asset) {
            Debug::LogError("Resources: " + shown + " /type: unknown data asset class " +
                            content::Brief(*type));
            return nullptr;
        }
    } else {
        asset = makeDefault ? makeDefault() : nullptr;
        if (!asset) {
            Debug::LogError("Resources: " + shown + " (root): names no \"type\" of data asset");
            return nullptr;
        }
    }
    DataAssetAccess::SetOrigin(*asset, resourcePath);
    // Cached before its fields are read, so an asset whose fields lead back to its own path
    // gets this same instance.
    cache.emplace(std::string(resourcePath), asset);

    // A stray key costs a warning, not the asset: a top-level "speed" logs "/speed: unknown key,
    // ignored". "comment" is accepted silently for notes.
    for (auto it = json->begin(); it != json->end(); ++it) {
        if (it.key() != "kind" && it.key() != "type" && it.key() != "fields" &&
            it.key() != "comment") {
            Debug::LogWarning("Resources: " + shown + " /" + content::PointerToken(it.key()) +
                              ": unknown key, ignored");
        }
    }
    if (auto fields = json->find("fields"); fields != json->end()) {
        content::JsonReader reader(*fields, "/fields", content::JsonReader::Pass::Values);
        reader.ReportUnknownKeys(true);
        AssetFields slot(*asset);
        reader.ReadRoot(slot);
        // Field errors do not discard the asset. It stays cached as far as it was read, and later
        // loads return it without logging these lines again.
        for (const std::string& e : reader.errors())
            Debug::LogError("Resources: " + shown + " " + e);
        for (const std::string& w : reader.warnings())
            Debug::LogWarning("Resources: " + shown + " " + w);
    }
    return asset;
}

}  // namespace detail
}  // namespace engine
