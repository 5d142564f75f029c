/*
 * Takes one enemy group from its first spawn to its removal. Start launches a coroutine that waits
 * out the path's delay, then takes enemies from the pool one by one and sends each along the start
 * path. Path ends and kills come back through OnOneEnemyDoneMove, which keeps two counters. When
 * they reach numOfEnemy, the group either ends or, for a formation, passes from StartPhase to
 * HousePhase. Fire ticks run beside this on a repeating call and draw from the same list of living
 * enemies.
 */
#include "combat/enemy_move_controller.h"

#include <algorithm>
#include <string>

#include "battle/gameplay_controller.h"
#include "combat/enemy_house_controller.h"
#include "combat/enemies_contain.h"
#include "combat/wave_contain_manager.h"
#include "core/game_utils.h"
#include "core/messages.h"
#include "core/simple_pool.h"
#include "core/yielders.h"
#include "data/account_store.h"
#include "engine/base/base.h"
#include "engine/time/time.h"

namespace {

constexpr float kFreeFlyerIntervalFloor = 0.2f;   // seconds
constexpr float kFormationIntervalFloor = 0.01f;  // seconds

// The enemy record of a group's id: id k >= 1 is ordinary record k - 1 (lowered to the last
// one), -1 the zone's record, any other id the first ordinary record.
std::shared_ptr<EnemyDatabase> RecordOf(const GameplayController& battle, int id) {
    // Ids 1, 2, 3 give indexes 0, 1, 2; id -1 stays -1 and leads to the zone's record below; 0 or
    // -5 gives index 0.
    int index = id >= 1 ? id - 1 : (id == -1 ? -1 : 0);
    index = std::min(index, GameplayController::EnemyNumber - 1);
    if (index < 0) return GameplayController::currentEnemiesZoneDB;
    // The cap above goes by EnemyNumber, not by the list, so a list shorter than that is caught
    // here and gives null.
    if (index >= static_cast<int>(battle.enemiesNormalDB.size())) return nullptr;
    return battle.enemiesNormalDB[index].held();
}

}  // namespace

void EnemyMoveController::Awake() {
    body = GetComponent<engine::Rigidbody2D>();
    if (startMoveNodesData.pathArray->empty() || enemieIdsOnWave.empty()) {
        engine::Debug::LogWarning(name() + ": the enemy group has no start path points or no enemy ids; it removes itself");
        Destroy(gameObject());
        return;
    }
    // The mismatch is reported here and handled in SpawnRoutine, which spawns the smaller of the
    // two counts.
    if (houseInfor && houseAssetPosition.size() < enemieIdsOnWave.size()) {
        engine::Debug::LogError(name() + ": " + std::to_string(enemieIdsOnWave.size()) + " enemy ids but " +
                                std::to_string(houseAssetPosition.size()) + " slot entries; one enemy spawns per entry");
    }
    _bulletCanShootCount = 0;
    if (DataManager::User_isPremium() && dropMaxPowerItem_Premium) dropMaxPowerItem = true;
}

void EnemyMoveController::Start() {
    // A formation group with no slot to fly into would spawn nothing and so never end, and
    // its wave would wait for it for good.
    if (houseInfor && (houseInfor->pos.empty() || houseAssetPosition.empty())) {
        engine::Debug::LogError(name() + ": the formation gives the group no slot; it removes itself");
        Destroy(gameObject());
        return;
    }
    StartRoutine(SpawnRoutine());
}

// The repeating ShootBullet call and a spawn routine still waiting both work on this object's
// fields, so both are stopped with it.
void EnemyMoveController::OnDestroy() {
    CancelInvoke();
    StopAllRoutines();
}

