#pragma once
// The HUD button that launches the scene's supporter: a click (or the key P while the button
// can be clicked) launches it and locks the button for TIME_COUNTDOWN seconds of scaled frame
// time, showing the whole seconds left; at 0 the button unlocks with a ping. Without a
// supporter the button stays locked with an empty text.
#include <string>

#include "combat/supporters.h"
#include "core/kivo.h"
#include "engine/object/object.h"
#include "engine/ui/ui.h"

class SupporterUI : public engine::Behaviour {
    ENGINE_BEHAVIOUR(SupporterUI, engine::Behaviour)
public:
    static constexpr float TIME_COUNTDOWN = 45.0f;
    static inline const engine::Vector3 kSpawnPosition{100.0f, 0.0f, 0.0f};

    engine::Ref<ISupporter> currentSupport;
    engine::Ref<engine::GameObject> currentSupportObject;  // its ISupporter becomes currentSupport
    engine::Ref<engine::Text> UI_Text_cd;
    float _timeCountdown = Kivo::StopValue;

    // A new supporter from the template, following the player root.
    void Init(engine::GameObject* supporterTemplate);
    void setActiveSupport(bool isActive);
    void setSupportTarget(engine::Transform* target);
    void setSupportPosition(engine::Vector3 position);

    void OnButtonClickEvent();
    // Locking starts the countdown; unlocking empties the text and pings.
    void setBombButton(bool active);

    void Awake() override;
    // The wired object's supporter, unless Init gave one.
    void Start() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Button* button();
    // currentSupport from currentSupportObject; a clear line when the object has none.
    void TakeSupport();
    void ShowText(std::string text);

    engine::Ref<engine::Button> _button;
};
