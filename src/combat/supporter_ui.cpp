/*
 * Ties a launch button to one supporter and a countdown. A click or key press launches the
 * supporter and locks the button; Update then runs the countdown, shows it and unlocks the button
 * at its end. Launch and unlock both go through setBombButton, which keeps button, timer and text
 * in step. The supporter comes either from the wired object or from a template instantiated in
 * Init.
 */
#include "combat/supporter_ui.h"

#include "battle/containers.h"
#include "battle/player.h"
#include "core/simple_pool.h"
#include "engine/input/input.h"

void SupporterUI::Awake() {
    if (engine::Button* b = button()) b->onClick.AddListener([this] { OnButtonClickEvent(); });
    ShowText({});
}

void SupporterUI::Start() {
    if (!currentSupport) TakeSupport();
}

void SupporterUI::TakeSupport() {
    // Cleared first, so an object without a supporter does not leave the previous one bound.
    currentSupport = nullptr;
    if (!currentSupportObject) return;
    currentSupport = currentSupportObject->GetComponent<ISupporter>();
    if (!currentSupport) {
        engine::Debug::LogError("SupporterUI: " + engine::Quoted(currentSupportObject->name()) +
                                " is no supporter: the button stays locked");
    }
}

engine::Button* SupporterUI::button() {
    if (!_button) _button = GetComponent<engine::Button>();
    return _button.get();
}

void SupporterUI::ShowText(std::string text) {
    if (UI_Text_cd) UI_Text_cd->SetText(std::move(text));
}

void SupporterUI::Init(engine::GameObject* supporterTemplate) {
    if (supporterTemplate == nullptr) return;
    currentSupportObject = engine::Instantiate(supporterTemplate, kSpawnPosition, engine::Quaternion::identity());
    TakeSupport();
    PlayerContainer* player = PlayerContainer::Instance.get();
    // Without a player root the new drone keeps the target its template came with until
    // setSupportTarget gives it another.
    if (currentSupport && player) currentSupport->Init(player->transform());
}

void SupporterUI::setActiveSupport(bool isActive) {
    if (currentSupportObject) currentSupportObject->SetActive(isActive);
}

void SupporterUI::setSupportTarget(engine::Transform* target) {
    if (currentSupport) currentSupport->Init(target);
}

void SupporterUI::setSupportPosition(engine::Vector3 position) {
    if (currentSupportObject) currentSupportObject->transform()->SetPosition(position);
}

void SupporterUI::OnButtonClickEvent() {
    if (!currentSupport) return;
    currentSupport->Shoot();
    // Locks after the launch; with no supporter the click returns above and starts no countdown.
    setBombButton(false);
}

void SupporterUI::setBombButton(bool active) {
    engine::Button* b = button();
    if (b == nullptr) return;
    // A hidden button is shown again by locking as well as by unlocking.
    if (!b->gameObject()->activeSelf()) b->gameObject()->SetActive(true);
    b->SetInteractable(active);
    if (!active) {
        // Each lock restarts the full 45 seconds, even while a countdown is running.
        _timeCountdown = TIME_COUNTDOWN;
        return;
    }
    ShowText({});
    EffectContainer* effects = EffectContainer::Instance.get();
    if (effects && effects->Ping_effect) {
        SimplePool::Spawn(effects->Ping_effect.get(), b->transform()->position(), engine::Quaternion::identity());
    }
}

void SupporterUI::Update() {
    engine::Button* b = button();
    // Returning here also holds the countdown, which is advanced only further down.
    if (!currentSupport) {
        if (b) b->SetInteractable(false);
        ShowText({});
        return;
    }
    // A locked button takes no click, and neither does the key: a second launch while the
    // first runs would arm the weapon over its live gadget or beams.
    if (engine::Input::GetKeyDown(engine::KeyCode::P) && b && b->interactable()) OnButtonClickEvent();
    if (Kivo::ManualCoutdown(_timeCountdown, 0.0f) == 1) {
        ShowText({});
        setBombButton(true);
    }
    if (b && b->gameObject()->activeSelf() && !b->interactable() && _timeCountdown != Kivo::StopValue) {
        // The cast truncates: 44.9 shows 44, and the last second shows 0.
        ShowText(std::to_string(static_cast<int>(_timeCountdown)));
    }
}

void SupporterUI::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("currentSupportObject", currentSupportObject);
    v("UI_Text_cd", UI_Text_cd);
}
