// House ads: which apps get cards, the button table through pause and focus changes, the claim
// (once, across a kill), the icons over the loopback server and the tile.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "core/messages.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "engine/systems/systems.h"
#include "online_fixture.h"
#include "store/cached_image.h"
#include "store/free_coin_box.h"

namespace {

// One entry of the cached list. The displayApp text matters on the game's own record, where it
// names by id, separated by commas, the apps that get cards.
struct App {
    std::string id;
    std::string package;
    int gold = 100;
    std::string displayApp;
    std::string icon;
};

// Builds the JSON text the box reads, with the apps under "_embedded" and "apps". The gold goes in
// as a string, and the appId is the same for every app, so tests tell cards apart by package name.
std::string CachedAds(const std::vector<App>& apps) {
    nlohmann::json list = nlohmann::json::array();
    for (const App& a : apps) {
        list.push_back({{"id", a.id}, {"appId", "x"}, {"packageName", a.package}, {"description", "About " + a.id},
                        {"icon", a.icon}, {"name", "Game " + a.id}, {"url", "https://store.example/" + a.id},
                        {"displayApp", a.displayApp}, {"zorder", "0"}, {"gold", std::to_string(a.gold)}});
    }
    return nlohmann::json{{"_embedded", {{"apps", list}}}}.dump();
}

// Tests fill the cached list, store states and installed apps, and only then call Box, because the
// cards are built from these during its first step.
class HouseAds : public online_testing::OnlineFixture {
protected:
    // The cached list, every app without an icon address given one the server holds (a card
    // whose icon fails is switched off).
    void Cache(std::vector<App> apps) {
        Serve("/icons/default.png", online_testing::Png());
        // The list came in by value, so filling in addresses does not touch the caller's apps. An
        // address given by the test is kept, even a broken one.
        for (App& app : apps) {
            if (app.icon.empty()) app.icon = Url("/icons/default.png");
        }
        DataManager::SetCachedAds(CachedAds(apps));
    }
    FreeCoinBox* Box() {
        engine::GameObject* prototype = LoadTemplate("Store/Prefabs/Online/FreeCoinBox");
        if (prototype == nullptr) return nullptr;
        auto* box = engine::Instantiate(prototype)->GetComponent<FreeCoinBox>();
        // Start runs in this step and builds the cards. Icons load later, so tests about them go
        // on with Pump.
        Step();
        return box;
    }
    std::vector<GameElement*> Cards(FreeCoinBox* box) {
        std::vector<GameElement*> cards;
        engine::Transform* content = box->Content.get();
        for (int i = 0; i < content->childCount(); ++i) {
            auto* card = content->GetChild(i)->GetComponent<GameElement>();
            // Cards switched off by a claim or a failed icon are left out, so an index into the
            // result is not the index of the child. The order is that of the content, which
            // follows the list.
            if (card && card->gameObject()->activeSelf()) cards.push_back(card);
        }
        return cards;
    }
    std::vector<std::string> Packages(FreeCoinBox* box) {
        std::vector<std::string> packages;
        for (GameElement* card : Cards(box)) packages.push_back(card->PackageName);
        return packages;
    }
    // An app whose icon the server holds.
    App Served(const std::string& id, const std::string& package, int gold = 100) {
        // The server must hold the icon before a card asks for it, since a failed icon switches
        // the card off.
        Serve("/icons/" + id + ".png", online_testing::Png());
        return {id, package, gold, "", Url("/icons/" + id + ".png")};
    }
};

TEST_F(HouseAds, TheOwnRecordNamesTheShownAppsInListOrder) {
    // The own record, id 9, names "3,7, 9", yet the cards come as 7 and then 3: the text selects
    // apps, and the list gives the order. Ids 1 and 5 are not named and get no card.
    Cache({{"7", "com.g7"}, {"1", "com.kelvarin.x"}, {"3", "com.g3"},
                                         {"9", "com.tamsel.kelvarin", 0, "3,7, 9"}, {"5", "com.g5"}});
    EXPECT_EQ(Packages(Box()), (std::vector<std::string>{"com.g7", "com.g3"}));  // " 9" is not an id
}

TEST_F(HouseAds, WithoutAnOwnListEveryOtherAppButRemovedAndNegativeOnesGetsACard) {
    // Of the five apps, 2 falls out for its negative reward, 3 as removed and 4 as the game
    // itself, which leaves 1 and 5.
    Cache({{"1", "com.g1"}, {"2", "com.g2", -5}, {"3", "com.g3"},
                                         {"4", "com.tamsel.kelvarin", 0, ""}, {"5", "com.g5"}});
    DataManager::SetAppState("com.g3", AppInstallSate::Removed);
    FreeCoinBox* box = Box();
    EXPECT_EQ(Packages(box), (std::vector<std::string>{"com.g1", "com.g5"}));
    // The negative reward is reported with package and amount, so a bad entry in the list can be
    // found.
    EXPECT_EQ(Lines(engine::LogLevel::Warning, "com.g2 has a negative reward -5").size(), 1u);
    GameElement* card = Cards(box)[0];
    EXPECT_EQ(card->Title->text(), "Game 1");
    EXPECT_EQ(card->Description->text(), "About 1");
    EXPECT_EQ(card->Price->text(), "+100");
}

// One row of the button table: the stored state and the installed check go in; the label, the
// state stored afterwards and the look of the button come out.
struct ButtonRow {
    AppInstallSate stored;
    bool installed;
    const char* label;
    AppInstallSate after;
    // True when the button carries the claim sprite, which goes with the label "Claim".
    bool claimLook;
};

class HouseAdButtons : public HouseAds, public ::testing::WithParamInterface<ButtonRow> {};

TEST_P(HouseAdButtons, FollowTheStoredStateAndTheInstalledCheck) {
    const ButtonRow& row = GetParam();
    Cache({{"1", "com.g1"}});
    if (row.stored == AppInstallSate::Removed) {
        // A Removed app gets no card: the table's row is seen through a card made by hand.
        FreeCoinBox* box = Box();
        ASSERT_EQ(Cards(box).size(), 1u);
        // Set after the card exists, since a box built with this state would leave the app out;
        // the update is then called by hand.
        DataManager::SetAppState("com.g1", row.stored);
        Cards(box)[0]->UpdateButtonState();
        EXPECT_EQ(Cards(box)[0]->ButtonText->text(), row.label);
        return;
    }
    DataManager::SetAppState("com.g1", row.stored);
    // Configured before Box, because the card asks whether the app is installed when it is built.
    engine::Platform::Configure({.installedApps = row.installed ? std::vector<std::string>{"com.g1"}
                                                               : std::vector<std::string>{}});
    FreeCoinBox* box = Box();
    // With no card, at() throws and fails the test instead of reading past the end.
    GameElement* card = Cards(box).at(0);
    EXPECT_EQ(card->ButtonText->text(), row.label);
    EXPECT_EQ(DataManager::GetAppState("com.g1"), row.after);
    const engine::Image* look = card->installButton->image();
    EXPECT_EQ(look->sprite() == card->claimSprite.get(), row.claimLook);
}

// The stored state changes in one row only: an app found installed without a press on the button
// moves from NotInstall to Installing, from where it can be claimed. Installing without the app
// stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Table, HouseAdButtons,
    ::testing::Values(ButtonRow{AppInstallSate::Removed, true, "Removed", AppInstallSate::Removed, false},
                      ButtonRow{AppInstallSate::Installing, true, "Claim", AppInstallSate::Installing, true},
                      ButtonRow{AppInstallSate::Installing, false, "Installing", AppInstallSate::Installing, false},
                      ButtonRow{AppInstallSate::NotInstall, true, "Claim", AppInstallSate::Installing, true},
                      ButtonRow{AppInstallSate::NotInstall, false, "Install", AppInstallSate::NotInstall, false}));

