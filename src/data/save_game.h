#pragma once
// Land save payloads and their binary object-stream form (one stream per file).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "data/dictionary.h"

// Base of save payloads.
class SaveGame {
public:
    virtual ~SaveGame() = default;
};

// One land's progress: the highest level reached, best stars and scores by level name, and
// whether the level just won unlocks the next one.
class LevelSaveGame : public SaveGame {
public:
    int32_t CurrentLevel = 0;
    Dictionary<std::string, int32_t> StarDictionary;
    Dictionary<std::string, int32_t> ScoreDictionary;
    bool UnlockNextLevel = false;

    friend bool operator==(const LevelSaveGame& a, const LevelSaveGame& b) {
        return a.CurrentLevel == b.CurrentLevel && a.StarDictionary == b.StarDictionary &&
               a.ScoreDictionary == b.ScoreDictionary && a.UnlockNextLevel == b.UnlockNextLevel;
    }
};

namespace SaveGameStream {

// The stream exactly as the standard writer lays it out for this graph.
std::vector<uint8_t> Write(const LevelSaveGame& save);

// Any stream the standard allows for a level-save graph; none for anything else (another
// root class, a broken or truncated stream, unresolved references).
std::unique_ptr<SaveGame> Read(std::span<const uint8_t> bytes);

}  // namespace SaveGameStream
