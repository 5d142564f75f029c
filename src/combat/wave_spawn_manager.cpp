/*
 * Builds and plays a level's wave script on two levels: WaveSpawnManager steps through the main
 * waves, and a main wave with a WaveCount steps through its own sub-waves. Awake does all the
 * preparation in child order, adding up seconds in totalTime as it goes, and leaves the waves
 * switched off. From then on both Update methods share one pattern: while currentWave still refers
 * to a living object they wait, and once it is gone they take the front of their list.
 */
#include "combat/wave_spawn_manager.h"

#include "battle/gameplay_controller.h"
#include "battle/item_game_manager.h"
#include "combat/enemy_house_controller.h"
#include "combat/wave_event.h"
#include "combat/wave_script_watch.h"
#include "core/game_utils.h"
#include "core/kivo.h"
#include "core/messages.h"

namespace {

// Endless mode keeps rock showers and every wave that is no event.
bool DroppedFromEndless(engine::GameObject* wave, bool removeEvent) {
    const WaveEvent* event = wave->GetComponent<WaveEvent>();
    // With removeEvent set, a gift shower or boss event is dropped while a rock shower stays;
    // without it nothing is dropped.
    return removeEvent && event && event->waveEvent != WaveEvent::WaveEventType::CALLROCKATTACK;
}

// Seconds a sub-wave adds to the level's budget, whether the endless filter dropped it or not.
int SubWaveBudget(engine::GameObject* wave) {
    // The house test comes first, so an object that also carries an event still counts 20. A
    // sub-wave list of one house, one plain wave and one boss gives 20 + 15 + 90 = 125 seconds.
    if (wave->GetComponent<EnemyHouseController>()) return 20;
    const WaveEvent* event = wave->GetComponent<WaveEvent>();
    if (!event) return 15;
    switch (event->waveEvent) {
        case WaveEvent::WaveEventType::CALLROCKATTACK:
        case WaveEvent::WaveEventType::CALLGIFTATTACK: return 15;
        case WaveEvent::WaveEventType::CALLBOSSSTART: return 90;
        default: return 0;
    }
}

void SwitchChildrenOff(engine::Transform* parent) {
    for (int i = 0; i < parent->childCount(); ++i) parent->GetChild(i)->gameObject()->SetActive(false);
}

GameplayController* Battle() {
    GameplayController* battle = GameplayController::Instance.get();
    // Searches the scene when no instance is registered.
    return battle ? battle : engine::FindObjectOfType<GameplayController>();
}

}  // namespace

// ---- sub-wave sequencer

void WaveCount::UpdateData(WaveSpawnManager* manager, bool suffleWave, bool removeEvent) {
    _currentWaveManager = manager;
    engine::Transform* t = transform();
    // A list stored filled is played as stored: neither the filter nor the shuffle touches it.
    if (waves.empty()) {
        for (int i = 0; i < t->childCount(); ++i) {
            engine::GameObject* child = t->GetChild(i)->gameObject();
            if (!DroppedFromEndless(child, removeEvent)) waves.emplace_back(child);
        }
        if (suffleWave) Kivo::Shuffle(waves);
    }
    // Covers the dropped children too. They stay under this object, never enter the list and go
    // when it is destroyed.
    SwitchChildrenOff(t);
}

void WaveCount::Update() {
    // The reference turns empty once the sub-wave's object is destroyed, which is the signal to
    // move on.
    if (currentWave) return;
    if (waves.empty()) {
        engine::Destroy(gameObject());
        return;
    }
    currentWave = waves.front();
    waves.erase(waves.begin());
    // An empty entry is used up here, and the next frame takes the one after it.
    if (currentWave) currentWave->SetActive(true);
}

// ---- script

void WaveSpawnManager::Awake() {
    GameplayController* battle = GameplayController::Instance.get();
    const bool endless = battle && battle->gameMode == GameplayController::GameMode::ENDLESS;
    control_SuffleWave = endless;
    control_RemoveEvent = endless;
    engine::Transform* t = transform();
    totalWave = t->childCount();
    _canloadBoss = true;
    // A list stored filled skips AddWave, so no seconds are added and no boss is preloaded for it.
    if (waves.empty()) {
        for (int i = 0; i < t->childCount(); ++i) AddWave(t->GetChild(i)->gameObject());
        // Shuffled only after every child has been added, so the budget and the choice of boss
        // follow child order, not play order.
        if (control_SuffleWave) Kivo::Shuffle(waves);
    }
    SwitchChildrenOff(t);
    // Published last, when totalTime is complete.
    GameUtils::currentLevelTime = static_cast<float>(totalTime);
}

