/*
 * Records timed positions for each trail and turns them into strip geometry when drawn. Trails
 * register with the current engine's TrailSampling on construction and leave it on destruction,
 * since it holds plain pointers to them. Its Sample hands one game time to the live trails, which
 * drop old points and then may add a new one. Bounds and geometry are rebuilt on demand from those
 * points, with ages measured from the latest Sample, so sampling has to come before drawing.
 */
#include "engine/render/trail_renderer.h"

#include <algorithm>
#include <vector>

#include "engine/render/line_renderer_strip.h"
#include "engine/time/time.h"

namespace engine {

namespace {

// Constructors register trails whatever scene their object is in, so those in the Prototypes scene
// are filtered out here.
bool IsLive(const TrailRenderer* t) {
    const GameObject* go = t->gameObject();
    return go != nullptr && !t->IsDestroyed() && t->isActiveAndEnabled() &&
           go->scene() != Scene::Prototypes();
}

double Now() {
    return Engine::Current() ? Time::timeAsDouble() : 0.0;
}

}  // namespace

struct TrailRenderer::Ribbon {
    std::vector<detail::StripPoint> points;  // newest first
};

TrailRenderer::TrailRenderer() : sampling_(Engine::CurrentSystem<TrailSampling>()) {
    if (sampling_ != nullptr) sampling_->Add(this);
}

// The recorded points and now_ are not copied: a clone starts with an empty trail and registers
// itself with the engine current at the time of copying.
TrailRenderer::TrailRenderer(const TrailRenderer& other)
    : Renderer(other),
      RibbonStyle(other),
      time_(other.time_),
      minVertexDistance_(other.minVertexDistance_),
      emitting_(other.emitting_),
      sampling_(Engine::CurrentSystem<TrailSampling>()) {
    if (sampling_ != nullptr) sampling_->Add(this);
}

TrailRenderer::~TrailRenderer() {
    if (sampling_ != nullptr) sampling_->Remove(this);
}

Vector3 TrailRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vector3();
    return points_[static_cast<std::size_t>(index)].position;
}

// A short span receives the oldest points: with 5 recorded and room for 3, the newest 2 are left
// out and 3 is returned.
int TrailRenderer::GetPositions(std::span<Vector3> out) const {
    const std::size_t n = std::min(out.size(), points_.size());
    for (std::size_t i = 0; i < n; ++i) out[i] = points_[i].position;
    return static_cast<int>(n);
}

// Neither emitting_ nor the minimum distance applies here.
void TrailRenderer::AddPosition(Vector3 position) {
    points_.push_back({position, Now()});
}

// Points sit in birth order, so the loop can stop at the first one young enough. An age equal to
// time_ already counts as expired: with 5 seconds, a point born at 2.0 goes at 7.0.
void TrailRenderer::Expire(double now) {
    while (!points_.empty() && now - points_.front().birth >= double(time_)) points_.pop_front();
}

void TrailRenderer::Sample(double now) {
    now_ = now;
    // Expiry precedes the emitting check, so a trail that has stopped emitting still fades away.
    Expire(now);
    if (!emitting_ || transform() == nullptr) return;
    const Vector3 p = transform()->position();
    // With a minimum distance of 0, even an object standing still adds a point on each call.
    if (points_.empty() ||
        Vector3::Distance(p, points_.back().position) >= std::max(0.0f, minVertexDistance_)) {
        points_.push_back({p, now});
    }
}

TrailRenderer::Ribbon TrailRenderer::MakeRibbon() const {
    Ribbon r;
    // The floor keeps the division below defined when time_ is zero or negative.
    const float life = std::max(1e-6f, time_);
    auto add = [&](Vector3 position, double age) {
        // With a life of 5, an age of 2 gives t = 0.4. Clamping covers a point added since the
        // latest Sample, whose age may be negative, and a time_ shortened since then.
        const float t = std::clamp(float(age) / life, 0.0f, 1.0f);
        r.points.push_back({position, WidthAt(t), ColorAt(t)});
    };
    if (emitting_ && transform() != nullptr) {
        const Vector3 head = transform()->position();
        // A head equal to the newest point is skipped, as it would add a segment of no length.
        if (points_.empty() || !(head == points_.back().position)) add(head, 0.0);
    }
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) add(it->position, now_ - it->birth);
    return r;
}

// The head condition must stay the same as in MakeRibbon, and the minimum of 2 the same as in
// BuildGeometry, or the answer would disagree with what is drawn.
bool TrailRenderer::hasContent() const {
    // The ribbon's point count without building it: the kept points, and the head when it
    // has moved off the newest one.
    std::size_t count = points_.size();
    if (emitting_ && transform() != nullptr &&
        (points_.empty() || !(transform()->position() == points_.back().position)))
        ++count;
    return count >= 2;
}

Bounds TrailRenderer::bounds() const {
    const Ribbon r = MakeRibbon();
    // A ribbon of one point still gets strip bounds, though BuildGeometry draws nothing for it.
    if (r.points.empty()) return Renderer::bounds();
    return detail::StripBounds(r.points);
}

bool TrailRenderer::BuildGeometry(DrawGeometry& out) const {
    const Ribbon r = MakeRibbon();
    if (r.points.size() < 2) return false;
    out.texture = nullptr;
    return detail::BuildStrip(r.points, detail::StripU(r.points, textureMode()), numCapVertices(),
                              out);
}

void TrailRenderer::VisitFields(FieldVisitor& v) {
    Renderer::VisitFields(v);
    v("time", time_);
    v("minVertexDistance", minVertexDistance_);
    v("emitting", emitting_);
    VisitStyleFields(v);
}

void TrailSampling::Add(TrailRenderer* trail) { trails_.push_back(trail); }

void TrailSampling::Remove(TrailRenderer* trail) {
    trails_.erase(std::remove(trails_.begin(), trails_.end(), trail), trails_.end());
}

void TrailSampling::Sample() {
    // Read once, so all trails sampled in this pass share the same time.
    const double now = Time::timeAsDouble();
    for (TrailRenderer* t : trails_) {
        if (IsLive(t)) t->Sample(now);
    }
}

}  // namespace engine
