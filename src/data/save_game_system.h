#pragma once
// The land save files: one binary object stream per land, name + ".sav", in the player's
// data folder.
//
// A phone keeps app data in one of several candidate directories (internal storage, then a
// card), probed once per process. On this platform there is one candidate, the data folder
// of engine::DataFolder, so the probe list holds that folder when it is usable and nothing
// else. The probe runs once, on first use; a folder that becomes usable later is seen at
// the next start.
//
// Writes go through a temporary file renamed over the old one (DataFolder's atomic write),
// so a failed or interrupted save keeps the previous save whole. A save that does not parse
// is not deleted: MoveAsideSaveGame renames it beside itself before a fresh one is written.
//
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/save_game.h"

class SaveGameSystem {
public:
    static constexpr std::string_view kExtension = ".sav";

    // Writes `saveGame` as `name` + ".sav". False, with the failure's text logged, when the
    // payload has no stream form or the file cannot be written (the old file is kept).
    static bool SaveGame(const ::SaveGame& saveGame, std::string_view name);
    // Why LoadGame gave none. Only a file read whole that does not parse is corrupt; one
    // that could not be read (permissions, I/O) may read again later and is left alone.
    enum class LoadFailure { Missing, Unreadable, Corrupt };

    // None when the file is absent, cannot be read, or does not hold a level save stream
    // (the last two logged as warnings); `failure`, when given, says which.
    static std::unique_ptr<::SaveGame> LoadGame(std::string_view name,
                                                LoadFailure* failure = nullptr);
    static bool DoesSaveGameExist(std::string_view name);
    // False when the file exists and could not be removed.
    static bool DeleteSaveGame(std::string_view name);
    // Renames the file of `name` to an unused name beside it ("<name>.sav.corrupt", ...), so
    // an unreadable save is kept while a fresh one takes its place. Returns the new file
    // name; none when there is no such file or the rename failed (logged).
    static std::optional<std::string> MoveAsideSaveGame(std::string_view name);

    // The absolute path of the save file of `name`; empty when the name would leave the
    // data folder.
    static std::filesystem::path GetSavePath(std::string_view name);

    // ---- directory probing
    // The usable data directories, probed once per process.
    static const std::vector<std::filesystem::path>& persistentDataPaths();
    // The first probed directory, or none.
    static std::optional<std::filesystem::path> persistentDataPath();
    // Internal storage: the data folder when usable.
    static std::optional<std::filesystem::path> persistentDataPathInternal();
    // A removable card: none on this platform.
    static std::optional<std::filesystem::path> persistentDataPathExternal();
    // True when a file can be created and deleted in `folder` (relative to the data folder,
    // "" for the folder itself).
    static bool IsDirectoryWritable(std::string_view folder);

    // The first probed directory that holds `relativePath`, or none.
    static std::optional<std::filesystem::path> GetPersistentFile(std::string_view relativePath);
    static bool FileExists(const std::filesystem::path& directory, std::string_view relativePath);
    // Writes `data` to `relativePath`: where the file already is, else into the probed
    // directories from the first on, creating missing parent folders. True at the first
    // success; false, with a warning, when every directory failed.
    static bool SaveData(std::string_view relativePath, std::span<const uint8_t> data);
    static bool SaveData(std::string_view relativePath, std::span<const uint8_t> data,
                         int pathIndex);
};
