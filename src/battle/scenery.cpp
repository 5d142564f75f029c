/*
 * Picks the background a battle shows and keeps the scenery moving. The container only switches
 * objects on and off; the hooks of a scrollers' parent turn that into resuming or pausing tweens
 * that already exist. Scrolling is a chain in which the end of one tween starts the next, while
 * the tilt drift is worked out anew in each physics step.
 */
#include "battle/scenery.h"

#include <string>

#include "engine/base/base.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"

void BackgroundContainer::Awake() {
    InstanceBackground = this;
    for (const auto& list : {&backgrounds, &backgroundsObject}) {
        for (const engine::Ref<engine::GameObject>& entry : *list) {
            if (engine::GameObject* object = entry.get()) object->SetActive(false);
        }
    }
}

void BackgroundContainer::ActiveOneBackground(int index) {
    if (index < 0 || index >= static_cast<int>(backgrounds.size())) {
        engine::Debug::LogError("BackgroundContainer: no background " + std::to_string(index) + " of " +
                                std::to_string(backgrounds.size()) + ": the one shown stays");
        return;
    }
    for (const engine::Ref<engine::GameObject>& entry : backgrounds) {
        if (engine::GameObject* object = entry.get()) object->SetActive(false);
    }
    // The others are already off here, so an entry with no object leaves no background shown.
    if (engine::GameObject* shown = backgrounds[static_cast<std::size_t>(index)].get()) shown->SetActive(true);
}

void BackgroundMove::FixedUpdate() {
    const engine::Vector3 a = engine::Input::acceleration();
    // A tilt of 0.05 g gives a target of 0.1; from 0.1 g on it is held at 0.2.
    temp = {engine::Mathf::Clamp(kTiltGain * a.x, -kReach, kReach), engine::Mathf::Clamp(kTiltGain * a.y, -kReach, kReach),
            0.0f};
    const engine::Vector3 at = transform()->position();
    transform()->SetPosition(at + kFollow * (temp - at));
}

void BackgroundObject::Start() {
    const engine::Vector3 placed = transform()->position();
    // Placed at y 2 with the default offsets, the ends become -6 and 7: the first leg is 8 units,
    // later ones 13.
    startPos += placed;
    endPos += placed;
    ScrollDown();
}

void BackgroundObject::ScrollDown() {
    // The tween may complete after this object is gone, hence the checked reference.
    engine::Ref<BackgroundObject> self = this;
    engine::tween::Move(transform(), startPos, speedMove).SetSpeedBased().OnComplete([self] {
        if (!self) return;
        self->transform()->SetPosition(self->endPos);
        self->ScrollDown();
    });
}

void BackgroundObjectParent::OnEnable() {
    for (engine::Transform* child : transform()->children()) engine::tween::Play(child);
}

void BackgroundObjectParent::OnDisable() {
    for (engine::Transform* child : transform()->children()) engine::tween::Pause(child);
}
