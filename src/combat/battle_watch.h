#pragma once
// What a run's summary counts of the fight: loaded bosses that began (seen) and that were
// killed, and enemy bullets that flew at least one frame (a pool's fill switches copies on
// and off at once, which does not count). Process state, like WaveScriptWatch: a run
// watches one battle at a time and resets it before the level starts.
struct BattleWatch {
    static inline int bossesSeen = 0;
    static inline int bossesKilled = 0;
    static inline long long enemyBullets = 0;

    static void Reset() {
        bossesSeen = 0;
        bossesKilled = 0;
        enemyBullets = 0;
    }
};
