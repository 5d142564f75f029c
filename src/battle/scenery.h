#pragma once
// The moving scenery behind the battle: the container that shows the one background a level
// asks for, the root's drift with the device's tilt, and the objects that scroll endlessly
// down between two points.
//
// A scroller tweens its world position, so the tilt drift of the root moves only the
// scenery that does not scroll. The parent of scrollers pauses their tweens while it is off,
// so a hidden background keeps its place and goes on from there when shown again.
#include <vector>

#include "battle/containers.h"
#include "engine/object/object.h"

class BackgroundContainer : public ContainerInterface {
    ENGINE_BEHAVIOUR(BackgroundContainer, ContainerInterface)
public:
    // The container of the loaded battle scene.
    static inline engine::Ref<BackgroundContainer> InstanceBackground;

    std::vector<engine::Ref<engine::GameObject>> backgrounds;        // one background each
    std::vector<engine::Ref<engine::GameObject>> backgroundsObject;  // background extras

    // Becomes the instance and hides every background and extra.
    void Awake() override;
    // Hides every background and shows entry `index`. An index outside the list is logged
    // and changes nothing, so the background shown stays.
    void ActiveOneBackground(int index);
    void ActiveOneBackgroundObject(int index) {}

    void VisitFields(engine::FieldVisitor& v) override {
        ContainerInterface::VisitFields(v);
        v("backgrounds", backgrounds);
        v("backgroundsObject", backgroundsObject);
    }
};

// On the background root: each physics step it moves a tenth of the way toward a point
// within 0.2 world units of the origin, in the direction the device is tilted.
class BackgroundMove : public engine::Behaviour {
    ENGINE_BEHAVIOUR(BackgroundMove, engine::Behaviour)
public:
    static constexpr float kReach = 0.2f;     // world units from the origin at most
    static constexpr float kTiltGain = 2.0f;  // target per g of acceleration
    static constexpr float kFollow = 0.1f;    // share of the way per step

    engine::Vector3 temp;  // the drift target

    void FixedUpdate() override;
};

// Scrolls down from where it is placed to `startPos`, jumps to `endPos` and scrolls down
// again, for ever, at `speedMove` world units per second. Both offsets become world points
// before the first frame.
class BackgroundObject : public engine::Behaviour {
    ENGINE_BEHAVIOUR(BackgroundObject, engine::Behaviour)
public:
    engine::Vector3 startPos{0.0f, -8.0f, 0.0f};  // the lower end
    engine::Vector3 endPos{0.0f, 5.0f, 0.0f};     // the upper end
    float speedMove = 0.1f;

    void Start() override;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("startPos", startPos);
        v("endPos", endPos);
        v("speedMove", speedMove);
    }

private:
    void ScrollDown();
};

// Pauses the tweens of its direct children while it is off and resumes them when it is on.
class BackgroundObjectParent : public engine::Behaviour {
    ENGINE_BEHAVIOUR(BackgroundObjectParent, engine::Behaviour)
public:
    void OnEnable() override;
    void OnDisable() override;
};

// Placeholders of the scene files: they hold their lists and do nothing with them.
class BackgroundBrackle : public engine::Behaviour {
    ENGINE_BEHAVIOUR(BackgroundBrackle, engine::Behaviour)
public:
    std::vector<engine::Ref<engine::Transform>> points;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("points", points);
    }
};

class PrefabController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(PrefabController, engine::Behaviour)
public:
    std::vector<engine::Ref<engine::GameObject>> objects;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("objects", objects);
    }
};
