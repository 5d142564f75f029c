#pragma once
// The booster box shown before a level: the consumable boosters of the item catalogue and,
// apart from them, the change-ship item, each bought with coins or a rewarded video and
// equipped or unequipped. At most one booster is equipped, plus the change-ship item; the
// box equips the last choice again when it opens. ConfirmBuy turns the equipped items into
// the battle's booster flags, uses one unit of each and counts the quests.
//
// Item records are catalogue assets, which live for the whole process; the buttons and the
// box hold plain pointers to them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base_box.h"
#include "data/ship_catalogue.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

enum class AdShowResult;

// One item of the box: buy, equip or unequip, shown by exactly one of its three buttons.
class SelectItemButton : public engine::Behaviour {
    ENGINE_BEHAVIOUR(SelectItemButton, engine::Behaviour)
public:
    using ItemAction = std::function<void(SelectItemType*)>;

    engine::Ref<engine::Text> costText;
    engine::Ref<engine::Text> decriptionText;
    engine::Ref<engine::Text> numText;
    engine::Ref<engine::GameObject> numTextObject;
    engine::Ref<engine::Image> itemImage;
    engine::Ref<engine::Image> bgImage;
    engine::Ref<engine::Image> iamgeAds;  // the video icon
    engine::Ref<engine::Button> buyButton;
    engine::Ref<engine::Button> equipButton;
    engine::Ref<engine::Button> unEquipButton;
    engine::MaterialRef whoperMat;  // the picture of an equipped item
    engine::SpriteRef normalBG;
    engine::SpriteRef alternateBG;  // the background of an equipped item
    engine::Ref<engine::CanvasGroup> detailGroup;

    SelectItemType* ItemType() const { return _itemType; }

    void Init(SelectItemType* itemType, ItemAction buyAction, ItemAction addAction,
              ItemAction removeAction);
    void UpdateUI();
    // Cost text and the picture's default material.
    void Reset();
    void OnClickBuyAction();
    void CallWatchVideo();
    void HandleVideoShow(AdShowResult result);
    void OnClickEquipButton();
    void OnClickUnEquipButton();
    // Equipped while the unequip button is active in the scene.
    bool isEquip() const;

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<SelectItemButton>& m) {
        m("OnClickBuyAction", &SelectItemButton::OnClickBuyAction);
        m("OnClickEquipButton", &SelectItemButton::OnClickEquipButton);
        m("OnClickUnEquipButton", &SelectItemButton::OnClickUnEquipButton);
    }

private:
    enum class State { Buy, Equip, UnEquip };
    void ShowState(State state);
    bool Unlimited() const;
    std::string CountText(int amount) const;

    SelectItemType* _itemType = nullptr;
    ItemAction _buyAction;
    ItemAction _addAction;
    ItemAction _removeAction;
};

class SelectItemBox : public BaseBox {
    ENGINE_BEHAVIOUR(SelectItemBox, BaseBox)
public:
    static constexpr std::string_view kTemplatePath = "Quillon2x/Prefabs/Boxs/SelectItemBox";

    // The box of the current scene, made from its template on first use and switched on;
    // null (with an error logged) when the template does not load.
    static SelectItemBox* Setup();
    // The same with the title for `levelName`: the boss title when the upper-cased name
    // holds "BOSS", else the level title.
    static SelectItemBox* Setup(std::string_view levelName);
    // Switches the box's object on or off (made when needed); off leaves it on the dialog
    // stack.
    static void Show(bool show);

    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> bossText;
    engine::AssetRef<BuyItemDatabase> buyItemDatabase;
    engine::Ref<engine::RectTransform> buttonContainer;
    engine::Ref<engine::RectTransform> buttonContainer2;
    engine::Ref<SelectItemButton> buttonPrefab;
    engine::AssetRef<SelectItemType> itemTypeChangeShip;

    static inline engine::Ref<engine::GameObject> instance;

    std::vector<engine::Ref<SelectItemButton>> selectItemList;
    std::vector<SelectItemType*> itemList;  // equipped, each once, in the order equipped
    int _coinCache = 0;
    SelectItemType* _itemType = nullptr;
    engine::Ref<SelectItemButton> changeShipButtonObject;
    int lastSelect = -1;
    engine::Ref<SelectItemButton> _cacheItem;

    void Awake() override;
    void OnStart() override;
    void DoAppear() override;

    void OnClickStartButton();
    void OnClickInappButton();
    // Commits the equipped items to Context::CurrentSelectItem, uses one unit of each and
    // raises their quests.
    void ConfirmBuy();
    void UpdateCoin() {}

    void BuyAction(SelectItemType* item);
    void AddItemAction(SelectItemType* item);
    void AddItemAction2(SelectItemType* item);
    void RemoveItemAction(SelectItemType* item);

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<SelectItemBox>& m) {
        m("OnClickStartButton", &SelectItemBox::OnClickStartButton);
        m("OnClickInappButton", &SelectItemBox::OnClickInappButton);
    }

private:
    static SelectItemBox* Make();
    bool AnyBoosterEquipped() const;
    SelectItemButton* MakeButton(engine::RectTransform* parent, SelectItemType* item,
                                 SelectItemButton::ItemAction add);
};
