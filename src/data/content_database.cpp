/*
 * Picks the levels, bosses, ships and clips a battle uses, from data assets and content paths. An
 * endless level number becomes a difficulty step, the step a drawn level index, and the index a
 * level record plus its template, with the easy level as the fallback. Ship lookups share one
 * cached list of flyable ships, and those that choose a ship also record it in mainChar, so even a
 * sprite query by id can change the current ship. Awake loads the ship catalogue's stored state
 * before the shop badge is worked out from it.
 */
#include "data/content_database.h"

#include <algorithm>
#include <exception>

#include "engine/base/base.h"

namespace Debug = engine::Debug;
using engine::GameObject;

// ---- endless table

int32_t EndlessStep::getRandomValue() const {
    if (steps.empty()) {
        Debug::LogError("endless step has no level to draw");
        return -1;
    }
    // Relies on Range leaving out its upper bound: with 3 entries the index must be 0, 1 or 2.
    return steps[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(steps.size())))];
}

int32_t EndlessDatabase::GetLevelByHardLevel(int32_t hardLevel) const {
    if (levelSteps.empty()) {
        Debug::LogError("endless database has no steps; playing the easy level");
        return -1;
    }
    // The empty table is turned away first because clamp needs its upper bound to be no lower than
    // 0. With 5 entries, step 7 becomes 4.
    const int32_t step = std::clamp(hardLevel, 0, static_cast<int32_t>(levelSteps.size()) - 1);
    // Entry 0 of the table is never drawn from, so a table with a single entry gives the easy
    // level for any input.
    if (step == 0) return -1;
    return levelSteps[static_cast<size_t>(step)].getRandomValue();
}

// ---- DBController

void DBController::Awake() {
    Instance = this;
    // Must come before the badge test, which asks the catalogue entries whether coins can be used
    // on them.
    if (ShipDB) ShipDB->LoadShopData();
    if (GameObject* badge = notifShop.get()) {
        // The badge starts hidden and one matching ship is enough to show it.
        badge->SetActive(false);
        if (ShipDB) {
            for (InfinityItemData& item : ShipDB->itemDatas) {
                if (item.canUseCoin()) {
                    badge->SetActive(true);
                    break;
                }
            }
        }
    }
    if (!LevelDB || LevelDB->listLevel.empty()) {
        Debug::LogError("DBController: the level database is empty");
        return;
    }
    Debug::Log("TEST DB " + std::to_string(LevelDB->listLevel.front().backgroundID));
}

GameObject* DBController::LoadLevelTemplate(const Level& level) {
    return engine::Resources::Load<GameObject>("Pindle/Levels/Level_" + level.LevelName);
}

GameObject* DBController::GetLevelByIndex(int32_t index, Level& levelData) {
    Debug::Log("Level index=" + std::to_string(index));
    // A missing database counts as zero levels, so both cases leave through the same exit with
    // levelData untouched.
    const int32_t count = LevelDB ? static_cast<int32_t>(LevelDB->listLevel.size()) : 0;
    if (count == 0) {
        Debug::LogError("index null");
        Debug::Log("================no level in the level database");
        return nullptr;
    }
    if (index < 0 || index >= count) {
        Debug::LogError("index null");
        // For 30 levels, -3 becomes 0 and 40 becomes 29, so the caller still gets a level.
        index = std::clamp(index, 0, count - 1);
    }
    Debug::Log("index not null");
    // The record is copied out before the template loads, so the caller has it even when the
    // template turns out to be none.
    levelData = LevelDB->listLevel[static_cast<size_t>(index)];
    Debug::Log("========LEVEL DB COOUNT=" + std::to_string(count));
    return LoadLevelTemplate(levelData);
}

// Steps by L: up to 1 gives 0, 2 gives 1, 3-4 give 2, 5-6 give 3, 7 gives 4, 8-9 give 5, 10-13
// give 6, and 14 onwards 7.
int32_t DBController::EndlessStepOf(int32_t L) {
    if (L < 2) return 0;
    if (L == 2) return 1;
    if (L <= 4) return 2;
    if (L <= 6) return 3;
    if (L == 7) return 4;
    if (L <= 9) return 5;
    if (L <= 13) return 6;
    return 7;
}

// Passes the index on as it is, so it expects the count from 0, whereas GetLevelEndless subtracts
// 1 first.
int32_t DBController::getHardLevelByLevelIndex(int32_t levelIndex) {
    return EndlessStepOf(levelIndex);
}

