// SQLite-backed preference store.
//
// File format: one table
//     prefs (key TEXT PRIMARY KEY, kind INTEGER, value)
// where kind 0 is an int (value INTEGER), 1 a float (value INTEGER holding the float's 32-bit
// pattern) and 2 a text (value TEXT). Floats are kept as bit patterns rather than REAL because
// SQLite turns a NaN REAL into NULL; the pattern keeps every float, NaN payloads and -0
// included, exactly.
//
// The journal runs in DELETE mode with synchronous=FULL: a Save() cut short by a crash leaves
// a hot journal that the next open rolls back, and the database is a single file at rest, so
// a read-only folder can still be read. WAL was turned down because it needs its side files
// even to read.
#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "engine/base/base.h"
#include "engine/prefs/prefs.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

// Stored kinds; the numbers are part of the file format.
constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;
constexpr int kKindText = 2;

constexpr int kBusyTimeoutMs = 1000;

constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL)";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kDeleteOne = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
constexpr const char* kSelectAll = "SELECT key, kind, value FROM prefs";

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept {
        return std::hash<std::string_view>{}(key);
    }
};
using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    int Prepare(sqlite3* db, const char* sql) {
        Finalize();
        return sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    void Finalize() {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string ColumnBytes(sqlite3_stmt* stmt, int column) {
    // Blob access returns TEXT unconverted; embedded NULs survive.
    const void* data = sqlite3_column_blob(stmt, column);
    int size = sqlite3_column_bytes(stmt, column);
    if (!data || size <= 0) return {};
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

bool BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // A non-null pointer even for "" so the value is an empty TEXT, not NULL.
    const char* data = text.empty() ? "" : text.data();
    return sqlite3_bind_text64(stmt, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) ==
           SQLITE_OK;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Errors that say the file itself is bad, as opposed to busy, locked or out of resources.
bool MeansUnusable(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_CANTOPEN:
            return true;
        default:
            return false;
    }
}

enum class OpenStatus { Ok, Unusable, Unavailable };

}  // namespace

struct SqlitePrefStore::Impl {
    std::string path;
    sqlite3* db = nullptr;
    Statement upsert;
    Statement deleteOne;
    Statement deleteAll;

    MemoryPrefStore values;
    // Keys written or deleted since the last successful Save().
    KeySet dirtyKeys;
    // DeleteAll() since the last successful Save(): the table is emptied first.
    bool clearOnSave = false;

    explicit Impl(std::string p) : path(std::move(p)) { OpenOrStartFresh(); }
    ~Impl() { Close(); }

    void Close() {
        // Statements first: a connection with live statements does not close.
        upsert.Finalize();
        deleteOne.Finalize();
        deleteAll.Finalize();
        sqlite3_close(db);
        db = nullptr;
    }

    void MarkDirty(std::string_view key) {
        if (dirtyKeys.find(key) == dirtyKeys.end()) dirtyKeys.emplace(key);
    }

    // The key holds this kind and value already (floats bit for bit), so a set changes
    // nothing the next Save() must write: code that sets a value every frame costs no commit.
    bool Holds(std::string_view key, const MemoryPrefStore::Value& value) const {
        const MemoryPrefStore::Value* held = values.Find(key);
        if (held == nullptr || held->index() != value.index()) return false;
        if (const float* number = std::get_if<float>(&value))
            return std::bit_cast<std::uint32_t>(*number) == std::bit_cast<std::uint32_t>(std::get<float>(*held));
        return *held == value;
    }

    void Set(std::string_view key, const MemoryPrefStore::Value& value) {
        if (Holds(key, value)) return;
        if (const auto* number = std::get_if<std::int32_t>(&value)) values.SetInt(key, *number);
        if (const auto* number = std::get_if<float>(&value)) values.SetFloat(key, *number);
        if (const auto* text = std::get_if<std::string>(&value)) values.SetString(key, *text);
        MarkDirty(key);
    }

    void OpenOrStartFresh() {
        std::string reason;
        OpenStatus status = Open(reason);
        if (status == OpenStatus::Unusable) {
            Close();
            values.DeleteAll();
            std::string movedTo;
            std::string moveError;
            if (!MoveAside(movedTo, moveError)) {
                Debug::LogError("Preference database " + path + " is unusable (" + reason +
                                ") and could not be moved aside (" + moveError +
                                "); preferences will not be saved");
                return;
            }
            Debug::LogError("Preference database " + path + " is unusable (" + reason +
                            "); moved it to " + movedTo + " and started a fresh one");
            status = Open(reason);
        }
        if (status != OpenStatus::Ok) {
            Close();
            values.DeleteAll();
            Debug::LogError("Could not open preference database " + path + ": " + reason +
                            "; preferences will not be saved");
            return;
        }
        if (sqlite3_db_readonly(db, "main") == 1) {
            Debug::LogWarning("Preference database " + path +
                              " is read-only; preferences will not be saved");
        }
    }

    OpenStatus Fail(int rc, std::string& reason) {
        reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return MeansUnusable(rc) ? OpenStatus::Unusable : OpenStatus::Unavailable;
    }

    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // Opens the file, checks it and reads every row into `values`.
    OpenStatus Open(std::string& reason) {
        const bool existed = Exists(path);
        int rc =
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            OpenStatus status = Fail(rc, reason);
            // Failing to create a file (no folder, read-only folder) is no verdict on a file.
            return existed ? status : OpenStatus::Unavailable;
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);

        // The first statement reads the header, so a file of random bytes fails here.
        {
            Statement check;
            if ((rc = check.Prepare(db, "PRAGMA quick_check")) != SQLITE_OK)
                return Fail(rc, reason);
            rc = sqlite3_step(check.get());
            if (rc != SQLITE_ROW) return Fail(rc, reason);
            std::string verdict = ColumnBytes(check.get(), 0);
            if (verdict != "ok") {
                reason = "consistency check failed: " + verdict;
                return OpenStatus::Unusable;
            }
        }

        if ((rc = Exec("PRAGMA journal_mode = DELETE")) != SQLITE_OK) return Fail(rc, reason);
        if ((rc = Exec("PRAGMA synchronous = FULL")) != SQLITE_OK) return Fail(rc, reason);

        OpenStatus schema = CheckSchema(reason);
        if (schema != OpenStatus::Ok) return schema;

        if ((rc = upsert.Prepare(db, kUpsert)) != SQLITE_OK ||
            (rc = deleteOne.Prepare(db, kDeleteOne)) != SQLITE_OK ||
            (rc = deleteAll.Prepare(db, kDeleteAll)) != SQLITE_OK) {
            // The table exists but its key is not unique: someone else's table.
            reason = std::string("table prefs has another shape: ") + sqlite3_errmsg(db);
            return (rc & 0xff) == SQLITE_ERROR ? OpenStatus::Unusable : Fail(rc, reason);
        }
        return Load(reason);
    }

    OpenStatus CheckSchema(std::string& reason) {
        Statement columns;
        int rc = columns.Prepare(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid");
        if (rc != SQLITE_OK) return Fail(rc, reason);
        std::vector<std::string> names;
        while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
            names.push_back(ColumnBytes(columns.get(), 0));
        }
        if (rc != SQLITE_DONE) return Fail(rc, reason);

        if (names.empty()) {
            Statement count;
            if ((rc = count.Prepare(db, "SELECT count(*) FROM sqlite_master")) != SQLITE_OK ||
                (rc = sqlite3_step(count.get())) != SQLITE_ROW) {
                return Fail(rc, reason);
            }
            if (sqlite3_column_int64(count.get(), 0) != 0) {
                reason = "it holds other tables and no prefs table";
                return OpenStatus::Unusable;
            }
            if ((rc = Exec(kCreateTable)) != SQLITE_OK) return Fail(rc, reason);
            return OpenStatus::Ok;
        }
        if (names != std::vector<std::string>{"key", "kind", "value"}) {
            reason = "table prefs has other columns";
            return OpenStatus::Unusable;
        }
        return OpenStatus::Ok;
    }

    OpenStatus Load(std::string& reason) {
        Statement select;
        int rc = select.Prepare(db, kSelectAll);
        if (rc != SQLITE_OK) return Fail(rc, reason);
        while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
            sqlite3_stmt* row = select.get();
            std::string key = ColumnBytes(row, 0);
            const int kind = sqlite3_column_int(row, 1);
            const int valueType = sqlite3_column_type(row, 2);
            const sqlite3_int64 number = sqlite3_column_int64(row, 2);
            const bool fitsInt32 =
                valueType == SQLITE_INTEGER && number >= INT32_MIN && number <= INT32_MAX;
            if (sqlite3_column_type(row, 0) == SQLITE_NULL) {
                Debug::LogWarning("Preference database " + path + ": skipped a row without key");
            } else if (kind == kKindInt && fitsInt32) {
                values.SetInt(key, static_cast<std::int32_t>(number));
            } else if (kind == kKindFloat && fitsInt32) {
                values.SetFloat(key, std::bit_cast<float>(static_cast<std::int32_t>(number)));
            } else if (kind == kKindText &&
                       (valueType == SQLITE_TEXT || valueType == SQLITE_BLOB)) {
                values.SetString(key, ColumnBytes(row, 2));
            } else {
                // One bad row is no reason to throw away the rest of the player's progress.
                Debug::LogWarning("Preference database " + path + ": skipped key \"" + key +
                                  "\" with an unreadable value");
            }
        }
        if (rc != SQLITE_DONE) return Fail(rc, reason);
        return OpenStatus::Ok;
    }

    // Renames the database and any side files to the first free "<path>.corrupt-<n>".
    bool MoveAside(std::string& movedTo, std::string& error) {
        static constexpr const char* kSideFiles[] = {"-journal", "-wal", "-shm"};
        for (int n = 1;; ++n) {
            std::string target = path + ".corrupt-" + std::to_string(n);
            bool taken = Exists(target);
            for (const char* side : kSideFiles) taken = taken || Exists(target + side);
            if (taken) continue;

            std::error_code ec;
            fs::rename(path, target, ec);
            if (ec) {
                error = ec.message();
                return false;
            }
            // SQLite has normally dealt with a journal by now, but one it could not reach
            // (the open itself failed) must not meet the fresh database: it would be rolled
            // back into it.
            for (const char* side : kSideFiles) {
                if (!Exists(path + side)) continue;
                fs::rename(path + side, target + side, ec);
                if (ec) {
                    error = "moved the database but not its " + std::string(side) + " file (" +
                            ec.message() + ")";
                    return false;
                }
            }
            movedTo = target;
            return true;
        }
    }

    // Steps a write statement and readies it for reuse; false with `error` set on failure.
    bool Run(sqlite3_stmt* stmt, std::string& error) {
        int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE;
    }

    bool WriteKey(const std::string& key, std::string& error) {
        const MemoryPrefStore::Value* value = values.Find(key);
        if (!value) {
            if (!BindText(deleteOne.get(), 1, key)) return LastError(error);
            return Run(deleteOne.get(), error);
        }
        sqlite3_stmt* stmt = upsert.get();
        bool bound = BindText(stmt, 1, key);
        if (const auto* i = std::get_if<std::int32_t>(value)) {
            bound = bound && sqlite3_bind_int(stmt, 2, kKindInt) == SQLITE_OK &&
                    sqlite3_bind_int(stmt, 3, *i) == SQLITE_OK;
        } else if (const auto* f = std::get_if<float>(value)) {
            bound = bound && sqlite3_bind_int(stmt, 2, kKindFloat) == SQLITE_OK &&
                    sqlite3_bind_int(stmt, 3, std::bit_cast<std::int32_t>(*f)) == SQLITE_OK;
        } else {
            bound = bound && sqlite3_bind_int(stmt, 2, kKindText) == SQLITE_OK &&
                    BindText(stmt, 3, std::get<std::string>(*value));
        }
        if (!bound) {
            sqlite3_clear_bindings(stmt);
            return LastError(error);
        }
        return Run(stmt, error);
    }

    // Copies the connection's last error message into `error`; always false.
    bool LastError(std::string& error) {
        error = sqlite3_errmsg(db);
        return false;
    }

    bool Save() {
        if (!db) {
            Debug::LogError("Could not save preferences to " + path + ": no database is open");
            return false;
        }
        if (!clearOnSave && dirtyKeys.empty()) return true;

        std::string error;
        bool ok = Exec("BEGIN IMMEDIATE") == SQLITE_OK;
        if (!ok) LastError(error);
        if (ok && clearOnSave) ok = Run(deleteAll.get(), error);
        for (auto it = dirtyKeys.begin(); ok && it != dirtyKeys.end(); ++it) {
            ok = WriteKey(*it, error);
        }
        if (ok && Exec("COMMIT") != SQLITE_OK) ok = LastError(error);
        if (!ok) {
            // A failed COMMIT may leave the transaction open; the file keeps the last Save().
            if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
            Debug::LogError("Could not save preferences to " + path + ": " + error);
            return false;
        }
        dirtyKeys.clear();
        clearOnSave = false;
        return true;
    }
};