TEST_F(HouseAds, InstallOpensTheLinkAndFocusAndPauseChangesUpdateTheLabel) {
    Cache({{"1", "com.g1", 500}});
    GameElement* card = Cards(Box()).at(0);
    // The same button opens the link or claims the reward, depending on the state and on whether
    // the app is installed.
    card->OnOpenButtonClick();
    EXPECT_EQ(engine::Platform::OpenedURLs(), std::vector<std::string>{"https://store.example/1"});
    // The press stores the new state at once but leaves the label alone; the label changes with
    // the next focus or pause event.
    EXPECT_EQ(DataManager::GetAppState("com.g1"), AppInstallSate::Installing);
    EXPECT_EQ(card->ButtonText->text(), "Install");  // until the next update

    engine::Application::NotifyFocus(false);  // the store opens
    Step();
    EXPECT_EQ(card->ButtonText->text(), "Installing");
    card->OnOpenButtonClick();  // not installed yet: the link again
    EXPECT_EQ(engine::Platform::OpenedURLs().size(), 2u);

    engine::Platform::Configure({.installedApps = {"com.g1"}});
    // The app is installed by now, and a pause alone, without a focus change, is enough for the
    // card to notice.
    engine::Application::NotifyPause(true);
    Step();
    EXPECT_EQ(card->ButtonText->text(), "Claim");
    engine::Application::NotifyPause(false);
    engine::Application::NotifyFocus(true);
    Step();

    // A known balance makes the sum exact: 40 + 500 = 540.
    BrackleDataManager::SetCoin(40);
    card->OnOpenButtonClick();
    EXPECT_EQ(BrackleDataManager::Coin(), 540);
    EXPECT_EQ(DataManager::GetAppState("com.g1"), AppInstallSate::Removed);
    EXPECT_FALSE(card->gameObject()->activeSelf());
    // The card is switched off but still exists, so this press reaches its code. The stored
    // Removed state keeps it from paying again, and a box built later has no card for the app.
    card->OnOpenButtonClick();
    EXPECT_EQ(BrackleDataManager::Coin(), 540);
    EXPECT_TRUE(Packages(Box()).empty());
}

