/*
 * Shows a catalogue as an endless-looking row from just four item views: previous, centred, next
 * and a spare. A step fills the spare with the item about to enter, slides the views and then
 * swaps their roles, so no view is created after Awake. Start spawns an in-game preview for items
 * that have a prefab, lays out the views and restores the saved index. RescaleAndSelect follows
 * each fill or step: it marks the centred item, shows its preview and raises the selection event.
 * canMove_ blocks a new step until the running slide ends.
 */
#include "frontend/infinity_scroll.h"

#include "battle/player.h"
#include "combat/supporter.h"
#include "core/function_extension.h"
#include "core/game_utils.h"
#include "core/simple_pool.h"
#include "data/progress_store.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"

namespace {

// These helpers skip references left unset, so an item view may lack some of its labels or
// buttons.
void Show(const engine::Ref<engine::GameObject>& object, bool on) {
    if (object) object->SetActive(on);
}
void Show(const engine::Ref<engine::Text>& text, bool on) {
    if (text) text->gameObject()->SetActive(on);
}
void Write(const engine::Ref<engine::Text>& text, std::string value) {
    if (text) text->SetText(std::move(value));
}
// A missing or hidden view counts as off, which keeps RescaleAndSelect from tweening it.
bool IsOn(const InfinityItemInterface* view) { return view != nullptr && view->gameObject()->activeSelf(); }

}  // namespace

// ---- InfinityItemInterface

void InfinityItemInterface::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("image_stars", image_stars);
    v("sprite_starActive", sprite_starActive);
    v("sprite_starDisactive", sprite_starDisactive);
    v("UI_ItemView", UI_ItemView);
    v("UI_itemName", UI_itemName);
    v("UI_textRank", UI_textRank);
    v("UI_textPower", UI_textPower);
    v("UI_text_buyByCoinValue", UI_text_buyByCoinValue);
    v("UI_text_buyByMoneyValue", UI_text_buyByMoneyValue);
    v("UI_text_saleValue", UI_text_saleValue);
    v("UI_text_salePercent", UI_text_salePercent);
    v("UI_SaleValue", UI_SaleValue);
    v("UI_SalePercent", UI_SalePercent);
    v("UI_Button_BuyByCoin", UI_Button_BuyByCoin);
    v("UI_Button_BuyByMoney", UI_Button_BuyByMoney);
}

// SetAlpha fades this image, the one on the view's own object.
void InfinityItemInterface::Awake() { myImage = GetComponent<engine::Image>(); }

void InfinityItemInterface::SetAlpha(float a) { FunctionExtension::SetAlpha(myImage.get(), a); }

// Null stands for a place beyond either end of the list: the view hides and forgets its item, so
// the next item is filled in completely.
void InfinityItemInterface::FillData(InfinityItemData* data, bool reloadAgain) {
    if (data == nullptr) {
        gameObject()->SetActive(false);
        _currentData = nullptr;
        return;
    }
    gameObject()->SetActive(true);
    // Saves a refill when the view already shows this item. A caller whose item data changed in
    // place must pass reloadAgain, as the pointer alone cannot reveal that.
    if (!reloadAgain && data == _currentData) return;

    _currentData = data;
    // The active star comes from the item, so it is replaced on every fill; the inactive one
    // belongs to the view.
    sprite_starActive = data->starSprite;
    if (UI_ItemView) UI_ItemView->SetSprite(data->itemSprite.get());
    Write(UI_itemName, data->itemDesc);
    Write(UI_textRank, data->itemRank);
    Write(UI_textPower, data->PowerString());
    // With itemStar 3 and five images, indices 0 to 2 get the active sprite and 3 and 4 the
    // inactive one.
    for (int i = 0; i < static_cast<int>(image_stars.size()); ++i)
        if (image_stars[i])
            image_stars[i]->SetSprite(i < data->itemStar ? sprite_starActive.get() : sprite_starDisactive.get());
    FillPriceRow(*data);
}

