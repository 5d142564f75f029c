#pragma once
// What the layers below the front end call of it and read from it: the quest service, the
// daily-mission and friend records the progress store reads and writes, the trial-ship offer
// and the ship on trial, and the level map's switches the battle sets before it leaves.
//
// The front end's components implement the interfaces and register themselves in the locator
// (Vantorel::ServiceFactory); its classes name the shared values here under their own names
// (TryShipPanel::ID_ShipInTry, LevelPanel::LevelSwitchMode).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/object.h"
#include "engine/scene/scene.h"

struct InfinityItemData;

// The quest service the front end's quest controller provides.
class IQuestService {
public:
    virtual ~IQuestService() = default;
    // Adds `progressValue` to every quest of kind `questId`.
    virtual void RaiseQuestProgress(int questId, int progressValue) = 0;
    // True when at least one quest has reached its requirement.
    virtual bool IsCompleteQuest() = 0;
};

// One daily mission, filled in by the designer.
struct Mission {
    std::string ID;           // matched against the stored current mission id
    std::string missionName;  // title
    int32_t total = 0;        // events needed
    std::string targetID;     // the event id counted: an enemy kind's id, or "30" for coins
    int32_t reward = 0;       // coins paid once
    float expireTime = 0.0f;  // hours from the draw to the mission's end
    engine::AssetRef<engine::GameObject> iconPrefab;  // icon shown in the mission views
    int32_t order = 0;

    void VisitFields(engine::FieldVisitor& v) {
        v("ID", ID);
        v("missionName", missionName);
        v("total", total);
        v("targetID", targetID);
        v("reward", reward);
        v("expireTime", expireTime);
        v("iconPrefab", iconPrefab);
        v("order", order);
    }
};

// The daily-mission table. The progress store draws the current mission from it and counts
// the battle's events against the mission's target id. Must not be empty when a new mission
// is drawn.
class MissionDatabase : public engine::DataAsset {
    ENGINE_DATA_ASSET(MissionDatabase, engine::DataAsset)
    std::vector<Mission> listMission;

    void VisitFields(engine::FieldVisitor& v) override { v("listMission", listMission); }
};

// One level's best score of a friend.
struct LevelScore {
    std::string LevelName;
    int32_t Score = 0;
    std::string FacebookID;

    void VisitFields(engine::FieldVisitor& v) {
        v("LevelName", LevelName);
        v("Score", Score);
        v("FacebookID", FacebookID);
    }
};

// A friend's score record: one definition for the level nodes and the social screens. It is
// stored as JSON text under "FRIEND" + facebookID (BrackleDataManager::SetPlayScore, Save)
// and read back with BrackleDataManager::GetPlayScore.
struct FriendData {
    static constexpr std::string_view kKeyPrefix = "FRIEND";

    std::string facebookID;
    std::string Avatar;
    std::string Name;
    std::vector<LevelScore> levelScore;

    // The score of the first record of `levelName`; 0, with a warning, when there is none.
    int32_t GetLevelScore(std::string_view levelName) const;
    // The record as JSON.
    std::string ToString() const;
    // Stores ToString() under the record's key, without a save.
    void Save() const;

    void VisitFields(engine::FieldVisitor& v) {
        v("facebookID", facebookID);
        v("Avatar", Avatar);
        v("Name", Name);
        v("levelScore", levelScore);
    }
};

// The trial-ship purchase offer on the result panel of a win (TryShipBuy).
class ITryShipBuy {
public:
    virtual ~ITryShipBuy() = default;
    virtual void InitData(InfinityItemData& ship) = 0;
};

// The battle HUD's new-ship popup (PanelUnlockNewShip). While it is shown the time scale is 0.
class INewShipPanel {
public:
    virtual ~INewShipPanel() = default;
    // Remembers the ship and shows its name and picture.
    virtual void LoadData(InfinityItemData& item) = 0;
    // Keeps the ship as owned, gives back the time scale it found and hides the popup.
    virtual void Done() = 0;
};

// Values the front end shares with the layers below it.
struct FrontendShared {
    // The ID of the ship the player will try in the next battle, -1 for none: set by the
    // level map's trial offer, read and set back to -1 by the content database.
    static inline int32_t shipInTry = -1;

    // How the level map reopens after a battle: AUTONEXT opens the next level, AUTOREPLAY
    // the one just played, MANUAL neither.
    enum class LevelSwitchMode : int32_t { MANUAL = 0, AUTOREPLAY = 1, AUTONEXT = 2 };
    static inline LevelSwitchMode levelSwitchMode = LevelSwitchMode::MANUAL;
    // The index of the level just played in a mission battle.
    static inline int32_t levelSwitchClickIndex = 0;
};
