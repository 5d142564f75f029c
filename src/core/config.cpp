/*
 * Supplies the shared core settings and the store values built from them. The settings are one
 * mutable object, read anew on each call, so a later change shows in the next app id or link.
 */
#include "core/config.h"

#include "core/core_settings.h"
#include "engine/platform/platform.h"

CoreSettings& CoreSettings::Current() {
    static CoreSettings settings;
    return settings;
}

std::string CoreSettings::AppId() {
    const std::string& id = Current().appId;
    // An empty appId falls back to the platform's package name.
    return id.empty() ? engine::Platform::Identity().packageName : id;
}

std::string Config::OPEN_LINK_RATE() {
    return CoreSettings::Current().storeWebHost + "/store/apps/details?id=";
}

const std::vector<Inapp>& Config::listInapp() {
    static const std::vector<Inapp> packs = {
        Inapp("com.tamsel.dorvik.gold1", "$0.99", 300, "Gold Pack 1", "300 gold", 0),
        Inapp("com.tamsel.dorvik.gold2", "$3.99", 1500, "Gold Pack 2", "1500 gold", 0),
        Inapp("com.tamsel.dorvik.gold3", "$8.99", 3800, "Gold Pack 3", "3800 gold", 0),
        Inapp("com.tamsel.dorvik.gold4", "$19.99", 9900, "Gold Pack 4", "9900 gold", 0),
    };
    return packs;
}