// Views are passed from item to item, so the labels and buttons may still be set for an item sold
// another way.
void InfinityItemInterface::FillPriceRow(InfinityItemData& data) {
    using BuyType = InfinityItemData::BuyType;
    switch (data.buyType) {
        case BuyType::COIN:
            // A money or level item may have left these sale labels on.
            Show(UI_SalePercent, false);
            Show(UI_SaleValue, false);
            Write(UI_text_buyByCoinValue, std::to_string(data.valueCoin));
            Show(UI_Button_BuyByCoin, true);
            Show(UI_Button_BuyByMoney, false);
            break;
        case BuyType::MONEY: {
            // The sale labels need both a percentage above 0 and an item not yet bought. The texts
            // are written for any sale, so 20 gives "SALE 20%" even while the label is hidden.
            const bool sale = data.valueMoney_salePercent > 0;
            Show(UI_SalePercent, sale && !data.checkBuy());
            Show(UI_SaleValue, sale && !data.checkBuy());
            if (sale) {
                Write(UI_text_saleValue, data.valueMoneySale);
                // The level case uses the same label with this child off, so it has to be switched
                // back on for a sale.
                if (UI_text_saleValue && UI_text_saleValue->transform()->childCount() > 0)
                    UI_text_saleValue->transform()->GetChild(0)->gameObject()->SetActive(true);
                Write(UI_text_salePercent, "SALE " + std::to_string(data.valueMoney_salePercent) + "%");
            }
            Show(UI_Button_BuyByCoin, false);
            Write(UI_text_buyByMoneyValue, data.valueMoney);
            Show(UI_Button_BuyByMoney, true);
            break;
        }
        case BuyType::ONPACK:
            Show(UI_SalePercent, false);
            Show(UI_SaleValue, false);
            Show(UI_text_buyByCoinValue, false);
            Show(UI_Button_BuyByCoin, false);
            // The money label serves as a notice here, with both buy buttons off.
            Show(UI_text_buyByMoneyValue, true);
            Write(UI_text_buyByMoneyValue, "INPACK ONLY");
            Show(UI_Button_BuyByMoney, false);
            break;
        case BuyType::LEVEL: {
            // The name is looked up one below the stored level: a levelUnlock of 5 asks for the
            // name of 4.
            const std::string unlock = "UNLOCK ON\nLEVEL " + BrackleDataManager::GetLevelName(data.levelUnlock - 1);
            Show(UI_SalePercent, false);
            // Once the item is owned this label goes, though the text is still written to it and
            // to the money label.
            Show(UI_SaleValue, !data.checkBuy());
            Write(UI_text_saleValue, unlock);
            if (UI_text_saleValue && UI_text_saleValue->transform()->childCount() > 0)
                UI_text_saleValue->transform()->GetChild(0)->gameObject()->SetActive(false);
            Show(UI_text_buyByCoinValue, false);
            Show(UI_Button_BuyByCoin, false);
            Show(UI_text_buyByMoneyValue, true);
            Write(UI_text_buyByMoneyValue, unlock);
            Show(UI_Button_BuyByMoney, false);
            break;
        }
    }
}

// ---- InfinityScroll

void InfinityScroll::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("shopInputData", shopInputData);
    v("itemUIPrefab", itemUIPrefab);
    v("pos_left", pos_left);
    v("pos_right", pos_right);
    v("itemDistance", itemDistance);
    v("itemOffset", itemOffset);
    v("moveTime", moveTime);
    v("easeMove", easeMove);
    v("onSelectScale", onSelectScale);
    v("onDisselectScale", onDisselectScale);
    v("UI_ButtonNext", UI_ButtonNext);
    v("UI_ButtonBack", UI_ButtonBack);
    v("UI_Text_infor", UI_Text_infor);
    v("previewContain", previewContain);
}

// The catalogue's name is part of the key, so scrolls over different catalogues keep separate
// positions. Renaming a catalogue loses its saved position.
std::string InfinityScroll::IndexKey() const {
    return std::string(kIndexKey) + (shopInputData ? shopInputData->name() : std::string());
}

void InfinityScroll::Awake() {
    if (InfinityItemInterface* prefab = itemUIPrefab.get()) {
        // The four views are made together or not at all, which is why MoveScroll tests just the
        // centred one before using the rest.
        _currentItem = engine::Instantiate(prefab, transform());
        _nextItem = engine::Instantiate(prefab, transform());
        _preItem = engine::Instantiate(prefab, transform());
        _cachedItem = engine::Instantiate(prefab, transform());
    } else {
        engine::Debug::LogError("InfinityScroll " + gameObject()->name() + ": no item view template");
    }
    // The views were just added as children; moving the buttons to the end keeps them in front
    // where they share that parent.
    if (UI_ButtonBack) UI_ButtonBack->transform()->SetAsLastSibling();
    if (UI_ButtonNext) UI_ButtonNext->transform()->SetAsLastSibling();
    // Loaded here so that the item data is in place when Start walks the list.
    if (ShopData* shop = shopInputData.get()) shop->LoadShopData();
}

