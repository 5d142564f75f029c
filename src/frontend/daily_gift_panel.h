#pragma once
// The daily login gift: one reward per claim day from an ordered list (the first claim takes
// the first entry, every later calendar day the next one; a gap takes the next entry, a clock
// set back stays on the claimed one). Once the list is used up the panel shows its gift box,
// one random prize a day, for good. Dates come from the game clock (Horvane).
#include <string>
#include <vector>

#include "core/base_scene.h"
#include "data/content_database.h"
#include "data/ship_catalogue.h"
#include "engine/audio/audio.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "frontend/daily_login.h"

class BoxPanel2;

// One day tile.
class DailyItem : public engine::Behaviour {
    ENGINE_BEHAVIOUR(DailyItem, engine::Behaviour)
public:
    engine::Ref<engine::Text> itemNumText;
    engine::Ref<engine::Text> questText;
    engine::Ref<engine::Text> dayCountText;
    engine::Ref<engine::Image> itemImage;
    engine::Ref<engine::Image> tickImage;
    engine::Ref<engine::Image> highlightImage;
    engine::Ref<engine::Image> quest_image;
    engine::Ref<engine::GameObject> Panel_normalThing;
    engine::Ref<engine::GameObject> Panel_QuestThing;
    engine::Color color_dis{0.2f, 0.2f, 0.2f, 1.0f};
    engine::Ref<engine::Button> _button;  // never read
    const DailyLogin* _dailyLogin = nullptr;

    engine::Button* MyButton();
    // `dayCount` is the 1-based list position; `ships` may be null (no ship check).
    void Init(const DailyLogin& record, int dayCount, bool isLastDay, const engine::SpritePtr& coinSprite,
              ShopData* ships);
    void UIRewared();
    void UIWaittingReward();
    void UIRewaredToday();
    void UICantReward();
    void PlayRewardEffect();
    void setColor(engine::Color color);

    void VisitFields(engine::FieldVisitor& v) override;

private:
    void ShowTick(bool shown);
};

class DailyGiftPanel : public BaseSubPanel {
    ENGINE_BEHAVIOUR(DailyGiftPanel, BaseSubPanel)
public:
    static constexpr std::string_view kTemplatePath = PathPrefabs::DAILY_BOX;
    static constexpr int kLeviathanPosition = 9;  // event 2
    static constexpr int kTempestPosition = 3;    // event 1
    static constexpr int kLeviathanCoins = 150000;

    engine::AssetRef<DailyLoginDatabase> database;
    engine::Ref<BoxPanel2> boxGilf;
    engine::Ref<DailyItem> dailyItemPrefab;
    engine::Ref<engine::RectTransform> itemContainer;
    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::Button> buttonGet;
    engine::Ref<engine::Text> textGet;
    engine::Color color_dis{0.5f, 0.5f, 0.5f, 1.0f};
    engine::Color color_ac{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Ref<engine::GameObject> closeButton;
    engine::AudioClipRef rewardSound;
    engine::SpriteRef _spriteCoin;
    engine::AssetRef<ShopData> shopDB_ships;

    std::vector<engine::Ref<DailyItem>> _dailyItems;
    int todayIndex = 0;
    float cooldownUpdate = 1.0f;
    int _coinCache = 0;  // never used
    static inline engine::Ref<DailyGiftPanel> instance;

    // The template instanced on first use, switched on; null when it does not load.
    static DailyGiftPanel* Setup();

    // Day rule: the calendar date of now is past that of the last claim (none: yesterday).
    static bool IsNewDay();
    // The last claimed index, plus one on a new day.
    static int TodayReward();
    // Today's index is not claimed; reads only the store and the clock.
    virtual bool IsNewReward();
    static int LastDayRewardIndex();
    static bool IsGetRewarded(int dayIndex);
    // Clears the list's claims and moves the last claim a day back.
    void ResetDay();

    // True when a claim began.
    bool OnClickReward();
    void OnClickRewardEvent() { OnClickReward(); }
    bool OnPressEscape() override;
    void OnClickHomeButton();
    void UpdateUI();
    void UpdateCoin() {}
    engine::Routine JumpView();
    // The box's done and ready callbacks.
    void OnGetRewardDone();
    void OnReadyOpenAction();

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<DailyGiftPanel>& m) {
        m("OnClickRewardEvent", &DailyGiftPanel::OnClickRewardEvent);
        m("OnClickHomeButton", &DailyGiftPanel::OnClickHomeButton);
    }

private:
    int ListSize() const;
    // The box's callbacks, bound at every show of the box: a panel made while days remained
    // may show the box later.
    void BindBox();
    void GrantEntry(const DailyLogin& entry);
    void SetGetEnabled(bool enabled);
};
