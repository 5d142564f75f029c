/*
 * Lets the player fill ship slots in three independent ways. In the first panel a tap moves the
 * button itself between a list and a slot area, so the object hierarchy is the state and counting
 * children tells when the panel is ready. In the second the buttons stay in their list and each
 * slot refers to the one it took; CallClickButton aims at the first empty slot after each change
 * and opens the Next button when none is left. Both panels load their catalogues in Awake and
 * build buttons for owned items in Start. The slot row at the end keeps ship pointers in step with
 * its slot buttons by index.
 */
#include "frontend/select_ship_panels.h"

#include <string>

#include "core/context.h"
#include "core/game_utils.h"
#include "data/account_store.h"
#include "engine/tween/tween.h"

namespace {

void SetShown(engine::Component* c, bool on) {
    if (c != nullptr) c->gameObject()->SetActive(on);
}
// For fields that refer to an object directly; the overload above switches the object its
// component sits on.
void SetShown(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
void SetInteractable(const engine::Ref<engine::Button>& button, bool on) {
    if (button) button->SetInteractable(on);
}
// Adds a listener without replacing earlier ones, so wiring the same button twice would run its
// action twice per click.
void OnClick(const engine::Ref<engine::Button>& button, std::function<void()> fn) {
    if (button) button->onClick.AddListener(std::move(fn));
}

// The owned entries of a catalogue, in catalogue order.
std::vector<InfinityItemData*> Owned(ShopData* shop) {
    // The pointers lead into the catalogue's own itemDatas and are kept by the buttons, so that
    // container must not be reallocated while the buttons exist.
    std::vector<InfinityItemData*> owned;
    if (shop == nullptr) return owned;
    for (InfinityItemData& item : shop->itemDatas)
        if (item.checkBuy()) owned.push_back(&item);
    return owned;
}

void LoadCatalogue(const engine::AssetRef<ShopData>& shop) {
    if (shop) shop->LoadShopData();
}

// Returns null when the prefab or parent is missing or the prefab lacks the wanted component; in
// the last case the copy is destroyed so that it does not stay in the list as a dead entry.
template <class Button>
Button* MakePickButton(const engine::AssetRef<engine::GameObject>& prefab, engine::RectTransform* parent) {
    if (!prefab || parent == nullptr) return nullptr;
    engine::GameObject* copy = engine::Instantiate(prefab.get(), parent);
    auto* button = copy->GetComponent<Button>();
    if (button == nullptr) engine::Destroy(copy);
    return button;
}

}  // namespace

// ---- parts

engine::RectTransform* SelectButtonParts::UI_myRect() {
    // Looked up on first use, so the panel can ask for it without depending on whether the
    // button's Awake has run. A failed lookup is tried again on the next call.
    if (!_myRect) _myRect = gameObject()->GetComponent<engine::RectTransform>();
    return _myRect.get();
}
engine::Image* SelectButtonParts::UI_image_view() {
    if (!_image) _image = gameObject()->GetComponent<engine::Image>();
    return _image.get();
}
engine::Button* SelectButtonParts::UI_Button_Main() {
    if (!_buttonMain) _buttonMain = gameObject()->GetComponent<engine::Button>();
    return _buttonMain.get();
}
engine::Button* SelectButtonParts::UI_Button_Remove() {
    if (!_buttonRemove) {
        // The remove button is found by position: it has to be the first child of the prefab. With
        // another child placed before it, no remove button is found or the wrong one is used.
        engine::Transform* child = transform()->GetChild(0);
        if (child != nullptr) _buttonRemove = child->gameObject()->GetComponent<engine::Button>();
    }
    return _buttonRemove.get();
}

// ---- first panel

void SelectButtonUI::Awake() {
    if (engine::Button* main = UI_Button_Main()) main->onClick.AddListener([this] { OnMainClickEvent(); });
    if (engine::Button* remove = UI_Button_Remove()) {
        remove->onClick.AddListener([this] { OnRemoveClickEvent(); });
        // A new button starts in the list, where there is nothing to remove.
        SetShown(remove, false);
    }
    isOnTarget = false;
}

void SelectButtonUI::OnMainClickEvent() {
    if (!_manager) return;
    // Three cases: an item that is missing or not owned goes to the buy handler, a placed one
    // returns to its list, and a listed one moves only if its slot area has room. With a maximum
    // of 3, a tap works at 2 children and does nothing at 3.
    if (data == nullptr || !data->checkBuy()) {
        _manager->OnBuyClickEvent(this);
    } else if (isOnTarget) {
        _manager->AddToSelect(this);
    } else if (toTrans && toTrans->childCount() < maxItemOnTarget) {
        _manager->AddToTarget(this);
    }
}

void SelectButtonUI::OnRemoveClickEvent() {
    if (_manager) _manager->AddToSelect(this);
}

// Keeps the remove button and isOnTarget in step; the next main click uses the flag to decide the
// direction of the move.
void SelectButtonUI::ActiveOnTargetMode(bool on) {
    SetShown(UI_Button_Remove(), on);
    isOnTarget = on;
}

void SelectSceneManager::Awake() {
    // Has to happen before Start, which asks the catalogues for their owned items.
    LoadCatalogue(shopShip);
    LoadCatalogue(shopMiniShip);
}

void SelectSceneManager::Start() {
    // Nothing is normally placed yet, so this usually disables Next; AddToTarget enables it later.
    SetInteractable(UI_Button_Next, isReady());
    MakeButtons(shopShip.get(), UI_Content_ShipToSelect.get(), UI_Content_ShipSelectTarget.get(), max_shipSelect);
    MakeButtons(shopMiniShip.get(), UI_Content_MiniShipToSelect.get(), UI_Content_MiniShipTarget.get(),
                max_miniShipSelect);
    OnClick(UI_Button_Next, [this] { OnButtonReadyClick(); });
    OnClick(UI_Button_Back, [this] { OnButtonBackClick(); });
}

void SelectSceneManager::MakeButtons(ShopData* shop, engine::RectTransform* list, engine::RectTransform* slots,
                                     int max) {
    for (InfinityItemData* item : Owned(shop)) {
        auto* button = MakePickButton<SelectButtonUI>(ButtonGame_Prefab, list);
        // Every item uses the same prefab and parent, so if one button cannot be made the rest
        // would fail too.
        if (button == nullptr) return;
        button->data = item;
        if (engine::Image* image = button->UI_image_view()) {
            image->SetSprite(item->miniSprite.get());
            // A random, fully opaque tint, with red and green kept in the upper half of their
            // range and blue anywhere in it.
            image->SetColor(engine::Color(engine::Random::Range(0.5f, 1.0f), engine::Random::Range(0.5f, 1.0f),
                                          engine::Random::Range(0.0f, 1.0f), 1.0f));
        }
        // Both homes are stored on the button, so AddToTarget and AddToSelect need not know
        // whether it is a ship or a mini ship.
        button->fromTrans = list;
        button->toTrans = slots;
        button->_manager = this;
        button->maxItemOnTarget = max;
        // One size serves both lists, and the last button made sets it. AddToSelect uses it to
        // undo resizing.
        if (engine::RectTransform* rect = button->UI_myRect()) cachedSize = rect->sizeDelta();
    }
}

// Counts the children of both areas together; a missing area counts as 0. With limits of 1 and 2
// it needs 3 placed. OnMainClickEvent caps each area on its own, so reaching the total means both
// are full. Any child counts, so the areas must hold nothing but placed buttons.
bool SelectSceneManager::isReady() const {
    const int placed = (UI_Content_MiniShipTarget ? UI_Content_MiniShipTarget->childCount() : 0) +
                       (UI_Content_ShipSelectTarget ? UI_Content_ShipSelectTarget->childCount() : 0);
    return placed >= max_shipSelect + max_miniShipSelect;
}

void SelectSceneManager::AddToTarget(SelectButtonUI* button) {
    button->transform()->SetParent(button->toTrans.get(), false);
    button->ActiveOnTargetMode(true);
    // Asked after the move, because isReady counts the children as they are now.
    if (isReady()) SetInteractable(UI_Button_Next, true);
}

void SelectSceneManager::AddToSelect(SelectButtonUI* button) {
    button->transform()->SetParent(button->fromTrans.get(), true);
    button->ActiveOnTargetMode(false);
    // Restores the list size after the move, in case the slot area gave the button another one.
    if (engine::RectTransform* rect = button->UI_myRect()) rect->SetSizeDelta(cachedSize);
    // Taking a button out can only make the panel unready, so Next is turned off here and never
    // on.
    if (UI_Button_Next && UI_Button_Next->interactable() && !isReady()) UI_Button_Next->SetInteractable(false);
}

void SelectSceneManager::OnBuyClickEvent(SelectButtonUI*) { engine::Debug::Log("Buy this item"); }

void SelectSceneManager::OnGoShopClickEvent(int shopTab) {
    // Stored before the scene change, so the tab is already set when the shop scene loads.
    DataManager::SetCache_BuyTab(shopTab);
    Context::LoadLevelAsyn(GameUtils::SceneName::SHOP_SCENE, true, false);
}

void SelectSceneManager::OnButtonReadyClick() {
    // The picks are read from the hierarchy, ships first and in slot order, since no separate list
    // of them is kept.
    for (engine::RectTransform* area : {UI_Content_ShipSelectTarget.get(), UI_Content_MiniShipTarget.get()}) {
        if (area == nullptr) continue;
        for (int i = 0; i < area->childCount(); ++i) {
            auto* button = area->GetChild(i)->gameObject()->GetComponent<SelectButtonUI>();
            if (button != nullptr && button->data != nullptr) engine::Debug::Log(std::to_string(button->data->ID));
        }
    }
    Context::LoadLevelAsyn(GameUtils::SceneName::PLAY_SCENE, true, true);
}

void SelectSceneManager::OnButtonBackClick() { gameObject()->SetActive(false); }

void SelectSceneManager::VisitFields(engine::FieldVisitor& v) {
    BaseSubPanel::VisitFields(v);
    v("shopShip", shopShip);
    v("shopMiniShip", shopMiniShip);
    v("ButtonGame_Prefab", ButtonGame_Prefab);
    v("max_shipSelect", max_shipSelect);
    v("max_miniShipSelect", max_miniShipSelect);
    v("UI_Content_ShipToSelect", UI_Content_ShipToSelect);
    v("UI_Content_MiniShipToSelect", UI_Content_MiniShipToSelect);
    v("UI_Content_MiniShipTarget", UI_Content_MiniShipTarget);
    v("UI_Content_ShipSelectTarget", UI_Content_ShipSelectTarget);
    v("UI_Button_Back", UI_Button_Back);
    v("UI_Button_Next", UI_Button_Next);
    v("UI_Button_BuyShip", UI_Button_BuyShip);
    v("UI_Button_BuyMiniShip", UI_Button_BuyMiniShip);
}

void SelectSceneManager::DeclareMethods(engine::MethodRegistrar<SelectSceneManager>& m) {
    m("OnGoShopClickEvent", &SelectSceneManager::OnGoShopClickEvent);
    m("OnButtonReadyClick", &SelectSceneManager::OnButtonReadyClick);
    m("OnButtonBackClick", &SelectSceneManager::OnButtonBackClick);
}

// ---- second panel

void SelectButtonUIV2::Awake() {
    // Only the main click is wired: in this panel removing belongs to the slot, not to the list
    // button.
    if (engine::Button* main = UI_Button_Main()) main->onClick.AddListener([this] { OnMainClickEvent(); });
}

void SelectButtonUIV2::OnMainClickEvent() {
    if (!_manager) return;
    TargetButtonUIV2* target = _manager->CurrentTarget();
    // A tap counts only while a slot of the same type is waiting and this button is not placed
    // yet. With a SHIP slot waiting, a tap on a SUPPORT button is ignored.
    if (target != nullptr && target->ButtonType == ButtonType && !isOnTarget) _manager->OnBuyClickEvent(this);
}

// The button stays in its list when picked and is only ticked. Needs `data` set first, or the
// power text is not refreshed.
void SelectButtonUIV2::ActiveOnTargetMode(bool on) {
    if (UI_Text_Power && data != nullptr) UI_Text_Power->SetText(data->PowerString());
    SetShown(Object_Tick, on);
    isOnTarget = on;
}

// A placed button never shows this mark, even when its type is wanted. It reads isOnTarget, so
// ActiveOnTargetMode has to run first.
void SelectButtonUIV2::set2L(bool on) { SetShown(Object_2L, on && !isOnTarget); }

void SelectButtonUIV2::VisitFields(engine::FieldVisitor& v) {
    SelectButtonParts::VisitFields(v);
    v("ButtonType", ButtonType);
    v("Object_Tick", Object_Tick);
    v("Object_2L", Object_2L);
    v("UI_Text_Power", UI_Text_Power);
}

void TargetButtonUIV2::Awake() {
    if (engine::Button* main = UI_Button_Main()) main->onClick.AddListener([this] { OnButtonClickHandler(); });
    if (engine::Button* remove = UI_Button_Remove())
        remove->onClick.AddListener([this] { OnButtonClearClickHandler(); });
    engine::Debug::Log(gameObject()->name() + "+++++++++++");
    setHighLight(false);
    // No button is assigned yet, so this puts the slot into its empty look.
    Reload();
}

void TargetButtonUIV2::setHighLight(bool on) { SetShown(highLightObject, on); }

// Keeps a reference to the list button itself rather than a copy of its data, so that clearing the
// slot can untick that button.
void TargetButtonUIV2::SetData(SelectButtonUIV2* button) {
    _mySelectData = button;
    Reload();
}

void TargetButtonUIV2::Reload() {
    engine::Image* image = UI_image_view();
    // An empty slot shows the default picture and hides both the remove button and the power
    // display.
    if (!_mySelectData) {
        if (image != nullptr) image->SetSprite(defaultPicture.get());
        SetShown(UI_Button_Remove(), false);
        SetShown(powerObject, false);
        engine::Debug::Log(gameObject()->name() + " no data_______");
        return;
    }
    // The picture is taken from the list button's image, so slot and list show the same sprite.
    engine::Image* picked = _mySelectData->UI_image_view();
    if (image != nullptr) image->SetSprite(picked != nullptr ? picked->sprite() : nullptr);
    SetShown(UI_Button_Remove(), true);
    SetShown(powerObject, true);
    if (UI_Text_Power && _mySelectData->data != nullptr) UI_Text_Power->SetText(_mySelectData->data->PowerString());
    setHighLight(false);
    engine::Debug::Log(gameObject()->name() + " fill data__________");
}

void TargetButtonUIV2::OnButtonClickHandler() {
    // Tapping a filled slot empties it; tapping an empty one does nothing, as the panel chooses
    // which slot is next.
    if (_mySelectData) OnButtonClearClickHandler();
}

void TargetButtonUIV2::OnButtonClearClickHandler() {
    if (!_mySelectData) return;
    // The panel is reached through its static Instance. Without one the slot still clears itself,
    // but no next slot is chosen.
    SelectSceneManagerV2* panel = SelectSceneManagerV2::Instance.get();
    if (panel != nullptr) panel->SetCurrentTarget(nullptr);
    // Must come before the reference is dropped, or the list button would keep its tick and could
    // not be picked again.
    _mySelectData->ActiveOnTargetMode(false);
    _mySelectData = nullptr;
    Reload();
    // Comes last so that the panel sees this slot as empty. With three filled slots, clearing the
    // second makes it the current target again and disables Next.
    if (panel != nullptr) panel->CallClickButton();
}

void TargetButtonUIV2::VisitFields(engine::FieldVisitor& v) {
    SelectButtonParts::VisitFields(v);
    v("ButtonType", ButtonType);
    v("defaultPicture", defaultPicture);
    v("highLightObject", highLightObject);
    v("powerObject", powerObject);
    v("UI_Text_Power", UI_Text_Power);
}

void SelectSceneManagerV2::SetCurrentTarget(TargetButtonUIV2* target) {
    // The old highlight goes off before the new one comes on, so setting the same slot again
    // leaves it lit. Null just drops the highlight.
    if (_currentTarget) _currentTarget->setHighLight(false);
    _currentTarget = target;
    if (_currentTarget) _currentTarget->setHighLight(true);
}

void SelectSceneManagerV2::Awake() {
    Instance = this;
    LoadCatalogue(shopShip);
    LoadCatalogue(shopMiniShip);
    ActivePanelEffect(false, false);
    SetInteractable(UI_Button_Next, false);
    // Tab 0 is opened for ships and tab 1 for mini ships.
    OnClick(UI_Button_BuyShip, [this] { OnGoShopClickEvent(0); });
    OnClick(UI_Button_BuyMiniShip, [this] { OnGoShopClickEvent(1); });
}

void SelectSceneManagerV2::Start() {
    SetInteractable(UI_Button_Next, false);
    buttonsSelect4Ship.clear();
    buttonsSelect4Support.clear();
    MakeButtons(shopShip.get(), UI_Content_ShipToSelect.get(), SelectType::SHIP, buttonsSelect4Ship);
    MakeButtons(shopMiniShip.get(), UI_Content_MiniShipToSelect.get(), SelectType::SUPPORT, buttonsSelect4Support);
    OnClick(UI_Button_Next, [this] { OnButtonReadyClick(); });
    // Runs after both lists are built, because it marks the buttons of the type wanted by the
    // first empty slot.
    CallClickButton();
}

void SelectSceneManagerV2::MakeButtons(ShopData* shop, engine::RectTransform* list, SelectType type,
                                       std::vector<engine::Ref<SelectButtonUIV2>>& into) {
    for (InfinityItemData* item : Owned(shop)) {
        auto* button = MakePickButton<SelectButtonUIV2>(ButtonGame_Prefab, list);
        if (button == nullptr) return;
        button->ButtonType = type;
        button->data = item;
        if (engine::Image* image = button->UI_image_view()) image->SetSprite(item->miniSprite.get());
        button->_manager = this;
        // Comes after `data` is set, since it writes the power text from it.
        button->ActiveOnTargetMode(false);
        button->set2L(false);
        if (engine::RectTransform* rect = button->UI_myRect()) cachedSize = rect->sizeDelta();
        into.emplace_back(button);
    }
}

void SelectSceneManagerV2::CallClickButton() {
    // Without any slots there is nothing to fill, so this returns and Next stays disabled.
    if (targetButtons.empty()) return;
    for (const auto& target : targetButtons) {
        // The first empty slot in list order wins. For SHIP, SUPPORT, SUPPORT with the first
        // filled, the second becomes the target, the support buttons are marked and Next is off;
        // once all three are filled, the loop ends and the code below enables Next.
        if (!target || target->_mySelectData) continue;
        SetCurrentTarget(target.get());
        engine::Debug::Log("<color=red>" + target->gameObject()->name() + "</color>");
        ActivePanelEffect(target->ButtonType == SelectType::SHIP, target->ButtonType == SelectType::SUPPORT);
        SetInteractable(UI_Button_Next, false);
        return;
    }
    engine::Debug::Log("Done");
    ActivePanelEffect(false, false);
    SetInteractable(UI_Button_Next, true);
    SetCurrentTarget(nullptr);
}

void SelectSceneManagerV2::ActivePanelEffect(bool effectShip, bool effectSupport) {
    // Each button decides for itself whether to show the mark, as set2L leaves out those already
    // placed.
    for (const auto& button : buttonsSelect4Ship)
        if (button) button->set2L(effectShip);
    for (const auto& button : buttonsSelect4Support)
        if (button) button->set2L(effectSupport);
}

void SelectSceneManagerV2::OnBuyClickEvent(SelectButtonUIV2* button) {
    engine::Debug::Log("Buy this item");
    if (TargetButtonUIV2* target = CurrentTarget()) {
        // The types already match: SelectButtonUIV2::OnMainClickEvent compares them before calling
        // this.
        target->SetData(button);
        target->setHighLight(false);
    }
    // Must come before CallClickButton, whose marking pass would otherwise still treat this button
    // as free.
    button->ActiveOnTargetMode(true);
    CallClickButton();
}

void SelectSceneManagerV2::OnGoShopClickEvent(int shopTab) {
    DataManager::SetCache_BuyTab(shopTab);
    Context::LoadLevelAsyn(GameUtils::SceneName::SHOP_SCENE, true, false);
}

void SelectSceneManagerV2::OnButtonReadyClick() {
    Context::LoadLevelAsyn(GameUtils::SceneName::PLAY_SCENE, true, true);
}

void SelectSceneManagerV2::OnButtonBackClick() { gameObject()->SetActive(false); }

// Only ticks the button; a slot is filled through OnBuyClickEvent.
void SelectSceneManagerV2::AddToTarget(SelectButtonUIV2* button) { button->ActiveOnTargetMode(true); }

void SelectSceneManagerV2::HighLight(engine::Image* image, bool on) {
    if (image == nullptr) return;
    if (on) {
        engine::tween::Fade(image, 0.0f, 0.2f).SetLoops(-1, engine::tween::LoopType::Yoyo);
    } else {
        // The looping fade has to be stopped before the colour is set, or it would go on changing
        // the alpha. White also restores full opacity.
        engine::tween::Kill(image);
        image->SetColor(engine::Color::white());
    }
}

void SelectSceneManagerV2::VisitFields(engine::FieldVisitor& v) {
    BaseSubPanel::VisitFields(v);
    v("shopShip", shopShip);
    v("shopMiniShip", shopMiniShip);
    v("ButtonGame_Prefab", ButtonGame_Prefab);
    v("targetButtons", targetButtons);
    v("max_shipSelect", max_shipSelect);
    v("max_miniShipSelect", max_miniShipSelect);
    v("UI_Content_ShipToSelect", UI_Content_ShipToSelect);
    v("UI_Content_MiniShipToSelect", UI_Content_MiniShipToSelect);
    v("UI_Button_Back", UI_Button_Back);
    v("UI_Button_Next", UI_Button_Next);
    v("UI_Button_BuyShip", UI_Button_BuyShip);
    v("UI_Button_BuyMiniShip", UI_Button_BuyMiniShip);
}

void SelectSceneManagerV2::DeclareMethods(engine::MethodRegistrar<SelectSceneManagerV2>& m) {
    m("OnGoShopClickEvent", &SelectSceneManagerV2::OnGoShopClickEvent);
    m("OnButtonReadyClick", &SelectSceneManagerV2::OnButtonReadyClick);
    m("OnButtonBackClick", &SelectSceneManagerV2::OnButtonBackClick);
}

// ---- slot row

void SelectTargetButton::Awake() {
    // A button assigned beforehand is left as it is; the listener is added only to one found here
    // as the first child.
    if (!UI_Button_Remove) {
        engine::Transform* child = transform()->GetChild(0);
        engine::Button* button = child != nullptr ? child->gameObject()->GetComponent<engine::Button>() : nullptr;
        if (button == nullptr) {
            engine::Debug::LogError(gameObject()->name() + "Have no UI_BUtton_Remove");
        } else {
            UI_Button_Remove = button;
            button->onClick.AddListener([this] { OnClickRemoveAction(); });
        }
    }
    if (!Papa_panel) {
        engine::Transform* parent = transform()->parent();
        // Works only if the panel component sits on the direct parent of the slot.
        if (parent != nullptr) Papa_panel = parent->gameObject()->GetComponent<SelectTargetPanel>();
    }
    if (!UI_image_view) UI_image_view = gameObject()->GetComponent<engine::Image>();
}

void SelectTargetButton::SetData() { SetShown(UI_Button_Remove.get(), true); }

void SelectTargetButton::ClearData() {
    if (UI_image_view) UI_image_view->SetSprite(nullptr);
    SetShown(UI_Button_Remove.get(), false);
}

void SelectTargetButton::OnClickRemoveAction() {
    // The slot does not clear itself: the panel does it by index, so the stored ship and the
    // slot's look go together.
    if (Papa_panel) Papa_panel->RemoveAt(index);
}

void SelectTargetButton::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("index", index);
    v("UI_image_view", UI_image_view);
    v("UI_Button_Remove", UI_Button_Remove);
    v("Papa_panel", Papa_panel);
}