GameObject* DBController::GetLevelEndless(int32_t currentLevelIndex, Level& levelData) {
    // Turns the count from 1 into a count from 0: the 3rd level gives L = 2 and so step 1.
    const int32_t L = currentLevelIndex - 1;
    Debug::Log("get new level with index =" + std::to_string(L));
    if (!EndlessDB) {
        Debug::LogError("DBController: no endless database");
        return nullptr;
    }
    const int32_t index = EndlessDB->GetLevelByHardLevel(EndlessStepOf(L));
    // -1 stands for step 0, an empty table or an empty step entry alike; all three fall through to
    // LevelEasy.
    if (index != -1) {
        Debug::LogError("WARNING : NOT CARE IF LOAD BOSS LEVEL");
        return GetLevelByIndex(index, levelData);
    }
    levelData = EndlessDB->LevelEasy;
    return LoadLevelTemplate(levelData);
}

std::vector<int32_t> DBController::GetEndlessItemRules() const {
    return EndlessDB ? EndlessDB->itemRules : std::vector<int32_t>{};
}

GameObject* DBController::GetBossByZone(int32_t Zone, int32_t bossType) {
    // Zone 3 with type 0 loads "Marwelt/Prefabs/Boss/MiniBoss3"; an unknown type returns before
    // any load.
    const char* kind = bossType == 0 ? "MiniBoss" : bossType == 1 ? "Boss" : nullptr;
    if (kind == nullptr) return nullptr;
    return engine::Resources::Load<GameObject>("Marwelt/Prefabs/Boss/" + std::string(kind) +
                                               std::to_string(Zone));
}

const std::vector<InfinityItemData*>& DBController::ShipUnlocked() {
    // A list with ships in it is returned unchanged, so a ship gained later shows up only after
    // SetShipUnlocked stores a new or empty list. While no ship is flyable, every call rebuilds.
    if (_shipUnlocked.empty()) _shipUnlocked = GetShipsUnlocked();
    return _shipUnlocked;
}

// Builds the list afresh and uses up the pending trial: a second direct call finds no trial id and
// clears _shipTry. Callers that only want to read should go through ShipUnlocked.
std::vector<InfinityItemData*> DBController::GetShipsUnlocked() {
    _shipTry = nullptr;  // the trial ship is the one this rebuild chooses, if any
    std::vector<InfinityItemData*> result;
    std::vector<InfinityItemData*> owned;
    if (ShipDB) {
        for (InfinityItemData& item : ShipDB->itemDatas) {
            if (item.checkBuy()) owned.push_back(&item);
        }
    }
    // A negative id means that no trial is pending.
    const int32_t trial = FrontendShared::shipInTry;
    if (trial >= 0 && ShipDB) {
        auto it = std::find_if(ShipDB->itemDatas.begin(), ShipDB->itemDatas.end(),
                               [&](const InfinityItemData& item) { return item.ID == trial; });
        if (it != ShipDB->itemDatas.end()) {
            InfinityItemData* ship = &*it;
            // An owned ship is refused as a trial, which keeps it from appearing twice in the
            // list.
            if (std::find(owned.begin(), owned.end(), ship) != owned.end()) {
                Debug::LogError("WTF?try already bought ship?");
            } else {
                _shipTry = ship;
                if (ITryShipBuy* offer = tryShipBuy.get()) offer->InitData(*ship);
                result.push_back(ship);
            }
        }
    }
    // The request is spent even when its id matched no ship or an owned one.
    FrontendShared::shipInTry = -1;
    result.insert(result.end(), owned.begin(), owned.end());
    // Counts owned ships only: 3 owned plus a trial logs 3 while the result holds 4.
    Debug::Log("Ship unlocked =" + std::to_string(owned.size()));
    return result;
}

// Searches the flyable ships, not the whole catalogue, and leaves the outcome in mainChar; a miss
// sets that to null.
InfinityItemData* DBController::GetShipByID(int32_t ID) {
    Debug::Log("get ship ID= " + std::to_string(ID));
    const std::vector<InfinityItemData*>& ships = ShipUnlocked();
    Debug::Log("ship unlocked= " + std::to_string(ships.size()));
    for (const InfinityItemData* ship : ships) Debug::Log(std::to_string(ship->ID));
    Debug::Log("get ship ID= " + std::to_string(ID));
    mainChar = nullptr;
    for (InfinityItemData* ship : ships) {
        if (ship->ID == ID) {
            mainChar = ship;
            Debug::Log("we get " + std::to_string(ship->ID) + "_" +
                       ship->itemChangeSprite.GetPath());
            break;
        }
    }
    return mainChar;
}

int32_t DBController::GetShipNumber() const {
    return ShipDB ? static_cast<int32_t>(ShipDB->itemDatas.size()) : 0;
}

