/*
 * Turns the cached app list into cards and moves each card's app through its stored install states
 * up to the payment. FreeCoinBox::Start filters the list and hands every remaining app to a card.
 * The card keeps the package, link and reward, while its label and its click both read the state
 * afresh from DataManager. Cards and the house-ad tile share the icon routines and the link opener
 * at the top.
 */
#include "store/free_coin_box.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/game_utils.h"
#include "core/messages.h"
#include "core/online_settings.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "engine/base/base.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "store/cached_image.h"
#include "store/cross_manager.h"

namespace {

// Shows a loaded icon, or switches the owner off when none came.
engine::Routine ShowIcon(std::shared_ptr<OnlineImages::CachedImageLoad> load, engine::Ref<engine::RawImage> icon,
                         engine::Ref<engine::GameObject> owner, engine::Ref<engine::Text> name) {
    while (!load->IsDone()) co_await engine::NextFrame{};
    load->Settle();
    std::shared_ptr<engine::Texture2D> picture = load->Picture();
    if (!picture) {
        // Frames have passed since the routine began, so the owner, icon and name may be gone;
        // each reference is tested before use. Without a picture the whole card or tile
        // disappears, not just its icon.
        if (owner) owner->SetActive(false);
        co_return;
    }
    if (icon) {
        icon->SetTexture(std::move(picture));
        icon->SetColor(engine::Color::white());
        icon->gameObject()->SetActive(true);
    }
    // The tile passes its Name, which stays hidden until the icon is there; a card passes none, as
    // its title shows from the start.
    if (name) name->gameObject()->SetActive(true);
}

// Starts the icon load of `url` with both routines on `owner`.
std::shared_ptr<OnlineImages::CachedImageLoad> StartIcon(engine::Behaviour& owner, std::string_view url) {
    std::shared_ptr<OnlineImages::CachedImageLoad> load = OnlineImages::CachedImageLoad::Start(url, url);
    // Only the cache routine starts here. The caller starts ShowIcon on the returned load, which
    // both routines share through the pointer.
    owner.StartRoutine(OnlineImages::KeepCache(load));
    return load;
}

// The link comes from the cached list, not from code, so nothing but an http or https address
// reaches the platform. An empty link is ignored silently; another scheme leaves a warning.
void OpenIfWeb(std::string_view url) {
    if (url.empty()) return;
    if (!IsWebAddress(url)) {
        engine::Debug::LogWarning("promoted app link refused (not http or https): \"" + std::string(url) + "\"");
        return;
    }
    engine::Platform::OpenURL(url);
}

}  // namespace

void MoreGameContext::Processjson(std::string_view json) {
    // The text is passed on unparsed; FreeCoinBox::Start gets it back as records from
    // GetCachedAds.
    DataManager::SetCachedAds(json);
}

// ---- GameElement

void GameElement::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("Icon", Icon);
    v("Title", Title);
    v("Description", Description);
    v("Price", Price);
    v("ButtonText", ButtonText);
    v("installButton", installButton);
    v("claimSprite", claimSprite);
}

void GameElement::SetInfo(std::string_view title, std::string_view description, std::string_view iconURL,
                          int32_t price, std::string_view url, std::string_view packageName) {
    if (Title) Title->SetText(std::string(title));
    if (Description) Description->SetText(std::string(description));
    PackageName = std::string(packageName);
    URL = std::string(url);
    if (Price) Price->SetText("+" + std::to_string(price));
    // Needs PackageName, which must be set above: both the stored state and the installed check
    // are looked up by it.
    UpdateButtonState();
    StartRoutine(ShowIcon(StartIcon(*this, iconURL), Icon, gameObject(), {}));
    // This is the amount a claim pays; the Price text only displays it.
    gold = price;
}

void GameElement::UpdateButtonState() {
    const AppInstallSate state = DataManager::GetAppState(PackageName);
    std::string label;
    bool claim = false;
    // Tested before the installed check, so an app that was already paid for does not offer Claim
    // again.
    if (state == AppInstallSate::Removed) {
        label = "Removed";
    } else if (PackageUtils::CheckInstalled(PackageName)) {
        // An app can be installed without its link ever being opened here. It must still move to
        // Installing, because OnOpenButtonClick pays only from that state and would otherwise open
        // the store under a Claim label.
        if (state == AppInstallSate::NotInstall) DataManager::SetAppState(PackageName, AppInstallSate::Installing);
        label = "Claim";
        claim = true;
    } else {
        label = state == AppInstallSate::Installing ? "Installing" : "Install";
    }
    if (ButtonText) ButtonText->SetText(label);
    if (claim && installButton) {
        if (engine::Image* look = installButton->image()) look->SetSprite(claimSprite.get());
    }
}

