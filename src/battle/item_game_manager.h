#pragma once
// The battle's drop manager: an upgrade item every N counted kills (N from the level's rule
// list), change-ship and max-power items on request, and the boss's spawn-item message.
//
// Rule lists: entry k is the number of kills between upgrade drop k - 1 and drop k. A mission
// or online level stops dropping once its list is used up; an endless run repeats the last
// interval. A lucky mission level halves every interval (integer halves, each twice).
#include <vector>

#include "core/messages.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"

class PlayerContainer;

class ItemGameManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ItemGameManager, engine::Behaviour)
public:
    static inline engine::Ref<ItemGameManager> Instance;
    // Ship indexes of the change-ship items in play, so no ship is offered twice.
    static inline std::vector<int> currentChangeShipItems;
    // Width and height of the main camera's view in world units, taken when created.
    static inline engine::Vector2 sceneSize;
    // Seconds a random change-ship drop blocks the next one.
    static constexpr float kChangeShipBlockSeconds = 2.0f;

    engine::Ref<PlayerContainer> playerContainer;
    // Set by the controller before the level's rule is loaded.
    bool luckyLevel = false;
    engine::AssetRef<engine::GameObject> ig_changeWeapon, ig_upgrade, ig_maxPow;
    bool canSpawnUpgrade = true;
    bool canSpawnChangeWeapon = true;
    std::vector<int> Item_Upgrade_Rule;
    int _temp_itemUpgrade_Count = 0;
    int _temp_itemUpgrade_Index = 0;
    int _temp_itemUpgrade_currentTarget = 0;

    void Awake() override;
    // Listens to the spawn-item message (the controller started the bus when it was created)
    // and starts the drops with the rule the scene gave.
    void Start() override;

    // The level's rule in a mission or online; an endless run ignores it.
    void LoadData(const std::vector<int>& rule);
    // The rule as given, in any mode.
    void ManualLoadData(const std::vector<int>& rule);
    // Forgets the change-ship items and restarts the count (not in online mode).
    void StartSpawnItem();
    // One counted kill at `pos`.
    void SpawnItem(engine::Vector3 pos);
    void DropUpgradeItem(engine::Vector3 pos);
    // `shipID2Change` -1: a random owned ship other than the current one and those in play.
    void DropChangeShipItem(engine::Vector3 pos, int shipID2Change);
    // Drops on 71 draws in 100 unless `alwayShow`.
    void DropMaxPowerItem(engine::Vector3 pos, bool alwayShow);
    void DropUpItemOnZero() { DropUpgradeItem(engine::Vector3::zero()); }
    void Reload() {}

    // Takes one listing of `index` off currentChangeShipItems (a pickup leaving play).
    static void FreeChangeShipIndex(int index);

    void VisitFields(engine::FieldVisitor& v) override;

private:
    void OnSpawnItem(GameEvent::SpawnItem* msg);
    engine::Routine DoDropChangeShipItem(engine::Vector3 pos, int shipID2Change);
    // A pooled copy of `prefab` under the item container, started near `pos`.
    void Place(engine::GameObject* prefab, engine::Vector3 pos);
};
