/*
 * Carries a booster choice from the player's taps to the flags read by the battle. Each button
 * keeps its own look and count up to date and reports purchases, equips and unequips to the box
 * through the callbacks handed to Init; the box answers by updating itemList, lastSelect and the
 * stored choice. Whether an item is equipped is read back from its button's active unequip object,
 * so the look has to change before a callback runs. Awake builds the buttons, DoAppear refreshes
 * them and equips the remembered choice again, and ConfirmBuy finally spends what itemList holds.
 */
#include "frontend/select_item_box.h"

#include <algorithm>

#include "core/context.h"
#include "core/dialog_boxes.h"
#include "core/game_utils.h"
#include "core/messages.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "engine/base/base.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "frontend/quest.h"
#include "services/store.h"
#include "store/iron_src_reward.h"

namespace {

using ItemType = SelectItemType::ItemType;

std::string FlagName(ItemType type) { return engine::EnumToString(type); }

// The quest an item earned by video counts for; -1 for none.
int QuestOfEarn(ItemType type) {
    // Callers test for a result of 0 or more before raising progress, so a new item type without a
    // case here simply counts for no quest.
    switch (type) {
        case ItemType::Upgrade: return static_cast<int>(Quest::QuestEnum::BuyUpgradeItem);
        case ItemType::Max: return static_cast<int>(Quest::QuestEnum::BuyMaxItem);
        case ItemType::Life: return static_cast<int>(Quest::QuestEnum::BuyLifeItem);
        default: return -1;
    }
}

// The quest an item used in a level counts for; -1 for none (bomb, change ship and combined
// flags).
int QuestOfUse(ItemType type) {
    // UpTo5 counts when used but not when earned. The other types share one quest for both, so a
    // Life item counts towards BuyLifeItem once when its video finishes and once more when it is
    // used.
    if (type == ItemType::UpTo5) return static_cast<int>(Quest::QuestEnum::UseItemPlusFive);
    return QuestOfEarn(type);
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    // The parameter is unsigned char because std::toupper is undefined for negative values other
    // than EOF, which a plain char can hold for non-ASCII bytes.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// Switches the whole game object rather than the component, which is what isEquip later looks at.
// Unassigned fields are skipped.
void SetShown(engine::Component* component, bool shown) {
    if (component != nullptr) component->gameObject()->SetActive(shown);
}

}  // namespace

// ---- SelectItemButton

void SelectItemButton::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("costText", costText);
    v("decriptionText", decriptionText);
    v("numText", numText);
    v("numTextObject", numTextObject);
    v("itemImage", itemImage);
    v("bgImage", bgImage);
    v("iamgeAds", iamgeAds);
    v("buyButton", buyButton);
    v("equipButton", equipButton);
    v("unEquipButton", unEquipButton);
    v("whoperMat", whoperMat);
    v("normalBG", normalBG);
    v("alternateBG", alternateBG);
    v("detailGroup", detailGroup);
}

// Reads `_itemType` without a check, as do most methods here, so Init has to run before them.
bool SelectItemButton::Unlimited() const {
    return _itemType->premiumUnlock && DataManager::User_isPremium();
}

// The escaped bytes are the UTF-8 infinity sign. The amount is ignored for an unlimited item, so
// the "minus one" passed while it is equipped does not show.
std::string SelectItemButton::CountText(int amount) const {
    return Unlimited() ? "\xE2\x88\x9E" : std::to_string(amount);
}

// Sets all three buttons on each call, so no earlier state can stay visible; isEquip depends on
// that.
void SelectItemButton::ShowState(State state) {
    SetShown(buyButton.get(), state == State::Buy);
    SetShown(equipButton.get(), state == State::Equip);
    SetShown(unEquipButton.get(), state == State::UnEquip);
    if (state == State::Equip) engine::Debug::Log(gameObject()->name() + "turn equip");
    if (state == State::UnEquip) engine::Debug::Log(gameObject()->name() + "turn unequip");
}

