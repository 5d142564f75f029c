#pragma once
// The battle scene's enemy container: the parents of enemies in flight and of parked ones,
// and the one audio source every enemy's one-shot sounds share.
#include "battle/combat_seam.h"
#include "core/messages.h"
#include "engine/audio/audio.h"
#include "engine/object/object.h"

class BaseEnemy;

class EnemiesContain : public engine::Behaviour, public IEnemiesContainer {
    ENGINE_BEHAVIOUR(EnemiesContain, engine::Behaviour)
public:
    static inline engine::Ref<EnemiesContain> Instance;
    static inline engine::Ref<engine::AudioSource> _audioSource;
    static engine::AudioSource* audioSource() { return _audioSource.get(); }
    static void SetAudioSource(engine::AudioSource* source) { _audioSource = source; }

    engine::Ref<engine::Transform> EnemyActive;
    // The parent of parked enemies (read through EnemyDisactive()).
    engine::Ref<engine::Transform> _enemyDisactive;
    engine::Ref<BaseEnemy> heathTemp;
    engine::Ref<engine::Transform> t;

    void Awake() override;

    // Plays `au` once on the shared source; silent without one.
    static void PlaySound(engine::AudioClipPtr au);
    // The parent of parked enemies (the field "EnemyDisactive").
    engine::Transform* EnemyDisactive() override { return _enemyDisactive.get(); }
    // Flying enemies go back to their pool and under EnemyDisactive; then every parked one
    // still active goes back too.
    void DespawnAll() override;
    IDropMarks* DropMarksOf(BaseEnemy* enemy) override;
    // Logs "kill" and the count of EnemyActive's children, then kills every active enemy
    // there silently, each reset first so that no flight of its runs on in the pool.
    void KillAll();

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("EnemyActive", EnemyActive);
        v("EnemyDisactive", _enemyDisactive);
    }

private:
    void OnAEnemySpawn(GameEvent::OnAEnemySpawn*) {}
    void OnAEnemyDead(GameEvent::OnAEnemyDead*) {}
};
