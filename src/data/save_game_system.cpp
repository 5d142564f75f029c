/*
 * Stores land progress and raw data files inside the data folder, reporting failures through
 * return values and the log. Named saves pass through SaveGameStream, which turns a level save
 * into bytes and back, and go straight to DataFolder. Raw data takes another route: SaveData and
 * GetPersistentFile walk a list of probed directories, built on first use and then fixed for the
 * life of the process. That list decides only whether a directory may be used, since the reads and
 * writes themselves take names relative to the data folder.
 */
#include "data/save_game_system.h"

#include <algorithm>

#include "engine/base/base.h"
#include "engine/platform/platform.h"

namespace fs = std::filesystem;
namespace Debug = engine::Debug;
using engine::DataFolder;

namespace {

// Save, load, delete and move-aside all build their file name here, so they agree on it: "land1"
// becomes "land1.sav". A name that already ends in the extension gets it twice.
std::string FileName(std::string_view name) {
    std::string file(name);
    file += SaveGameSystem::kExtension;
    return file;
}

// The probed directory an index names, as a name relative to the data folder; none past
// the list. Every probed directory is the data folder itself on this platform.
std::optional<std::string> ProbedFolder(size_t index) {
    // An index equal to the list size is already past the end. With one usable folder only index 0
    // passes; with none, even 0 fails, and SaveData then stops before writing anything.
    if (index >= SaveGameSystem::persistentDataPaths().size()) return std::nullopt;
    return std::string();
}

// Splits at the last forward slash only: "a/b/c.dat" gives "a/b", while "c.dat" gives an empty
// string, meaning the data folder itself.
std::string ParentOf(std::string_view relativePath) {
    const size_t slash = relativePath.rfind('/');
    return slash == std::string_view::npos ? std::string()
                                           : std::string(relativePath.substr(0, slash));
}

// Makes one attempt at one location and logs its own failure, so SaveData can simply move on to
// the next directory.
bool WriteInto(std::string_view relativePath, std::span<const uint8_t> data) {
    const std::string parent = ParentOf(relativePath);
    // An empty parent needs no creation step here, because the probe creates the data folder
    // before listing it.
    if (!parent.empty() && !DataFolder::DirectoryExists(parent)) {
        Debug::Log("creating directory: " + DataFolder::Root().string() + "/" + parent);
        if (engine::FileStatus made = DataFolder::CreateDirectory(parent); !made) {
            Debug::LogWarning("couldn't save data to: " + std::string(relativePath) + " " +
                              made.error);
            return false;
        }
    }
    // The write is atomic, so a failure leaves no partial file to clean up.
    if (engine::FileStatus wrote = DataFolder::WriteBytes(relativePath, data); !wrote) {
        Debug::LogWarning("couldn't save data to: " + std::string(relativePath) + " " +
                          wrote.error);
        return false;
    }
    return true;
}

}  // namespace

// ---- save files

fs::path SaveGameSystem::GetSavePath(std::string_view name) {
    // A refused name comes back as an empty path, so callers need to test for empty before using
    // the result.
    const std::optional<fs::path> path = DataFolder::Path(FileName(name));
    return path ? *path : fs::path();
}

bool SaveGameSystem::SaveGame(const ::SaveGame& saveGame, std::string_view name) {
    // Only LevelSaveGame has a stream form. Checking the type before any file access means an
    // unsupported payload leaves an existing save untouched.
    const auto* level = dynamic_cast<const LevelSaveGame*>(&saveGame);
    if (level == nullptr) {
        Debug::Log("no stream form for this save payload");
        return false;
    }
    const std::vector<uint8_t> bytes = SaveGameStream::Write(*level);
    if (engine::FileStatus wrote = DataFolder::WriteBytes(FileName(name), bytes); !wrote) {
        Debug::Log(wrote.error);
        return false;
    }
    return true;
}

// On success `failure` is not written, so a caller reusing the variable must judge by the returned
// pointer and not by an old reason left in it.
std::unique_ptr<::SaveGame> SaveGameSystem::LoadGame(std::string_view name, LoadFailure* failure) {
    // The return type is spelled out because a bare nullptr would otherwise be deduced as
    // std::nullptr_t, which the error returns could not convert to the unique_ptr.
    auto fail = [failure](LoadFailure why) -> std::unique_ptr<::SaveGame> {
        if (failure) *failure = why;
        return nullptr;
    };
    const std::string file = FileName(name);
    // Testing for existence first keeps an ordinary first start, with no save yet, apart from a
    // read error, and out of the log.
    if (!DataFolder::Exists(file)) return fail(LoadFailure::Missing);
    std::string error;
    const std::optional<std::vector<uint8_t>> bytes = DataFolder::ReadBytes(file, &error);
    if (!bytes) {
        Debug::LogWarning("cannot read save " + file + ": " + error);
        return fail(LoadFailure::Unreadable);
    }
    // Reached only with the file's bytes in hand, so a null result here concerns their content and
    // not access to the file. That is what lets the caller move a Corrupt save aside but leave an
    // Unreadable one in place.
    std::unique_ptr<::SaveGame> save = SaveGameStream::Read(*bytes);
    if (!save) {
        Debug::LogWarning("save " + file + " does not hold a land save stream");
        return fail(LoadFailure::Corrupt);
    }
    return save;
}