void InfinityScroll::Start() {
    if (pos_left) pos_left_temp = pos_left->localPosition();
    if (pos_right) pos_right_temp = pos_right->localPosition();
    previewObjects.clear();

    ShopData* shop = shopInputData.get();
    if (shop == nullptr) {
        engine::Debug::LogError("InfinityScroll " + gameObject()->name() + ": no catalogue");
    } else {
        for (InfinityItemData& item : shop->itemDatas) {
            // Set before the prefab check, so items without a preview also know their scroll.
            item._currentScroll = this;
            engine::GameObject* prefab = item.inGameplayPrefab.get();
            if (prefab == nullptr) continue;
            engine::GameObject* copy =
                SimplePool::Spawn(prefab, engine::Vector3::zero(), engine::Quaternion::identity());
            item.inGameplayPrefab_temp = copy;
            // Previews wait switched off until RescaleAndSelect shows the one of the centred item.
            copy->SetActive(false);
            copy->transform()->SetParent(previewContain.get());
            // Scale and position are relative to the parent, so they are set after it.
            copy->transform()->SetLocalScale(engine::Vector3::one());
            copy->transform()->SetLocalPosition(engine::Vector3::zero());
            if (auto* ship = copy->GetComponent<IUpgradeable>()) ship->SetWeapon(kFullPowerWeapon);
            if (auto* supporter = copy->GetComponent<ISupporter>()) {
                // Replaces the zero position just set: a supporter starts 1000 units to the left
                // of the container before Init receives it.
                copy->transform()->SetLocalPosition({-1000.0f, 0.0f, 0.0f});
                supporter->Init(previewContain.get());
            }
            previewObjects.emplace_back(copy);
        }
        if (shop->itemDatas.empty())
            engine::Debug::LogWarning("InfinityScroll " + gameObject()->name() + ": catalogue " + shop->name() +
                                      " is empty");
    }

    canMove_ = true;
    // Stays null without a catalogue; the methods that use the list test for that. It points into
    // the catalogue itself and is not a copy.
    itemDatas = shop != nullptr ? &shop->itemDatas : nullptr;
    if (_cachedItem) _cachedItem->gameObject()->SetActive(false);
    const engine::Vector3 o = itemOffset;
    if (_currentItem) _currentItem->transform()->SetLocalPosition(o);
    // With an offset of 0 and a distance of 300, the three views stand at -300, 0 and 300.
    if (_preItem) _preItem->transform()->SetLocalPosition({o.x - itemDistance, o.y, o.z});
    if (_nextItem) _nextItem->transform()->SetLocalPosition({o.x + itemDistance, o.y, o.z});
    // The spare enters from these two points, so they take the row's height and keep their own x.
    pos_left_temp.y = o.y;
    pos_right_temp.y = o.y;

    // Runs after the layout and makes the first selection, so the event is raised once during
    // Start if the list has an item.
    if (itemDatas != nullptr) LoadCachedData();
    if (UI_ButtonNext) UI_ButtonNext->onClick.AddListener([this] { OnClickNextEvent(); });
    if (UI_ButtonBack) UI_ButtonBack->onClick.AddListener([this] { OnClickBackEvent(); });
}

void InfinityScroll::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::RightArrow)) MoveScroll(+1);
    if (engine::Input::GetKeyDown(engine::KeyCode::LeftArrow)) MoveScroll(-1);
}

void InfinityScroll::OnDestroy() {
    // Without a list the index was never loaded, and saving it would overwrite the stored position
    // with a meaningless one.
    if (itemDatas == nullptr) return;
    engine::Prefs::SetInt(IndexKey(), currentIndex_);
    engine::Prefs::Save();
}

void InfinityScroll::OnBeginDrag(engine::PointerEventData& e) { posTemp_startDrag = e.position; }

void InfinityScroll::OnDrag(engine::PointerEventData& e) {
    // Measured from where the drag began, and that point does not move. A finger held beyond
    // kDragStep therefore asks for a step at every drag event, and canMove_ lets one through per
    // slide.
    dragValue = e.position.x - posTemp_startDrag.x;
    if (dragValue > kDragStep) MoveScroll(+1);
    if (dragValue < -kDragStep) MoveScroll(-1);
}

void InfinityScroll::OnEndDrag(engine::PointerEventData& e) { dragValue = e.position.x - posTemp_startDrag.x; }

