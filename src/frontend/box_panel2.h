#pragma once
// The daily gift box: a box that rocks in place, shakes open on a tap, reveals one prize drawn
// from a prize table (DailyLogin records), grants it, and then counts down to the next
// midnight, when it is ready to open again. Its owner (the daily gift panel) binds the done
// and ready callbacks and decides when it may be opened; the home panel asks it first about
// the back key.
#include <functional>
#include <memory>
#include <string>

#include "core/base_scene.h"
#include "engine/audio/audio.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "frontend/daily_login.h"

class BoxPanel2 : public BaseSubPanel {
    ENGINE_BEHAVIOUR(BoxPanel2, BaseSubPanel)
public:
    using BoxAction = std::function<void()>;

    // The opening shake.
    float duration = 1.0f;
    float strenght = 20.0f;
    int vibrato = 10;
    float randomness = 90.0f;
    engine::Ref<engine::Image> boxImage;
    engine::Ref<engine::Image> itemImage;
    engine::Ref<engine::Text> receiveText;
    engine::Ref<engine::Text> itemNumText;
    engine::Ref<engine::ParticleSystem> flareParticle;
    engine::Ref<engine::ParticleSystem> bubbleParticle;
    engine::SpriteRef coinSprite;
    engine::AudioClipRef rewardSound;
    engine::AudioClipRef clickSound;
    engine::AssetRef<DailyLoginDatabase> loginDatabase;  // the prize table
    engine::Ref<engine::Button> openBoxButton;           // read by nothing
    engine::SpriteRef capsuleSprite;                     // read by nothing

    engine::tween::Tween _rotateTween;  // rocking
    engine::tween::Tween _textTween;    // caption typing
    engine::tween::Tween _shakeTween;   // the opening shake, kept after it completes
    engine::tween::Tween _giftTween;    // prize floating
    engine::tween::Sequence _sequence;  // never set
    bool _isOpened = false;   // the shake finished and the prize shows
    bool _canClosed = false;  // the reveal wait is over
    bool _firstClose = true;  // the opened box may still be hidden by a tap
    bool isGet = false;       // the prize was taken since the box was last ready
    bool showTimeCount = false;
    engine::DateTime _now;  // the next deadline, always a midnight
    BoxAction _OnBoxDoneAction;
    BoxAction _OnReadyOpenAction;

    bool IsGet() const { return isGet; }
    // Deadline the next midnight, both callbacks (either may be empty), not taken, no countdown.
    void Init(BoxAction done, BoxAction ready);
    // One tap unless the prize is taken.
    void OnClickOpenButton();
    // One tap of the state table; true when the tap left the box alone (the back key may go on).
    bool TapButton();
    bool OnPressEscape() override { return TapButton(); }
    // Types `text` into the caption over 0.5 s and clears the amount.
    void SetText(std::string text);
    void HidePanel() { gameObject()->SetActive(false); }
    void ShowPanel() { gameObject()->SetActive(true); }

    void DoEnableAnim();
    // The shake's end: draws, shows and grants the prize, then waits for the reveal.
    void ShowGift();
    engine::Routine WaitForAnim(float seconds);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<BoxPanel2>& m) {
        m("OnClickOpenButton", &BoxPanel2::OnClickOpenButton);
        m("HidePanel", &BoxPanel2::HidePanel);
        m("ShowPanel", &BoxPanel2::ShowPanel);
    }

private:
    // Opened at the grant and ended after the done callback records the claim, so the prize
    // and its record reach the disk together.
    std::shared_ptr<engine::Prefs::SaveBatch> _grantSave;  // shared: components are copyable
};
