/*
 * Runs a shop page that shows one record at a time. Button presses change the index or the
 * balances, then ReloadMainUI redraws the page from that state. Start must run first, since it
 * sets the balances and connects the buttons. The detail view and currentItem_ point into the
 * record list, so a resized list needs a ReloadMainUI before either is used again.
 */
#include "frontend/legacy_shop.h"

#include <algorithm>

#include "engine/prefs/prefs.h"

std::string LegacyAmountText(int32_t amount) {
    // The culture is looked up on the first call and kept; if the lookup finds none, the invariant
    // culture formats the amount.
    static const engine::CultureInfo* const spanish = engine::CultureInfo::Find("es-ES");
    return engine::ToString(amount, "0,000", spanish != nullptr ? *spanish : engine::CultureInfo::InvariantCulture());
}

namespace {
void SetText(const engine::Ref<engine::Text>& text, std::string value) {
    if (text) text->SetText(std::move(value));
}
void SetInteractable(const engine::Ref<engine::Button>& button, bool on) {
    if (button) button->SetInteractable(on);
}
}  // namespace

void ShopItemUIManager::ReLoad(const ShopItemData& data) {
    _myData = &data;
    SetText(UI_itemRank, data.itemRank);
    if (UI_imageItem) UI_imageItem->SetSprite(data.itemSprite.get());
    SetText(UI_itemName, data.itemName);
    SetText(UI_itemMoney, LegacyAmountText(data.valueMoney));
    SetText(UI_itemStar, LegacyAmountText(data.valueStar));
}

void ShopItemUIManager::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("UI_itemName", UI_itemName);
    v("UI_itemMoney", UI_itemMoney);
    v("UI_itemStar", UI_itemStar);
    v("UI_itemRank", UI_itemRank);
    v("UI_imageItem", UI_imageItem);
}

void ShopUIManager::Start() {
    playerPoint_ = kStartPoints;
    playerStar_ = engine::Prefs::GetInt("Star", 0);
    if (UI_ButtonBuy) UI_ButtonBuy->onClick.AddListener([this] { OnBuyAction(); });
    if (UI_ButtonNext) UI_ButtonNext->onClick.AddListener([this] { OnNextAction(); });
    if (UI_ButtonPre) UI_ButtonPre->onClick.AddListener([this] { OnPreAction(); });
    ReloadMainUI();
}

void ShopUIManager::ReloadMainUI() {
    SetText(UI_Text_playerMoney, LegacyAmountText(playerPoint_));
    SetText(UI_Text_playerStar, LegacyAmountText(playerStar_));
    if (items.empty()) {
        // With the pointer cleared, OnBuyAction returns early while there is no record to sell.
        currentItem_ = nullptr;
        if (UI_ShopItemDetail) UI_ShopItemDetail->gameObject()->SetActive(false);
        for (const auto* button : {&UI_ButtonBuy, &UI_ButtonNext, &UI_ButtonPre}) SetInteractable(*button, false);
        return;
    }
    const int32_t last = static_cast<int32_t>(items.size()) - 1;
    // Pulls an index left past the end back into the list: index 4 with three records becomes 2.
    currentItemID_ = std::clamp(currentItemID_, 0, last);
    currentItem_ = &items[currentItemID_];
    if (UI_ShopItemDetail) UI_ShopItemDetail->ReLoad(*currentItem_);
    // One covered price is enough to buy. With 15000 points and 0 stars, a record at 20000 points
    // or 5 stars turns the button off.
    SetInteractable(UI_ButtonBuy,
                    !(playerPoint_ < currentItem_->valueMoney && playerStar_ < currentItem_->valueStar));
    SetInteractable(UI_ButtonNext, currentItemID_ < last);
    SetInteractable(UI_ButtonPre, currentItemID_ > 0);
}

void ShopUIManager::OnBuyAction() {
    if (currentItem_ == nullptr) return;
    bool paid = true;
    // Points go first even when the stars would also do: a price of 12000 takes 15000 points down
    // to 3000 and leaves the stars alone.
    if (playerPoint_ >= currentItem_->valueMoney) {
        playerPoint_ -= currentItem_->valueMoney;
    } else if (playerStar_ >= currentItem_->valueStar) {
        playerStar_ -= currentItem_->valueStar;
    } else {
        paid = false;
    }
    if (paid) currentItem_->SetIsBuy(true);
    ReloadMainUI();
}

void ShopUIManager::OnNextAction() {
    // For an empty list the last index works out as -1; the inner max lifts it to 0.
    currentItemID_ = std::min(currentItemID_ + 1, std::max(static_cast<int32_t>(items.size()) - 1, 0));
    ReloadMainUI();
}

void ShopUIManager::OnPreAction() {
    currentItemID_ = std::max(currentItemID_ - 1, 0);
    ReloadMainUI();
}

void ShopUIManager::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("items", items);
    v("ItemViewPrefab", ItemViewPrefab);
    v("UI_Text_playerMoney", UI_Text_playerMoney);
    v("UI_Text_playerStar", UI_Text_playerStar);
    v("UI_ButtonBuy", UI_ButtonBuy);
    v("UI_ButtonNext", UI_ButtonNext);
    v("UI_ButtonPre", UI_ButtonPre);
    v("UI_ShopItemDetail", UI_ShopItemDetail);
}

void ShopUIManager::DeclareMethods(engine::MethodRegistrar<ShopUIManager>& m) {
    m("OnBuyAction", &ShopUIManager::OnBuyAction);
    m("OnNextAction", &ShopUIManager::OnNextAction);
    m("OnPreAction", &ShopUIManager::OnPreAction);
}