engine::Routine EnemyMoveController::SpawnRoutine() {
    numOfEnemy = static_cast<int>(enemieIdsOnWave.size());
    haveHouse = houseInfor != nullptr;
    // SpawnEnemy reads houseAssetPosition[i], so the loop must not outrun that list: 8 ids with 5
    // entries give 5 enemies. The end tests in OnOneEnemyDoneMove compare with this lowered number
    // too.
    if (haveHouse) numOfEnemy = std::min(numOfEnemy, static_cast<int>(houseAssetPosition.size()));
    targetRotation = transform()->rotation();
    // Index 0 makes the group's first kill the one that drops; see CheckDropMaxItem.
    if (dropMaxPowerItem) index_dropMax = 0;
    // The carrier is drawn by spawn index, so it is known before any enemy exists.
    if (dropChangeShipItem) index_dropChange = engine::Random::Range(0, numOfEnemy);
    // A moveOffset of 0.05 is raised to 0.2 for free flyers but kept for a formation, whose floor
    // is 0.01.
    moveOffset = std::max(moveOffset, haveHouse ? kFormationIntervalFloor : kFreeFlyerIntervalFloor);
    vectorTemp = transform()->position();
    co_await Yielders::Get(startMoveNodesData.delay);

    // The battle hears of the spawn point one second before the first enemy appears there.
    if (GameplayController* battle = GameplayController::Instance.get()) battle->OnWaveSpawnEvent(vectorTemp, haveHouse);
    co_await Yielders::Get(1.0f);

    // A negative limit passes this test too, since it stands for unlimited fire.
    if (maxBulletCanShoot != 0) InvokeRepeating("ShootBullet", shootStartDelay, shootUpdateTime);
    for (int i = 0; i < numOfEnemy; ++i) {
        SpawnEnemy(i);
        float wait = moveOffset;
        if (haveHouse) {
            const float frame = engine::Time::deltaTime();
            // With moveOffset 1, a frame of 0.02 s and 10 groups, group 2 waits 2 + 5 * 0.02 * 10
            // / 2 = 2.5 s between enemies and group 1 waits 3 s. _spawnIndex is the divisor, so it
            // must not be 0.
            wait = moveSameTime ? kFormationIntervalFloor
                                : 2.0f * moveOffset + 5.0f * frame * static_cast<float>(_spawnIndexTotal) /
                                                          static_cast<float>(_spawnIndex);
        }
        co_await Yielders::Get(wait);
    }
}

void EnemyMoveController::SpawnEnemy(int i) {
    GameplayController* battle = GameplayController::Instance.get();
    EnemiesContain* container = EnemiesContain::Instance.get();
    if (battle == nullptr || !battle->enemyBase) {
        engine::Debug::LogError(name() + ": no battle controller with an enemy template to spawn from");
        return;
    }
    // In a uniform group the ids after the first add to the enemy count, but their values are not
    // read.
    const int id = enemiesSameForWave ? enemieIdsOnWave.front() : enemieIdsOnWave[i];
    engine::GameObject* copy = SimplePool::Spawn(battle->enemyBase.get());
    BaseEnemy* enemy = copy ? copy->GetComponent<BaseEnemy>() : nullptr;
    if (enemy == nullptr) {
        engine::Debug::LogError(name() + ": the enemy template carries no BaseEnemy");
        // The copy is already out of the pool, so it is handed back before giving up.
        if (copy) SimplePool::Despawn(copy);
        return;
    }
    baseEnemyTemp = enemy;
    // The record goes in before Start and ResetEnemy, and the group's own settings follow them, so
    // that the group has the last word on a reused enemy.
    enemy->LoadData(RecordOf(*battle, id));
    enemy->Start();
    enemy->ResetEnemy();
    enemy->MultiHP(overrideHP, static_cast<float>(HPMultiValue));
    enemy->canTakeDamage = true;
    enemy->haveHouse = false;
    // If the manual start point is set but no longer exists, the group's own position serves
    // instead.
    engine::Transform* start = _setStartPos ? _manualStartPos.get() : nullptr;
    enemy->transform()->SetPosition(start ? start->position() : transform()->position());
    if (container && container->EnemyActive) enemy->transform()->SetParent(container->EnemyActive.get());
    // OnOneEnemyDoneMove chooses its branch by this phase, so every flight has to begin with
    // StartPhase.
    enemy->currentMovePhase = EnemyMovePhase::StartPhase;
    if (haveHouse) {
        // A formation enemy holds its fire on the way in, and takes damage there only if its house
        // allows it. OnOneEnemyDoneMove switches both on when it reaches its slot.
        enemy->canShoot = false;
        EnemyHouseController* house = myEnemyHouse.get();
        enemy->canTakeDamage = house && house->canTakeDamOnFlyIn;
        enemy->haveHouse = true;
        const int slotCount = static_cast<int>(houseInfor->pos.size());
        // With 10 slots, entry 12 becomes 9 and entry -3 becomes 0. The inner max keeps the upper
        // bound from falling below the lower one, which std::clamp does not allow.
        const int slot = std::clamp(houseAssetPosition[i], 0, std::max(slotCount - 1, 0));
        enemy->inHouseIndex = slot;
        if (slot < slotCount) enemy->housePosition = houseInfor->pos[slot];
        if (house) {
            // The house's list is indexed by slot, not by arrival, so it grows to fit: slot 7 on a
            // list of 3 makes it 8 long, with empty references in the gaps.
            if (static_cast<int>(house->enemies.size()) <= slot) house->enemies.resize(slot + 1);
            house->enemies[slot] = enemy;
        }
    } else {
        enemy->canShoot = maxBulletCanShoot != 0;
    }
    enemy->speedMove = speedMove;
    enemy->rotationSpeed = rotationSpeed;
    // The flight starts last, once position, parent, phase and speeds are in place. Passing this
    // group along ties the enemy to it.
    enemy->MoveByPath(PathRef(this, &startMoveNodesData), 0.0f, this, currentWavePhase, false, true);
    if (dropChangeShipItem && i == index_dropChange) {
        enemy->SetIsDropChangeShipItem(true);
        dropChangeShipItem = false;
    }
    // Entries leave this list on death or departure, while enemies_ined keeps everyone who was
    // spawned.
    enemies.emplace_back(enemy);
    enemies_ined.emplace_back(enemy);
}

