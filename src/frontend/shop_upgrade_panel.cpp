/*
 * Keeps one item's power, the table entry of its next step and the widgets in agreement. Init
 * stores the item, arms its preview and calls Reload, which picks the entry; UpgradeItem charges
 * that entry's cost, raises the power, then arms and reloads again. Init has to come first, since
 * the other steps return early while there is no item. Update ends the effect that an upgrade
 * starts.
 */
#include "frontend/shop_upgrade_panel.h"

#include "battle/player.h"
#include "core/context.h"
#include "core/dialog_boxes.h"
#include "core/game_utils.h"
#include "core/messages.h"
#include "core/music_manager.h"
#include "data/progress_store.h"
#include "engine/base/base.h"
#include "frontend/not_enough_coins.h"
#include "frontend/shop_scene.h"
#include "services/store.h"

void ShopUpgradePanel::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("UI_Image_UpgradeTitle", UI_Image_UpgradeTitle);
    v("UI_Image_itemShow", UI_Image_itemShow);
    v("UI_text_upgradeDetaild", UI_text_upgradeDetaild);
    v("UI_Text_UpgradeValue", UI_Text_UpgradeValue);
    v("UI_image_UpgradeStars", UI_image_UpgradeStars);
    v("UI_Text_powerText", UI_Text_powerText);
    v("UI_Button_Upgrade", UI_Button_Upgrade);
    v("UI_Button_Back", UI_Button_Back);
    v("Effect_Upgrade", Effect_Upgrade);
    v("upgradeSound", upgradeSound);
}

// Also called from Awake and OnEnable, so an effect still running when the panel was switched off
// does not show on reopening.
void ShopUpgradePanel::HideEffect() {
    if (Effect_Upgrade) Effect_Upgrade->SetActive(false);
}

void ShopUpgradePanel::ArmPreview() {
    if (itemData_ == nullptr || !itemData_->inGameplayPrefab_temp) return;
    // SetWeapon gets the power less one: 9 at power 10, 19 at power 20. A preview without an
    // IUpgradeable component is left as it is.
    if (auto* ship = itemData_->inGameplayPrefab_temp->GetComponent<IUpgradeable>())
        ship->SetWeapon(itemData_->MaxPower() - 1);
}

void ShopUpgradePanel::Init(InfinityItemData* itemData) {
    itemData_ = itemData;
    ArmPreview();
    Reload();
}

void ShopUpgradePanel::Reload() {
    InfinityItemData* item = itemData_;
    if (item == nullptr) return;
    const int power = item->MaxPower();
    engine::Debug::Log(item->itemName + " - " + item->PowerString() + ",max pw=" + std::to_string(power));
    if (UI_Image_UpgradeTitle) UI_Image_UpgradeTitle->gameObject()->SetActive(true);
    if (UI_Text_powerText) UI_Text_powerText->SetText(item->PowerString());
    // Power 13 lights stars 0, 1 and 2; power 10 lights none.
    for (int i = 0; i < static_cast<int>(UI_image_UpgradeStars.size()); ++i)
        if (UI_image_UpgradeStars[i]) UI_image_UpgradeStars[i]->gameObject()->SetActive(i < power - 10);
    if (UI_Image_itemShow) UI_Image_itemShow->SetSprite(item->itemSprite.get());

    const UpgradeData* table = item->UpgradeData.get();
    const int step = power - InfinityItemData::POWER_MIN;
    if (table == nullptr || power >= InfinityItemData::POWER_MAX ||
        step >= static_cast<int>(table->upgradeDatas.size())) {
        // With the entry cleared UpgradeItem returns early, so the cost of an earlier step or item
        // cannot be charged.
        _currentUpgradeData = nullptr;
        if (UI_Button_Upgrade) UI_Button_Upgrade->gameObject()->SetActive(false);
        if (UI_Image_UpgradeTitle) UI_Image_UpgradeTitle->gameObject()->SetActive(false);
        if (UI_text_upgradeDetaild) UI_text_upgradeDetaild->SetText({});
        return;
    }
    if (UI_Button_Upgrade) UI_Button_Upgrade->gameObject()->SetActive(true);
    _currentUpgradeData = &table->upgradeDatas[step];
    if (UI_text_upgradeDetaild) UI_text_upgradeDetaild->SetText(_currentUpgradeData->detail);
    if (UI_Text_UpgradeValue) UI_Text_UpgradeValue->SetText(std::to_string(_currentUpgradeData->coin));
    engine::Debug::Log("update upgrade data " + _currentUpgradeData->detail);
}

void ShopUpgradePanel::UpgradeItem() {
    InfinityItemData* item = itemData_;
    if (item == nullptr || item->MaxPower() >= InfinityItemData::POWER_MAX || _currentUpgradeData == nullptr) return;
    const int coin = _currentUpgradeData->coin;
    // SpentCoin does not check the balance, so it is checked here; a balance equal to the cost is
    // enough.
    if (BrackleDataManager::Coin() < coin) {
        ShowNotEnoughCoins();
        return;
    }
    {
        // The debit flushes; the new power is saved with it.
        engine::Prefs::SaveBatch upgrade;
        if (ShopSceneManager* shop = ShopSceneManager::Instance.get()) shop->SpentCoin(coin);
        else BrackleDataManager::SetCoin(BrackleDataManager::Coin() - coin);
        Analytics::LogUpgradeShip(item->ID);
        item->SetMaxPower(item->MaxPower() + 1);
    }
    // Items already at POWER_MAX were refused above, so this is true just for the step from 19 to
    // 20.
    if (item->MaxPower() == InfinityItemData::POWER_MAX) GameUtils::RaiseQuestProgress(kQuestUpgradeShipMax, 1);
    engine::Debug::Log("Power : " + std::to_string(item->MaxPower()));
    // Both calls read the raised power; without Reload the next click would charge the old step's
    // cost.
    ArmPreview();
    Reload();
    if (Effect_Upgrade) Effect_Upgrade->SetActive(true);
    if (MusicManager* music = MusicManager::Instance())
        music->PlayOneShot(upgradeSound.ptr(), MusicManager::SourceAudio::Effect);
    // Another upgrade within that second starts the countdown afresh.
    _temp_effectCD = kEffectTime;
}

void ShopUpgradePanel::Update() {
    if (Kivo::ManualCoutdown(_temp_effectCD, 0.0f) == 1) HideEffect();
}
