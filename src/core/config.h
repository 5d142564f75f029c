#pragma once
// The build configuration.
#include <string>
#include <string_view>
#include <vector>

#include "services/core.h"
#include "services/store.h"

class Config {
public:
    static inline int giftCode = 0;
    static constexpr std::string_view settingLogo = "GAME_ICON";
    static inline int& settingVersionCode = CoreShared::settingVersionCode;
    static inline std::string default_cp = "default_lomwit";
    // The store's app-details web page with an empty id value; callers append the app id.
    static std::string OPEN_LINK_RATE();
    // The older purchase box's four coin packs, made on first use.
    static const std::vector<Inapp>& listInapp();
};

// Constant holders nothing reads.
struct SceneNames {
    static constexpr std::string_view MAINMENU = "MainMenu";
    static constexpr std::string_view GAME = "Game";
    static constexpr std::string_view LOADING = "Loading";
    static constexpr std::string_view OFFLINE_MAP_CHOOSER = "OfflineMapChooser";
    static constexpr std::string_view OFFLINE_BOMBER = "OfflineBomber";
    static constexpr std::string_view OFFLINE_MAINMENU = "OfflineMainMenu";
};
struct QuillonConstants {
    static constexpr std::string_view SFS_PROPERTIES_USER = "user";
};
struct QuillonEnum {
    enum class LanguageId : int { EN = 0, VN = 1, CN = 2, IN = 3 };
};
class ReloadConfig {};
class DebugManager {};
