#pragma once
// Trail renderers: a ribbon left behind a moving object.
//
// Once per frame, after everything has moved (the frame loop's Render phase, before the
// cameras draw), a live trail that is emitting records its object's world position when it
// is at least minVertexDistance from the newest recorded point. Points older than `time`
// seconds of game time (scaled, so a paused game freezes its trails) are dropped. The ribbon
// runs from the object itself (while emitting) through the recorded points, newest first.
// Width and colour are read by age: 0 at the object, 1 at a point `time` seconds old.
//
// A trail switched off (or whose object is) forgets its points, so an object taken from a
// pool never draws a streak from where it was before.
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "engine/base/math.h"
#include "engine/object/object.h"
#include "engine/time/system.h"
#include "engine/render/line_renderer.h"
#include "engine/render/renderer.h"

namespace engine {

class Engine;
class TrailSampling;

class TrailRenderer : public Renderer, public RibbonStyle {
    ENGINE_BEHAVIOUR(TrailRenderer, Renderer)

public:
    TrailRenderer();
    TrailRenderer(const TrailRenderer& other);
    ~TrailRenderer() override;

    // Seconds a point lives.
    float time() const { return time_; }
    void SetTime(float seconds) { time_ = seconds; }
    // World units the object must move before a new point is recorded.
    float minVertexDistance() const { return minVertexDistance_; }
    void SetMinVertexDistance(float d) { minVertexDistance_ = d; }
    // While false no points are recorded and the ribbon stops at the newest recorded point.
    bool emitting() const { return emitting_; }
    void SetEmitting(bool emitting) { emitting_ = emitting; }

    // Width, colour and texture along the ribbon come from RibbonStyle.

    // Forgets every recorded point.
    void Clear() { points_.clear(); }
    // Recorded points, oldest first (the object's own position is not one of them).
    int positionCount() const { return static_cast<int>(points_.size()); }
    Vector3 GetPosition(int index) const;
    int GetPositions(std::span<Vector3> out) const;
    // Records a point now, as if the object had been there.
    void AddPosition(Vector3 position);

    // The frame's recording and expiry at game time `now` (the frame loop calls it).
    void Sample(double now);

    Bounds bounds() const override;
    bool BuildGeometry(DrawGeometry& out) const override;
    bool hasContent() const override;
    void VisitFields(FieldVisitor& v) override;

    void OnDisable() override { Clear(); }

private:
    struct Point {
        Vector3 position;
        double birth;
    };
    struct Ribbon;
    void Expire(double now);
    Ribbon MakeRibbon() const;

    float time_ = 5.0f;
    float minVertexDistance_ = 0.1f;
    bool emitting_ = true;

    std::deque<Point> points_;  // oldest first
    double now_ = 0.0;          // game time of the latest Sample
    TrailSampling* sampling_ = nullptr;  // of the engine it was made in
};

// Samples the trails of one engine (see engine/systems for its phase slot).
class TrailSampling : public EngineSystem {
public:
    // Render slot, ahead of drawing: each live trail takes its object's position at this
    // frame's game time.
    void Sample();
    void Add(TrailRenderer* trail);
    void Remove(TrailRenderer* trail);

private:
    std::vector<TrailRenderer*> trails_;  // every one made in the engine, in making order
};

}  // namespace engine
