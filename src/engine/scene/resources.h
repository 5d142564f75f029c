#pragma once
// Content by resource path. A resource path is relative to the content root, uses "/" and
// has no extension: "Pindle/Levels/Level_1" is the file "<root>/Pindle/Levels/Level_1.json".
// Paths are exact and case-sensitive ("Quillon2X/..." and "Quillon2x/..." are two folders).
// A path that could leave the content root (absolute, "..", "\\") is rejected and logged.
// A missing resource is none plus one log line naming the path.
//
// Kinds, by what the caller asks for:
//   Resources::Load<GameObject>(path)   object template (<path>.json), see templates.h
//   Resources::Load<T>(path)            data asset T : DataAsset (<path>.json)
//   Resources::LoadText(path)           text asset (<path>.txt)
//   Resources::LoadXml(path)            XML asset (<path>.xml), with its absolute file path
//
// Everything loaded is cached for the whole process: one instance per resource path, shared
// by every scene, template and caller that names it. Nothing is unloaded by a scene change.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// The text of a content file, with the absolute path of the file for libraries that read
// files themselves (the bullet-pattern parser takes a file name).
class TextAsset {
public:
    TextAsset(std::string resourcePath, std::string text, std::filesystem::path filePath)
        : resourcePath_(std::move(resourcePath)), text_(std::move(text)),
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
// holders keep theirs; the next load reads the file again.
void UnloadAll();

}  // namespace Resources
}  // namespace engine
