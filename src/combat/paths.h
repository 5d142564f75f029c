#pragma once
// Path records of enemy flights (a group's start path, a formation's fly-outs and chases, the
// older movers' settings) and the point-list helpers.
//
// A path's point list has an identity of its own: a flight refers to the very list of the
// record it flies (and a turn-away gives the record a new list, leaving flights on the old
// one), while a copy of a record, such as the one Instantiate makes of a group, gets a list
// of its own, so nothing played ever changes a template.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/tween/tween.h"

// A list of points shared by reference; copying the holder copies the points.
class PointList {
public:
    using Points = std::vector<engine::Vector3>;

    PointList() : list_(std::make_shared<Points>()) {}
    PointList(Points points) : list_(std::make_shared<Points>(std::move(points))) {}
    PointList(const PointList& other) : list_(std::make_shared<Points>(*other.list_)) {}
    PointList& operator=(const PointList& other) {
        if (this != &other) list_ = std::make_shared<Points>(*other.list_);
        return *this;
    }

    // The list object itself, for holders that must follow this very list.
    const std::shared_ptr<Points>& shared() const { return list_; }
    // Makes `points` the holder's list (the old list lives on with whoever shares it).
    void Replace(std::shared_ptr<Points> points) { list_ = std::move(points); }
    Points& operator*() const { return *list_; }
    Points* operator->() const { return list_.get(); }

private:
    std::shared_ptr<Points> list_;
};

struct PathData {
    float delay = 0.0f;  // seconds
    PointList pathArray;
    bool isClosePath = false;
    engine::tween::PathType pathType = engine::tween::PathType::CatmullRom;
    engine::tween::PathMode pathMode = engine::tween::PathMode::TopDown2D;
    bool relative = false;
    engine::tween::Ease easeType = engine::tween::Ease::Linear;
    bool flipX = false;
    bool flipY = false;
    engine::Vector3 offet;
    int loopValue = 1;  // -1 endless
    engine::tween::LoopType loopType = engine::tween::LoopType::Restart;

    static PathData getSimplePath(std::vector<engine::Vector3> list);

    void VisitFields(engine::FieldVisitor& v);
};

// A path record as a flight holds it: the record and the object that owns it (a group or a
// formation). It reads as none once the owner is destroyed.
class PathRef {
public:
    PathRef() = default;
    PathRef(const engine::Object* owner, PathData* record)
        : owner_(const_cast<engine::Object*>(owner)), record_(record) {}
    PathData* get() const { return owner_ ? record_ : nullptr; }
    PathData* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    engine::Ref<engine::Object> owner_;
    PathData* record_ = nullptr;
};

// A path drawn in the scene with a TweenPath, named by PathName.
struct PathInfor {
    std::string PathName = "1";
    bool isClosePath = false;
    engine::tween::PathType pathType = engine::tween::PathType::CatmullRom;
    bool relative = false;
    engine::tween::Ease easeType = engine::tween::Ease::Linear;
    bool flipX = false;
    bool flipY = false;
    engine::Vector3 offet;

    // The world points of the scene path of that name; empty when there is none.
    std::vector<engine::Vector3> getPath() const;

    void VisitFields(engine::FieldVisitor& v);
};

struct PathCustom {
    bool flipX = false;
    bool flipY = false;
    engine::Vector3 offset;

    void VisitFields(engine::FieldVisitor& v) {
        v("flipX", flipX);
        v("flipY", flipY);
        v("offset", offset);
    }
};

// The start-path settings of the older wave mover.
struct MovePathCustom {
    engine::tween::PathType pathType = engine::tween::PathType::CatmullRom;
    engine::tween::PathMode pathMode = engine::tween::PathMode::TopDown2D;
    float PathRs = 10.0f;  // path resolution
    bool flipX = false;
    bool flipY = false;
    engine::Vector3 offset;

    void VisitFields(engine::FieldVisitor& v);
};

// One fly-out of a formation: the slots whose enemies take the path.
struct FlyoutInfor {
    std::vector<int> startPosID;
    float speedMove = 2.0f;  // units per second
    PathData pathData;
    bool pathDebug = false;
    engine::Color ColorDebug = engine::Color::white();

    void VisitFields(engine::FieldVisitor& v);
};

// One chase entry of a formation: the slot's enemy dives at the ship.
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

// Point-list helpers. Each returns a new list (GetListPoint may return its input) and also
// leaves its result in ListPointTemp, so a caller takes the result before the next call.
// Main thread only.
class PathUtil : public engine::Behaviour {
    ENGINE_BEHAVIOUR(PathUtil, engine::Behaviour)
public:
    using Points = std::vector<engine::Vector3>;

    static inline Points ListPointTemp;
    static inline engine::Vector3 PointTemp;

    // Every x becomes 2 * xPivot - x.
    static Points ListPointFlipX(const Points& pos, float xPivot);
    // Logs "flip y"; every y becomes 2 * yPivot - y.
    static Points ListPointFlipY(const Points& pos, float yPivot);
    static Points ListPointOffset(const Points& pos, engine::Vector3 offset);
    // Mirrors about x = 0 and y = 0 as asked, then adds a non-zero offset. The result is
    // ListPointTemp, or `pos` itself when nothing applied.
    static const Points& GetListPoint(const Points& pos, bool flipx, bool flipy,
                                      engine::Vector3 offset);
};
