#pragma once
// Data assets: plain objects with fields (not scene objects), loaded from
// "<path>.json" files of the form
//
//     { "kind": "data", "type": "LevelDatabase", "fields": { "listLevel": [ ... ] } }
//
// There is ONE instance per resource path for the whole process: every scene, template and
// caller that names the path shares it, and changes made through one holder are seen by all.
// Declare each class with ENGINE_DATA_ASSET(Class, Base) so files can name it by "type".
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/object/object.h"

namespace engine {

class DataAsset {
public:
    virtual ~DataAsset() = default;

    // Plain class name, the "type" of its files.
    virtual std::string_view TypeName() const { return "DataAsset"; }
    // The asset's fields (see fields.h). Overrides call their base's first.
    virtual void VisitFields(FieldVisitor& v) {}

    // The resource path it was loaded from ("" for one made in code).
    const std::string& resourcePath() const { return resourcePath_; }
    // The last segment of the resource path.
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

protected:
    DataAsset() = default;
    DataAsset(const DataAsset&) = default;
    DataAsset& operator=(const DataAsset&) = default;

private:
    friend struct DataAssetAccess;
    std::string resourcePath_;
    std::string name_;
};

namespace DataAssetRegistry {
using Factory = std::shared_ptr<DataAsset> (*)();
// Declared classes register themselves, as components do (see ComponentRegistry).
void Register(std::string_view typeName, const std::type_info& type, Factory factory);
// Null when the name is unknown; null with an error when several classes have it.
std::shared_ptr<DataAsset> Create(std::string_view typeName);
bool Contains(std::string_view typeName);
}  // namespace DataAssetRegistry

namespace detail {
template <class C>
bool RegisterDataAssetClass() {
    if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>) {
        DataAssetRegistry::Register(C::kTypeName, typeid(C), [] {
            return std::shared_ptr<DataAsset>(std::make_shared<C>());
        });
    }
    return true;
}
}  // namespace detail

}  // namespace engine

// Declares a data asset class: its type name and its registration for loading by "type".
// Put it first in the class body; it leaves access public.
#define ENGINE_DATA_ASSET(Class, Base)                       \
public:                                                      \
    using Super = Base;                                      \
    static constexpr std::string_view kTypeName = #Class;    \
    static inline const bool kRegisteredByName =             \
        ::engine::detail::RegisterDataAssetClass<Class>();   \
    std::string_view TypeName() const override { return kTypeName; }
