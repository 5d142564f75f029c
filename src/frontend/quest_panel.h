#pragma once
// The quest panel of the hub: one row per quest, complete ones first (the last complete one of
// the database on top), built once; every switch-on repaints the rows in place. A row pays its
// reward when complete and moves its quest to the next tier; an incomplete one may offer a
// go-to button that leads where its events happen.
#include <vector>

#include "core/base_scene.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "frontend/quest.h"

// One row.
class QuestItem : public engine::Behaviour {
    ENGINE_BEHAVIOUR(QuestItem, engine::Behaviour)
public:
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> decriptionText;
    engine::Ref<engine::Text> progressText;
    engine::Ref<engine::Text> rewardText;
    engine::Ref<engine::Slider> progressSlider;
    engine::Ref<engine::Button> claimButton;
    engine::Ref<engine::Button> goToButton;
    engine::Ref<engine::ParticleSystem> coinSFX;

    Quest* _quest = nullptr;
    int32_t _questProgress = 0;     // of the last paint
    int32_t _questRequirement = 0;  // of the last paint; a claim subtracts it
    bool _isComplete = false;

    bool IsComplete() const { return _isComplete; }
    void InitQuestItem(Quest* quest);
    void RefreshUI();
    // Offered only while the row is complete.
    void OnClickClaimButton();
    void OnClickGotoButton();

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<QuestItem>& m) {
        m("OnClickClaimButton", &QuestItem::OnClickClaimButton);
        m("OnClickGotoButton", &QuestItem::OnClickGotoButton);
    }
};

class QuestPanel : public BaseSubPanel {
    ENGINE_BEHAVIOUR(QuestPanel, BaseSubPanel)
public:
    engine::Ref<QuestItem> questItemPrefab;
    engine::AssetRef<QuestDatabase> questDatabase;
    engine::Ref<engine::RectTransform> content;
    engine::Ref<engine::ScrollRect> scroll;
    engine::Ref<engine::GameObject> arrow;  // more rows follow below
    std::vector<engine::Ref<QuestItem>> itemList;

    bool OnPressEscape() override { return true; }
    void OnClickHomeButton();
    // A row was complete at its last paint.
    bool CheckComplete() const;
    void OnScrollValueChanged(engine::Vector2 position);

    void Start() override;
    void OnEnable() override;

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<QuestPanel>& m) {
        m("OnClickHomeButton", &QuestPanel::OnClickHomeButton);
    }
};