// The item must not be null and must outlive the button. The cost text is filled even for a video
// item, where it is merely hidden in favour of the video icon.
void SelectItemButton::Init(SelectItemType* itemType, ItemAction buyAction, ItemAction addAction,
                            ItemAction removeAction) {
    _itemType = itemType;
    SetShown(costText.get(), !itemType->watchAdsToUse);
    SetShown(iamgeAds.get(), itemType->watchAdsToUse);
    if (costText) costText->SetText(std::to_string(itemType->cost));
    if (decriptionText) decriptionText->SetText(itemType->decription);
    if (itemImage) itemImage->SetSprite(itemType->sprite.get());
    _buyAction = std::move(buyAction);
    _addAction = std::move(addAction);
    _removeAction = std::move(removeAction);
    UpdateUI();
}

void SelectItemButton::UpdateUI() {
    const int amount = _itemType->Amount();
    const bool owned = Unlimited() || amount > 0;
    if (numTextObject) numTextObject->SetActive(owned);
    if (numText) numText->SetText(owned ? CountText(amount) : std::string());
    ShowState(owned ? State::Equip : State::Buy);
    if (owned && bgImage) bgImage->SetSprite(normalBG.get());
    if (detailGroup) detailGroup->alpha = owned ? 1.0f : 0.3f;
}

void SelectItemButton::Reset() {
    if (costText) costText->SetText(std::to_string(_itemType->cost));
    if (itemImage) itemImage->SetMaterial(nullptr);
}

// Activity in the hierarchy depends on the parents too, so this is false for a button while the
// box's object is off. Code that asks which boosters are equipped has to run while the box is on.
bool SelectItemButton::isEquip() const {
    return unEquipButton && unEquipButton->gameObject()->activeInHierarchy();
}

void SelectItemButton::OnClickEquipButton() {
    if (_itemType->Amount() <= 0) return;
    engine::Debug::Log(_itemType->decription + " equip");
    // The look changes before `_addAction` runs. AddItemAction then unequips the other boosters,
    // and RemoveItemAction, called for each of those, must already find this one equipped or it
    // would reset lastSelect to -1.
    ShowState(State::UnEquip);
    if (itemImage) itemImage->SetMaterial(whoperMat.get());
    if (bgImage) bgImage->SetSprite(alternateBG.get());
    // What remains after the level.
    if (numText) numText->SetText(CountText(_itemType->Amount() - 1));
    if (_addAction) _addAction(_itemType);
}

void SelectItemButton::OnClickUnEquipButton() {
    // Lets AddItemAction call this on every other button: those not equipped return here and do
    // not report a removal.
    if (!isEquip()) return;
    engine::Debug::Log(_itemType->decription + " unequip");
    // Has to come before `_removeAction`, because RemoveItemAction asks whether any booster is
    // still equipped and must not count this one.
    ShowState(State::Equip);
    if (itemImage) itemImage->SetMaterial(nullptr);
    if (bgImage) bgImage->SetSprite(normalBG.get());
    // Equipping did not touch the stored amount, so this only restores the text: 3 reads "2" while
    // equipped and "3" again here.
    if (numText) numText->SetText(CountText(_itemType->Amount()));
    if (_removeAction) _removeAction(_itemType);
}

void SelectItemButton::OnClickBuyAction() {
    if (_itemType->watchAdsToUse) {
        CallWatchVideo();
        return;
    }
    // BuyAction merely logs and returns when coins are short, and the unit below is added whatever
    // it did, so this test is what ties the unit to the payment.
    if (BrackleDataManager::Coin() < _itemType->cost) {
        // The open box is closed before the message appears; the first callback brings it back
        // through Setup, the second asks for the coin shop with InappMessage.
        if (BaseBox* top = BaseBox::currentBaseBox()) top->CloseCurrentBox();
        Context::Confirm()->AddMessageYesNo(
            "Info", "Not enough coins", [](const std::any&) { SelectItemBox::Setup(); }, {},
            [](const std::any&) {
                HomeMessages::InappMessage message;
                GameUtils::RaiseMessage(message);
            },
            {}, "OK", "BUY COIN", false);
        return;
    }
    {
        // The coin debit and the new unit reach the disk together or not at all.
        engine::Prefs::SaveBatch purchase;
        // The coins are taken by the box through this callback; the button itself only adds the
        // unit.
        if (_buyAction) _buyAction(_itemType);
        Analytics::LogBuyItem(FlagName(_itemType->itemType));
        _itemType->SetAmount(_itemType->Amount() + 1);
        engine::Prefs::Save();
    }
    UpdateUI();
    // UpdateUI has just shown the item as owned but unequipped. The first unit, 0 to 1, is
    // equipped at once, which for a booster also unequips the one chosen before.
    if (_itemType->Amount() == 1) OnClickEquipButton();
}

