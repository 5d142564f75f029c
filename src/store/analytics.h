#pragma once
// Analytics hooks. The game reports these moments; this build sends nothing, so every hook
// returns at once and no caller may rely on an effect. They are inline so that the lower
// layers (the core framework) can call them without linking the store.
#include <string_view>

class Analytics {
public:
    static void LogAppOpen() {}
    static void LogSceneName(std::string_view name) {}
    static void LogGamePlay(std::string_view level) {}
    static void LogPlayLevel() {}
    static void LogGameEndless() {}
    static void LogHearthRespawn() {}
    static void LogCoinRespawn() {}
    static void LogVideoRespawn() {}
    static void LogEndGameWin(std::string_view level) {}
    static void LogEndGameLose(std::string_view level) {}
};
