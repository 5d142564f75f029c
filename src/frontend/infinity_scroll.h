#pragma once
// The shop's carousel over one catalogue, and one item view of it.
//
// `InfinityScroll` shows the centred item between its two neighbours and steps one item at a
// time (Next button, right arrow or a drag to the right: toward the start of the list; Back
// button, left arrow or a drag to the left: toward the end). Four recycled views serve any
// list length: previous, centred, next and a spare that slides in from the edge during a
// step, their roles rotating with every step. A step requested while one runs is dropped.
// It keeps a switched-off preview copy of every item's in-game object under
// `previewContain` and shows only the centred item's. Every fill ends by raising
// GameEvent::OnItemShopSelectEvent with the centred item; the centred index is remembered
// under "IScroll" + the catalogue asset's name when the carousel is destroyed.
//
// The list is taken in Start, so nothing may fill a carousel before its first frame (the
// shop scene's controller runs after it).
#include <string>
#include <vector>

#include "core/messages.h"
#include "data/ship_catalogue.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

// One item of a catalogue: picture, name, rank, power, stars and its price row. Every
// element but the stars and the three main texts is optional.
class InfinityItemInterface : public engine::Behaviour {
    ENGINE_BEHAVIOUR(InfinityItemInterface, engine::Behaviour)
public:
    std::vector<engine::Ref<engine::Image>> image_stars;
    engine::SpriteRef sprite_starActive;
    engine::SpriteRef sprite_starDisactive;
    engine::Ref<engine::Image> UI_ItemView;
    engine::Ref<engine::Text> UI_itemName;
    engine::Ref<engine::Text> UI_textRank;
    engine::Ref<engine::Text> UI_textPower;
    engine::Ref<engine::Text> UI_text_buyByCoinValue;
    engine::Ref<engine::Text> UI_text_buyByMoneyValue;
    engine::Ref<engine::Text> UI_text_saleValue;
    engine::Ref<engine::Text> UI_text_salePercent;
    engine::Ref<engine::GameObject> UI_SaleValue;
    engine::Ref<engine::GameObject> UI_SalePercent;
    engine::Ref<engine::GameObject> UI_Button_BuyByCoin;
    engine::Ref<engine::GameObject> UI_Button_BuyByMoney;

    void Awake() override;
    // Shows `data`, or hides the view for none. Unless `reloadAgain`, an item already shown
    // is not drawn again.
    void FillData(InfinityItemData* data, bool reloadAgain);
    // The root image's alpha.
    void SetAlpha(float a);
    InfinityItemData* currentData() const { return _currentData; }

    void VisitFields(engine::FieldVisitor& v) override;

private:
    void FillPriceRow(InfinityItemData& data);

    InfinityItemData* _currentData = nullptr;
    engine::Ref<engine::Image> myImage;
};

class InfinityScroll : public engine::Behaviour,
                       public engine::IBeginDragHandler,
                       public engine::IEndDragHandler,
                       public engine::IDragHandler {
    ENGINE_BEHAVIOUR(InfinityScroll, engine::Behaviour)
    ENGINE_EXECUTION_ORDER(InfinityScroll, -100)
public:
    static constexpr std::string_view kIndexKey = "IScroll";
    // Pixels a drag must pass (strictly) from its start to step.
    static constexpr float kDragStep = 10.0f;
    static constexpr int kFullPowerWeapon = 19;

    // The centred item of the carousel filled last (all carousels share it).
    static inline InfinityItemData* CurrentItemData = nullptr;

    engine::AssetRef<ShopData> shopInputData;
    engine::AssetRef<InfinityItemInterface> itemUIPrefab;
    engine::Ref<engine::RectTransform> pos_left;
    engine::Ref<engine::RectTransform> pos_right;
    float itemDistance = 100.0f;
    engine::Vector3 itemOffset;
    float moveTime = 0.2f;  // s
    engine::tween::Ease easeMove = engine::tween::Ease::OutQuad;
    float onSelectScale = 1.0f;
    float onDisselectScale = 1.0f;
    engine::Ref<engine::Button> UI_ButtonNext;
    engine::Ref<engine::Button> UI_ButtonBack;
    engine::Ref<engine::Text> UI_Text_infor;
    engine::Ref<engine::Transform> previewContain;
    std::vector<engine::Ref<engine::GameObject>> previewObjects;
    engine::Vector2 posTemp_startDrag;
    float dragValue = 0.0f;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;

    // Restores the remembered index (clamped into the list) and fills the views unforced.
    void LoadCachedData();
    // Refills the three visible views (forced with `reloadAgain`) and hides the spare.
    void Reload(bool reloadAgain);
    // Every preview copy that is an upgradeable ship back to its full-power weapon.
    void LoadMaxPowerAllItems();
    void OnClickNextEvent() { MoveScroll(+1); }
    void OnClickBackEvent() { MoveScroll(-1); }
    // Names the views after their roles, and logs those names.
    void UpdateName();
    void DebugWay();

    int currentIndex() const { return currentIndex_; }
    bool canMove() const { return canMove_; }
    InfinityItemInterface* currentView() const { return _currentItem.get(); }
    InfinityItemInterface* previousView() const { return _preItem.get(); }
    InfinityItemInterface* nextView() const { return _nextItem.get(); }
    InfinityItemInterface* spareView() const { return _cachedItem.get(); }

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<InfinityScroll>& m) {
        m("OnClickNextEvent", &InfinityScroll::OnClickNextEvent);
        m("OnClickBackEvent", &InfinityScroll::OnClickBackEvent);
        m("LoadCachedData", &InfinityScroll::LoadCachedData);
        m("LoadMaxPowerAllItems", &InfinityScroll::LoadMaxPowerAllItems);
    }

private:
    // +1 toward the start of the list, -1 toward its end.
    void MoveScroll(int moveValue);
    void FillCurrentData(bool reloadAgain);
    void RescaleAndSelect();
    // The item at `index`; none outside the list.
    InfinityItemData* ItemAt(int index) const;
    void TweenX(InfinityItemInterface* view, float x, bool finishesStep);
    std::string IndexKey() const;

    int currentIndex_ = 1;
    std::vector<InfinityItemData>* itemDatas = nullptr;  // the catalogue's list, from Start
    engine::Ref<InfinityItemInterface> _currentItem;
    engine::Ref<InfinityItemInterface> _preItem;
    engine::Ref<InfinityItemInterface> _nextItem;
    engine::Ref<InfinityItemInterface> _cachedItem;
    engine::Vector3 pos_left_temp;
    engine::Vector3 pos_right_temp;
    bool canMove_ = true;
};