void SelectItemButton::CallWatchVideo() {
    IronSrcReward* reward = IronSrcReward::Instance();
    if (reward->IsReady()) {
        // The result arrives later, when the button may be gone, so the callback holds a Ref and
        // tests it instead of using a bare this.
        engine::Ref<SelectItemButton> self(this);
        reward->Show({}, [self](AdShowResult result) {
            if (self) self->HandleVideoShow(result);
        });
        return;
    }
    engine::Debug::Log("fail to show");
    Context::Confirm()->AddMessageYes("No Video", "No video available at the moment!", nullptr, {},
                                      "Yes");
}

void SelectItemButton::HandleVideoShow(AdShowResult result) {
    switch (result) {
        case AdShowResult::Failed:
            engine::Debug::LogError("The ad failed to be shown.");
            Context::Confirm()->AddMessageYes("Error", "The ad failed to be shown!", nullptr, {},
                                              "Yes");
            return;
        case AdShowResult::Skipped:
            engine::Debug::Log("The ad was skipped before reaching the end.");
            return;
        case AdShowResult::Finished: break;
    }
    engine::Debug::Log("The ad was successfully shown.");
    // Only a finished video gets this far. Unlike a coin purchase it raises the quest and leaves
    // the item unequipped.
    const int quest = QuestOfEarn(_itemType->itemType);
    if (quest >= 0) GameUtils::RaiseQuestProgress(quest, 1);
    Analytics::LogBuyItem(FlagName(_itemType->itemType));
    _itemType->SetAmount(_itemType->Amount() + 1);
    UpdateUI();
}

// ---- SelectItemBox

void SelectItemBox::VisitFields(engine::FieldVisitor& v) {
    BaseBox::VisitFields(v);
    v("levelText", levelText);
    v("bossText", bossText);
    v("buyItemDatabase", buyItemDatabase);
    v("buttonContainer", buttonContainer);
    v("buttonContainer2", buttonContainer2);
    v("buttonPrefab", buttonPrefab);
    v("itemTypeChangeShip", itemTypeChangeShip);
}

SelectItemBox* SelectItemBox::Make() {
    if (instance) return instance->GetComponent<SelectItemBox>();
    engine::GameObject* prefab = engine::Resources::Load<engine::GameObject>(kTemplatePath);
    // The template is checked before it is copied, so a failure leaves no stray object and
    // `instance` stays unset, and the next call tries again.
    if (prefab == nullptr || prefab->GetComponent<SelectItemBox>() == nullptr) {
        engine::Debug::LogError("SelectItemBox: the template \"" + std::string(kTemplatePath) +
                                "\" cannot be loaded; no box is shown");
        return nullptr;
    }
    // The template is inactive: the box is created (Awake) when it is first switched on.
    engine::GameObject* copy = engine::Instantiate(prefab);
    copy->SetActive(false);
    instance = copy;
    return copy->GetComponent<SelectItemBox>();
}

SelectItemBox* SelectItemBox::Setup() {
    engine::Debug::Log("setUp");
    SelectItemBox* box = Make();
    if (box != nullptr) box->gameObject()->SetActive(true);
    return box;
}