void SelectTargetPanel::Start() {
    index = 0;
    // Same length as ButtonTargets, so an index checked against one is valid for the other. Null
    // marks a slot without a ship.
    shipTargets.assign(ButtonTargets.size(), nullptr);
    for (std::size_t i = 0; i < ButtonTargets.size(); ++i) {
        SelectTargetButton* button = ButtonTargets[i].get();
        if (button == nullptr) continue;
        engine::Debug::Log(button->gameObject()->name() + " is " + std::to_string(i));
        // Gives each slot the position it later passes to RemoveAt.
        button->index = static_cast<int>(i);
        button->ClearData();
    }
}

void SelectTargetPanel::Add(const Ship* ship) {
    // A ship that no longer fits is ignored: with 3 slots, indices 0 to 2 are filled and a fourth
    // Add does nothing. The same test covers calls made before Start, when shipTargets may still
    // be empty.
    if (index >= static_cast<int>(shipTargets.size())) return;
    // Only the pointer is stored, so the ship has to outlive its place in the row.
    shipTargets[index] = ship;
    if (SelectTargetButton* button = ButtonTargets[index].get()) {
        button->SetData();
        button->gameObject()->SetActive(true);
    }
    ++index;
}

void SelectTargetPanel::Remove(const Ship* ship) {
    for (std::size_t i = 0; i < shipTargets.size(); ++i) {
        // Compares pointers, not contents, and clears only the first match.
        if (shipTargets[i] == ship) {
            RemoveAt(static_cast<int>(i));
            return;
        }
    }
}

void SelectTargetPanel::RemoveAt(int i) {
    if (i < 0 || i >= static_cast<int>(shipTargets.size())) return;
    // The other ships keep their places, so the indices held by the slot buttons stay right.
    shipTargets[i] = nullptr;
    if (SelectTargetButton* button = ButtonTargets[i].get()) button->ClearData();
}
