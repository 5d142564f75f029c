/*
 * Keeps preferences in a hash map from key to typed variant. Reads go through Find and then As,
 * which turns both a missing key and a wrong kind into null and so into the caller's default;
 * setters go through Put. SqlitePrefStore uses this class as its working copy, so the same rules
 * hold there.
 */
#include "engine/base/base.h"
#include "engine/prefs/prefs.h"

namespace engine {

namespace {

// The stored T, or null when there is no value or it is of another kind (never converted).
template <typename T>
const T* As(const MemoryPrefStore::Value* value) {
    return value ? std::get_if<T>(value) : nullptr;
}

}  // namespace

const MemoryPrefStore::Value* MemoryPrefStore::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

std::int32_t MemoryPrefStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    const auto* value = As<std::int32_t>(Find(key));
    return value ? *value : defaultValue;
}

float MemoryPrefStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto* value = As<float>(Find(key));
    return value ? *value : defaultValue;
}

std::string MemoryPrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto* value = As<std::string>(Find(key));
    return value ? *value : std::string(defaultValue);
}

// Looks up by view first, so a key string is built only for a new key. Assigning the variant
// replaces the old kind along with the value.
void MemoryPrefStore::Put(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
}

void MemoryPrefStore::SetInt(std::string_view key, std::int32_t value) {
    Put(key, value);
}
void MemoryPrefStore::SetFloat(std::string_view key, float value) {
    Put(key, value);
}
void MemoryPrefStore::SetString(std::string_view key, std::string_view value) {
    // The copy is spelled out because a string_view does not turn into a std::string implicitly.
    Put(key, std::string(value));
}

bool MemoryPrefStore::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

void MemoryPrefStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

void MemoryPrefStore::DeleteAll() {
    values_.clear();
}

bool MemoryPrefStore::Save() {
    return true;
}

// Only Save() differs from the base class, so values set earlier stay readable after the refusal.
bool RefusingPrefStore::Save() {
    Debug::LogError("Could not save preferences: storage refused the write");
    return false;
}

}  // namespace engine