SelectItemBox* SelectItemBox::Setup(std::string_view levelName) {
    engine::Debug::Log("setUp " + std::string(levelName));
    SelectItemBox* box = Make();
    if (box == nullptr) return nullptr;
    box->gameObject()->SetActive(true);
    // Only the search uses the upper-cased copy: "Boss 3" matches as "BOSS 3" but is shown as it
    // was given.
    const bool boss = Upper(levelName).find("BOSS") != std::string::npos;
    engine::Text* shown = boss ? box->bossText.get() : box->levelText.get();
    if (shown != nullptr) shown->SetText(std::string(levelName));
    SetShown(box->bossText.get(), boss);
    SetShown(box->levelText.get(), !boss);
    return box;
}

void SelectItemBox::Show(bool show) {
    engine::Debug::Log(std::string("show") + (show ? "True" : "False"));
    if (SelectItemBox* box = Make()) box->gameObject()->SetActive(show);
}

SelectItemButton* SelectItemBox::MakeButton(engine::RectTransform* parent, SelectItemType* item,
                                            SelectItemButton::ItemAction add) {
    if (!buttonPrefab) return nullptr;
    auto* button = engine::Instantiate(buttonPrefab.get(), parent);
    button->gameObject()->SetActive(true);
    engine::Ref<SelectItemBox> self(this);
    // Wraps a box method as a button callback that does nothing once the box is gone. The add
    // action is passed in separately because the two rows treat equipping differently.
    auto forward = [self](void (SelectItemBox::*action)(SelectItemType*)) {
        return [self, action](SelectItemType* it) {
            if (self) (self.get()->*action)(it);
        };
    };
    button->Init(item, forward(&SelectItemBox::BuyAction), std::move(add),
                 forward(&SelectItemBox::RemoveItemAction));
    return button;
}

void SelectItemBox::Awake() {
    engine::Ref<SelectItemBox> self(this);
    if (buyItemDatabase) {
        for (const auto& entry : buyItemDatabase->itemList) {
            if (!entry) continue;
            _itemType = entry.get();
            SelectItemButton* button =
                MakeButton(buttonContainer.get(), _itemType, [self](SelectItemType* it) {
                    if (self) self->AddItemAction(it);
                });
            if (button == nullptr) break;
            button->gameObject()->SetName(FlagName(_itemType->itemType));
            // Empty catalogue entries are skipped, so a position here counts only real items: for
            // A, empty, B the index of B is 1. The stored last choice is such a position, so
            // reordering the catalogue changes the booster it points to.
            selectItemList.emplace_back(button);
        }
    }
    // This button stays out of selectItemList, so neither the one-booster rule nor
    // AnyBoosterEquipped touches it.
    if (itemTypeChangeShip) {
        changeShipButtonObject = MakeButton(buttonContainer2.get(), itemTypeChangeShip.get(),
                                            [self](SelectItemType* it) {
                                                if (self) self->AddItemAction2(it);
                                            });
        if (changeShipButtonObject && BuyItemDatabase::isBuyChangeShip() &&
            itemTypeChangeShip->Amount() > 0)
            changeShipButtonObject->OnClickEquipButton();
    }
    lastSelect = BuyItemDatabase::LastBuy();
}

void SelectItemBox::OnStart() {
    engine::Debug::Log("sb start");
    for (const auto& button : selectItemList)
        if (button) button->Reset();
}

void SelectItemBox::DoAppear() {
    engine::Debug::Log("appear");
    BaseBox::DoAppear();
    for (int i = 0; i < static_cast<int>(selectItemList.size()); ++i) {
        SelectItemButton* button = selectItemList[i].get();
        if (button == nullptr) continue;
        button->UpdateUI();
        if (i == lastSelect) {
            _cacheItem = button;
            // When the last unit has been used the button stays on buy, and lastSelect keeps its
            // value until ConfirmBuy finds nothing equipped and clears it.
            if (button->ItemType()->Amount() > 0) button->OnClickEquipButton();
        }
    }
    if (changeShipButtonObject) {
        changeShipButtonObject->UpdateUI();
        if (BuyItemDatabase::isBuyChangeShip() && itemTypeChangeShip->Amount() > 0)
            changeShipButtonObject->OnClickEquipButton();
    }
}

