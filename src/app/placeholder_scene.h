#pragma once
// Stands in for a scene that does not exist yet: after a delay it loads the next scene.
#include <string>

#include "engine/object/object.h"

class PlaceholderScene : public engine::Behaviour {
    ENGINE_BEHAVIOUR(PlaceholderScene, engine::Behaviour)
public:
    std::string nextScene = "Level";
    float delaySeconds = 1.0f;

    void Start() override { StartRoutine(LoadNext()); }
    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("nextScene", nextScene);
        v("delaySeconds", delaySeconds);
    }

private:
    engine::Routine LoadNext();
};