TEST_F(HouseAds, TheCoinSumStopsAtTheIntMaximum) {
    Cache({{"1", "com.g1", 500}});
    // Installing together with an installed app makes the card claimable from the start, without a
    // press on the link.
    DataManager::SetAppState("com.g1", AppInstallSate::Installing);
    engine::Platform::Configure({.installedApps = {"com.g1"}});
    // Only 100 is left below the maximum and the reward is 500, so a plain 32-bit sum would
    // overflow. The balance stops at the maximum instead.
    BrackleDataManager::SetCoin(std::numeric_limits<int32_t>::max() - 100);
    Cards(Box()).at(0)->OnOpenButtonClick();
    EXPECT_EQ(BrackleDataManager::Coin(), std::numeric_limits<int32_t>::max());
}

// A preference store on disk whose process ends right after the given key is written.
class DyingStore : public engine::PrefStore {
public:
    DyingStore(const std::string& file, std::string dieAfter) : inner_(file), dieAfter_(std::move(dieAfter)) {}
    int32_t GetInt(std::string_view k, int32_t d) const override { return inner_.GetInt(k, d); }
    float GetFloat(std::string_view k, float d) const override { return inner_.GetFloat(k, d); }
    std::string GetString(std::string_view k, std::string_view d) const override { return inner_.GetString(k, d); }
    // The value goes to the inner store first, so the process ends just after the write. _Exit
    // runs no destructors, so nothing gets a chance to save on the way out, as in a real kill.
    void SetInt(std::string_view k, int32_t v) override {
        inner_.SetInt(k, v);
        // Status 75 tells this exit from the child's normal 0. The two keys the test uses are both
        // integers, so only SetInt needs the check.
        if (k == dieAfter_) std::_Exit(75);
    }
    void SetFloat(std::string_view k, float v) override { inner_.SetFloat(k, v); }
    void SetString(std::string_view k, std::string_view v) override { inner_.SetString(k, v); }
    bool HasKey(std::string_view k) const override { return inner_.HasKey(k); }
    void DeleteKey(std::string_view k) override { inner_.DeleteKey(k); }
    void DeleteAll() override { inner_.DeleteAll(); }
    bool Save() override { return inner_.Save(); }

private:
    engine::SqlitePrefStore inner_;
    std::string dieAfter_;
};

