/*
 * Forwards the static preference calls to one installed store and holds back saves while any batch
 * is open. The batch count belongs to the process, not to a store, so after an Install inside a
 * batch the last end saves the new store.
 */
#include "engine/prefs/prefs.h"

namespace engine {

namespace {

// Function-local so the store exists on first use, whatever the order of static initialisers.
std::unique_ptr<PrefStore>& Installed() {
    static std::unique_ptr<PrefStore> store = std::make_unique<MemoryPrefStore>();
    return store;
}

// Open SaveBatch scopes; Save() waits while there is one.
int& OpenBatches() {
    static int open = 0;
    return open;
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
    // True here does not mean anything was written; only the outermost End() learns the store's
    // answer.
    if (OpenBatches() > 0) return true;
    return Store().Save();
}

Prefs::SaveBatch::SaveBatch() {
    ++OpenBatches();
}

Prefs::SaveBatch::~SaveBatch() {
    End();
}

bool Prefs::SaveBatch::End() {
    // Keeps the destructor from lowering the count again after an explicit End().
    if (ended_) return saved_;
    ended_ = true;
    // With two nested batches the count goes from 2 to 1 at the inner end, which saves nothing,
    // then to 0 at the outer end, which saves.
    if (--OpenBatches() == 0) saved_ = Store().Save();
    return saved_;
}

}  // namespace engine
