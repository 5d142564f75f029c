/*
 * Decides when and where battle items drop and takes the item copies from the pool. SpawnItem
 * counts kills against the current entry of Item_Upgrade_Rule, and StartSpawnItem resets that
 * count, so loading a rule outside online mode starts the list from its beginning. Change-ship
 * drops run as a routine that shares canSpawnChangeWeapon, the time block, and
 * currentChangeShipItems, the ships already offered. Both drop paths take a copy through TakeItem
 * and finish with Init at the chosen position.
 */
#include "battle/item_game_manager.h"

#include <algorithm>

#include "battle/containers.h"
#include "battle/gameplay_controller.h"
#include "battle/item_game_interface.h"
#include "battle/player.h"
#include "core/extensions.h"
#include "core/game_utils.h"
#include "core/simple_pool.h"
#include "data/content_database.h"
#include "engine/render/render.h"
#include "engine/time/time.h"

namespace {

using GameMode = GameplayGameMode;

constexpr float kDropSpread = 0.5f;  // world units either way around the kill

// The controller's mode; the level map's choice when the scene has no controller.
GameMode Mode() {
    GameplayController* battle = GameplayController::Instance.get();
    return battle ? battle->gameMode : GameUtils::gameMode;
}

// The two axes are drawn separately, so a kill at x 2 gives an item between 1.5 and 2.5; z is
// kept.
engine::Vector3 Spread(engine::Vector3 pos) {
    const float dx = engine::Random::Range(-kDropSpread, kDropSpread);
    const float dy = engine::Random::Range(-kDropSpread, kDropSpread);
    return {pos.x + dx, pos.y + dy, pos.z};
}

// Returns null for a missing prefab or a copy without an ItemGameInterface, so callers must test
// the result. Without an item container the copy is not reparented.
ItemGameInterface* TakeItem(engine::GameObject* prefab) {
    if (prefab == nullptr) return nullptr;
    engine::GameObject* copy = SimplePool::Spawn(prefab);
    if (ItemContain* items = ItemContain::Instance.get()) copy->transform()->SetParent(items->transform());
    return copy->GetComponent<ItemGameInterface>();
}

}  // namespace

void ItemGameManager::Awake() {
    Instance = this;
    // Without a main camera the static sceneSize keeps its earlier value.
    if (engine::Camera* camera = engine::Camera::main()) {
        const engine::Vector3 size = CameraExtensions::OrthographicBounds(camera).size();
        sceneSize = {size.x, size.y};
    }
}

void ItemGameManager::Start() {
    GameUtils::AddHandler<GameEvent::SpawnItem>(this, &ItemGameManager::OnSpawnItem);
    StartSpawnItem();
}

void ItemGameManager::StartSpawnItem() {
    // The list is static and can outlive a manager, so it is emptied before the early returns
    // below.
    currentChangeShipItems.clear();
    if (Mode() == GameMode::ONLINE) return;
    // An empty rule has no front entry to read; clearing canSpawnUpgrade also keeps SpawnItem away
    // from the list.
    if (Item_Upgrade_Rule.empty()) {
        canSpawnUpgrade = false;
        return;
    }
    _temp_itemUpgrade_Count = 0;
    _temp_itemUpgrade_Index = 0;
    _temp_itemUpgrade_currentTarget = Item_Upgrade_Rule.front();
    canSpawnUpgrade = true;
    canSpawnChangeWeapon = true;
}

void ItemGameManager::LoadData(const std::vector<int>& rule) {
    const GameMode mode = Mode();
    if (mode == GameMode::ENDLESS) return;
    Item_Upgrade_Rule = rule;
    if (mode == GameMode::MISSION && luckyLevel) {
        Item_Upgrade_Rule.clear();
        // A rule of 10, 7 becomes 5, 5, 3, 3: twice the drops for about the same number of kills,
        // with odd entries rounded down.
        for (int entry : rule) Item_Upgrade_Rule.insert(Item_Upgrade_Rule.end(), 2, entry / 2);
    }
    StartSpawnItem();
}

void ItemGameManager::ManualLoadData(const std::vector<int>& rule) {
    Item_Upgrade_Rule = rule;
    StartSpawnItem();
}

