#pragma once
// Decorations of the scenery: sprites that slide down the view and come back above its top
// edge at a random place, and the decoration template a land of the older zone map may add.
#include <memory>

#include "battle/steady_move.h"
#include "data/content_database.h"
#include "engine/object/object.h"
#include "engine/render/render.h"

// Moves `Speed` world units per frame at time scale 1 (per frame, not per second, so it
// stands still while the game is paused). The first time it is found out of view it is left
// where it is; every later time it comes back just above the top edge, at an x inside the
// view (inside by its half width when `isInBound`).
class DecorMove : public engine::Behaviour {
    ENGINE_BEHAVIOUR(DecorMove, engine::Behaviour)
public:
    float Speed = 1.0f;
    bool isInBound = true;
    engine::Ref<engine::SpriteRenderer> _renderer;
    bool _isOnScreen = true;
    bool _isFirst = true;
    engine::Vector2 _min;  // world corners of the view
    engine::Vector2 _max;

    // Takes its renderer and the view's corners from the main camera.
    void Awake() override;
    void Update() override;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("Speed", Speed);
        v("isInBound", isInBound);
    }

private:
    void PutToTop();

    SteadyMove move_;
};

// Before its first frame: the decoration template of the current land (its `LandData`'s
// `decorPrefab`) is made under it, keeping its world position. No current land: nothing.
class DecorManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(DecorManager, engine::Behaviour)
public:
    std::shared_ptr<LandData> _landData;

    void Start() override;
};
