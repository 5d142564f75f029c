/*
 * Fills the online test scene from a content file and the cached house ads. Start launches the
 * Feed routine, which waits a frame, reads the friend records once and gives the same list to both
 * the panel and the box, then picks an app for the tile. A target left unset is skipped.
 */
#include "store/test_online.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/online_settings.h"
#include "data/account_store.h"
#include "engine/base/base.h"
#include "engine/scene/scene.h"

namespace {

std::vector<nlohmann::json> ReadFriends(const std::string& resourcePath) {
    const std::filesystem::path file = engine::Resources::FilePath(resourcePath, ".json");
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // With exceptions turned off, bad JSON yields a discarded value, which is not an array; a
    // missing file reads as empty text and ends in the same error and empty list.
    nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) {
        engine::Debug::LogError("friend list " + resourcePath + ".json is not a JSON array");
        return {};
    }
    for (nlohmann::json& node : list) {
        if (!node.is_object()) continue;
        // Indexing adds absent keys, so a friend without a picture leaves here with a null url,
        // which the string test passes over.
        nlohmann::json& url = node["picture"]["data"]["url"];
        if (url.is_string() && url.get<std::string>().starts_with("/"))
            url = OnlineSettings::Current().graphBase + url.get<std::string>();
    }
    return {list.begin(), list.end()};
}

}  // namespace

void OnlineTestFeed::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("friendsPanel", friendsPanel);
    v("inviteBox", inviteBox);
    v("tile", tile);
    v("friendsFile", friendsFile);
}

void OnlineTestFeed::Start() {
    StartRoutine(Feed());
}

engine::Routine OnlineTestFeed::Feed() {
    // After the screens' own set-up, which runs before their first frame.
    co_await engine::NextFrame{};
    const std::vector<nlohmann::json> friends = ReadFriends(friendsFile);
    if (friendsPanel) friendsPanel->GenerateFriendList(friends);
    if (inviteBox) inviteBox->GenerateInviteableFriendList(friends);
    const std::vector<AppInfo> apps = DataManager::GetCachedAds();
    // The game's own package is skipped, and when no other app is cached the tile is left as it
    // was.
    const auto shown = std::find_if(apps.begin(), apps.end(),
                                    [](const AppInfo& app) { return app.PackageName != FreeCoinBox::kOwnPackage; });
    if (tile && shown != apps.end()) tile->LoadInfo(*shown);
}
