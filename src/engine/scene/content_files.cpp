/*
 * Maps resource paths to files under the content root and turns their text into JSON with readable
 * errors. LoadJsonFile runs the whole chain: the path is checked and looked up, the bytes are
 * read, and the text is parsed, with the parser's exceptions turned into an empty result and a
 * line and column. The other helpers supply wording and checks for messages about JSON values. An
 * absent file is not logged here, while rejected paths and unreadable files are.
 */
#include "engine/scene/content_files.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include "engine/base/log.h"
#include "engine/scene/resources.h"

namespace engine::content {

// A purely textual check that does not touch the disk. "Shop/ShipPreview" passes; "/a", "a//b",
// "a/" and "a/../b" do not.
bool IsSafeResourcePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    if (path.find('\\') != std::string_view::npos) return false;
    if (path.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    // The bound includes path.size() so that a trailing slash is caught: for "a/", start becomes
    // 2, equal to the size, and the last pass finds an empty segment.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string ShownName(std::string_view resourcePath, std::string_view extension) {
    std::string shown(resourcePath);
    shown += extension;
    return shown;
}

// Both a rejected path and an absent file give nullopt, but only the first is logged; a caller
// that needs to tell them apart asks IsSafeResourcePath again.
std::optional<std::filesystem::path> FindFile(std::string_view resourcePath,
                                              std::string_view extension) {
    if (!IsSafeResourcePath(resourcePath)) {
        Debug::LogError("Resources: rejected resource path \"" + std::string(resourcePath) +
                        "\": it must be a relative path inside the content root");
        return std::nullopt;
    }
    std::filesystem::path file = Resources::ContentRoot() / std::string(resourcePath);
    // Appends to the name rather than replacing an extension, so "ship.v2" becomes "ship.v2.json"
    // and not "ship.json".
    file += std::string(extension);
    std::error_code ec;
    // The error_code overload makes a failed lookup count as not found instead of throwing. A
    // directory of that name does not match either.
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string_view shownName) {
    // Binary mode keeps the bytes as they are on disk, which image data needs and which keeps the
    // parser's byte offsets true to the file.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Debug::LogError("Resources: cannot read \"" + std::string(shownName) + "\"");
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // For an empty file the insertion sets the fail bit on `text`, not on `in`, so the result is
    // an empty string and not an error.
    if (in.bad()) {
        Debug::LogError("Resources: cannot read \"" + std::string(shownName) + "\"");
        return std::nullopt;
    }
    return std::move(text).str();
}

namespace {

// The library's message reads "[json.exception.parse_error.101] parse error at line 3,
// column 5: syntax error while parsing ..."; keep only the part after the place, since the
// place is computed here from the byte offset (it counts lines the same way for all inputs).
std::string WhatIsWrong(const std::string& message) {
    const std::size_t column = message.find("column ");
    if (column != std::string::npos) {
        const std::size_t colon = message.find(": ", column);
        if (colon != std::string::npos) return message.substr(colon + 2);
    }
    // Messages without a column lose only their bracketed prefix; one without a prefix is returned
    // whole.
    const std::size_t bracket = message.find("] ");
    return bracket == std::string::npos ? message : message.substr(bracket + 2);
}

}  // namespace

// Columns count bytes, so a two-byte UTF-8 character advances the column by 2. In "ab\ncd", offset
// 4 is the "d", at column 2 of its line. An offset beyond the text stops at its end.
TextPlace PlaceOf(std::string_view text, std::size_t byteOffset) {
    TextPlace place;
    for (std::size_t i = 0; i < std::min(byteOffset, text.size()); ++i) {
        if (text[i] == '\n') {
            ++place.line;
            place.column = 1;
        } else {
            ++place.column;
        }
    }
    return place;
}

// parse_error derives from Json::exception, so it has to be caught first or its byte offset would
// be lost.
std::optional<Json> ParseJson(std::string_view text, SyntaxError* error) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // The parser reports the offset one past the offending character.
        if (error) *error = {PlaceOf(text, e.byte > 0 ? e.byte - 1 : 0), WhatIsWrong(e.what())};
    } catch (const Json::exception& e) {
        // Reached, for example, by a number too large for a double such as 1e999, which the
        // library reports without an offset; the place keeps its default.
        if (error) *error = {{}, WhatIsWrong(e.what())};
    }
    return std::nullopt;
}

std::optional<Json> ParseJson(std::string_view text, std::string_view shownName,
                              std::string* error) {
    SyntaxError syntax;
    std::optional<Json> json = ParseJson(text, &syntax);
    if (!json && error) {
        *error = (shownName.empty() ? std::string() : std::string(shownName) + ": ") + "line " +
                 std::to_string(syntax.place.line) + ", column " +
                 std::to_string(syntax.place.column) + ": " + syntax.what;
    }
    return json;
}

// `missing` becomes true only for an acceptable path with no file. A rejected path, a failed read
// and malformed text leave it false and are logged, so a caller can treat an optional file's
// absence as normal.
std::optional<Json> LoadJsonFile(std::string_view resourcePath, bool* missing) {
    if (missing) *missing = false;
    const std::optional<std::filesystem::path> file = FindFile(resourcePath, ".json");
    if (!file) {
        if (missing) *missing = IsSafeResourcePath(resourcePath);
        return std::nullopt;
    }
    const std::string shown = ShownName(resourcePath, ".json");
    const std::optional<std::string> text = ReadFile(*file, shown);
    if (!text) return std::nullopt;
    std::string error;
    std::optional<Json> json = ParseJson(*text, shown, &error);
    if (!json) Debug::LogError("Resources: malformed content file " + error);
    return json;
}

// Escapes a key for use in a JSON Pointer: "a/b~c" becomes "a~1b~0c". Working one character at a
// time keeps the "~" of an escape from being escaped again.
std::string PointerToken(std::string_view key) {
    std::string token;
    token.reserve(key.size());
    for (char c : key) {
        if (c == '~') {
            token += "~0";
        } else if (c == '/') {
            token += "~1";
        } else {
            token += c;
        }
    }
    return token;
}

// Tests magnitude only: 1e39 fails, while 16777217 passes although a float rounds it.
bool FitsFloat(const Json& value) {
    return value.is_number() &&
           std::fabs(value.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
}

std::string Brief(const Json& value) {
    constexpr std::size_t kMax = 60;
    // The replace handler substitutes invalid UTF-8, where the default one would throw while an
    // error message is being built.
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    // Text of exactly 60 bytes stays whole; longer text ends up as 63 bytes with the dots.
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    return text;
}

const char* TypeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "object";
        case Json::value_t::array:
            return "array";
        case Json::value_t::string:
            return "string";
        case Json::value_t::boolean:
            return "boolean";
        // The parser stores 5 as unsigned and -5 as signed, so both must give the same word; 5.0
        // is a float and reads "number".
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "integer";
        case Json::value_t::number_float:
            return "number";
        case Json::value_t::binary:
            return "binary";
        case Json::value_t::discarded:
            return "discarded";
    }
    return "value";
}

}  // namespace engine::content
