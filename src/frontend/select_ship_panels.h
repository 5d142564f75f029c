#pragma once
// The pre-battle ship pick panels: the player picks three owned ships and one owned supporter
// and starts the battle; buttons lead to the shop's ship or supporter tab. The picks are not
// handed on: the ready button only loads "Level".
//
// - SelectSceneManager moves pick buttons between list areas and slot areas: into a slot
//   without keeping the world position (the slot area's layout places it), back keeping it.
// - SelectSceneManagerV2 fills a fixed row of target slots one after another; the first empty
//   target is the current one and highlighted, only the list that can fill it shows its marks,
//   and a click counts only for a button of the current target's type.
// - SelectTargetPanel is a row of ship slots with remove buttons, filled by a rising counter
//   (a slot emptied later is not filled again).
//
// Pick buttons are made once per panel, at its first frame, for the owned items in catalogue
// order; switching the panel off and on keeps them where they are.
#include <string>
#include <vector>

#include "core/base_scene.h"
#include "data/ship_catalogue.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"

// The parts every pick and slot button takes from itself on first use and then keeps: its own
// rect transform, image and button, and the button of its first child (the remove button).
class SelectButtonParts : public engine::Behaviour {
    ENGINE_BEHAVIOUR(SelectButtonParts, engine::Behaviour)
public:
    engine::RectTransform* UI_myRect();
    void SetUI_myRect(engine::RectTransform* rect) { _myRect = rect; }
    engine::Image* UI_image_view();
    void SetUI_image_view(engine::Image* image) { _image = image; }
    engine::Button* UI_Button_Main();
    void SetUI_Button_Main(engine::Button* button) { _buttonMain = button; }
    engine::Button* UI_Button_Remove();

    engine::Ref<engine::RectTransform> _myRect;
    engine::Ref<engine::Image> _image;
    engine::Ref<engine::Button> _buttonRemove;
    engine::Ref<engine::Button> _buttonMain;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("_myRect", _myRect);
        v("_image", _image);
        v("_buttonRemove", _buttonRemove);
        v("_buttonMain", _buttonMain);
    }
};

class SelectSceneManager;
class SelectSceneManagerV2;

// A pick button of the first panel.
class SelectButtonUI : public SelectButtonParts {
    ENGINE_BEHAVIOUR(SelectButtonUI, SelectButtonParts)
public:
    bool isOnTarget = false;
    InfinityItemData* data = nullptr;  // an entry of the panel's catalogue asset
    engine::Ref<SelectSceneManager> _manager;
    engine::Ref<engine::RectTransform> fromTrans;  // its list area
    engine::Ref<engine::RectTransform> toTrans;    // its slot area
    int maxItemOnTarget = 0;
    int index = 0;

    void OnMainClickEvent();
    void OnRemoveClickEvent();
    void ActiveOnTargetMode(bool on);

    void Awake() override;
};

class SelectSceneManager : public BaseSubPanel {
    ENGINE_BEHAVIOUR(SelectSceneManager, BaseSubPanel)
public:
    engine::AssetRef<ShopData> shopShip;
    engine::AssetRef<ShopData> shopMiniShip;
    engine::AssetRef<engine::GameObject> ButtonGame_Prefab;  // a SelectButtonUI template
    int max_shipSelect = 3;
    int max_miniShipSelect = 1;
    engine::Ref<engine::RectTransform> UI_Content_ShipToSelect;
    engine::Ref<engine::RectTransform> UI_Content_MiniShipToSelect;
    engine::Ref<engine::RectTransform> UI_Content_MiniShipTarget;
    engine::Ref<engine::RectTransform> UI_Content_ShipSelectTarget;
    engine::Ref<engine::Button> UI_Button_Back;
    engine::Ref<engine::Button> UI_Button_Next;  // ready
    engine::Ref<engine::Button> UI_Button_BuyShip;
    engine::Ref<engine::Button> UI_Button_BuyMiniShip;
    engine::Ref<SelectButtonUI> _temp;
    InfinityItemData* _tempItemData = nullptr;
    engine::Vector2 cachedSize;

    void AddToTarget(SelectButtonUI* button);
    void AddToSelect(SelectButtonUI* button);
    // Both slot areas together hold at least max_shipSelect + max_miniShipSelect buttons.
    bool isReady() const;
    void OnBuyClickEvent(SelectButtonUI* button);
    // Remembers the shop tab (0 ships, 1 supporters) and loads "Shop" without the loading scene.
    void OnGoShopClickEvent(int shopTab);
    void OnButtonReadyClick();
    void OnButtonBackClick();
    bool OnPressEscape() override { return true; }

    void Awake() override;
    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<SelectSceneManager>& m);

private:
    void MakeButtons(ShopData* shop, engine::RectTransform* list, engine::RectTransform* slots, int max);
};

enum class SelectType : int { SHIP = 0, SUPPORT = 1 };
template <>
struct engine::EnumText<SelectType> {
    static constexpr engine::EnumEntry<SelectType> entries[] = {{SelectType::SHIP, "SHIP"},
                                                                {SelectType::SUPPORT, "SUPPORT"}};
};

