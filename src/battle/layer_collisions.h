#pragma once
// The battle's physics layers: each listed layer gets its name and collides only with the
// layers it lists (the physics matrix is process-wide, so the battle scene sets it when it
// loads).
#include <string>
#include <vector>

#include "engine/object/object.h"

struct LayerCollision {
    int layer = 0;
    std::string name;
    std::vector<int> collidesWith;

    void VisitFields(engine::FieldVisitor& v) {
        v("layer", layer);
        v("name", name);
        v("collidesWith", collidesWith);
    }
};

class LayerCollisions : public engine::Behaviour {
    ENGINE_BEHAVIOUR(LayerCollisions, engine::Behaviour)
public:
    std::vector<LayerCollision> layers;

    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("layers", layers);
    }
};
