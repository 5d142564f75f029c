#pragma once
// Private to the scene module: the JSON reading and writing field visitors.
//
// The JSON forms of each field type are listed in json.h. Fields absent from the JSON keep
// their values; a value of the wrong form is reported with the JSON pointer of the field and
// leaves the field unchanged.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/object.h"
#include "engine/scene/content_files.h"

namespace engine::content {

// Finds the object a {"ref": ...} names. Returns null and fills `error` when nothing fits.
using RefResolver = std::function<Object*(std::string_view ref, std::string& error)>;

class JsonReader final : public FieldVisitor {
public:
    enum class Pass {
        Values,      // everything except object references (those need every object built)
        References,  // object references only, descending into what the values pass built
    };

    // `pointer` is the JSON pointer of `node` inside its file, used in error messages.
    JsonReader(const Json& node, std::string pointer, Pass pass);

    void SetResolver(RefResolver resolver) { resolver_ = std::move(resolver); }
    // Unknown keys of records are reported as warnings (content files), not for run-time JSON.
    void ReportUnknownKeys(bool report) { reportUnknown_ = report; }

    // Visits the fields of `target` against the root node, which must be an object.
    void ReadRoot(RecordSlot& target);

    // Problems found, each "<pointer>: <what is wrong>".
    const std::vector<std::string>& errors() const { return errors_; }
    const std::vector<std::string>& warnings() const { return warnings_; }

    void VisitBool(std::string_view name, bool& v) override;
    void VisitInt32(std::string_view name, std::int32_t& v) override;
    void VisitInt64(std::string_view name, std::int64_t& v) override;
    void VisitFloat(std::string_view name, float& v) override;
    void VisitDouble(std::string_view name, double& v) override;
    void VisitString(std::string_view name, std::string& v) override;
    void VisitVector2(std::string_view name, Vector2& v) override;
    void VisitVector2Int(std::string_view name, Vector2Int& v) override;
    void VisitVector3(std::string_view name, Vector3& v) override;
    void VisitVector4(std::string_view name, Vector4& v) override;
    void VisitQuaternion(std::string_view name, Quaternion& v) override;
    void VisitColor(std::string_view name, Color& v) override;
    void VisitColor32(std::string_view name, Color32& v) override;
    void VisitRect(std::string_view name, Rect& v) override;
    void VisitCurve(std::string_view name, AnimationCurve& v) override;
    void VisitGradient(std::string_view name, Gradient& v) override;
    void VisitEnum(std::string_view name, EnumSlot& slot) override;
    void VisitObjectRef(std::string_view name, ObjectRefSlot& slot) override;
    void VisitResource(std::string_view name, ResourceSlot& slot) override;
    void VisitRecord(std::string_view name, RecordSlot& slot) override;
    void VisitList(std::string_view name, ListSlot& slot) override;
    void VisitStrategy(std::string_view name, StrategySlot& slot) override;

private:
    struct Frame {
        const Json* object = nullptr;   // the record being read (null inside a list)
        const Json* element = nullptr;  // the list element being read, for the unnamed visit
        std::string pointer;
        std::vector<std::string> seenKeys;
    };

    // The node of field `name` in the current frame, or null when absent. Sets `pointer`.
    const Json* Field(std::string_view name, std::string& pointer);
    bool ValuesPass() const { return pass_ == Pass::Values; }
    void Fail(const std::string& pointer, std::string what);
    void Descend(const Json& object, std::string pointer, RecordSlot* record, Strategy* strategy);
    void FinishFrame();

    std::vector<Frame> frames_;
    Pass pass_;
    RefResolver resolver_;
    bool reportUnknown_ = false;
    std::vector<std::string> errors_;
    std::vector<std::string> warnings_;
};

class JsonWriter final : public FieldVisitor {
public:
    JsonWriter();
    // Writes the fields of `source` into a fresh object and returns it.
    Json WriteRoot(RecordSlot& source);

    void VisitBool(std::string_view name, bool& v) override;
    void VisitInt32(std::string_view name, std::int32_t& v) override;
    void VisitInt64(std::string_view name, std::int64_t& v) override;
    void VisitFloat(std::string_view name, float& v) override;
    void VisitDouble(std::string_view name, double& v) override;
    void VisitString(std::string_view name, std::string& v) override;
    void VisitVector2(std::string_view name, Vector2& v) override;
    void VisitVector2Int(std::string_view name, Vector2Int& v) override;
    void VisitVector3(std::string_view name, Vector3& v) override;
    void VisitVector4(std::string_view name, Vector4& v) override;
    void VisitQuaternion(std::string_view name, Quaternion& v) override;
    void VisitColor(std::string_view name, Color& v) override;
    void VisitColor32(std::string_view name, Color32& v) override;
    void VisitRect(std::string_view name, Rect& v) override;
    void VisitCurve(std::string_view name, AnimationCurve& v) override;
    void VisitGradient(std::string_view name, Gradient& v) override;
    void VisitEnum(std::string_view name, EnumSlot& slot) override;
    void VisitObjectRef(std::string_view name, ObjectRefSlot& slot) override;
    void VisitResource(std::string_view name, ResourceSlot& slot) override;
    void VisitRecord(std::string_view name, RecordSlot& slot) override;
    void VisitList(std::string_view name, ListSlot& slot) override;
    void VisitStrategy(std::string_view name, StrategySlot& slot) override;

private:
    void Put(std::string_view name, Json value);

    std::vector<Json*> stack_;  // innermost container last (object or array)
    Json root_;
};

// A float as the shortest decimal that reads back as the same float ("0.1", not
// "0.100000001490116").
Json FloatValue(float v);

}  // namespace engine::content