InfinityItemData* InfinityScroll::ItemAt(int index) const {
    if (itemDatas == nullptr) {
        engine::Debug::Log("whuy null");
        return nullptr;
    }
    // Out of range is an ordinary case: at index 0 the previous view asks for -1 and gets null,
    // which hides it. The pointer leads into the list and holds as long as the list is not
    // resized.
    if (index < 0 || index >= static_cast<int>(itemDatas->size())) return nullptr;
    return &(*itemDatas)[index];
}

void InfinityScroll::LoadCachedData() {
    if (itemDatas == nullptr) {
        ItemAt(0);
        return;
    }
    const int last = static_cast<int>(itemDatas->size()) - 1;
    // A saved 9 in a list of six becomes 5. For an empty list last is -1 and so is the index:
    // ItemAt then gives null and both end checks in MoveScroll stop. The upper bound is applied
    // last for that reason.
    currentIndex_ = std::min(std::max(engine::Prefs::GetInt(IndexKey(), 0), 0), last);
    FillCurrentData(false);
}

void InfinityScroll::FillCurrentData(bool reloadAgain) {
    // Before the list every lookup would fail: one "whuy null" for the whole fill.
    if (itemDatas == nullptr) {
        ItemAt(0);
        return;
    }
    // The neighbours are looked up around the current index, so a view past either end hides
    // itself.
    if (_preItem) _preItem->FillData(ItemAt(currentIndex_ - 1), reloadAgain);
    if (_currentItem) _currentItem->FillData(ItemAt(currentIndex_), reloadAgain);
    if (_nextItem) _nextItem->FillData(ItemAt(currentIndex_ + 1), reloadAgain);
    RescaleAndSelect();
}

void InfinityScroll::Reload(bool reloadAgain) {
    FillCurrentData(reloadAgain);
    // The spare may still be visible from a step; after a reload it has no place in the row.
    if (_cachedItem) _cachedItem->gameObject()->SetActive(false);
}

void InfinityScroll::LoadMaxPowerAllItems() {
    ShopData* shop = shopInputData.get();
    if (shop == nullptr) return;
    for (InfinityItemData& item : shop->itemDatas) {
        // An item needs both its prefab and the copy Start spawned; the weapon is set on the copy,
        // not on the prefab.
        if (!item.inGameplayPrefab || !item.inGameplayPrefab_temp) continue;
        if (auto* ship = item.inGameplayPrefab_temp->GetComponent<IUpgradeable>()) ship->SetWeapon(kFullPowerWeapon);
    }
}

// One tween of a step is given finishesStep, and its end frees the next step. The view passed with
// it must exist, or canMove_ would stay false.
void InfinityScroll::TweenX(InfinityItemInterface* view, float x, bool finishesStep) {
    if (view == nullptr) return;
    auto tween = engine::tween::MoveLocalX(view->transform(), x, moveTime).SetEase(easeMove);
    // Holds a checked reference instead of a bare this, as the scroll may be destroyed before the
    // tween ends.
    if (finishesStep) tween.OnComplete([self = engine::Ref<InfinityScroll>(this)] {
        if (self) self->canMove_ = true;
    });
}

