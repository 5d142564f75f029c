#pragma once
// A test aid: the D key re-skins the enemy on the same object with one of `_datas`, drawn at
// random (drawing the record it already has changes nothing).
#include <vector>

#include "combat/base_enemy.h"
#include "data/content_database.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"

class EnemyDatabaseTest : public engine::Behaviour {
    ENGINE_BEHAVIOUR(EnemyDatabaseTest, engine::Behaviour)
public:
    engine::Ref<BaseEnemy> _baseEnemy;
    std::vector<engine::AssetRef<EnemyDatabase>> _datas;

    void Awake() override { _baseEnemy = GetComponent<BaseEnemy>(); }
    void Update() override;
    void ChangeData();

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("_datas", _datas);
    }
};