void WaveSpawnManager::AddWave(engine::GameObject* child) {
    if (!DroppedFromEndless(child, control_RemoveEvent)) waves.emplace_back(child);
    _waveCountTemp = child->GetComponent<WaveCount>();
    if (WaveCount* count = _waveCountTemp.get()) {
        count->UpdateData(this, control_SuffleWave, control_RemoveEvent);
        engine::Transform* subWaves = child->transform();
        // UpdateData switches sub-waves off but removes none, so this loop still sees the dropped
        // ones and counts their seconds.
        for (int i = 0; i < subWaves->childCount(); ++i) totalTime += SubWaveBudget(subWaves->GetChild(i)->gameObject());
    } else {
        engine::Debug::Log("<color=blue>" + child->name() + "should be on waveCount</color>");
        totalTime += child->GetComponent<EnemyHouseController>() ? 20 : 5;
    }
    if (_canloadBoss) PreloadBoss(child);
}

// Only the first boss event of the level loads its boss, the endless filter notwithstanding.
void WaveSpawnManager::PreloadBoss(engine::GameObject* child) {
    _eventCount = child->GetComponent<WaveCount>();
    if (WaveCount* count = _eventCount.get()) {
        // Only the first sub-wave is examined; a boss event further down the list is not
        // preloaded.
        engine::Transform* first = count->transform()->GetChild(0);
        _eventPreload = first ? first->gameObject()->GetComponent<WaveEvent>() : nullptr;
    } else {
        _eventPreload = child->GetComponent<WaveEvent>();
    }
    WaveEvent* candidate = _eventPreload.get();
    if (!candidate || candidate->waveEvent != WaveEvent::WaveEventType::CALLBOSSSTART) return;
    if (GameplayController* battle = Battle()) {
        battle->LoadBoss(static_cast<int>(candidate->bossType));
    } else {
        engine::Debug::LogError(gameObject()->name() + ": no battle controller loads the boss");
    }
    // Cleared even when no controller was found, so later boss events are not tried.
    _canloadBoss = false;
    // Replaces the sum instead of adding to it: 120 seconds gathered so far become 300, and a
    // later wave worth 5 makes it 305.
    if (candidate->bossType == WaveEvent::BossType::BIGBOSS) totalTime = 300;
}

void WaveSpawnManager::Start() {
    if (ItemGameManager* items = ItemGameManager::Instance.get()) items->LoadData(Item_Upgrade_Rule);
    GameEvent::TimeGamePlay* clock = GameEvent::TimeGamePlay::Instance();
    clock->canCountTime = true;
    GameUtils::RaiseMessage(clock);
}

void WaveSpawnManager::Update() {
    if (!currentWave) StartNextWave();
}

void WaveSpawnManager::StartNextWave() {
    if (waves.empty()) {
        engine::Debug::Log(gameObject()->name() + " End all waves");
        WaveScriptWatch::Reach(WaveScriptWatch::End::level);
        if (GameplayController* battle = GameplayController::Instance.get()) battle->CallEndLevel();
        engine::Transform* parent = transform()->parent();
        // Takes the parent along when there is one, and this script with it.
        engine::Destroy(parent ? parent->gameObject() : gameObject());
        return;
    }
    currentWave = waves.front();
    waves.erase(waves.begin());
    // An empty entry is skipped; the next Update tries the following one.
    if (!currentWave) return;
    currentWave->SetActive(true);
    if (!showTextWaveCount) return;
    GameEvent::OnAMainWaveStart* message = GameEvent::OnAMainWaveStart::Instance();
    message->totalWave = totalWave;
    // Relies on finished waves having left the children: with 5 waves at the start and 3 children
    // remaining, this is wave 5 - 3 + 1 = 3.
    message->currentWave = totalWave - transform()->childCount() + 1;
    GameUtils::RaiseMessage(message);
}