// The sign is the way the views travel: negative carries them left and centres the next item, zero
// or positive carries them right and centres the previous one. Calls during a slide or at the end
// of the list are dropped.
void InfinityScroll::MoveScroll(int moveValue) {
    if (!canMove_ || itemDatas == nullptr || _currentItem == nullptr) return;
    const int size = static_cast<int>(itemDatas->size());
    const float d = itemDistance;
    if (moveValue < 0) {
        if (currentIndex_ >= size - 1) return;
        canMove_ = false;
        // With six items and index 2, the spare takes item 4 and slides in from the right to
        // become the next view. At index 4 nothing lies beyond item 5, so the spare stays off.
        if (currentIndex_ < size - 2) {
            _cachedItem->FillData(ItemAt(currentIndex_ + 2), false);
            _cachedItem->gameObject()->SetActive(true);
            _cachedItem->transform()->SetLocalPosition(pos_right_temp);
            TweenX(_cachedItem.get(), d, false);
        } else {
            _cachedItem->gameObject()->SetActive(false);
        }
        TweenX(_nextItem.get(), 0.0f, false);
        TweenX(_currentItem.get(), -d, false);
        // The previous view leaves the row at twice the distance and becomes the spare; its tween
        // is the one that ends the step.
        TweenX(_preItem.get(), -2.0f * d, true);
        // Just the references change roles; the tweens above already hold their views, so they
        // must be started first. The order of the three swaps matters, since each one moves on
        // what the one before left.
        std::swap(_cachedItem, _preItem);    // spare <- previous, previous <- spare
        std::swap(_preItem, _currentItem);   // previous <- centred, centred <- spare
        std::swap(_currentItem, _nextItem);  // centred <- next, next <- spare
        // Changed after the fills above, which count from the old index.
        ++currentIndex_;
    } else {
        if (currentIndex_ <= 0) return;
        canMove_ = false;
        // At index 1 the item that becomes centred is the first, so nothing enters from the left.
        // From index 3 the spare would take item 1.
        if (currentIndex_ == 1) {
            _cachedItem->gameObject()->SetActive(false);
        } else {
            _cachedItem->FillData(ItemAt(currentIndex_ - 2), false);
            _cachedItem->gameObject()->SetActive(true);
            _cachedItem->transform()->SetLocalPosition(pos_left_temp);
            TweenX(_cachedItem.get(), -d, false);
        }
        // Mirrors the other branch: the next view leaves on the right and becomes the spare, while
        // the previous one moves to the centre and ends the step.
        TweenX(_nextItem.get(), 2.0f * d, false);
        TweenX(_currentItem.get(), d, false);
        TweenX(_preItem.get(), 0.0f, true);
        std::swap(_cachedItem, _nextItem);   // spare <- next, next <- spare
        std::swap(_nextItem, _currentItem);  // next <- centred, centred <- spare
        std::swap(_currentItem, _preItem);   // centred <- previous, previous <- spare
        --currentIndex_;
    }
    // The selection changes as the slide starts, not when it ends.
    RescaleAndSelect();
}

void InfinityScroll::RescaleAndSelect() {
    // Equal scales mean the row has no zoom, so no scale tweens are started.
    if (onSelectScale != onDisselectScale) {
        if (IsOn(_currentItem.get()))
            engine::tween::Scale(_currentItem->transform(), onSelectScale, moveTime);
        // The spare is included because after a step it is the view on its way out and must shrink
        // with the others.
        for (InfinityItemInterface* view : {_preItem.get(), _nextItem.get(), _cachedItem.get()})
            if (IsOn(view)) engine::tween::Scale(view->transform(), onDisselectScale, moveTime);
    }
    InfinityItemData* item = ItemAt(currentIndex_);
    if (_currentItem) {
        _currentItem->SetAlpha(1.0f);
        // Forced, so that a purchase or upgrade of the centred item shows although the view
        // already holds it. A null item hides the view.
        _currentItem->FillData(item, true);
    }
    if (_preItem) _preItem->SetAlpha(0.5f);
    if (_nextItem) _nextItem->SetAlpha(0.5f);

    // Every preview goes off first, so at most one is on afterwards, whichever was shown before.
    for (const auto& preview : previewObjects)
        if (preview) preview->SetActive(false);
    // An empty list has no centred item: nothing is selected and nothing raised.
    if (item == nullptr) return;
    CurrentItemData = item;
    // Lets users of the item find the view that shows it; a later step can give that view to
    // another item.
    if (_currentItem) item->trans = _currentItem->transform();
    if (item->inGameplayPrefab_temp) {
        item->inGameplayPrefab_temp->SetActive(true);
        if (UI_Text_infor) UI_Text_infor->SetText(item->itemDesc);
    }
    auto* message = GameEvent::OnItemShopSelectEvent::Instance();
    // Filled in before each raise because the message object comes from Instance() and is not
    // built here.
    message->item = item;
    GameUtils::RaiseMessage(message);
}

// Names the objects by their present roles. A later step swaps the roles but not the names, so
// they hold until then.
void InfinityScroll::UpdateName() {
    if (_preItem) _preItem->gameObject()->SetName("pre");
    if (_currentItem) _currentItem->gameObject()->SetName("current");
    if (_nextItem) _nextItem->gameObject()->SetName("next");
    if (_cachedItem) _cachedItem->gameObject()->SetName("cache");
}

// Logs the row from left to right and the spare last; after UpdateName and some steps, the output
// shows how the views have rotated.
void InfinityScroll::DebugWay() {
    for (InfinityItemInterface* view : {_preItem.get(), _currentItem.get(), _nextItem.get(), _cachedItem.get()})
        if (view) engine::Debug::Log(view->gameObject()->name());
}
