#pragma once
// The preference store: the player's progress and settings as typed values under text keys.
//
// A key holds one of three kinds of value: a 32-bit int, a 32-bit float or a text. Setting a
// key with another kind replaces both its value and its kind. Reading a key that is missing,
// or that holds another kind, gives the caller's default: nothing is converted (an int key
// read as a float gives the float default).
//
// Keys are arbitrary bytes and are kept exactly: "CAN_SHOW_RATE " (trailing blank) and
// "CAN_SHOW_RATE" are two keys.
//
// Writes are visible to reads at once. Only Save() makes them last: a store that is dropped,
// or a process that dies, before Save() loses the writes since the previous Save().
//
// Stores are not thread-safe; the game uses them from the main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace engine {

class PrefStore {
public:
    virtual ~PrefStore() = default;

    virtual std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
    virtual std::string GetString(std::string_view key,
                                  std::string_view defaultValue = {}) const = 0;

    virtual void SetInt(std::string_view key, std::int32_t value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;

    // True when the key holds a value of any kind.
    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;

    // Writes the current contents to lasting storage as one step. False when storage refused
    // (logged as an error); the values stay readable and the next Save() tries again.
    virtual bool Save() = 0;
};

// Values in memory only; Save() always succeeds and keeps nothing. The store used before any
// other is installed, and the one tests install.
class MemoryPrefStore : public PrefStore {
public:
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;

    void SetInt(std::string_view key, std::int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;

    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    bool Save() override;

    using Value = std::variant<std::int32_t, float, std::string>;

    // The stored value of a key, or null. The pointer is valid until the next write.
    const Value* Find(std::string_view key) const;

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };
    void Put(std::string_view key, Value value);

    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
};

// A memory store whose storage always refuses: Save() logs an error and returns false. For
// testing how callers cope with a full or read-only disk.
class RefusingPrefStore final : public MemoryPrefStore {
public:
    bool Save() override;
};

// Values kept in one SQLite database file (the game uses "<data folder>/prefs.db").
//
// The whole file is read into memory when the store is made; reads and writes then work on
// memory, and Save() writes the keys changed since the last Save() in one transaction, so the
// file always holds either the state of one Save() or of the one before it, even if the
// process dies mid-way.
//
// A file that cannot be opened, is not a database, fails its consistency check or has tables
// of another shape is renamed to "<path>.corrupt-<n>" (first free n from 1; never deleted),
// logged as an error, and a fresh database is started in its place. A file that fails for a
// passing reason (locked by another process, an I/O error) is left alone, as is a missing
// folder (which is not created here): the store then runs in memory, and every Save() fails
// with an error rather than overwrite progress it never read. A read-only file is read
// normally (with a warning); its Save() calls fail.
class SqlitePrefStore final : public PrefStore {
public:
    explicit SqlitePrefStore(std::string path);
    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;

    void SetInt(std::string_view key, std::int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;

    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    bool Save() override;

    const std::string& Path() const;
    // False when no database file could be used; Save() then always fails.
    bool IsBackedByFile() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The game's static entry to the installed store. Before anything is installed, a
// MemoryPrefStore is used, so code and tests never reach a missing store.
class Prefs {
public:
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});

    static void SetInt(std::string_view key, std::int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes the installed store to disk; inside a SaveBatch it only waits for the batch's
    // end and returns true.
    static bool Save();

    // A grouped save for a change that writes several keys (a purchase, a reward, a claim):
    // while a batch is open, Save() calls wait, and the end of the outermost batch saves once,
    // so a process that dies part-way leaves all of the change on disk or none of it. Batches
    // nest; an inner end does nothing.
    //     {
    //         Prefs::SaveBatch grant;
    //         ... setters that save ...
    //         if (!grant.End()) ... the disk refused
    //     }
    class SaveBatch {
    public:
        SaveBatch();
        // Ends the batch when End() was not called.
        ~SaveBatch();
        SaveBatch(const SaveBatch&) = delete;
        SaveBatch& operator=(const SaveBatch&) = delete;

        // Ends the batch. The outermost end saves the installed store and returns its result
        // (a refusal is also logged by the store); an inner end returns true. A second call
        // returns the first one's result.
        bool End();

    private:
        bool ended_ = false;
        bool saved_ = true;
    };

    // Makes `store` the one every call goes to and hands back the previous one (which is not
    // saved). A null `store` installs a fresh MemoryPrefStore.
    static std::unique_ptr<PrefStore> Install(std::unique_ptr<PrefStore> store);
    // The installed store; valid until the next Install().
    static PrefStore& Store();
};

}  // namespace engine
