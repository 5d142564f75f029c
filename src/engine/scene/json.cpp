/*
 * Joins the JSON parser to the record reader and writer, so that text goes straight into a
 * record's fields and back.
 */
#include "engine/scene/json.h"

#include "engine/scene/json_io.h"

namespace engine {

bool ReadJsonInto(std::string_view text, RecordSlot& target, std::string* error) {
    std::string parseError;
    const std::optional<content::Json> json = content::ParseJson(text, {}, &parseError);
    if (!json) {
        if (error) *error = std::move(parseError);
        return false;
    }
    // The reader points into the parsed document, which must stay alive until reading ends. With
    // just the Values pass, fields naming other objects by "ref" are left alone.
    content::JsonReader reader(*json, {}, content::JsonReader::Pass::Values);
    reader.ReadRoot(target);
    if (reader.errors().empty()) return true;
    if (error) {
        error->clear();
        // Every collected error is reported, not just the first.
        for (const std::string& e : reader.errors()) *error += (error->empty() ? "" : "; ") + e;
    }
    return false;
}

std::string WriteJson(RecordSlot& source, bool prettyPrint) {
    content::JsonWriter writer;
    // Invalid UTF-8 in a string field is replaced rather than thrown.
    return writer.WriteRoot(source).dump(prettyPrint ? 2 : -1, ' ', false,
                                         content::Json::error_handler_t::replace);
}

}  // namespace engine
