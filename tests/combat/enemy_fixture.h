#pragma once
// Shared by the enemy tests: a battle stage without the battle scene. The enemy, bullet and
// effect containers, a main camera over the play field (x +-2.7, y +-4.8), the player root at
// (0, -4), a stand-in battle controller (never switched on) naming the shipped base enemy
// and records of its own, the message bus with a count of enemy-dead messages, and a quest
// service that counts steps.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle/containers.h"
#include "battle/gameplay_controller.h"
#include "battle/player.h"
#include "combat/base_enemy.h"
#include "combat/bullet_container.h"
#include "combat/enemies_contain.h"
#include "core/game_utils.h"
#include "core/messages.h"
#include "core/simple_pool.h"
#include "engine/render/render.h"
#include "services/frontend.h"
#include "services/service_factory.h"
#include "support/engine_fixture.h"

namespace enemy_testing {

inline int deadMessages = 0;
inline void CountDead(GameEvent::OnAEnemyDead*) { ++deadMessages; }

struct CountingQuests : IQuestService {
    int steps = 0;
    void RaiseQuestProgress(int questId, int value) override {
        if (questId == 0) steps += value;
    }
    bool IsCompleteQuest() override { return false; }
};

class EnemyFixture : public engine::testing::EngineFixture {
protected:
    static constexpr const char* kBaseEnemy = "Pindle/Prefabs/Enemies/NormalEnemy";

    void SetUp() override {
        EngineFixture::SetUp();
        deadMessages = 0;
        GameUtils::currentZone = 1;
        GameUtils::EventHandlerIni();
        GameUtils::AddHandler<GameEvent::OnAEnemyDead>(&CountDead);
        Vantorel::ServiceFactory::Instance().RegisterSingleton<IQuestService>(static_cast<IQuestService*>(&quests));

        engine::GameObject* cam = MakeObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetPosition({0.0f, 0.0f, -10.0f});
        camera = cam->AddComponent<engine::Camera>();
        camera->SetOrthographicSize(4.8f);
        camera->SetAspect(2.7f / 4.8f);

        engine::GameObject* stand = MakeObject("Gameplay");
        stand->SetActive(false);
        battle = stand->AddComponent<GameplayController>();
        battle->enemyBase.SetPath(kBaseEnemy);
        GameplayController::Instance = battle;
        // Records 1 to 6: ID k, HP 10 k; the zone's record ID 99.
        for (int k = 1; k <= 6; ++k) {
            engine::AssetRef<EnemyDatabase> ref("Test/Enemies/Record" + std::to_string(k));
            records.push_back(ref.held());
            battle->enemiesNormalDB.push_back(ref);
        }
        zoneRecord = engine::AssetRef<EnemyDatabase>("Test/Enemies/Zone").held();
        GameplayController::currentEnemiesZoneDB = zoneRecord;
        UseRecords(static_cast<int>(records.size()));

        engine::GameObject* playerRoot = MakeObject("Player");
        playerRoot->SetActive(false);
        playerRoot->transform()->SetPosition({0.0f, -4.0f, 0.0f});
        PlayerContainer::Instance = playerRoot->AddComponent<PlayerContainer>();

        engine::GameObject* enemyRoot = MakeObject("Enemies");
        enemyRoot->AddComponent<engine::AudioSource>();
        enemies = enemyRoot->AddComponent<EnemiesContain>();
        enemies->EnemyActive = MakeObject("Active", enemyRoot)->transform();
        enemies->_enemyDisactive = MakeObject("Disactive", enemyRoot)->transform();
        bullets = MakeWith<BulletContainer>("Bullets");
        effects = MakeWith<EffectContainer>("Effects");
        effects->EnemyDestroyEffectPrefab.SetPath("Pindle/Prefabs/Effects/EnemyDestroy");
    }

    // The stand-in controller lists the first `count` test records.
    void UseRecords(int count) {
        battle->enemiesNormalDB.resize(count);
        GameplayController::EnemyNumber = count;
    }

    // Spawns the base enemy the way a group does, at `at` under EnemyActive.
    BaseEnemy* SpawnEnemy(const std::shared_ptr<EnemyDatabase>& record, engine::Vector3 at = {0.0f, 2.0f, 0.0f},
                          bool overrideHP = false, float multi = 1.0f) {
        engine::GameObject* copy = SimplePool::Spawn(battle->enemyBase.get());
        auto* enemy = copy->GetComponent<BaseEnemy>();
        enemy->LoadData(record);
        enemy->Start();
        enemy->ResetEnemy();
        enemy->MultiHP(overrideHP, multi);
        enemy->transform()->SetPosition(at);
        enemy->transform()->SetParent(enemies->EnemyActive.get());
        return enemy;
    }

    // Switched-on children whose names start with `prefix` (pool copies are "Name (k)").
    int ActiveChildren(engine::Transform* parent, std::string_view prefix = {}) const {
        int n = 0;
        for (engine::Transform* child : parent->children()) {
            if (child->gameObject()->activeSelf() && child->name().starts_with(prefix)) ++n;
        }
        return n;
    }

    CountingQuests quests;
    engine::Camera* camera = nullptr;
    GameplayController* battle = nullptr;
    EnemiesContain* enemies = nullptr;
    BulletContainer* bullets = nullptr;
    EffectContainer* effects = nullptr;
    std::vector<std::shared_ptr<EnemyDatabase>> records;
    std::shared_ptr<EnemyDatabase> zoneRecord;
};

}  // namespace enemy_testing
