#pragma once
// Viewport components (Odlumex::Components): NameSingleton keeps one live object per object
// name; PinToViewport sets its object's x at a fraction of a camera's view; ScaleToViewport
// centres its object between two fractions and stretches its renderer across them.
//
// Without a camera, or (ScaleToViewport) without a renderer of non-zero width on the object,
// the placement logs an error and leaves the object as it is.
#include <string_view>
#include <vector>

#include "engine/object/object.h"
#include "engine/render/render.h"

namespace Odlumex::Components {

class NameSingleton : public engine::Behaviour {
    ENGINE_BEHAVIOUR(NameSingleton, engine::Behaviour)
public:
    bool keepBetweenScenes = true;

    // The first listed live object named exactly `name`, or null.
    static engine::GameObject* Find(std::string_view name);

    // A second live object of a listed name destroys itself at once (so it gets no Start);
    // otherwise the object is listed and, if asked, kept across scene loads.
    void Awake() override;
    // Unlists this object (by identity).
    void OnDestroy() override;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("keepBetweenScenes", keepBetweenScenes);
    }

private:
    // Weak handles, in registration order, shared by every instance.
    static std::vector<engine::Ref<engine::GameObject>>& singletonList();
};

class PinToViewport : public engine::Behaviour {
    ENGINE_BEHAVIOUR(PinToViewport, engine::Behaviour)
public:
    engine::Ref<engine::Camera> cam;
    float x = 0.5f;  // 0 left edge of the view, 1 right edge
    bool update = false;

    void Start() override;
    void Update() override;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("cam", cam);
        v("x", x);
        v("update", update);
    }

private:
    void Pin();
};

class ScaleToViewport : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ScaleToViewport, engine::Behaviour)
public:
    engine::Ref<engine::Camera> cam;
    float left = 0.0f;
    float right = 1.0f;
    bool update = false;

    void Start() override;
    void Update() override;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("cam", cam);
        v("left", left);
        v("right", right);
        v("update", update);
    }

private:
    void Scale();
};

}  // namespace Odlumex::Components
