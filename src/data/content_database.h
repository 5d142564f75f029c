#pragma once
// The battle's content database: level templates by index, endless-mode levels by
// difficulty step, boss templates by zone and the ships the player may fly; the clip
// catalogue; the records these stand on; and two classes of named constants.
//
// Templates load from content by path: levels as "Pindle/Levels/Level_" + level name,
// bosses as "Marwelt/Prefabs/Boss/Boss" + zone and "Marwelt/Prefabs/Boss/MiniBoss" + zone.
// A missing template is none (the load logs it); the caller decides.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/ship_catalogue.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"
#include "services/frontend.h"

// ---- records

struct Level {
    int32_t zoneIndex = 1;
    std::string LevelUIName;
    std::string LevelName;      // suffix of the template path
    int32_t goldFisrtTime = 0;  // coins for the first clear
    int32_t goldAgainTime = 0;  // coins for a replay
    int32_t backgroundID = 0;

    void VisitFields(engine::FieldVisitor& v) {
        v("zoneIndex", zoneIndex);
        v("LevelUIName", LevelUIName);
        v("LevelName", LevelName);
        v("goldFisrtTime", goldFisrtTime);
        v("goldAgainTime", goldAgainTime);
        v("backgroundID", backgroundID);
    }
};

// The level list; an index into it is the global level index (six levels to a zone).
class LevelDatabase : public engine::DataAsset {
    ENGINE_DATA_ASSET(LevelDatabase, engine::DataAsset)
    std::vector<Level> listLevel;

    void VisitFields(engine::FieldVisitor& v) override { v("listLevel", listLevel); }
};

struct EndlessStep {
    std::vector<int32_t> steps;  // level indexes that may be drawn at this step

    // One element drawn uniformly; -1 (logged) for an empty step.
    int32_t getRandomValue() const;
    void VisitFields(engine::FieldVisitor& v) { v("steps", steps); }
};

class EndlessDatabase : public engine::DataAsset {
    ENGINE_DATA_ASSET(EndlessDatabase, engine::DataAsset)
    Level LevelEasy;  // played at step 0
    std::vector<EndlessStep> levelSteps;
    std::vector<int32_t> itemRules;

    // -1 (play LevelEasy) for a step that clamps to 0, else a level index drawn from the
    // step's entry. The step is clamped into the table.
    int32_t GetLevelByHardLevel(int32_t hardLevel) const;

    void VisitFields(engine::FieldVisitor& v) override {
        v("LevelEasy", LevelEasy);
        v("levelSteps", levelSteps);
        v("itemRules", itemRules);
    }
};

class LevelData : public engine::DataAsset {
    ENGINE_DATA_ASSET(LevelData, engine::DataAsset)
    engine::AssetRef<engine::GameObject> boss;
    float bosshealth = -1.0f;

    LevelData() = default;
    LevelData(const LevelData& other)
        : engine::DataAsset(other), boss(other.boss), bosshealth(other.bosshealth) {}
    void VisitFields(engine::FieldVisitor& v) override {
        v("boss", boss);
        v("bosshealth", bosshealth);
    }
};

struct MapPosition {
    engine::Vector2 position;
    std::string levelName;
    void VisitFields(engine::FieldVisitor& v) {
        v("position", position);
        v("levelName", levelName);
    }
};

// One land of the older zone map, loaded by the land's resource path.
class LandData : public engine::DataAsset {
    ENGINE_DATA_ASSET(LandData, engine::DataAsset)
    std::vector<MapPosition> map;
    std::string nodeButtonPrefab;
    std::string decorPrefab;

    void VisitFields(engine::FieldVisitor& v) override {
        v("map", map);
        v("nodeButtonPrefab", nodeButtonPrefab);
        v("decorPrefab", decorPrefab);
    }
};

struct MapNote {
    int32_t IDType = 0;
    engine::Vector3 position;
    void VisitFields(engine::FieldVisitor& v) {
        v("IDType", IDType);
        v("position", position);
    }
};

struct HouseData {
    bool relative = false;
    std::vector<engine::Vector3> NoteByManualPosition;
    std::vector<int32_t> NoteByManualHouse;
    void VisitFields(engine::FieldVisitor& v) {
        v("relative", relative);
        v("NoteByManualPosition", NoteByManualPosition);
        v("NoteByManualHouse", NoteByManualHouse);
    }
};

// One enemy kind: the record an enemy is skinned from.
class EnemyDatabase : public engine::DataAsset {
    ENGINE_DATA_ASSET(EnemyDatabase, engine::DataAsset)
    int32_t ID = 0;  // the id the battle reports for a kill (daily missions count it)
    engine::AssetRef<engine::SkeletonDataAsset> _skeData;  // the kind's animated body
    bool LookOnMove = true;
    float HP = 0.0f;
    int32_t score = 0;
    float bulletSpeed = 0.0f;
    engine::Vector3 rotationOnHouse;  // rotation while in formation

