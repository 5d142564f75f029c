#pragma once
// Settings of the store-page, rate, share and support actions: the store's web host, the
// support address and the app id. Set once at start (the app reads them from its
// configuration); an empty app id means the installed application's identifier.
#include <string>

struct CoreSettings {
    std::string storeWebHost = "https://store.tamsel.com";
    std::string supportMail = "support@tamsel.com";
    std::string appId;  // empty: engine::Platform::Identity().packageName

    static CoreSettings& Current();
    // The app id in use.
    static std::string AppId();
};