bool SelectItemBox::AnyBoosterEquipped() const {
    return std::any_of(selectItemList.begin(), selectItemList.end(),
                       [](const engine::Ref<SelectItemButton>& b) { return b && b->isEquip(); });
}

void SelectItemBox::OnClickStartButton() {
    // Only announces the start; the equipped items are committed in ConfirmBuy.
    HomeMessages::ReadyPlayGameMessage message;
    GameUtils::RaiseMessage(message);
}

void SelectItemBox::OnClickInappButton() {
    HomeMessages::InappMessage message;
    GameUtils::RaiseMessage(message);
    OnClickCloseButton();
    // The work is in the condition: boxes are closed until CloseCurrentBox returns false.
    while (CloseCurrentBox()) {
    }
}

void SelectItemBox::BuyAction(SelectItemType* item) {
    if (BrackleDataManager::Coin() < item->cost) {
        engine::Debug::LogError("no coin to buy");
        return;
    }
    // The check above keeps the balance from going negative: 500 coins and a cost of 120 leave
    // 380, while 100 coins are left untouched.
    BrackleDataManager::SetCoin(BrackleDataManager::Coin() - item->cost);
    Analytics::LogSpentCredit(FlagName(item->itemType), item->cost);
}

void SelectItemBox::AddItemAction(SelectItemType* item) {
    for (int i = 0; i < static_cast<int>(selectItemList.size()); ++i) {
        SelectItemButton* button = selectItemList[i].get();
        if (button == nullptr) continue;
        if (button->ItemType() == item)
            lastSelect = i;
        else
            button->OnClickUnEquipButton();
    }
    // When the box reopens, UpdateUI resets the look without emptying this list, so the item may
    // already be in it. A second entry would make ConfirmBuy use two units.
    if (std::find(itemList.begin(), itemList.end(), item) == itemList.end()) itemList.push_back(item);
}

void SelectItemBox::AddItemAction2(SelectItemType* item) {
    // This flag makes Awake and DoAppear equip the item again the next time.
    if (item->itemType == ItemType::ShipSelect) BuyItemDatabase::SetIsBuyChangeShip(true);
    if (std::find(itemList.begin(), itemList.end(), item) == itemList.end()) itemList.push_back(item);
}

void SelectItemBox::RemoveItemAction(SelectItemType* item) {
    if (item->itemType == ItemType::ShipSelect) {
        // The change-ship item has its own flag, so removing it leaves lastSelect alone. A booster
        // replaced by another also keeps lastSelect, since the new one is already equipped by
        // then.
        BuyItemDatabase::SetIsBuyChangeShip(false);
    } else if (!AnyBoosterEquipped()) {
        lastSelect = -1;
        BuyItemDatabase::SetLastBuy(-1);
        engine::Debug::Log("nomal unequip");
    }
    itemList.erase(std::remove(itemList.begin(), itemList.end(), item), itemList.end());
}

void SelectItemBox::ConfirmBuy() {
    engine::Debug::Log("SelectItemBox confirm Buy");
    // Starts from no flags so that those of an earlier level do not carry over.
    Context::CurrentSelectItem = ItemType::None;
    BuyItemDatabase::SetLastBuy(lastSelect);
    if (!AnyBoosterEquipped()) {
        lastSelect = -1;
        BuyItemDatabase::SetLastBuy(-1);
    }
    // Each item adds its flag to the ones before, so a booster and the change-ship item end up in
    // one value, and each amount drops by one, 3 to 2. The list is not emptied, so every call
    // spends again: call this once per start.
    for (SelectItemType* item : itemList) {
        Context::CurrentSelectItem = SelectItemType::SetFlag(Context::CurrentSelectItem, item->itemType);
        engine::Debug::Log(FlagName(item->itemType));
        item->SetAmount(item->Amount() - 1);
        engine::Debug::Log(item->decription);
        const int quest = QuestOfUse(item->itemType);
        if (quest >= 0) GameUtils::RaiseQuestProgress(quest, 1);
    }
}
