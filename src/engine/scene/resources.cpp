/*
 * Holds the content root and the cache of text files, and serves text and XML assets by resource
 * path. LoadText and LoadXml differ only in the extension they hand to LoadTextFile, which looks
 * in the cache, finds and reads the file, and stores the result. Cache keys do not contain the
 * root, so changing the root has to empty the caches, here and in the object cache.
 */
#include "engine/scene/resources.h"

#include <algorithm>
#include <map>

#include "engine/base/base.h"
#include "engine/scene/content_files.h"
#include "engine/scene/resource_cache.h"

namespace engine {
namespace {

std::filesystem::path& RootStorage() {
    static std::filesystem::path root = KELVARIN_CONTENT_DIR;
    return root;
}

std::map<std::string, std::shared_ptr<const TextAsset>, std::less<>>& TextCache() {
    static std::map<std::string, std::shared_ptr<const TextAsset>, std::less<>> cache;
    return cache;
}

std::shared_ptr<const TextAsset> LoadTextFile(std::string_view resourcePath,
                                              std::string_view extension) {
    // The extension is part of the key, so "A/B.txt" and "A/B.xml" are separate entries.
    const std::string key = content::ShownName(resourcePath, extension);
    auto& cache = TextCache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const std::optional<std::filesystem::path> file = content::FindFile(resourcePath, extension);
    if (!file) {
        // FindFile has already logged an invalid path, so only a valid path with no file is
        // reported here.
        if (content::IsSafeResourcePath(resourcePath)) {
            Debug::LogWarning("Resources: missing resource \"" + key + "\"");
        }
        // Failures are not cached, so a file added later is found by the next call.
        return nullptr;
    }
    std::optional<std::string> text = content::ReadFile(*file, key);
    if (!text) return nullptr;
    auto asset = std::make_shared<const TextAsset>(std::string(resourcePath), std::move(*text),
                                                   std::filesystem::absolute(*file));
    cache.emplace(key, asset);
    return asset;
}

}  // namespace

namespace Resources {

void SetContentRoot(const std::filesystem::path& root) {
    RootStorage() = root;
    UnloadAll();
}

const std::filesystem::path& ContentRoot() {
    // Refers to the stored root itself, so a reference kept by a caller shows later SetContentRoot
    // changes.
    return RootStorage();
}

bool IsValidPath(std::string_view resourcePath) {
    return content::IsSafeResourcePath(resourcePath);
}

std::filesystem::path FilePath(std::string_view resourcePath, std::string_view extension) {
    std::optional<std::filesystem::path> file = content::FindFile(resourcePath, extension);
    return file ? std::filesystem::absolute(*file) : std::filesystem::path();
}

std::shared_ptr<const TextAsset> LoadText(std::string_view resourcePath) {
    return LoadTextFile(resourcePath, ".txt");
}

std::shared_ptr<const TextAsset> LoadXml(std::string_view resourcePath) {
    return LoadTextFile(resourcePath, ".xml");
}

void UnloadAll() {
    TextCache().clear();
    content::ClearObjectCaches();
}

}  // namespace Resources
}  // namespace engine
