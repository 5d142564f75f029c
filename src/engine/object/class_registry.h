#pragma once
// Classes by the plain name content files use, one registry per kind of class (components,
// strategies, data assets). The declaration macros register every class during static
// initialisation of any program that contains it, in an order nobody chooses; so when two
// classes of one program share a name, the order must not pick the winner. The name becomes
// ambiguous instead: creating by it fails with an error naming both C++ classes, whichever
// registered first. Only another class makes a name ambiguous: one class registering again
// changes nothing.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#ifdef KELVARIN_SOURCE_ANCHOR
// kelvarin_library names one symbol for each of its sources; every source that declares a
// class includes this header, so it defines its symbol here, and the library's generated
// source refers to it so that the linker keeps the object file, registrars and all, in every
// program that links the library (docs/ARCHITECTURE.md, "Class registration").
extern "C" const char KELVARIN_SOURCE_ANCHOR;
const char KELVARIN_SOURCE_ANCHOR = 0;
#endif

namespace engine::detail {

// Logs the error for a name that several classes of `kind` declare.
void LogAmbiguousClassName(std::string_view kind, std::string_view name,
                           const std::vector<std::type_index>& classes);

template <class Factory>
class ClassRegistry {
public:
    // `kind` names the registry in errors ("component", "strategy", "data asset").
    explicit ClassRegistry(std::string_view kind) : kind_(kind) {}

    void Add(std::string_view name, const std::type_info& type, Factory factory) {
        auto [it, added] = entries_.try_emplace(std::string(name), Entry{factory, {type}});
        std::vector<std::type_index>& classes = it->second.classes;
        if (!added && std::find(classes.begin(), classes.end(), type) == classes.end())
            classes.emplace_back(type);
    }

    // The factory of the one class named `name`; null when none is, and null with an error
    // when several are.
    Factory Find(std::string_view name) const {
        auto it = entries_.find(name);
        if (it == entries_.end()) return nullptr;
        if (it->second.classes.size() > 1) {
            LogAmbiguousClassName(kind_, name, it->second.classes);
            return nullptr;
        }
        return it->second.factory;
    }

    // Whether any class has the name (an ambiguous one included).
    bool Contains(std::string_view name) const { return entries_.find(name) != entries_.end(); }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : entries_) names.push_back(entry.first);
        return names;
    }

private:
    struct Entry {
        Factory factory;
        std::vector<std::type_index> classes;  // more than one: the name is ambiguous
    };
    std::string_view kind_;
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace engine::detail
