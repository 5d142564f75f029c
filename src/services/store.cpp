#include "services/store.h"

void Analytics::LogAppOpen() {}
void Analytics::LogSceneName(std::string_view) {}
void Analytics::LogGamePlay(std::string_view) {}
void Analytics::LogPlayLevel() {}
void Analytics::LogGameEndless() {}
void Analytics::LogHearthRespawn() {}
void Analytics::LogCoinRespawn() {}
void Analytics::LogVideoRespawn() {}
void Analytics::LogEndGameWin(std::string_view) {}
void Analytics::LogEndGameLose(std::string_view) {}