void EnemyMoveController::ShootBullet() {
    // The counter rises only after a shot was really ordered, so ticks that come to nothing do not
    // use up the limit.
    if (maxBulletCanShoot > 0 && _bulletCanShootCount >= maxBulletCanShoot) return;
    const int r = engine::Random::Range(0, 100);
    if (r > shootPercent || enemies.empty()) return;
    temp = engine::Random::Range(0, static_cast<int>(enemies.size()));
    BaseEnemy* enemy = enemies[temp].get();
    // There is no second pick: if the drawn enemy may not shoot, for example because it is still
    // flying in, the tick passes without a shot.
    if (enemy == nullptr || !enemy->gameObject()->activeInHierarchy() || !enemy->canShoot) return;
    enemy->ShootWithEffect();
    ++_bulletCanShootCount;
}

// Counts the kills asked about until the chosen one comes up. With index_dropMax 0 the first call
// counts to 1 and returns true; the cleared flag then makes later calls return false at once.
bool EnemyMoveController::CheckDropMaxItem() {
    if (!dropMaxPowerItem) return false;
    ++_count_dropMaxItem;
    engine::Debug::Log("drop max" + std::to_string(_count_dropMaxItem));
    if (_count_dropMaxItem != index_dropMax + 1) return false;
    engine::Debug::Log("true");
    dropMaxPowerItem = false;
    return true;
}

void EnemyMoveController::Remove(BaseEnemy* enemy) {
    // Erasing keeps the order of the others, so the front stays the oldest enemy still with the
    // group. An enemy not in the list changes nothing.
    const auto at = std::find_if(enemies.begin(), enemies.end(),
                                 [enemy](const engine::Ref<BaseEnemy>& e) { return e.get() == enemy; });
    if (at != enemies.end()) enemies.erase(at);
}

void EnemyMoveController::OnOneEnemyDoneMove(BaseEnemy* enemy, bool isDead) {
    if (enemy == nullptr) return;
    // Read before the enemy can go back to the pool, because the wave-clear message at the end
    // needs it.
    const engine::Vector3 position = enemy->transform()->position();
    if (isDead) {
        enemies_deaded.emplace_back(enemy);
        // Must come before the turn-away step, or the front of the list could be the enemy that
        // just died.
        Remove(enemy);
        ++enemyDead;
        // An enemy killed in its slot while others still fly in was already counted as passed. Its
        // death moves it from one counter to the other: with 3 arrived, passes go from 3 to 2 and
        // deaths from 0 to 1, so the sum stays right.
        if (enemy->currentMovePhase != currentWavePhase && enemy->currentMovePhase != EnemyMovePhase::EndPhase) {
            --enemyPass;
        }
        if (_numOfTurnawyTemp < numOfTurnaway) {
            BaseEnemy* oldest = enemies.empty() ? nullptr : enemies.front().get();
            if (!enemy->haveHouse && enemy->currentMovePhase == EnemyMovePhase::StartPhase && oldest &&
                oldest->gameObject()->activeInHierarchy()) {
                oldest->DoTurnOtherWay();
                engine::Debug::Log("Move other way");
            }
            // Counts kills, not successful turns: with numOfTurnaway 2 the first two kills get a
            // chance, even if nobody could turn.
            ++_numOfTurnawyTemp;
        }
    } else {
        enemies_passed.emplace_back(enemy);
        // Stops the path tween before the enemy changes phase or returns to the pool, so it cannot
        // go on moving the transform.
        engine::tween::Kill(enemy->transform());
        switch (enemy->currentMovePhase) {
            case EnemyMovePhase::HousePhase:
                engine::Debug::Log(enemy->name() + " end HousePhase");
                [[fallthrough]];
            case EnemyMovePhase::EndPhase:
                ++enemyPass;
                Remove(enemy);
                SimplePool::Despawn(enemy->gameObject());
                break;
            case EnemyMovePhase::StartPhase:
                ++enemyPass;
                // Reaching a slot is not leaving: the enemy stays in the list, where fire ticks
                // can now pick it.
                if (haveHouse) {
                    enemy->currentMovePhase = EnemyMovePhase::HousePhase;
                    enemy->canShoot = true;
                    enemy->canTakeDamage = true;
                } else {
                    enemy->canShoot = false;
                    Remove(enemy);
                    SimplePool::Despawn(enemy->gameObject());
                }
                break;
        }
    }

    // Deaths alone are tested first, because only a full wipe-out is reported as a clear. With 5
    // enemies, 5 kills report; 3 kills and 2 path ends finish the phase instead.
    if (enemyDead == numOfEnemy) {
        engine::Transform* parent = transform()->parent();
        if (WaveContainManager* container = parent ? parent->GetComponent<WaveContainManager>() : nullptr) {
            container->OnChildClear(this);
        } else {
            auto* msg = GameEvent::OnAWaveClear::Instance();
            msg->pos = position;
            GameUtils::RaiseMessage(msg);
        }
        ClearThisMove();
    } else if (enemyDead + enemyPass == numOfEnemy) {
        OnAllEnemyDoneMove(currentWavePhase);
    }
}

