#pragma once
// The wave script of a level template: its children are the main waves, played one at a
// time. A wave of any kind is over when its object has been destroyed; the sequencers look
// every frame whether the object of their current wave still exists. Built when the template
// is placed: the waves are filtered and shuffled (endless mode), the level's time budget is
// estimated and published, the level's boss is preloaded, and every wave is switched off.
#include <vector>

#include "engine/object/object.h"

class WaveEvent;
class WaveSpawnManager;

// Marks a wave in the editor; nothing looks it up.
class WaveGroup : public engine::Component {
    ENGINE_COMPONENT(WaveGroup, engine::Component)
};

// Plays its children (sub-waves) one after another, then destroys its own object.
class WaveCount : public engine::Behaviour {
    ENGINE_BEHAVIOUR(WaveCount, engine::Behaviour)
public:
    // Sub-waves still to play; a template may store it filled.
    std::vector<engine::Ref<engine::GameObject>> waves;
    engine::Ref<WaveSpawnManager> _currentWaveManager;
    engine::Ref<engine::GameObject> currentWave;

    // Fills the list (unless stored filled), drops events other than rock showers when
    // `removeEvent`, shuffles it when `suffleWave`, and switches every child off.
    void UpdateData(WaveSpawnManager* manager, bool suffleWave, bool removeEvent);
    void Update() override;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("waves", waves);
    }
};

class WaveSpawnManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(WaveSpawnManager, engine::Behaviour)
public:
    bool showTextWaveCount = true;
    // Kills between two weapon-upgrade drops, one entry per zone; handed to the drop manager.
    std::vector<int> Item_Upgrade_Rule;
    // Both set from the game mode when the script is built (endless: on).
    bool control_SuffleWave = false;
    bool control_RemoveEvent = false;
    // Main waves still to play, in play order; a template may store it filled.
    std::vector<engine::Ref<engine::GameObject>> waves;
    engine::Ref<engine::GameObject> currentWave;
    int totalWave = 0;
    int totalTime = 0;  // the level's time budget, seconds
    engine::Ref<WaveEvent> _eventPreload;
    engine::Ref<WaveCount> _eventCount;
    bool _canloadBoss = true;
    engine::Ref<WaveCount> _waveCountTemp;

    void Awake() override;
    void Start() override;
    void Update() override;
    void SpawnNewWaveEvent() {}

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("showTextWaveCount", showTextWaveCount);
        v("Item_Upgrade_Rule", Item_Upgrade_Rule);
        v("control_SuffleWave", control_SuffleWave);
        v("control_RemoveEvent", control_RemoveEvent);
        v("waves", waves);
    }

private:
    void AddWave(engine::GameObject* child);
    void PreloadBoss(engine::GameObject* child);
    void StartNextWave();
};
