#pragma once
// Where a level's wave script stopped being a plain run of waves: it called the end of the
// level, or a boss wave started. Runs that stop there read it after each frame; it is process
// state because a run watches one script at a time and resets it before the level starts.
struct WaveScriptWatch {
    enum class End { none, level, boss };
    static inline End reached = End::none;

    // The first end of a run is the one kept.
    static void Reach(End end) {
        if (reached == End::none) reached = end;
    }
};
