/*
 * Connects the settings widgets to the saved input scheme, the audio volumes and the online
 * gift-code service. Awake first pushes saved state into the toggles and then attaches the
 * listeners; from then on a toggle change goes straight to Context or the MusicManager. Buttons
 * that need the network check it first and stop with a message when offline. A gift code takes the
 * longest path: CheckGiftCode raises the waiting overlay, the account manager calls back with an
 * entry or an error, and GrantGifts turns the entry into coins, hearts, ships or packs.
 */
#include "frontend/settings_panel.h"

#include <limits>
#include <optional>

#include "core/config.h"
#include "core/context.h"
#include "core/core_settings.h"
#include "core/dialog_boxes.h"
#include "core/game_utils.h"
#include "core/messages.h"
#include "core/music_manager.h"
#include "core/waiting_box.h"
#include "data/progress_store.h"
#include "engine/base/base.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "store/inapp_controller.h"
#include "store/my_playfab_manager.h"

namespace {

constexpr std::string_view kLoadingKey = "isLoadingData";

void Tell(const std::string& title) { Context::Confirm()->AddMessageYes(title, "", nullptr, {}, "Yes"); }

void ShowNoNetwork() { Context::Confirm()->AddMessageYes("Info", "No internet connection!", nullptr, {}, "Yes"); }

bool Online() { return engine::Platform::IsInternetReachable(); }

// `held` + the decimal int `value`, with the value itself; none when the value does not parse
// or the sum leaves int.
std::optional<std::pair<int32_t, int32_t>> Raised(int32_t held, const std::string& value) {
    // The invariant culture keeps the parse independent of the device's language settings.
    const std::optional<int32_t> n = engine::ParseInt32(value, engine::CultureInfo::InvariantCulture());
    if (!n) return std::nullopt;
    // The addition is done in 64 bits because int32 overflow is undefined: 2147483647 + 1 becomes
    // 2147483648 here, which the range check below turns into none.
    const int64_t sum = static_cast<int64_t>(held) + *n;
    if (sum < std::numeric_limits<int32_t>::min() || sum > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return std::pair{static_cast<int32_t>(sum), *n};
}

// Makes the gifts of a code in order. A "Coin" or "Hp" value that is not a decimal int, or
// whose sum leaves int, ends the walk there.
void GrantGifts(const MyPlayFabManager::MyGiftCodeInfo& entry, SelectItemType* hearthItem) {
    // Gifts granted before a bad number stay granted, since each one is applied as the walk
    // reaches it.
    for (const MyPlayFabManager::MyGiftCodeData& gift : entry.datas) {
        if (gift.Type == "Coin") {
            // The first value of the pair is stored, the second is shown: holding 500 with a gift
            // of "250" gives {750, 250}, so 750 is saved and the message says 250.
            const auto coins = Raised(BrackleDataManager::Coin(), gift.Value);
            if (!coins) return;
            BrackleDataManager::SetCoin(coins->first);
            Tell("You have received " + std::to_string(coins->second) + " Coins");
        } else if (gift.Type == "Hp") {
            const auto hearts = Raised(hearthItem != nullptr ? hearthItem->Amount() : 0, gift.Value);
            if (!hearts) return;
            if (hearthItem != nullptr) hearthItem->SetAmount(hearts->first);
            GameUtils::RaiseMessage(GameEvent::OnIAPSucsses::Instance());
            Tell("You have received " + std::to_string(hearts->second) + " Hearth Item");
        } else if (gift.Type == "Ship") {
            ShopData* ships = InappController::Instance ? InappController::Instance->shipDB.get() : nullptr;
            // A missing catalogue skips just this gift, while a bad number ends the whole walk.
            if (ships == nullptr) continue;
            for (const InfinityItemData& ship : ships->itemDatas) {
                if (ship.IDIAP != gift.Value) continue;
                ships->SetOwedShipbyIAPID(ship.IDIAP);
                Tell("You have received " + ship.itemName);
                // Stops at the first match, so an id that occurs twice in the catalogue gives one
                // message.
                break;
            }
        } else if (gift.Type == "PackIAP") {
            // The gift value is used as the product id, and the pack goes through the same success
            // call as a purchase; no message is shown from here.
            if (InappController::Instance) InappController::Instance->PurchaseSuccess(gift.Value);
        }
    }
}

}  // namespace

void SettingsPanel::VisitFields(engine::FieldVisitor& v) {
    BaseSubPanel::VisitFields(v);
    v("followToggle", followToggle);
    v("pointToggle", pointToggle);
    v("musicToggle", musicToggle);
    v("soundToggle", soundToggle);
    v("FbLoginButton", FbLoginButton);
    v("FBLogoutButton", FBLogoutButton);
    v("restoreButton", restoreButton);
    v("clickSound", clickSound);
    v("btnSave", btnSave);
    v("btnLoad", btnLoad);
    v("hearthItem", hearthItem);
    v("txtGiftCode", txtGiftCode);
}

// A key that was never written reads as 0, so a fresh install counts as not loading.
bool SettingsPanel::isLoadingData() { return engine::Prefs::GetInt(kLoadingKey, 0) == 1; }

void SettingsPanel::SetIsLoadingData(bool value) { engine::Prefs::SetInt(kLoadingKey, value ? 1 : 0); }

void SettingsPanel::Awake() {
    MusicManager* music = MusicManager::Instance();
    if (music != nullptr) {
        // Each volume goes back through its own setter unchanged, so the setters run once with the
        // stored values before the toggles read them.
        music->SetMasterVolume(music->MasterVolume());
        music->SetSoundVolume(music->SoundVolume());
        music->SetMusicVolume(music->MusicVolume());
    }
    // One flag drives both toggles, so exactly one of the two is on; every scheme other than Point
    // shows as Follow.
    const bool point = Context::inputType() == InputType::Point;
    if (followToggle) followToggle->SetIsOn(!point);
    if (pointToggle) pointToggle->SetIsOn(point);
    if (music != nullptr) {
        // The comparison is exact: any volume other than 0 dB, not just -80, shows the switch as
        // on.
        if (musicToggle) musicToggle->SetIsOn(music->MusicVolume() != kUnmuted);
        if (soundToggle) soundToggle->SetIsOn(music->SoundVolume() != kUnmuted);
    }
    // Attached only now: the settings above change and play nothing.
    if (musicToggle) musicToggle->onValueChanged.AddListener([this](bool on) { MusicToggleValueChanged(on); });
    if (soundToggle) soundToggle->onValueChanged.AddListener([this](bool on) { SoundToggleValueChanged(on); });
    if (followToggle) followToggle->onValueChanged.AddListener([this](bool on) { FollowToggleValueChanged(on); });
    if (pointToggle) pointToggle->onValueChanged.AddListener([this](bool on) { PointToggleValueChanged(on); });
    if (btnSave) btnSave->onClick.AddListener([this] { OnClickSave(); });
    if (btnLoad) btnLoad->onClick.AddListener([this] { OnClickLoad(); });
}

// Runs at every enable, not once like Awake, so the Load button follows the stored flag each time
// the panel opens.
void SettingsPanel::OnEnable() {
    if (!btnLoad) return;
    auto* group = btnLoad->gameObject()->GetComponent<engine::CanvasGroup>();
    // Added at most once, as later enables find the group already there.
    if (group == nullptr) group = btnLoad->gameObject()->AddComponent<engine::CanvasGroup>();
    const bool loading = isLoadingData();
    group->alpha = loading ? 0.5f : 1.0f;
    group->interactable = !loading;
}

void SettingsPanel::FollowToggleValueChanged(bool isOn) {
    // Just the toggle that turns on acts. When one goes off as the other comes on, the off call
    // must not overwrite the scheme just chosen, whichever call arrives first.
    if (isOn) Context::SetInputType(InputType::Follow);
}

void SettingsPanel::PointToggleValueChanged(bool isOn) {
    if (isOn) Context::SetInputType(InputType::Point);
}

void SettingsPanel::MusicToggleValueChanged(bool isOn) {
    MusicManager* music = MusicManager::Instance();
    if (music == nullptr) return;
    music->SetMusicVolume(isOn ? kMuted : kUnmuted);
    if (isOn) music->PlayOneShot(clickSound.ptr(), MusicManager::SourceAudio::Effect);
}

void SettingsPanel::SoundToggleValueChanged(bool isOn) {
    MusicManager* music = MusicManager::Instance();
    if (music == nullptr) return;
    music->SetSoundVolume(isOn ? kMuted : kUnmuted);
    if (isOn) music->PlayOneShot(clickSound.ptr(), MusicManager::SourceAudio::Effect);
}

void SettingsPanel::OnClickSave() {
    if (isSaving) return;
    if (!Online()) {
        ShowNoNetwork();
        return;
    }
    // Set after the network check, so an offline click leaves the button usable for another try.
    isSaving = true;
    Context::Waiting()->ShowWaiting();
}

void SettingsPanel::OnClickLoad() {
    // The guard reads the preferences rather than a member, so it also holds for a panel created
    // later.
    if (isLoadingData()) return;
    if (!Online()) {
        ShowNoNetwork();
        return;
    }
    SetIsLoadingData(true);
    Context::Waiting()->ShowWaiting();
}

void SettingsPanel::CheckGiftCode() {
    if (!Online()) {
        ShowNoNetwork();
        return;
    }
    // An empty field returns before the overlay goes up, so nothing has to take it down.
    if (!txtGiftCode || txtGiftCode->text().empty()) return;
    Context::Waiting()->ShowWaiting();
    // The answer can arrive after the panel is destroyed. The callbacks hold a Ref, which then
    // tests false, where a raw this would dangle.
    engine::Ref<SettingsPanel> self(this);
    // Hiding the overlay does not depend on the panel, so it comes down even when the panel is
    // gone.
    auto onError = [self] {
        if (self && self->txtGiftCode) self->txtGiftCode->SetText("");
        Tell("Gift Code Invalid");
        Context::Waiting()->HideWaiting();
    };
    auto onSuccess = [self](const MyPlayFabManager::MyGiftCodeInfo& entry) {
        engine::Debug::Log("s=" + entry.key);
        if (self && self->txtGiftCode) self->txtGiftCode->SetText("");
        Context::Waiting()->HideWaiting();
        // Granting does not need a live panel either; the panel supplies just the heart item.
        GrantGifts(entry, self ? self->hearthItem.get() : nullptr);
    };
    // With no account manager nobody would call back, so the error path runs directly and takes
    // down the overlay raised above.
    if (!MyPlayFabManager::Instance) {
        onError();
        return;
    }
    MyPlayFabManager::Instance->CheckGiftCode(txtGiftCode->text(), onSuccess, onError);
}

void SettingsPanel::GetGiftCode() {
    if (!Online()) {
        ShowNoNetwork();
        return;
    }
    engine::Platform::OpenURL(CoreSettings::Current().groupPage);
}

// Plain concatenation: the configured link must end exactly where the app id begins.
void SettingsPanel::OnClickRate() { engine::Platform::OpenURL(Config::OPEN_LINK_RATE() + CoreSettings::AppId()); }

// Raises the message and nothing else; leaving for another scene is up to its handler.
void SettingsPanel::OnClickHome() {
    HomeMessages::HomeMessage message;
    GameUtils::RaiseMessage(message);
}
