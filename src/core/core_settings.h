#pragma once
// Settings of the store-page, rate, share and support actions: the store's web host, the
// support address, the app id and the makers' group page. Set once at start (the app reads
// them from its configuration); an empty app id means the installed application's identifier.
#include <string>

struct CoreSettings {
    std::string storeWebHost = "https://store.tamsel.com";
    std::string supportMail = "support@tamsel.com";
    std::string appId;  // empty: engine::Platform::Identity().packageName
    std::string groupPage = "https://social.tamsel.com/groups/kelvarin";  // where gift codes are posted

    static CoreSettings& Current();
    // The app id in use.
    static std::string AppId();
};
