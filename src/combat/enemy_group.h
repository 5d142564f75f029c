#pragma once
// The enemy group and the path records as far as the wave script and the formation use
// them: the fields they write and read, and the point-list helpers of fly-out paths. The
// group's spawning and flights come with the enemy work.
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/tween/tween.h"

class EnemyHouseController;
struct HouseInfor;

// One flight: its points in world units and how the enemy flies them.
struct PathData {
    float delay = 0.0f;  // seconds before the flight
    std::vector<engine::Vector3> pathArray;
    bool isClosePath = false;
    engine::tween::PathType pathType = engine::tween::PathType::CatmullRom;
    engine::tween::PathMode pathMode = engine::tween::PathMode::TopDown2D;
    bool relative = false;
    engine::tween::Ease easeType = engine::tween::Ease::Linear;
    // Mirror and shift; fly-out paths only.
    bool flipX = false;
    bool flipY = false;
    engine::Vector3 offet;
    int loopValue = 1;  // -1: endless
    engine::tween::LoopType loopType = engine::tween::LoopType::Restart;

    void VisitFields(engine::FieldVisitor& v) {
        v("delay", delay);
        v("pathArray", pathArray);
        v("isClosePath", isClosePath);
        v("pathType", pathType);
        v("pathMode", pathMode);
        v("relative", relative);
        v("easeType", easeType);
        v("flipX", flipX);
        v("flipY", flipY);
        v("offet", offet);
        v("loopValue", loopValue);
        v("loopType", loopType);
    }
};

// One fly-out of a formation: the slots whose enemies take the path.
struct FlyoutInfor {
    std::vector<int> startPosID;
    float speedMove = 2.0f;
    PathData pathData;
    bool pathDebug = false;
    engine::Color ColorDebug;

    void VisitFields(engine::FieldVisitor& v) {
        v("startPosID", startPosID);
        v("speedMove", speedMove);
        v("pathData", pathData);
        v("pathDebug", pathDebug);
        v("ColorDebug", ColorDebug);
    }
};

// One chase entry of a formation: the slot whose enemy dives at the ship.
struct ChaseInfor {
    int EnemyIndex = 0;
    float DelayTime = 0.0f;  // seconds before each dive
    float TimeMove = 1.0f;   // seconds per dive leg

    void VisitFields(engine::FieldVisitor& v) {
        v("EnemyIndex", EnemyIndex);
        v("DelayTime", DelayTime);
        v("TimeMove", TimeMove);
    }
};

namespace PathUtil {
std::vector<engine::Vector3> ListPointFlipX(const std::vector<engine::Vector3>& pos, float xPivot);
std::vector<engine::Vector3> ListPointFlipY(const std::vector<engine::Vector3>& pos, float yPivot);
std::vector<engine::Vector3> ListPointOffset(const std::vector<engine::Vector3>& pos, engine::Vector3 offset);
// Mirrored about x = 0 and y = 0 as asked, then shifted by a non-zero offset.
std::vector<engine::Vector3> GetListPoint(const std::vector<engine::Vector3>& pos, bool flipx, bool flipy,
                                          engine::Vector3 offset);
}  // namespace PathUtil

class EnemyMoveController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(EnemyMoveController, engine::Behaviour)
public:
    enum class EnemyMovePhase : int { StartPhase = 0, HousePhase = 1, EndPhase = 2 };

    // Written by the formation before it switches the group on.
    int _spawnIndex = 1;
    int _spawnIndexTotal = 10;
    std::shared_ptr<HouseInfor> houseInfor;
    engine::Ref<EnemyHouseController> myEnemyHouse;
    std::vector<int> enemieIdsOnWave;
    // The slot of each spawn, for formation groups.
    std::vector<int> houseAssetPosition;

    engine::Transform* ManualStartPos() const { return _manualStartPos.get(); }
    void ManualStartPos(engine::Transform* point) {
        _manualStartPos = point;
        _setStartPos = true;
    }

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("enemieIdsOnWave", enemieIdsOnWave);
        v("houseAssetPosition", houseAssetPosition);
    }

private:
    engine::Ref<engine::Transform> _manualStartPos;
    bool _setStartPos = false;
};

template <>
struct engine::EnumText<EnemyMoveController::EnemyMovePhase> {
    using P = EnemyMoveController::EnemyMovePhase;
    static constexpr engine::EnumEntry<P> entries[] = {
        {P::StartPhase, "StartPhase"}, {P::HousePhase, "HousePhase"}, {P::EndPhase, "EndPhase"}};
};