void GameElement::OpenLink() {
    OpenIfWeb(URL);
}

// The first click opens the store and marks the app Installing. A later click pays if the app is
// installed by then, and a click on a Removed app does nothing.
void GameElement::OnOpenButtonClick() {
    switch (DataManager::GetAppState(PackageName)) {
    case AppInstallSate::Removed:
        return;
    case AppInstallSate::NotInstall:
        OpenLink();
        DataManager::SetAppState(PackageName, AppInstallSate::Installing);
        return;
    case AppInstallSate::Installing:
        break;
    }
    // Not installed yet: the link opens again and the state stays Installing, so the user can
    // retry as often as needed.
    if (!PackageUtils::CheckInstalled(PackageName)) {
        OpenLink();
        return;
    }
    {
        // The mark comes first and both reach the disk in one save: a kill leaves the app
        // claimable with its coins unpaid, or Removed with them paid.
        engine::Prefs::SaveBatch batch;
        DataManager::SetAppState(PackageName, AppInstallSate::Removed);
        // Added in 64 bits and then capped: 2147483600 coins plus 100 give 2147483647 instead of
        // overflowing the 32-bit balance.
        const int64_t sum = int64_t{BrackleDataManager::Coin()} + gold;
        BrackleDataManager::SetCoin(static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max())));
        batch.End();
    }
    gameObject()->SetActive(false);
    Analytics::LogClickCrossPromotion(PackageName);
}

// The user may install the app while the store is in front, so the label is worked out again
// whenever the game is paused or resumed.
void GameElement::OnApplicationPause(bool) {
    UpdateButtonState();
}

void GameElement::OnApplicationFocus(bool) {
    UpdateButtonState();
}

void GameElement::OnDestroy() {
    engine::Debug::Log("stop all GameElement");
    StopAllRoutines();
}

// ---- FreeCoinBox

void FreeCoinBox::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("Content", Content);
    v("elementPrefab", elementPrefab);
}

void FreeCoinBox::Start() {
    const std::vector<AppInfo> apps = DataManager::GetCachedAds();
    // This app's own record lists the Ids to promote, separated by commas: "3,7" gives cards to
    // the apps with Id 3 and 7 only. Without the record, or with an empty list, this filter is off
    // and every other app passes it.
    const auto own = std::find_if(apps.begin(), apps.end(), [](const AppInfo& app) { return app.PackageName == kOwnPackage; });
    std::vector<std::string> promoted;
    const bool byList = own != apps.end() && !own->Display_App.empty();
    if (byList) promoted = engine::Split(own->Display_App, ',');
    for (const AppInfo& app : apps) {
        if (app.PackageName == kOwnPackage) continue;
        if (byList && std::find(promoted.begin(), promoted.end(), app.Id) == promoted.end()) continue;
        if (DataManager::GetAppState(app.PackageName) == AppInstallSate::Removed) continue;
        // A claim adds this number to the balance, so a negative one would take coins away.
        if (app.Gold < 0) {
            engine::Debug::LogWarning("cached promoted app " + app.PackageName + " has a negative reward " +
                                      std::to_string(app.Gold) + "; no card");
            continue;
        }
        if (!elementPrefab) return;
        GameElement* card = engine::Instantiate(elementPrefab.get(), Content.get());
        card->transform()->SetLocalScale(engine::Vector3::one());
        card->gameObject()->SetActive(true);  // the template is kept switched off
        card->SetInfo(app.Name, app.Description, app.IconURL, app.Gold, app.URL, app.PackageName);
    }
}

// ---- AppInfoItem

void AppInfoItem::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("Icon", Icon);
    v("Name", Name);
}

void AppInfoItem::LoadInfo(const AppInfo& app) {
    URL = app.URL;
    PackageName = app.PackageName;
    if (Name) {
        Name->SetText(app.Name);
        // Name and icon stay hidden until ShowIcon has a picture, so the tile never appears half
        // filled.
        Name->gameObject()->SetActive(false);
    }
    if (Icon) Icon->gameObject()->SetActive(false);
    StartRoutine(ShowIcon(StartIcon(*this, app.IconURL), Icon, gameObject(), Name));
}

void AppInfoItem::OnOpenButtonClick() {
    // The tile only opens the link; it changes no install state and pays no coins.
    OpenIfWeb(URL);
}

void AppInfoItem::OnDestroy() {
    engine::Debug::Log("stop all appinfoItem");
    StopAllRoutines();
}