// Claims the installed app's card in a forked child that dies after `dieAfter` is written
// ("" : right after the claim); returns the child's exit status.
int ClaimInAChild(const std::filesystem::path& data, const std::string& dieAfter) {
    // The child gets a copy of the whole test process. It must leave through _Exit and never
    // return, or it would run the remaining tests a second time.
    const pid_t child = fork();
    if (child == 0) {
        engine::Console::SetEcho(false);
        // Builds its own engine in the child, with the data folder and the preferences pointed at
        // the test's directory, so the box starts as it would after a fresh launch.
        engine::Engine engine;
        engine::AddEngineSystems(engine);
        engine::DataFolder::SetRoot(data);
        // Installed before the box exists, because the box reads the cached list and the app's
        // state from this store.
        engine::Prefs::Install(std::make_unique<DyingStore>((data / "prefs.db").string(), dieAfter));
        engine::Platform::Configure({.installedApps = {"com.g1"}});
        GameUtils::EventHandlerIni();
        auto* box = engine::Instantiate(engine::Resources::Load<engine::GameObject>("Store/Prefabs/Online/FreeCoinBox"))
                        ->GetComponent<FreeCoinBox>();
        engine.Step(1.0 / 60.0);
        // After a completed claim there is no card and so nothing to press; the child then ends
        // with 0 without touching the balance.
        if (box->Content->childCount() > 0) box->Content->GetChild(0)->GetComponent<GameElement>()->OnOpenButtonClick();
        std::_Exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal gives -1, which matches neither expected status, so a crash is not
    // taken for the planned exit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class HouseAdKill : public ::testing::TestWithParam<const char*> {};

TEST_P(HouseAdKill, AClaimOf500IsPaidOnce) {
    const std::string dieAfter = GetParam();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // For a parameterized test the name holds a slash before the parameter's part, so each kill
    // point gets its own folder, one level further down.
    const std::filesystem::path data =
        std::filesystem::path(::testing::TempDir()) / (std::string("kelvarin-housead-kill-") + info->name());
    // Clears what an earlier run left, since a claim already paid there would change the result.
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    {
        // The block closes the store before the child opens the same file.
        engine::SqlitePrefStore prefs((data / "prefs.db").string());
        prefs.SetString("CACHED_ADS", CachedAds({{"1", "com.g1", 500}}));
        // Together with the installed app in the child, this state makes the reward of 500
        // claimable on top of 100 coins.
        prefs.SetInt("DOWNLOAD_com.g1", static_cast<int>(AppInstallSate::Installing));
        prefs.SetInt("COIN", 100);
        ASSERT_TRUE(prefs.Save());
    }
    ASSERT_EQ(ClaimInAChild(data, dieAfter), dieAfter.empty() ? 0 : 75);
    {
        engine::SqlitePrefStore prefs((data / "prefs.db").string());
        // State and coins must agree on disk: 600 with Removed, or 100 without it. Here a kill
        // after either write leaves both old values, so the two take effect together or not at
        // all.
        const bool paid = prefs.GetInt("DOWNLOAD_com.g1") == static_cast<int>(AppInstallSate::Removed);
        EXPECT_EQ(prefs.GetInt("COIN"), paid ? 600 : 100);
        EXPECT_EQ(paid, dieAfter.empty());
    }
    // The next start claims what is still owed, and only that.
    ASSERT_EQ(ClaimInAChild(data, ""), 0);
    engine::SqlitePrefStore prefs((data / "prefs.db").string());
    // Both paths end at 600: after a kill the second run pays the 500 still owed, and after a
    // finished claim it adds nothing.
    EXPECT_EQ(prefs.GetInt("COIN"), 600);
    EXPECT_EQ(prefs.GetInt("DOWNLOAD_com.g1"), static_cast<int>(AppInstallSate::Removed));
}

INSTANTIATE_TEST_SUITE_P(Kills, HouseAdKill, ::testing::Values("DOWNLOAD_com.g1", "COIN", ""),
                         [](const auto& info) {
                             // A test name may hold only letters, digits and underscores and may
                             // not be blank, so the keys cannot serve as names: one has a dot and
                             // one has no characters.
                             const std::string key = info.param;
                             return key.empty() ? std::string("AfterTheClaim")
                                                : key == "COIN" ? std::string("AfterTheCoins") : std::string("AfterTheState");
                         });

TEST_F(HouseAds, IconsShowOnlyWhenTheyDecodeAndOnlyGoodOnesAreCached) {
    const std::string png = online_testing::Png();
    Serve("/icons/text.png", "<html>hello</html>");
    // Half a PNG begins like an image and fails only when it is decoded, unlike the HTML answer.
    Serve("/icons/cut.png", png.substr(0, png.size() / 2));
    Cache({Served("good", "com.good"),
                                         {"missing", "com.missing", 100, "", Url("/icons/missing.png")},
                                         {"text", "com.text", 100, "", Url("/icons/text.png")},
                                         {"cut", "com.cut", 100, "", Url("/icons/cut.png")},
                                         {"local", "com.local", 100, "", "file:///etc/hostname"},
                                         {"script", "com.script", 100, "", "javascript:alert(1)"}});
    FreeCoinBox* box = Box();
    // The five bad cards switch off as their icons fail, some only after the server has answered,
    // so the count is awaited and not read at once.
    ASSERT_TRUE(Pump([&] { return Cards(box).size() == 1u; }));
    // Gives late answers time to arrive, so the checks on files and requests below see the final
    // state.
    Settle(60);
    GameElement* good = Cards(box).at(0);
    EXPECT_EQ(good->PackageName, "com.good");
    ASSERT_NE(good->Icon->texture(), nullptr);
    EXPECT_EQ(good->Icon->color(), engine::Color::white());
    EXPECT_EQ(engine::DataFolder::ListFiles(), std::vector<std::string>{OnlineImages::CacheName(Url("/icons/good.png"))});
    // The four requests are for good, missing, text and cut. The file and script addresses are
    // refused before any request.
    EXPECT_EQ(Hits("/icons/"), 4u);  // nothing asked for the refused addresses

    // Built again offline, the good card reads its cached icon.
    engine::Http::SetOffline(true);
    // A new box has no texture of its own yet, so an icon on its card has to come from the cache
    // file. The request count must stay at 4.
    FreeCoinBox* again = Box();
    ASSERT_TRUE(Pump([&] { return Cards(again).size() == 1u && Cards(again)[0]->Icon->texture() != nullptr; }));
    EXPECT_EQ(Hits("/icons/"), 4u);
}

TEST_F(HouseAds, TheTileShowsNameAndIconOnceTheIconLoaded) {
    engine::GameObject* prototype = LoadTemplate("Store/Prefabs/Online/AppInfoItem");
    ASSERT_NE(prototype, nullptr);
    auto* tile = engine::Instantiate(prototype)->GetComponent<AppInfoItem>();
    AppInfo app;
    app.Name = "Sky Rally";
    app.URL = "https://store.example/sky";
    app.IconURL = Served("sky", "com.sky").icon;
    tile->LoadInfo(app);
    // Name and icon stay hidden while the icon loads and appear together, so the player never sees
    // a tile with half its content.
    EXPECT_FALSE(tile->Name->gameObject()->activeSelf());
    ASSERT_TRUE(Pump([&] { return tile->Icon->gameObject()->activeSelf(); }));
    EXPECT_TRUE(tile->Name->gameObject()->activeSelf());
    EXPECT_EQ(tile->Name->text(), "Sky Rally");
    tile->OnOpenButtonClick();
    EXPECT_EQ(engine::Platform::OpenedURLs().back(), "https://store.example/sky");

    // Everything else stays as in the working tile, so the icon alone decides: when it fails, the
    // whole tile is switched off.
    app.IconURL = Url("/icons/none.png");
    auto* failing = engine::Instantiate(prototype)->GetComponent<AppInfoItem>();
    failing->LoadInfo(app);
    ASSERT_TRUE(Pump([&] { return !failing->gameObject()->activeSelf(); }));
}

}  // namespace
