#pragma once
// The seed corpus of nrbf_fuzz: land saves as the game writes them, so the fuzzer starts from
// streams that reach the land-save decoder rather than from nothing. Written by nrbf_seeds
// in the fuzz build; tests/fuzz checks that each decodes back to its save.
#include <string>
#include <utility>
#include <vector>

#include "data/save_game.h"

inline std::vector<std::pair<std::string, LevelSaveGame>> NrbfSeeds() {
    // A new save: both maps have no buckets and no pair array.
    const LevelSaveGame fresh;

    // A played land: the score map shares its keys with the star map (member references to
    // strings written earlier) and reuses the star map's layout record.
    LevelSaveGame played;
    played.CurrentLevel = 3;
    played.UnlockNextLevel = true;
    for (const char* level : {"1-1", "1-2", "1-3"}) {
        played.StarDictionary.Set(level, 3);
        played.ScoreDictionary.Set(level, 12000);
    }

    // Entries removed again: buckets remain, the free list is in use, a pair array is empty.
    LevelSaveGame emptied;
    emptied.StarDictionary.Set("1-1", 1);
    emptied.StarDictionary.Set("1-2", 2);
    emptied.StarDictionary.Remove("1-1");
    emptied.ScoreDictionary.Set("1-1", 5);
    emptied.ScoreDictionary.Remove("1-1");

    // Maps grown past their first bucket counts, with keys of their own.
    LevelSaveGame large;
    large.CurrentLevel = 17;
    for (int i = 0; i < 18; ++i) {
        large.StarDictionary.Set("Level_" + std::to_string(i), i % 4);
        large.ScoreDictionary.Set("Best_" + std::to_string(i), -i * 1000);
    }

    return {{"fresh.sav", fresh}, {"played.sav", played}, {"emptied.sav", emptied},
            {"large.sav", large}};
}
