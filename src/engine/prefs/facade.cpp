#include "engine/prefs/prefs.h"

namespace engine {

namespace {

// Function-local so the store exists on first use, whatever the order of static initialisers.
std::unique_ptr<PrefStore>& Installed() {
    static std::unique_ptr<PrefStore> store = std::make_unique<MemoryPrefStore>();
    return store;
}

}  // namespace

std::unique_ptr<PrefStore> Prefs::Install(std::unique_ptr<PrefStore> store) {
    if (!store) store = std::make_unique<MemoryPrefStore>();
    Installed().swap(store);
    return store;
}

PrefStore& Prefs::Store() {
    return *Installed();
}

std::int32_t Prefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    return Store().GetInt(key, defaultValue);
}
float Prefs::GetFloat(std::string_view key, float defaultValue) {
    return Store().GetFloat(key, defaultValue);
}
std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Store().GetString(key, defaultValue);
}

void Prefs::SetInt(std::string_view key, std::int32_t value) {
    Store().SetInt(key, value);
}
void Prefs::SetFloat(std::string_view key, float value) {
    Store().SetFloat(key, value);
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    Store().SetString(key, value);
}

bool Prefs::HasKey(std::string_view key) {
    return Store().HasKey(key);
}
void Prefs::DeleteKey(std::string_view key) {
    Store().DeleteKey(key);
}
void Prefs::DeleteAll() {
    Store().DeleteAll();
}
bool Prefs::Save() {
    return Store().Save();
}

}  // namespace engine
