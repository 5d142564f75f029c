#pragma once
// The shop's upgrade view: raises an owned ship's or supporter's power one step at a time,
// from 10 ("+0") to 20 ("MAX"), for the coin cost its upgrade table gives per level (entry
// power - 10 takes it to the next level). It shows the power label, one star per level
// gained, the next step's description and cost, and sets the item's preview copy to the
// weapon of its power. Reaching 20 advances the quest kind UpgradeShipMax.
//
// A power beyond the item's table (a table shorter than ten) has no step: the view shows it
// like the top level, without the upgrade button.
#include <vector>

#include "core/kivo.h"
#include "data/ship_catalogue.h"
#include "engine/audio/audio.h"
#include "engine/object/object.h"
#include "engine/ui/ui.h"

class IUpgradeable;

class ShopUpgradePanel : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ShopUpgradePanel, engine::Behaviour)
public:
    static constexpr float kEffectTime = 1.0f;  // s, scaled
    static constexpr int kQuestUpgradeShipMax = 4;

    engine::Ref<engine::Image> UI_Image_UpgradeTitle;
    engine::Ref<engine::Image> UI_Image_itemShow;
    engine::Ref<engine::Text> UI_text_upgradeDetaild;
    engine::Ref<engine::Text> UI_Text_UpgradeValue;
    std::vector<engine::Ref<engine::Image>> UI_image_UpgradeStars;
    engine::Ref<engine::Text> UI_Text_powerText;
    engine::Ref<engine::Button> UI_Button_Upgrade;
    engine::Ref<engine::Button> UI_Button_Back;
    engine::Ref<engine::GameObject> Effect_Upgrade;
    engine::AudioClipRef upgradeSound;

    void Awake() override { HideEffect(); }
    void OnEnable() override { HideEffect(); }
    void Update() override;

    void Init(InfinityItemData* itemData);
    void Reload();
    void UpgradeItem();

    InfinityItemData* itemData() const { return itemData_; }

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<ShopUpgradePanel>& m) {
        m("UpgradeItem", &ShopUpgradePanel::UpgradeItem);
    }

private:
    void HideEffect();
    // The preview copy's weapon to the item's power.
    void ArmPreview();

    InfinityItemData* itemData_ = nullptr;
    float _temp_effectCD = Kivo::StopValue;
    const UpgradeLevelData* _currentUpgradeData = nullptr;
};