    void VisitFields(engine::FieldVisitor& v) override {
        v("ID", ID);
        v("_skeData", _skeData);
        v("LookOnMove", LookOnMove);
        v("HP", HP);
        v("score", score);
        v("bulletSpeed", bulletSpeed);
        v("rotationOnHouse", rotationOnHouse);
    }
};

struct EndGameConfig {
    std::vector<int32_t> config;
    void VisitFields(engine::FieldVisitor& v) { v("config", config); }
};

struct Gift {
    enum class GiftType : int32_t { Coin = 0, Capsule = 1 };
    int32_t value = 0;
    GiftType giftType = GiftType::Coin;
    void VisitFields(engine::FieldVisitor& v) {
        v("value", value);
        v("giftType", giftType);
    }
};

template <>
struct engine::EnumText<Gift::GiftType> {
    static constexpr engine::EnumEntry<Gift::GiftType> entries[] = {
        {Gift::GiftType::Coin, "Coin"}, {Gift::GiftType::Capsule, "Capsule"}};
};

class GiftDatabase : public engine::DataAsset {
    ENGINE_DATA_ASSET(GiftDatabase, engine::DataAsset)
    std::vector<Gift> giftList;
    void VisitFields(engine::FieldVisitor& v) override { v("giftList", giftList); }
};

// ---- scene components

class LevelDatabaseManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(LevelDatabaseManager, engine::Behaviour)
    static inline engine::Ref<LevelDatabaseManager> Instance;
    std::vector<engine::AssetRef<engine::GameObject>> levels;

    void Awake() override { Instance = this; }
    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("levels", levels);
    }
};

// The battle scene's content database. The last one created is Instance.
class DBController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(DBController, engine::Behaviour)
    static inline engine::Ref<DBController> Instance;

    engine::AssetRef<LevelDatabase> LevelDB;
    engine::AssetRef<ShopData> ShipDB;
    engine::AssetRef<EndlessDatabase> EndlessDB;
    engine::Ref<ITryShipBuy> tryShipBuy;        // may be absent
    engine::Ref<engine::GameObject> notifShop;  // badge: some ship can be bought or upgraded
    engine::Ref<engine::GameObject> levelTemp;

    // Loads the catalogue's stored state and sets the shop badge.
    void Awake() override;

    // The level at `index` (clamped into the list, logged) and its template, or none.
    engine::GameObject* GetLevelByIndex(int32_t index, Level& levelData);
    // The level to play as the `currentLevelIndex`-th of an endless run, counting from 1.
    engine::GameObject* GetLevelEndless(int32_t currentLevelIndex, Level& levelData);
    // The difficulty step of the `L`-th endless level (counted from 0).
    static int32_t EndlessStepOf(int32_t L);
    int32_t getHardLevelByLevelIndex(int32_t levelIndex);
    std::vector<int32_t> GetEndlessItemRules() const;
    // bossType 0: the zone's mini boss, 1: its big boss; anything else is none. The template;
    // its loaded-boss component belongs to the combat layer.
    engine::GameObject* GetBossByZone(int32_t Zone, int32_t bossType);

    // The flyable ships, trial ship first; built on first read and rebuilt only when empty.
    // Pointers into ShipDB's entries, valid while the catalogue asset lives.
    const std::vector<InfinityItemData*>& ShipUnlocked();
    void SetShipUnlocked(std::vector<InfinityItemData*> ships) { _shipUnlocked = std::move(ships); }
    InfinityItemData* ShipTry() const { return _shipTry; }
    void SetShipTry(InfinityItemData* ship) { _shipTry = ship; }
    std::vector<InfinityItemData*> GetShipsUnlocked();

    InfinityItemData* GetShipByID(int32_t ID);
    int32_t GetShipNumber() const;
    // A flyable ship, drawn by id over the catalogue; when the drawn ship is not flyable, one
    // drawn among the flyable ships; none only when no ship is flyable.
    InfinityItemData* GetRandomShip();
    // The change-ship sprites of the flyable ship at `index` (none when out of range).
    void GetShipSpriteByIndex(int32_t index, engine::SpritePtr& itemChange,
                              engine::SpritePtr& itemRing);
    engine::SpritePtr GetShipSprite(int32_t id);
    // Marks and returns the first LEVEL ship, not owned, unlocked by clearing `level`.
    InfinityItemData* GetUnlockShip(int32_t level);

    InfinityItemData* mainChar = nullptr;

    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::GameObject* LoadLevelTemplate(const Level& level);

    std::vector<InfinityItemData*> _shipUnlocked;
    InfinityItemData* _shipTry = nullptr;
};

