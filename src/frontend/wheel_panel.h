#pragma once
// The prize wheel: ten slots, consumables on the even ones and coins on the odd ones. A spin
// draws a slot by weight, turns the wheel to it and grants the prize when it stops. One free
// spin per 23.5-hour period; after it up to five video spins until the period ends; paid
// spins always. Times come from the game clock (Horvane).
#include <vector>

#include "core/base_scene.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "frontend/wheel_prizes.h"

enum class AdShowResult;

class WheelPanel : public BaseSubPanel {
    ENGINE_BEHAVIOUR(WheelPanel, BaseSubPanel)
public:
    static constexpr int kSlots = 10;

    engine::AssetRef<WheelPrizeDatabase> _database;
    engine::Ref<engine::Transform> wheel;
    std::vector<engine::AnimationCurve> curves;
    float rotateTime = 5.0f;
    engine::Ref<engine::Button> spinButton;  // the free spin
    engine::Ref<engine::Button> watchVideoButton;
    engine::Ref<engine::Button> homeButton;
    engine::Ref<engine::Button> freeSpinButton;
    engine::Ref<engine::Button> inAppButton;
    engine::Ref<engine::Button> inAppLiveButton;
    engine::Ref<engine::Button> medalButton;
    engine::Ref<engine::Image> select;      // highlight of the won slot
    engine::Ref<engine::Image> itemReward;  // picture of a won item
    engine::Ref<engine::Text> descriptionText;
    engine::Ref<engine::Text> costText;
    engine::Ref<engine::ParticleSystem> coinVFX;
    engine::AudioClipRef rewardSound;
    engine::AudioClipRef wheelSound;
    engine::AudioClipRef failSound;  // not played
    std::vector<engine::Ref<engine::Image>> goldPrizeSlotList;
    std::vector<engine::Ref<engine::Image>> itemPrizeSlotList;
    engine::Ref<engine::Animator> wheelAnimator;

    std::vector<WheelGoldPrize> _goldPrizeList;  // goldSlotList shuffled
    engine::tween::Tween _rotateTween;
    int _currentPointer = 0;
    engine::DateTime lastUpgrade;  // the last free spin
    bool isComplete = false;       // the period is over
    bool _isFree = false;          // the running spin is the free spin
    float _timeToPlay = 0.0f;      // game time of the last tick
    engine::tween::Tween _giftTween;  // not used

    void OnClickSpinButton();
    void OnClickSpinWatchVideoButton();
    void OnClickSpinPayButton();
    void OnClickFreeSpinButton();
    void OnClickHomeButton();
    // Refused while the wheel turns.
    bool OnPressEscape() override;

    // The local rotation that shows slot `p` under the pointer.
    static float CalculateAngle(int p) { return 36.0f * p - 1080.0f; }
    void GeneratePrize();
    void UpdateUI();
    void Spin();
    int GetPrizeIndex();
    // The slot of draw `r` in [0, total]: items first on the running sum, then golds; slot 0
    // when nothing matches (r at the total, all weights 0).
    int GetPrizeIndex(float r) const;
    float TotalWeight() const;
    void ShowGift();
    void ShowItemReward(SelectItemType* item);
    void PlayWheelSound();
    void HandleShowResult(AdShowResult result);

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override { UpdateUI(); }

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<WheelPanel>& m) {
        m("OnClickSpinButton", &WheelPanel::OnClickSpinButton);
        m("OnClickSpinWatchVideoButton", &WheelPanel::OnClickSpinWatchVideoButton);
        m("OnClickSpinPayButton", &WheelPanel::OnClickSpinPayButton);
        m("OnClickFreeSpinButton", &WheelPanel::OnClickFreeSpinButton);
        m("OnClickHomeButton", &WheelPanel::OnClickHomeButton);
    }

private:
    bool PeriodOver() const;
    void SetButtonsInteractable(bool on);
};