void ItemGameManager::SpawnItem(engine::Vector3 pos) {
    if (!canSpawnUpgrade) return;
    // With a rule of 3, 5 the first two kills return here, the third drops an item, and the next
    // drop needs five more.
    if (++_temp_itemUpgrade_Count < _temp_itemUpgrade_currentTarget) return;
    _temp_itemUpgrade_Count = 0;
    DropUpgradeItem(pos);
    ++_temp_itemUpgrade_Index;
    const int count = static_cast<int>(Item_Upgrade_Rule.size());
    // The index has already moved past the drop just made, so equality with the list's size means
    // the last entry is used up.
    if (_temp_itemUpgrade_Index < count) {
        _temp_itemUpgrade_currentTarget = Item_Upgrade_Rule[_temp_itemUpgrade_Index];
    } else if (Mode() == GameMode::ENDLESS && count > 0) {
        _temp_itemUpgrade_currentTarget = Item_Upgrade_Rule.back();
    } else {
        engine::Debug::Log("end spawn ");
        canSpawnUpgrade = false;
    }
}

void ItemGameManager::Place(engine::GameObject* prefab, engine::Vector3 pos) {
    if (ItemGameInterface* item = TakeItem(prefab)) item->Init(Spread(pos));
}

void ItemGameManager::DropUpgradeItem(engine::Vector3 pos) { Place(ig_upgrade.get(), pos); }

void ItemGameManager::DropMaxPowerItem(engine::Vector3 pos, bool alwayShow) {
    // The integer range leaves out 100, so draws 0 to 70 go on to drop and 71 to 99 end here.
    if (!alwayShow && engine::Random::Range(0, 100) > 70) return;
    Place(ig_maxPow.get(), pos);
}

void ItemGameManager::DropChangeShipItem(engine::Vector3 pos, int shipID2Change) {
    // The routine uses playerContainer without testing it again, so the check has to come before
    // it starts.
    if (!canSpawnChangeWeapon || !playerContainer || playerContainer->GetNumOfPlayer() <= 0) return;
    StartRoutine(DoDropChangeShipItem(pos, shipID2Change));
}

engine::Routine ItemGameManager::DoDropChangeShipItem(engine::Vector3 pos, int shipID2Change) {
    // Any negative ship index asks for a random ship, not just -1.
    const bool random = shipID2Change < 0;
    const int index = random ? playerContainer->GetRandomNextShipIndex(currentChangeShipItems) : shipID2Change;
    // Leaving before the flag is cleared means a failed pick does not block the next request.
    if (index == -1) co_return;
    canSpawnChangeWeapon = false;
    if (ItemGameInterface* item = TakeItem(ig_changeWeapon.get())) {
        item->Index2ChangeWeapon = index;
        // Listed so that later random picks can pass over this ship until FreeChangeShipIndex
        // removes it.
        currentChangeShipItems.push_back(index);
        if (DBController* db = DBController::Instance.get()) {
            engine::SpritePtr sprite, ring;
            db->GetShipSpriteByIndex(index, sprite, ring);
            item->SetSpriteReview(sprite, ring);
        }
        item->Init(random ? Spread(pos) : pos);
    }
    // A requested ship skips the wait, so the block is lifted again in the same run of the
    // routine.
    if (random) co_await engine::WaitForSeconds(kChangeShipBlockSeconds);
    canSpawnChangeWeapon = true;
}

void ItemGameManager::FreeChangeShipIndex(int index) {
    // Erases just the first match, so a second item offering the same ship keeps its own listing;
    // an index not in the list changes nothing.
    auto at = std::find(currentChangeShipItems.begin(), currentChangeShipItems.end(), index);
    if (at != currentChangeShipItems.end()) currentChangeShipItems.erase(at);
}

// Messages take the same paths as direct calls: type 3 is still subject to the random draw, type 2
// asks for a random ship, and unknown types are ignored.
void ItemGameManager::OnSpawnItem(GameEvent::SpawnItem* msg) {
    switch (msg->type) {
        case 3: DropMaxPowerItem(msg->pos, false); break;
        case 2: DropChangeShipItem(msg->pos, -1); break;
        case 1: DropUpgradeItem(msg->pos); break;
        default: break;
    }
}

void ItemGameManager::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("playerContainer", playerContainer);
    v("luckyLevel", luckyLevel);
    v("ig_changeWeapon", ig_changeWeapon);
    v("ig_upgrade", ig_upgrade);
    v("ig_maxPow", ig_maxPow);
    v("Item_Upgrade_Rule", Item_Upgrade_Rule);
}
