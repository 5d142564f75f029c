/*
 * Animates the showcase and steps through its ships. Start and NextShip both go through ShowShip,
 * which puts the entry at shipIndex_ on the sprite and label, while Update moves the ship around
 * the height that Start recorded.
 */
#include "app/showcase.h"

#include <cmath>
#include <numbers>

#include "engine/time/time.h"

namespace kelvarin {

void Showcase::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("ship", ship);
    v("shipLabel", shipLabel);
    v("ships", ships);
    v("sparks", sparks);
    v("sparkCount", sparkCount);
    v("stars", stars);
    v("starWarmUpSeconds", starWarmUpSeconds);
    v("speaker", speaker);
    v("clickSound", clickSound);
    v("bobHeight", bobHeight);
    v("bobSeconds", bobSeconds);
}

void Showcase::Start() {
    if (engine::ParticleSystem* field = stars.get()) {
        // Simulate leaves the system paused; play it on from where the warm-up ended.
        field->Simulate(starWarmUpSeconds);
        field->Play();
    }
    if (ship) shipBaseY_ = ship->transform()->localPosition().y;
    ShowShip();
}

void Showcase::Update() {
    // Also keeps the division below from meeting a zero period.
    if (!ship || bobSeconds <= 0.0f) return;
    engine::Transform* t = ship->transform();
    const float phase = 2.0f * std::numbers::pi_v<float> * engine::Time::time() / bobSeconds;
    engine::Vector3 p = t->localPosition();
    // Offsets the recorded height, not the current one, so the bob cannot drift. With the
    // defaults, 0.6 seconds is a quarter turn and puts the ship 0.08 above its base.
    p.y = shipBaseY_ + bobHeight * std::sin(phase);
    t->SetLocalPosition(p);
}

void Showcase::NextShip() {
    // Three ships give 0, 1, 2, then 0 again.
    if (!ships.empty()) shipIndex_ = (shipIndex_ + 1) % static_cast<int>(ships.size());
    ShowShip();
    if (engine::ParticleSystem* burst = sparks.get()) burst->Emit(sparkCount);
    if (engine::AudioSource* source = speaker.get(); source && clickSound)
        source->PlayOneShot(clickSound);
}

void Showcase::ShowShip() {
    if (ships.empty()) return;
    const ShowcaseShip& shown = ships[static_cast<std::size_t>(shipIndex_)];
    if (ship) ship->SetSprite(shown.sprite.get());
    if (shipLabel) shipLabel->SetText(shown.name);
}

}  // namespace kelvarin
