#pragma once
// The showcase shown at start-up until the game's own scenes exist (template
// "Demo/Showcase"): a star field, a row of enemy sprites drawn through different materials,
// the player's ship with its exhaust, world text, and a button that changes the ship.
//
// Everything visible is content; this behaviour only supplies the moving parts content cannot
// express: it warms the star field up so the first frame is already full of stars, bobs the
// ship, and on NextShip (bound to the button's click in content) shows the next ship of its
// list, bursts sparks around it and plays the click sound.
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/object/object.h"
#include "engine/render/render.h"

namespace kelvarin {

struct ShowcaseShip {
    std::string name;  // shown under the ship
    engine::SpriteRef sprite;

    void VisitFields(engine::FieldVisitor& v) {
        v("name", name);
        v("sprite", sprite);
    }
};

class Showcase : public engine::Behaviour {
    ENGINE_BEHAVIOUR(Showcase, engine::Behaviour)

public:
    engine::Ref<engine::SpriteRenderer> ship;
    engine::Ref<engine::TextMesh> shipLabel;
    std::vector<ShowcaseShip> ships;  // shown in turn, the first at the start
    engine::Ref<engine::ParticleSystem> sparks;
    int sparkCount = 24;
    engine::Ref<engine::ParticleSystem> stars;
    float starWarmUpSeconds = 12.0f;  // of star field simulated before the first frame
    engine::Ref<engine::AudioSource> speaker;
    engine::AudioClipRef clickSound;
    float bobHeight = 0.08f;  // world units either side of the ship's place
    float bobSeconds = 2.4f;  // one full bob

    // Shows the next ship (wrapping round), with sparks and the click sound.
    void NextShip();
    int shipIndex() const { return shipIndex_; }

    static void DeclareMethods(engine::MethodRegistrar<Showcase>& m) {
        m("NextShip", &Showcase::NextShip);
    }

    void Start() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void ShowShip();

    int shipIndex_ = 0;
    float shipBaseY_ = 0.0f;
};

}  // namespace kelvarin