bool SaveGameSystem::DoesSaveGameExist(std::string_view name) {
    return DataFolder::Exists(FileName(name));
}

bool SaveGameSystem::DeleteSaveGame(std::string_view name) {
    return static_cast<bool>(DataFolder::Delete(FileName(name)));
}

std::optional<std::string> SaveGameSystem::MoveAsideSaveGame(std::string_view name) {
    const std::string file = FileName(name);
    // With no file there is nothing to keep, so this returns quietly and the error below is left
    // for a rename that failed.
    if (!DataFolder::Exists(file)) return std::nullopt;
    std::string error;
    std::optional<std::string> moved = DataFolder::MoveAside(file, &error);
    if (moved) {
        Debug::LogWarning("unreadable save " + file + " kept as " + *moved);
    } else {
        Debug::LogError("cannot keep unreadable save " + file + ": " + error);
    }
    return moved;
}

// ---- probing

bool SaveGameSystem::IsDirectoryWritable(std::string_view folder) {
    // The separator is added only for a named folder, so the data folder itself gets a plain
    // relative name. The clock ticks make a clash with an existing file unlikely.
    std::string probe(folder);
    if (!probe.empty()) probe += '/';
    probe += ".write-probe-" + std::to_string(engine::WallClock::SystemUtcTicks());
    const uint8_t one[1] = {0};
    if (!DataFolder::WriteBytes(probe, one)) return false;
    // A probe file that can be written but not deleted also counts as not writable.
    return static_cast<bool>(DataFolder::Delete(probe));
}

std::optional<fs::path> SaveGameSystem::persistentDataPathInternal() {
    // The data folder's parent must exist; the folder itself is created when missing.
    const fs::path root = DataFolder::Root();
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing, so an
    // inaccessible parent simply yields no path.
    if (!fs::is_directory(root.parent_path(), ec)) return std::nullopt;
    if (!DataFolder::DirectoryExists("")) {
        Debug::Log("creating directory: " + root.string());
        if (!DataFolder::CreateDirectory("")) return std::nullopt;
    }
    // This must follow the creation step above, since the test writes a real file into the folder.
    if (!IsDirectoryWritable("")) {
        Debug::LogWarning("persistent data path not writable: " + root.string());
        return std::nullopt;
    }
    return root;
}

std::optional<fs::path> SaveGameSystem::persistentDataPathExternal() {
    return std::nullopt;
}

const std::vector<fs::path>& SaveGameSystem::persistentDataPaths() {
    // The static initialiser runs once and caches its result even when the list is empty. Nothing
    // called from it may call persistentDataPaths again, because re-entering a static's
    // initialisation is undefined; the probe therefore works through DataFolder directly.
    static const std::vector<fs::path> paths = [] {
        std::vector<fs::path> found;
        if (auto internal = persistentDataPathInternal()) found.push_back(*internal);
        if (auto external = persistentDataPathExternal()) found.push_back(*external);
        return found;
    }();
    return paths;
}

std::optional<fs::path> SaveGameSystem::persistentDataPath() {
    const std::vector<fs::path>& paths = persistentDataPaths();
    if (paths.empty()) return std::nullopt;
    return paths.front();
}

bool SaveGameSystem::FileExists(const fs::path& directory, std::string_view relativePath) {
    // DataFolder looks up names under its own root only, so any other directory is answered with
    // false before the lookup.
    return directory == DataFolder::Root() && DataFolder::Exists(relativePath);
}

std::optional<fs::path> SaveGameSystem::GetPersistentFile(std::string_view relativePath) {
    for (const fs::path& directory : persistentDataPaths()) {
        if (FileExists(directory, relativePath)) return DataFolder::Path(relativePath);
    }
    return std::nullopt;
}

bool SaveGameSystem::SaveData(std::string_view relativePath, std::span<const uint8_t> data) {
    // An existing file is rewritten in place first. If it is absent or that write fails, the
    // directories are walked from index 0.
    if (GetPersistentFile(relativePath) && WriteInto(relativePath, data)) return true;
    return SaveData(relativePath, data, 0);
}

bool SaveGameSystem::SaveData(std::string_view relativePath, std::span<const uint8_t> data,
                              int pathIndex) {
    // A negative index is raised to 0 before the cast, since it would otherwise become a huge
    // unsigned value and skip every directory. The loop has no bound of its own and ends when
    // ProbedFolder returns none.
    for (size_t i = static_cast<size_t>(std::max(pathIndex, 0));; ++i) {
        const std::optional<std::string> folder = ProbedFolder(i);
        if (!folder) break;
        if (WriteInto(folder->empty() ? std::string(relativePath)
                                      : *folder + "/" + std::string(relativePath),
                      data)) {
            return true;
        }
    }
    Debug::LogWarning("couldn't save data to any persistent data path");
    return false;
}
