#pragma once
// Private to the engine: finding and reading content files by resource path, and parsing
// JSON content with errors that name the file and the place in it. The scene module owns it;
// the modules that read their own content descriptions (anim, audio) parse through it too.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::content {

// Ordered, so records written back keep the order their fields are declared in.
using Json = nlohmann::ordered_json;

// True when `resourcePath` is a relative path of plain segments ("a/b/c"): not empty, no
// leading "/", no "\\", no NUL, no empty, "." or ".." segment. Such a path cannot leave the
// content root whatever the folder layout.
bool IsSafeResourcePath(std::string_view resourcePath);

// The file for `resourcePath` + `extension` (".json", ".txt", ...) under the content root.
// Unsafe paths are logged at error level and give none; a file that does not exist gives
// none without a log line (the caller logs the missing resource once, by its own kind).
std::optional<std::filesystem::path> FindFile(std::string_view resourcePath,
                                              std::string_view extension);

// Whole-file read; none (and an error line naming the file) when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string_view shownName);

// A place in a text, both counted from 1 (columns in bytes, as the parser counts).
struct TextPlace {
    std::size_t line = 1;
    std::size_t column = 1;
};

// The place of the byte at `byteOffset` (the end of the text when past it).
TextPlace PlaceOf(std::string_view text, std::size_t byteOffset);

// Why a text did not parse, and where.
struct SyntaxError {
    TextPlace place;
    std::string what;
};

// Parses JSON text; none with `error` (when given) filled on failure.
std::optional<Json> ParseJson(std::string_view text, SyntaxError* error);

// Parses JSON text. On failure returns none and, when `error` is given, fills it with
// "<shownName>: line L, column C: <what is wrong>".
std::optional<Json> ParseJson(std::string_view text, std::string_view shownName,
                              std::string* error);

// Reads and parses "<resourcePath>.json". Missing file: none, with `missing` set and no log.
// Unreadable or malformed file: none, logged at error level with path and place.
std::optional<Json> LoadJsonFile(std::string_view resourcePath, bool* missing = nullptr);

// "Scenes/Demo" style name shown in messages for a resource path and extension.
std::string ShownName(std::string_view resourcePath, std::string_view extension);

// A JSON pointer token with "~" and "/" escaped.
std::string PointerToken(std::string_view key);

// True for a number a float can hold (converting a larger double to float is undefined).
bool FitsFloat(const Json& value);

// A value as JSON text for a message, cut short when long (outside input can be large).
std::string Brief(const Json& value);

// Short name of a JSON value's type for messages ("string", "number", "object", ...).
const char* TypeName(const Json& value);

}  // namespace engine::content