InfinityItemData* DBController::GetRandomShip() {
    // GetShipByID has already set mainChar on a hit. A drawn id of 7 that is not flyable leads to
    // the second draw below.
    if (InfinityItemData* drawn = GetShipByID(engine::Random::Range(0, GetShipNumber()))) {
        return drawn;
    }
    // The drawn id is not flyable (not owned, or no catalogue ship has it): the captive
    // ship still needs a ship, so draw among the ones the player can fly.
    const std::vector<InfinityItemData*>& ships = ShipUnlocked();
    if (ships.empty()) {
        Debug::LogError("GetRandomShip: no flyable ship");
        return nullptr;
    }
    mainChar = ships[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(ships.size())))];
    return mainChar;
}

void DBController::GetShipSpriteByIndex(int32_t index, engine::SpritePtr& itemChange,
                                        engine::SpritePtr& itemRing) {
    const std::vector<InfinityItemData*>& ships = ShipUnlocked();
    // Cleared before the range check so that a bad index never leaves the caller's old sprites in
    // place.
    itemChange = nullptr;
    itemRing = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= ships.size()) {
        Debug::LogError("GetShipSpriteByIndex: no flyable ship at " + std::to_string(index));
        return;
    }
    // The index is a position in the flyable list, where a trial ship comes first, and is not a
    // ship id.
    mainChar = ships[static_cast<size_t>(index)];
    itemChange = mainChar->itemChangeSprite.get();
    itemRing = mainChar->itemChangeSpriteRing.get();
}

// Goes through GetShipByID, so it also moves mainChar, or clears it when the ship is not flyable.
engine::SpritePtr DBController::GetShipSprite(int32_t id) {
    Debug::Log("get ship sprite " + std::to_string(id));
    InfinityItemData* ship = GetShipByID(id);
    return ship ? ship->itemChangeSprite.get() : nullptr;
}

// The level counts from 0 and levelUnlock from 1: clearing level 4 looks for levelUnlock 5. At
// most one ship is granted per call.
InfinityItemData* DBController::GetUnlockShip(int32_t level) {
    if (!ShipDB) return nullptr;
    for (InfinityItemData& item : ShipDB->itemDatas) {
        if (item.buyType == InfinityItemData::BuyType::LEVEL && !item.checkBuy() &&
            item.levelUnlock == level + 1) {
            item.SaveData(true);
            return &item;
        }
    }
    return nullptr;
}

// mainChar, the cached ship list and the trial ship are left out; they are filled at run time.
void DBController::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("LevelDB", LevelDB);
    v("ShipDB", ShipDB);
    v("EndlessDB", EndlessDB);
    v("tryShipBuy", tryShipBuy);
    v("notifShop", notifShop);
    v("levelTemp", levelTemp);
}

// ---- MusicDatabase

MusicDatabase* MusicDatabase::Instance() {
    if (MusicDatabase* current = instance_.get()) return current;
    // The found object is kept, so later calls skip the search; if none was found, the next call
    // searches again.
    instance_ = engine::FindObjectOfType<MusicDatabase>();
    return instance_.get();
}

engine::AudioClipPtr MusicDatabase::Draw(const std::vector<Clip>& group) {
    if (group.empty()) {
        Debug::LogError("MusicDatabase: an empty clip group was drawn from");
        return nullptr;
    }
    return group[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(group.size())))]
        .ptr();
}

// Visits the stored groups, not the accessors that draw from them; Aus_couwndown, for one, is the
// list behind Au_coutdown.
void MusicDatabase::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("BackgroundMusicBoss", BackgroundMusicBoss);
    v("BackgroundMusicMenu", BackgroundMusicMenu);
    v("Au_finalWin", Au_finalWin);
    v("Au_finalLose", Au_finalLose);
    v("Au_endGameLose", Au_endGameLose);
    v("Au_coinCollect", Au_coinCollect);
    v("Au_shipBomb", Au_shipBomb);
    v("Au_TimeOut", Au_TimeOut);
    v("Au_RockKill", Au_RockKill);
    v("Boss_Shot", Boss_Shot);
    v("Boss_explosion", Boss_explosion);
    v("Boss_run", Boss_run);
    v("Player_flyAway", Player_flyAway);
    v("Au_Item_ChangeShip", Au_Item_ChangeShip);
    v("Au_Item_POW", Au_Item_POW);
    v("BackgroundMusicsNormal", BackgroundMusicsNormal);
    v("Au_NormalEnemies", Au_NormalEnemies);
    v("Au_GoldEnemies", Au_GoldEnemies);
    v("Aus_BossApear", Aus_BossApear);
    v("Aus_ShipStartGameReady", Aus_ShipStartGameReady);
    v("Aus_ShipEndGameVictory", Aus_ShipEndGameVictory);
    v("Aus_couwndown", Aus_couwndown);
}