void EnemyMoveController::OnAllEnemyDoneMove(EnemyMovePhase phaseDone) {
    EnemyHouseController* house = myEnemyHouse.get();
    // The order of the tests matters: the house's counter rises only for a group that finished its
    // fly-in. With totalEnemyMove 3, the third such group triggers SetEndMove.
    if (house && phaseDone == EnemyMovePhase::StartPhase && ++house->enemyMoveCount == house->totalEnemyMove) {
        house->enemyMoveCount = 0;
        house->SetEndMove();
    }
    if (currentWavePhase == EnemyMovePhase::StartPhase && haveHouse) {
        currentWavePhase = EnemyMovePhase::HousePhase;
        // Passes are counted afresh for the new phase while deaths carry over. If 2 of 6 died and
        // 4 arrived, the sum falls back to 2 and the phase ends when the other 4 are gone.
        enemyPass = 0;
    } else {
        ClearThisMove();
    }
}

void EnemyMoveController::ClearThisMove() {
    EnemiesContain* container = EnemiesContain::Instance.get();
    for (const engine::Ref<BaseEnemy>& ref : enemies) {
        BaseEnemy* enemy = ref.get();
        // Inactive enemies are skipped, so one that has already been switched off is not despawned
        // a second time.
        if (enemy == nullptr || !enemy->gameObject()->activeSelf()) continue;
        if (container && container->EnemyDisactive()) enemy->transform()->SetParent(container->EnemyDisactive());
        SimplePool::Despawn(enemy->gameObject());
    }
    enemies.clear();
    Destroy(gameObject());
}

void EnemyMoveController::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("overrideHP", overrideHP);
    v("HPMultiValue", HPMultiValue);
    v("enemiesSameForWave", enemiesSameForWave);
    v("enemieIdsOnWave", enemieIdsOnWave);
    v("dropChangeShipItem", dropChangeShipItem);
    v("dropMaxPowerItem", dropMaxPowerItem);
    v("dropMaxPowerItem_Premium", dropMaxPowerItem_Premium);
    v("maxBulletCanShoot", maxBulletCanShoot);
    v("shootStartDelay", shootStartDelay);
    v("shootUpdateTime", shootUpdateTime);
    v("shootPercent", shootPercent);
    v("mapRoot", mapRoot);
    v("StandData", StandData);
    v("data", data);
    v("w", w);
    v("h", h);
    v("speedMove", speedMove);
    v("rotationSpeed", rotationSpeed);
    v("moveOffset", moveOffset);
    v("moveSameTime", moveSameTime);
    v("alwayShowPath", alwayShowPath);
    v("pathVisible", pathVisible);
    v("showRealPath", showRealPath);
    v("Relative_HouseNode", Relative_HouseNode);
    v("startMoveNodesData", startMoveNodesData);
    v("useHouseAssetPosition", useHouseAssetPosition);
    v("stayHomeMoveNodes", stayHomeMoveNodes);
    v("houseAssetPosition", houseAssetPosition);
    v("endMoveNodesData", endMoveNodesData);
    v("numOfTurnaway", numOfTurnaway);
    v("InitPos", InitPos);
    v("haveEndPath", haveEndPath);
}