// A pick button of the second panel.
class SelectButtonUIV2 : public SelectButtonParts {
    ENGINE_BEHAVIOUR(SelectButtonUIV2, SelectButtonParts)
public:
    SelectType ButtonType = SelectType::SHIP;
    bool isOnTarget = false;  // placed in a target
    InfinityItemData* data = nullptr;
    engine::Ref<SelectSceneManagerV2> _manager;
    engine::Ref<engine::GameObject> Object_Tick;  // shown while placed
    engine::Ref<engine::GameObject> Object_2L;    // the highlight mark
    engine::Ref<engine::Text> UI_Text_Power;

    void OnMainClickEvent();
    void ActiveOnTargetMode(bool on);
    // The highlight mark shows when on and not placed.
    void set2L(bool on);

    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// A target slot of the second panel.
class TargetButtonUIV2 : public SelectButtonParts {
    ENGINE_BEHAVIOUR(TargetButtonUIV2, SelectButtonParts)
public:
    SelectType ButtonType = SelectType::SHIP;
    engine::SpriteRef defaultPicture;  // the empty slot
    engine::Ref<SelectButtonUIV2> _mySelectData;
    engine::Ref<engine::GameObject> highLightObject;
    engine::Ref<engine::GameObject> powerObject;
    engine::Ref<engine::Text> UI_Text_Power;

    void setHighLight(bool on);
    void SetData(SelectButtonUIV2* button);
    void Reload();
    // A filled slot empties as by its remove button; an empty one ignores the click.
    void OnButtonClickHandler();
    // Empties the slot and moves the panel on to the first empty target. An empty slot (the
    // remove button is hidden then) has nothing to give back and ignores the click.
    void OnButtonClearClickHandler();

    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class SelectSceneManagerV2 : public BaseSubPanel {
    ENGINE_BEHAVIOUR(SelectSceneManagerV2, BaseSubPanel)
public:
    using SelectType = ::SelectType;

    std::vector<engine::Ref<SelectButtonUIV2>> buttonsSelect4Ship;
    std::vector<engine::Ref<SelectButtonUIV2>> buttonsSelect4Support;
    static inline engine::Ref<SelectSceneManagerV2> Instance;
    engine::Ref<TargetButtonUIV2> _currentTarget;
    engine::AssetRef<ShopData> shopShip;
    engine::AssetRef<ShopData> shopMiniShip;
    engine::AssetRef<engine::GameObject> ButtonGame_Prefab;  // a SelectButtonUIV2 template
    std::vector<engine::Ref<TargetButtonUIV2>> targetButtons;  // in fill order
    int max_shipSelect = 3;
    int max_miniShipSelect = 1;
    engine::Ref<engine::RectTransform> UI_Content_ShipToSelect;
    engine::Ref<engine::RectTransform> UI_Content_MiniShipToSelect;
    engine::Ref<engine::Button> UI_Button_Back;
    engine::Ref<engine::Button> UI_Button_Next;
    engine::Ref<engine::Button> UI_Button_BuyShip;
    engine::Ref<engine::Button> UI_Button_BuyMiniShip;
    engine::Ref<SelectButtonUIV2> _temp;
    InfinityItemData* _tempItemData = nullptr;
    engine::Vector2 cachedSize;

    TargetButtonUIV2* CurrentTarget() const { return _currentTarget.get(); }
    // Switches the old target's highlight off and the new one's on.
    void SetCurrentTarget(TargetButtonUIV2* target);

    // Makes the first empty target current, or, with every target filled, logs "Done" and
    // makes the ready button interactable.
    void CallClickButton();
    void ActivePanelEffect(bool effectShip, bool effectSupport);
    // Places the button in the current target and moves on.
    void OnBuyClickEvent(SelectButtonUIV2* button);
    void OnGoShopClickEvent(int shopTab);
    void OnButtonReadyClick();
    void OnButtonBackClick();
    bool isReady() const { return false; }
    void AddToTarget(SelectButtonUIV2* button);
    void SetTargetButton(TargetButtonUIV2*) {}
    // On: the image's alpha goes to 0 over 0.2 s and back, without end; off: its tweens stop
    // and it turns white.
    static void HighLight(engine::Image* image, bool on);
    bool OnPressEscape() override { return true; }

    void Awake() override;
    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<SelectSceneManagerV2>& m);

private:
    void MakeButtons(ShopData* shop, engine::RectTransform* list, SelectType type,
                     std::vector<engine::Ref<SelectButtonUIV2>>& into);
};

class SelectTargetPanel;

// A slot of the slot row.
class SelectTargetButton : public engine::Behaviour {
    ENGINE_BEHAVIOUR(SelectTargetButton, engine::Behaviour)
public:
    int index = 0;
    engine::Ref<engine::Image> UI_image_view;
    engine::Ref<engine::Button> UI_Button_Remove;
    engine::Ref<SelectTargetPanel> Papa_panel;

    // Shows the remove button; the picture stays.
    void SetData();
    // No picture, remove button hidden.
    void ClearData();
    void OnClickRemoveAction();

    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class SelectTargetPanel : public engine::Behaviour {
    ENGINE_BEHAVIOUR(SelectTargetPanel, engine::Behaviour)
public:
    std::vector<engine::Ref<engine::Image>> targetsImage;  // not read
    std::vector<engine::Ref<SelectTargetButton>> ButtonTargets;
    std::vector<const Ship*> shipTargets;  // one per slot, compared by identity
    int index = 0;                         // the next slot to fill

    void Add(const Ship* ship);
    void Remove(const Ship* ship);
    void RemoveAt(int i);

    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("targetsImage", targetsImage);
        v("ButtonTargets", ButtonTargets);
    }
};
