/*
 * Drives one skill row through a timed upgrade. OnClickUpgrade writes the weapon's stored record
 * and takes the coins, CheckRunningUpgrade polls the clock from OnEnable and Update and raises the
 * level when the time is up, and both then call UpdateState, which redraws from the record.
 * UpdateState also caches the start time, the duration and the running flag that the polling
 * relies on, so it has to follow each change of the record. The panel's own buttons just raise
 * home messages.
 */
#include "frontend/legacy_upgrade.h"

#include <string>

#include "core/context.h"
#include "core/dialog_boxes.h"
#include "core/function_extension.h"
#include "core/game_utils.h"
#include "core/messages.h"
#include "core/music_manager.h"
#include "data/progress_store.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "frontend/home_scene.h"

namespace {
void SetShown(const engine::Ref<engine::Button>& button, bool on) {
    if (button) button->gameObject()->SetActive(on);
}
void SetText(const engine::Ref<engine::Text>& text, std::string value) {
    if (text) text->SetText(std::move(value));
}
// Changes the alpha and keeps the tint. The image must not be null; callers test it first.
void SetAlpha(engine::Image* image, float alpha) {
    engine::Color c = image->color();
    c.a = alpha;
    image->SetColor(c);
}
}  // namespace

// The weapon may be null: UpdateState then leaves the row idle. A missing skill leaves the icon
// and name as they were.
void InfoItem::SetupInfo(int id, const engine::AssetRef<Skill>& asset, std::shared_ptr<IWeapon> weapon) {
    shipID = id;
    skill = asset;
    weaponDatabase = std::move(weapon);
    if (skill) {
        if (InfoIcon) InfoIcon->SetSprite(skill->icon.get());
        SetText(skillName, skill->name());
    }
    UpdateState();
}

void InfoItem::SetupUpgrade(bool isDisable) {
    if (canvasGroup) canvasGroup->alpha = isDisable ? kRunningAlpha : 1.0f;
    if (buttonBuy) buttonBuy->SetInteractable(!isDisable);
}

// Levels outside 0 to 9 give none silently. Inside that range all three tables must reach the
// level: if one has six entries, level 6 gives none and logs a warning.
std::optional<InfoItem::Step> InfoItem::StepAt(int level) const {
    if (level < 0 || level >= kLevels) return std::nullopt;
    const auto at = static_cast<std::size_t>(level);
    if (!skill || at >= skill->price.size() || at >= skill->quickUpgrade.size() || at >= skill->timeUpgrade.size()) {
        engine::Debug::LogWarning("InfoItem: the skill " + (skill ? skill->name() : std::string("(none)")) +
                                  " has no upgrade entry for level " + std::to_string(level) +
                                  "; it reads as Max");
        return std::nullopt;
    }
    return Step{skill->price[at], skill->quickUpgrade[at], skill->timeUpgrade[at]};
}

void InfoItem::ShowMax() {
    if (buttonBuy) buttonBuy->SetInteractable(false);
    SetShown(buttonBuy, false);
    SetText(priceUpgrade, "Max");
}

void InfoItem::UpdateState() {
    // Cleared before the early returns, so a row without a weapon or a step stops polling the
    // clock.
    running_ = false;
    if (!weaponDatabase) return;
    const std::string id = weaponDatabase->WeaponId();
    lastUpgrade = FunctionExtension::GetWeaponLastUpgradeTime(id);
    const int level = FunctionExtension::GetWeaponLevel(id);
    const std::optional<Step> step = level < kLevels ? StepAt(level) : std::nullopt;
    if (!step) {
        ShowMax();
        return;
    }
    // The duration is filed under the level being left: going from 3 to 4 takes entry 3.
    timeUpgrade = step->seconds;
    for (std::size_t i = 0; i < listLevel.size(); ++i) {
        engine::Image* mark = listLevel[i].get();
        if (mark == nullptr) continue;
        // The fade on a running mark loops forever, so it must be killed first or it would go on
        // overwriting the alpha set below.
        engine::tween::Kill(mark);
        mark->SetSprite(complete.get());
        // The mark at the current level counts as reached: level 3 shows marks 0 to 3 and makes
        // the others transparent.
        SetAlpha(mark, static_cast<int>(i) <= level ? 1.0f : 0.0f);
    }
    if (FunctionExtension::IsUpgrading(id)) {
        running_ = true;
        // The mark being worked on is one past the level, so at level 3 mark 4 pulses between full
        // and 0.7 alpha. The bounds test covers a next level that has no mark.
        const auto next = static_cast<std::size_t>(level + 1);
        if (next < listLevel.size() && listLevel[next]) {
            engine::Image* mark = listLevel[next].get();
            mark->SetSprite(upgrading.get());
            SetAlpha(mark, 1.0f);
            engine::tween::Fade(mark, kRunningAlpha, 0.7f).SetLoops(-1, engine::tween::LoopType::Yoyo);
        }
        SetText(priceQuickUpgrade, std::to_string(step->quick));
        SetText(tipText, "UPGRADE READY IN: ");
        if (tipText) tipText->SetColor(colorYellow);
        SetShown(buttonBuy, false);
        SetShown(maxButton, false);
        SetShown(completeNowButton, true);
        if (completeNowText) completeNowText->gameObject()->SetActive(true);
        return;
    }
    SetText(tipText, "Next: ");
    if (tipText) tipText->SetColor(colorGreen);
    if (skill) SetText(descriptionText, skill->description);
    SetShown(completeNowButton, false);
    if (completeNowText) completeNowText->gameObject()->SetActive(false);
    // Levels 0 to 8 can still be bought. Level 9 shows "Max", as its mark is the last of ten.
    if (level <= kLevels - 2) {
        SetText(priceUpgrade, std::to_string(step->price));
        SetShown(buttonBuy, true);
        SetShown(maxButton, false);
    } else {
        if (buttonBuy) buttonBuy->SetInteractable(false);
        SetShown(buttonBuy, false);
        SetText(priceUpgrade, "Max");
        SetShown(maxButton, true);
    }
}