SqlitePrefStore::SqlitePrefStore(std::string path)
    : impl_(std::make_unique<Impl>(std::move(path))) {}
SqlitePrefStore::~SqlitePrefStore() = default;

std::int32_t SqlitePrefStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    return impl_->values.GetInt(key, defaultValue);
}
float SqlitePrefStore::GetFloat(std::string_view key, float defaultValue) const {
    return impl_->values.GetFloat(key, defaultValue);
}
std::string SqlitePrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    return impl_->values.GetString(key, defaultValue);
}

void SqlitePrefStore::SetInt(std::string_view key, std::int32_t value) { impl_->Set(key, value); }
void SqlitePrefStore::SetFloat(std::string_view key, float value) { impl_->Set(key, value); }
void SqlitePrefStore::SetString(std::string_view key, std::string_view value) {
    impl_->Set(key, MemoryPrefStore::Value(std::in_place_type<std::string>, value));
}

bool SqlitePrefStore::HasKey(std::string_view key) const {
    return impl_->values.HasKey(key);
}

void SqlitePrefStore::DeleteKey(std::string_view key) {
    // Marked even when absent in memory: a row skipped as unreadable on load still goes.
    impl_->values.DeleteKey(key);
    impl_->MarkDirty(key);
}

void SqlitePrefStore::DeleteAll() {
    impl_->values.DeleteAll();
    impl_->dirtyKeys.clear();
    impl_->clearOnSave = true;
}

bool SqlitePrefStore::Save() {
    return impl_->Save();
}

const std::string& SqlitePrefStore::Path() const {
    return impl_->path;
}
bool SqlitePrefStore::IsBackedByFile() const {
    return impl_->db != nullptr;
}

}  // namespace engine