// The battle's clips; the grouped ones are drawn at random at every read.
class MusicDatabase : public engine::Behaviour {
    ENGINE_BEHAVIOUR(MusicDatabase, engine::Behaviour)
    // The stored instance; when none, the first one found in the loaded scenes.
    static MusicDatabase* Instance();
    static void SetInstance(MusicDatabase* instance) { instance_ = instance; }

    using Clip = engine::AudioClipRef;
    Clip BackgroundMusicBoss, BackgroundMusicMenu, Au_finalWin, Au_finalLose, Au_endGameLose,
        Au_coinCollect, Au_shipBomb, Au_TimeOut, Au_RockKill, Boss_Shot, Boss_explosion, Boss_run,
        Player_flyAway, Au_Item_ChangeShip, Au_Item_POW;
    std::vector<Clip> BackgroundMusicsNormal, Au_NormalEnemies, Au_GoldEnemies, Aus_BossApear,
        Aus_ShipStartGameReady, Aus_ShipEndGameVictory, Aus_couwndown;

    engine::AudioClipPtr BackgroundMusicNormal() const { return Draw(BackgroundMusicsNormal); }
    engine::AudioClipPtr Au_BossApear() const { return Draw(Aus_BossApear); }
    engine::AudioClipPtr Au_ShipStartGameReady() const { return Draw(Aus_ShipStartGameReady); }
    engine::AudioClipPtr Au_ShipEndGameVictory() const { return Draw(Aus_ShipEndGameVictory); }
    engine::AudioClipPtr Au_NormalEnemy() const { return Draw(Au_NormalEnemies); }
    engine::AudioClipPtr Au_GoldEnemy() const { return Draw(Au_GoldEnemies); }
    engine::AudioClipPtr Au_coutdown() const { return Draw(Aus_couwndown); }

    void Awake() override { instance_ = this; }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    // One clip drawn uniformly; none (logged) from an empty group.
    static engine::AudioClipPtr Draw(const std::vector<Clip>& group);
    static inline engine::Ref<MusicDatabase> instance_;
};

// ---- named constants

namespace GameplayConfig {
inline constexpr float MAX_POWER_TIME = 5.0f;
inline constexpr int32_t MAX_LIVE_RETRY = 20;
inline constexpr float HP_HARDMODE = 1.0f;
inline constexpr int32_t TIMELIMIT_HARDMODE = 180;
inline constexpr float COIN_HARDMODE = 2.0f;
inline constexpr int32_t LEVEL_UNLOCKHARDMODE = 15;
inline constexpr float LUCKY_PERCENT = 20.0f;
inline constexpr std::string_view STRING_SHIPINPACK = "INPACK ONLY";
inline constexpr std::string_view STRING_SHIPUNLOCKBYLEVEL = "UNLOCK ON\nLEVEL {0}";
inline constexpr std::string_view STRING_SHIPBYNOW = "UNLOCK NOW \n {0}";
inline constexpr std::string_view STRING_BIGSCORE = "{1} +{0} SCORE";
}  // namespace GameplayConfig

// Resource paths of dialog boxes and other templates; the case of each folder is part of
// its path.
namespace PathPrefabs {
inline constexpr std::string_view WAITING_BOX = "Quillon2X/Prefabs/Boxs/WaitingBox";
inline constexpr std::string_view INAPP_BOX = "Quillon2X/Prefabs/Boxs/InappBox";
inline constexpr std::string_view CONFIRM_POPUP = "Quillon2x/Prefabs/Boxs/ConfirmBox";
inline constexpr std::string_view CONFIRM_BIG_POPUP = "Quillon2x/Prefabs/Boxs/ConfirmBigBox";
inline constexpr std::string_view GOOGLE_ANALYSTIC = "Quillon2x/Prefabs/GAv4";
inline constexpr std::string_view MORE_GAME_BOX = "Quillon2x/Prefabs/Boxs/MoreGamePopup";
inline constexpr std::string_view OPTION_BOX = "Quillon2x/Prefabs/Boxs/OptionBox";
inline constexpr std::string_view SELECT_ITEM_BOX = "Quillon2x/Prefabs/Boxs/SelectItemBox";
inline constexpr std::string_view DAILY_BOX = "Quillon2x/Prefabs/Boxs/DailyGiftPanel";
inline constexpr std::string_view RATE_BOX = "Quillon2x/Prefabs/Boxs/RateBox";
}  // namespace PathPrefabs