// Checking on enable as well completes an upgrade whose time ran out while the row was inactive.
void InfoItem::OnEnable() { CheckRunningUpgrade(); }
void InfoItem::Update() { CheckRunningUpgrade(); }

void InfoItem::CheckRunningUpgrade() {
    // The cached flag spares idle rows a read of the stored record on each frame. The stored flag
    // is tested next, because the record may have changed since the last redraw.
    if (!running_ || !weaponDatabase) return;
    const std::string id = weaponDatabase->WeaponId();
    if (!FunctionExtension::IsUpgrading(id)) return;
    const engine::DateTime done = lastUpgrade.AddSeconds(timeUpgrade);
    const engine::DateTime now = engine::DateTime::Now();
    if (done <= now) {
        // Level and flag are both written before UpdateState reads them back; the redraw then
        // clears running_, so the same upgrade is not counted twice.
        FunctionExtension::SetWeaponLevel(id, FunctionExtension::GetWeaponLevel(id) + 1);
        FunctionExtension::SetUpgrading(id, false);
        UpdateState();
    } else {
        // The remaining ticks are formatted as a time of day: 90 seconds left reads "00:01:30".
        SetText(descriptionText, engine::DateTime((done - now).Ticks()).ToString("HH:mm:ss"));
    }
}

// Does not check the balance; the caller has to. The new balance is set before the message goes
// out, so whoever handles it can read the reduced amount.
void InfoItem::Pay(int coins) {
    BrackleDataManager::SetCoin(BrackleDataManager::Coin() - coins);
    GameUtils::RaiseMessage(HomeMessages::GoldMessage::Instance());
}

void InfoItem::OnClickUpgrade() {
    if (!weaponDatabase) return;
    const std::string id = weaponDatabase->WeaponId();
    const int level = FunctionExtension::GetWeaponLevel(id);
    // Without a step there is no price, so the click ends here and nothing is charged.
    const std::optional<Step> step = StepAt(level);
    if (!step) return;
    // The stored running flag decides what a click means, not the button that was pressed.
    const bool quick = FunctionExtension::IsUpgrading(id);
    const int cost = quick ? step->quick : step->price;
    // Coins equal to the cost are enough: 500 coins pay a price of 500 and leave 0.
    if (BrackleDataManager::Coin() < cost) {
        Context::Confirm()->AddMessageYes("Not Enough",
                                          quick ? "You need more Coin to quick upgrade!" : "You need more Coin to upgrade!",
                                          nullptr, {}, "Yes");
        return;
    }
    {
        // The debit and the upgrade record reach the disk together.
        engine::Prefs::SaveBatch payment;
        if (quick) {
            FunctionExtension::SetWeaponLevel(id, level + 1);
            FunctionExtension::SetUpgrading(id, false);
        } else {
            // The level stays as it is here; CheckRunningUpgrade raises it once the duration has
            // passed since this start time.
            FunctionExtension::SetUpgrading(id, true);
            FunctionExtension::SetWeaponLastUpgradeTime(id);
        }
        Pay(cost);
    }
    // The row shows the new state at once, so its price never charges for the step before.
    UpdateState();
    if (upgradePanel) upgradePanel->UpdateUI();
    if (upgradeVFX) upgradeVFX->Play();
    if (MusicManager* music = MusicManager::Instance())
        music->PlayOneShot(upgradeSound.ptr(), MusicManager::SourceAudio::Effect);
}

// The cached start time, duration and running flag are not visited, since UpdateState derives them
// again from the stored record and the skill tables.
void InfoItem::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("InfoIcon", InfoIcon);
    v("skillName", skillName);
    v("tipText", tipText);
    v("descriptionText", descriptionText);
    v("priceUpgrade", priceUpgrade);
    v("priceQuickUpgrade", priceQuickUpgrade);
    v("complete", complete);
    v("upgrading", upgrading);
    v("listLevel", listLevel);
    v("shipID", shipID);
    v("buttonBuy", buttonBuy);
    v("completeNowButton", completeNowButton);
    v("maxButton", maxButton);
    v("completeNowText", completeNowText);
    v("skill", skill);
    v.SharedStrategy("weaponDatabase", weaponDatabase);
    v("colorGreen", colorGreen);
    v("colorYellow", colorYellow);
    v("colorComplete", colorComplete);
    v("canvasGroup", canvasGroup);
    v("upgradePanel", upgradePanel);
    v("upgradeVFX", upgradeVFX);
    v("upgradeSound", upgradeSound);
}

void UpgradePanel::OnClickHome() {
    HomeMessages::HomeMessage message;
    GameUtils::RaiseMessage(message);
}

void UpgradePanel::OnClickShop() {
    HomeMessages::ShopMessage message;
    GameUtils::RaiseMessage(message);
}
