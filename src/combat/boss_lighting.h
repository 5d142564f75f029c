#pragma once
// The timeline boss's lasers: beams that hang from the boss and shine downward. A shot is a
// series of beams, each after a warm-up, growing toward the bottom of the playfield (or a set
// length), stopping short of the first thing in the way, staying for a while, then a pause.
// The beam's box is tagged as an enemy on the enemy layer, so the ship dies on touching it;
// it deals no damage ticks. The lasers of a boss form a group whose first laser leads: when
// its last beam ends it puts out the others and moves the boss's timeline on.
#include <vector>

#include "combat/lazers.h"
#include "engine/object/object.h"
#include "engine/time/time.h"

class BossController;
class BossLightingParent;

// The laser timing of one timeline entry.
struct LazeShotData {
    bool OverrideData = false;  // apply the values below; otherwise the lasers' fixed defaults
    float ReadyTime = 1.5f;     // s, warm-up before each beam
    float ShotLong = 10.0f;     // s, beam time
    int LoopValue = 1;          // beams; negative: endless
    float LoopDelay = 3.0f;     // s between beams
    float AllLazeRotationTime = 10.0f;  // s, given to the group's rotation tween

    void VisitFields(engine::FieldVisitor& v);
};

class BossLighting : public BaseLazerBehaviour {
    ENGINE_BEHAVIOUR(BossLighting, BaseLazerBehaviour)
public:
    engine::Ref<engine::GameObject> ReadyEffect;
    float ReadyTime = 1.5f;  // s
    engine::Ref<BossLightingParent> BossLightParent;
    bool UseManualLength = false;
    float ManualLength = 10.0f;  // world units
    bool AutoShotOnEnable = false;  // carried by templates; nothing reads it
    bool AutoEnd = false;  // beams end by themselves after LifeLong
    float LifeLong = 1.5f;  // s
    engine::MaterialPropertyBlock _block;
    int Loop = 1;  // beams per shot; negative: endless
    int _loopTemp = 0;  // beams still to come
    float DelayLoop = 3.0f;  // s
    bool _inShot = false;  // the beam is on and grows
    engine::RoutineHandle shotIE;

    // The boss, set on the lead laser only.
    BossController* BossParent() const;
    void SetBossParent(BossController* boss);

    // The entry's timing, or the fixed defaults 1.5, 1.5, 1, 3 without `OverrideData`.
    void SetData(const LazeShotData& data);
    // Starts the shot from its beginning; nothing when the laser is not active in the scene.
    void Shot();
    void DebugObject();
    void Kill();
    // The beam off: length 0, collider off.
    void ClearShot();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Start() override;
    void Update() override;
    void UpdateObjectTexture(float range) override;
    // The reach this frame: to the bottom of the playfield (or ManualLength), at most _currentTip.
    float Range() const override;
    void UpdateObjectBoxCollider(float range) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine ShotRoutine();
    void EndShot();
    engine::BoxCollider2D* Collider();
    void StopShot();

    engine::Ref<BossController> bossParent_;
};

// Holds a boss's lasers and puts them out together.
class BossLightingParent : public engine::Behaviour {
    ENGINE_BEHAVIOUR(BossLightingParent, engine::Behaviour)
public:
    std::vector<engine::Ref<BossLighting>> bossLights;

    void Awake() override;
    // Kills every laser of the group but `except` (all of them when it is none).
    void EndAllShot(BossLighting* except);
    void VisitFields(engine::FieldVisitor& v) override;
};
