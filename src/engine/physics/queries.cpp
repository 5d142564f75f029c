// Physics2D: world settings, the layer matrix, ray and overlap queries.
#include <algorithm>
#include <cmath>

#include "engine/physics/overlap.h"
#include "engine/physics/world.h"

namespace engine::Physics2D {

using physics_detail::CirclesOverlap;
using physics_detail::ColliderRec;
using physics_detail::FromB2;
using physics_detail::GridShape;
using physics_detail::kDegToRad;
using physics_detail::ShapesOverlap;
using physics_detail::ToB2;
using physics_detail::World;

namespace {

bool Finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

bool ValidLayer(int layer, std::string_view what) {
    if (layer >= 0 && layer < 32) return true;
    Debug::LogError(std::string("Physics2D.") + std::string(what) + ": layer " +
                    std::to_string(layer) + " is outside 0..31");
    return false;
}

struct RayHitRaw {
    ColliderRec* rec;
    b2Vec2 point;
    b2Vec2 normal;
    float fraction;
};

class RayCollector final : public b2RayCastCallback {
public:
    RayCollector(const World& world, int mask, std::vector<RayHitRaw>& out)
        : world_(world), mask_(mask), out_(out) {}
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        ColliderRec* rec = World::RecOf(f);
        if (rec == nullptr || !world_.Accepts(*rec, mask_)) return -1.0f;  // ignore this fixture
        out_.push_back({rec, point, normal, fraction});
        return 1.0f;  // keep going: every hit is wanted
    }

private:
    const World& world_;
    int mask_;
    std::vector<RayHitRaw>& out_;
};

// Fixtures whose broad-phase box meets `box`, passed through `test(shape, pose)`; one entry
// per collider, `project(record)`, ordered by when the colliders were switched on. A collider
// is in when any of its fixtures passes: duplicates are merged by the ordering, which is
// cheaper than looking each hit up in the list. The grid's fixtures are tested at the pose it
// holds, on its copies of layer and trigger switch, so a query over many of them reads neither
// their objects nor Box2D.
template <class Test, class Project>
auto Gather(const b2AABB& box, int mask, Test&& test, Project project) {
    World& world = World::Get();
    using Found = World::Found;
    struct Query final : b2QueryCallback {
        World* world;
        int mask;
        std::remove_reference_t<Test>* test;
        std::vector<Found>* found;
        bool ReportFixture(b2Fixture* f) override {
            ColliderRec* rec = World::RecOf(f);
            if (rec == nullptr || !world->Accepts(*rec, mask)) return true;
            if ((*test)(*f->GetShape(), f->GetBody()->GetTransform())) found->push_back({rec->serial, rec});
            return true;
        }
    } query;
    std::vector<Found>& found = world.queryFound;
    found.clear();
    query.world = &world;
    query.mask = mask;
    query.test = &test;
    query.found = &found;
    world.b2().QueryAABB(&query, box);
    const bool layersSynced = world.LayersSynced();
    world.QueryGridShapes(box, [&](const GridShape& g) {
        const int layer = layersSynced ? g.layer : g.rec->object->layer();
        if (!world.Accepts(layer, g.trigger, mask) || !test(*g.shape, *g.xf)) return;
        found.push_back({g.rec->serial, g.rec});
    });
    std::vector<decltype(project(found.front().rec))> out;
    if (found.empty()) return out;
    std::uint32_t lo = found.front().serial, hi = lo;
    for (const Found& f : found) {
        lo = std::min(lo, f.serial);
        hi = std::max(hi, f.serial);
    }
    out.reserve(found.size());
    const std::size_t span = std::size_t{hi - lo} + 1;
    if (span <= 4 * found.size() + 64) {
        // Serials close together (a crowd switched on about the same time): a table over
        // their span orders them and merges duplicates in one pass, with no sort.
        std::vector<ColliderRec*>& slots = world.querySlots;
        slots.assign(span, nullptr);
        for (const Found& f : found) slots[f.serial - lo] = f.rec;
        for (ColliderRec* rec : slots)
            if (rec != nullptr) out.push_back(project(rec));
        return out;
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.serial < b.serial; });
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (i == 0 || found[i].serial != found[i - 1].serial) out.push_back(project(found[i].rec));
    }
    return out;
}

template <class Test>
std::vector<ColliderRec*> CollectRecs(const b2AABB& box, int mask, Test&& test) {
    return Gather(box, mask, test, [](ColliderRec* rec) { return rec; });
}

template <class Test>
std::vector<Collider2D*> Collect(const b2AABB& box, int mask, Test&& test) {
    return Gather(box, mask, test, [](ColliderRec* rec) { return rec->collider; });
}

// A ray's ends in Box2D's terms; false for a ray that cannot hit anything.
struct Ray {
    Vector2 dir;
    b2Vec2 p1, p2;
};
bool MakeRay(Vector2 origin, Vector2 direction, float distance, Ray& ray) {
    if (!Finite(origin) || !Finite(direction) || !std::isfinite(distance) || !(distance > 0.0f))
        return false;
    ray.dir = direction.normalized();
    if (ray.dir.sqrMagnitude() == 0.0f) return false;
    ray.p1 = ToB2(origin);
    ray.p2 = ray.p1 + distance * ToB2(ray.dir);
    return std::isfinite(ray.p2.x) && std::isfinite(ray.p2.y) && !(ray.p1 == ray.p2);
}

RaycastHit2D HitOf(const RayHitRaw& h, float distance) {
    RaycastHit2D hit;
    hit.collider = h.rec->collider;
    hit.point = FromB2(h.point);
    hit.centroid = hit.point;
    hit.normal = FromB2(h.normal);
    hit.fraction = h.fraction;
    hit.distance = h.fraction * distance;
    return hit;
}

// Colliders a ray starting inside them would miss (Box2D reports no hit for such a ray).
std::vector<ColliderRec*> StartedInside(const Ray& ray, int layerMask) {
    b2AABB box;
    box.lowerBound = ray.p1 - b2Vec2(b2_linearSlop, b2_linearSlop);
    box.upperBound = ray.p1 + b2Vec2(b2_linearSlop, b2_linearSlop);
    return CollectRecs(box, layerMask,
                       [&](const b2Shape& s, const b2Transform& xf) { return s.TestPoint(xf, ray.p1); });
}

std::vector<RaycastHit2D> Cast(Vector2 origin, Vector2 direction, float distance, int layerMask,
                               bool firstOnly) {
    std::vector<RaycastHit2D> hits;
    Ray ray;
    if (!MakeRay(origin, direction, distance, ray)) return hits;
    World& world = World::Get();
    const b2Vec2 p1 = ray.p1, p2 = ray.p2;

    std::vector<RayHitRaw> raw;
    RayCollector collector(world, layerMask, raw);
    world.b2().RayCast(&collector, p1, p2);
    b2RayCastInput input{p1, p2, 1.0f};
    b2AABB span;
    span.lowerBound = b2Min(p1, p2);
    span.upperBound = b2Max(p1, p2);
    // The layer test before the shape's: a beam's span holds many fixtures of layers it
    // never hits (the player's own projectiles).
    world.QueryGrid(span, [&](b2Fixture* f) {
        ColliderRec* rec = World::RecOf(f);
        if (rec == nullptr || !world.Accepts(*rec, layerMask)) return;
        b2RayCastOutput out;
        if (!f->RayCast(&out, input, 0)) return;
        raw.push_back({rec, (1.0f - out.fraction) * p1 + out.fraction * p2, out.normal, out.fraction});
    });
    if (world.queriesStartInColliders) {
        // Such colliders are hit at the origin, facing the ray.
        for (ColliderRec* rec : StartedInside(ray, layerMask)) raw.push_back({rec, p1, -ToB2(ray.dir), 0.0f});
    }
    // Nearest first; one hit per collider (its nearest).
    std::stable_sort(raw.begin(), raw.end(), [](const RayHitRaw& a, const RayHitRaw& b) {
        if (a.fraction != b.fraction) return a.fraction < b.fraction;
        return a.rec->serial < b.rec->serial;
    });
    std::vector<const ColliderRec*> seen;
    for (const RayHitRaw& h : raw) {
        if (h.rec == nullptr || std::find(seen.begin(), seen.end(), h.rec) != seen.end()) continue;
        seen.push_back(h.rec);
        hits.push_back(HitOf(h, distance));
        if (firstOnly) break;
    }
    return hits;
}

// The hit Cast would sort first: the lowest fraction, then the collider switched on first;
// among equal ones the first offered, as the stable sort keeps them.
struct Nearest {
    RayHitRaw best{nullptr, {}, {}, 0.0f};
    bool Offer(ColliderRec* rec, b2Vec2 point, b2Vec2 normal, float fraction) {
        if (best.rec != nullptr &&
            !(fraction < best.fraction || (fraction == best.fraction && rec->serial < best.rec->serial)))
            return false;
        best = {rec, point, normal, fraction};
        return true;
    }
    // How far Box2D's tree still has to look: a little past the best, so that a hit at the
    // same fraction (which may belong to an earlier collider) is still reported.
    float Reach() const {
        if (best.rec == nullptr) return 1.0f;
        return std::min(1.0f, best.fraction + 1e-5f * (1.0f + best.fraction));
    }
};

class NearestCollector final : public b2RayCastCallback {
public:
    NearestCollector(const World& world, int mask, Nearest& nearest)
        : world_(world), mask_(mask), nearest_(nearest) {}
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        ColliderRec* rec = World::RecOf(f);
        if (rec == nullptr || !world_.Accepts(*rec, mask_)) return -1.0f;  // ignore this fixture
        nearest_.Offer(rec, point, normal, fraction);
        return nearest_.Reach();
    }

private:
    const World& world_;
    int mask_;
    Nearest& nearest_;
};

// The first hit alone, as Cast gives it, without gathering the ray's every hit. Box2D's tree
// clips the ray at the nearest hit so far; the grid is read in pieces along the ray, each
// twice as long as the one before, until a hit lies before the end of the piece read. A hit
// at fraction f lies in every grid box of its fixture, and so in the piece holding f: the
// pieces up to that one hold every fixture hit at or before it. A collider made of several
// fixtures may be hit by two of them at one fraction, where the order of the whole span
// decides the normal: such a hit goes through the full cast.
RaycastHit2D CastNearest(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    Ray ray;
    if (!MakeRay(origin, direction, distance, ray)) return {};
    World& world = World::Get();
    Nearest nearest;
    NearestCollector collector(world, layerMask, nearest);
    world.b2().RayCast(&collector, ray.p1, ray.p2);

    const b2RayCastInput input{ray.p1, ray.p2, 1.0f};
    b2AABB span;
    span.lowerBound = b2Min(ray.p1, ray.p2);
    span.upperBound = b2Max(ray.p1, ray.p2);
    const b2Vec2 along = ray.p2 - ray.p1;
    // Wider than any rounding of the pieces' ends and of a hit point against its shape's box.
    const float largest = std::max({std::fabs(span.lowerBound.x), std::fabs(span.lowerBound.y),
                                    std::fabs(span.upperBound.x), std::fabs(span.upperBound.y)});
    const b2Vec2 margin(1e-3f + 1e-5f * largest, 1e-3f + 1e-5f * largest);
    constexpr float kFirstPiece = 1.0f;  // world units, about a grid cell
    float from = 0.0f, piece = std::min(1.0f, kFirstPiece / distance);
    for (;;) {
        const float to = std::min(1.0f, from + piece);
        const b2Vec2 a = ray.p1 + from * along, b = ray.p1 + to * along;
        b2AABB box;
        box.lowerBound = b2Max(b2Min(a, b) - margin, span.lowerBound);
        box.upperBound = b2Min(b2Max(a, b) + margin, span.upperBound);
        world.QueryGrid(box, [&](b2Fixture* f) {
            ColliderRec* rec = World::RecOf(f);
            if (rec == nullptr || !world.Accepts(*rec, layerMask)) return;
            b2RayCastOutput out;
            if (!f->RayCast(&out, input, 0)) return;
            nearest.Offer(rec, (1.0f - out.fraction) * ray.p1 + out.fraction * ray.p2, out.normal, out.fraction);
        });
        if (to >= 1.0f || (nearest.best.rec != nullptr && nearest.best.fraction < to)) break;
        from = to;
        piece *= 2.0f;
    }
    if (world.queriesStartInColliders) {
        for (ColliderRec* rec : StartedInside(ray, layerMask)) nearest.Offer(rec, ray.p1, -ToB2(ray.dir), 0.0f);
    }
    if (nearest.best.rec == nullptr) return {};
    if (nearest.best.rec->fixtures.size() > 1) {
        std::vector<RaycastHit2D> hits = Cast(origin, direction, distance, layerMask, true);
        return hits.empty() ? RaycastHit2D{} : hits.front();
    }
    return HitOf(nearest.best, distance);
}

}  // namespace

Vector2 gravity() {
    return FromB2(World::Get().gravity);
}
void SetGravity(Vector2 g) {
    if (Finite(g)) World::Get().SetGravity(ToB2(g));
}
int velocityIterations() {
    return World::Get().velocityIterations;
}
int positionIterations() {
    return World::Get().positionIterations;
}
void SetIterations(int velocity, int position) {
    World::Get().velocityIterations = std::max(1, velocity);
    World::Get().positionIterations = std::max(1, position);
}
bool queriesHitTriggers() {
    return World::Get().queriesHitTriggers;
}
void SetQueriesHitTriggers(bool hit) {
    World::Get().queriesHitTriggers = hit;
}
bool queriesStartInColliders() {
    return World::Get().queriesStartInColliders;
}
void SetQueriesStartInColliders(bool hit) {
    World::Get().queriesStartInColliders = hit;
}

void IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (!ValidLayer(layer1, "IgnoreLayerCollision") || !ValidLayer(layer2, "IgnoreLayerCollision"))
        return;
    auto& m = World::Get().layerMasks;
    const auto a = static_cast<std::size_t>(layer1);
    const auto b = static_cast<std::size_t>(layer2);
    if (ignore) {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    } else {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    }
    World::Get().LayerMatrixChanged();
}

bool GetIgnoreLayerCollision(int layer1, int layer2) {
    if (!ValidLayer(layer1, "GetIgnoreLayerCollision") ||
        !ValidLayer(layer2, "GetIgnoreLayerCollision")) {
        return false;
    }
    return ((World::Get().layerMasks[static_cast<std::size_t>(layer1)] >> layer2) & 1u) == 0;
}

int GetLayerCollisionMask(int layer) {
    if (!ValidLayer(layer, "GetLayerCollisionMask")) return 0;
    return static_cast<int>(World::Get().layerMasks[static_cast<std::size_t>(layer)]);
}

RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    return CastNearest(origin, direction, distance, layerMask);
}

std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                     int layerMask) {
    return Cast(origin, direction, distance, layerMask, false);
}

std::vector<Collider2D*> OverlapCircleAll(Vector2 point, float radius, int layerMask) {
    if (!Finite(point) || !std::isfinite(radius) || radius < 0.0f) return {};
    b2CircleShape circle;
    circle.m_radius = radius;
    b2Transform xf(ToB2(point), b2Rot(0.0f));
    b2AABB box;
    box.lowerBound = ToB2(point) - b2Vec2(radius, radius);
    box.upperBound = ToB2(point) + b2Vec2(radius, radius);
    return Collect(box, layerMask, [&](const b2Shape& s, const b2Transform& at) {
        if (s.m_type == b2Shape::e_circle)
            return CirclesOverlap(circle, xf, static_cast<const b2CircleShape&>(s), at);
        return ShapesOverlap(circle, xf, s, at);
    });
}

std::vector<Collider2D*> OverlapBoxAll(Vector2 point, Vector2 size, float angle, int layerMask) {
    if (!Finite(point) || !Finite(size) || !std::isfinite(angle) || size.x < 0.0f || size.y < 0.0f)
        return {};
    b2PolygonShape box;
    box.SetAsBox(size.x * 0.5f, size.y * 0.5f);
    b2Transform xf(ToB2(point), b2Rot(angle * kDegToRad));
    b2AABB aabb;
    box.ComputeAABB(&aabb, xf, 0);
    return Collect(aabb, layerMask, [&](const b2Shape& s, const b2Transform& at) {
        return ShapesOverlap(box, xf, s, at);
    });
}

std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask) {
    if (!Finite(point)) return {};
    const b2Vec2 p = ToB2(point);
    b2AABB box;
    box.lowerBound = p;
    box.upperBound = p;
    return Collect(box, layerMask, [&](const b2Shape& s, const b2Transform& at) { return s.TestPoint(at, p); });
}

Collider2D* OverlapCircle(Vector2 point, float radius, int layerMask) {
    auto all = OverlapCircleAll(point, radius, layerMask);
    return all.empty() ? nullptr : all.front();
}
Collider2D* OverlapBox(Vector2 point, Vector2 size, float angle, int layerMask) {
    auto all = OverlapBoxAll(point, size, angle, layerMask);
    return all.empty() ? nullptr : all.front();
}
Collider2D* OverlapPoint(Vector2 point, int layerMask) {
    auto all = OverlapPointAll(point, layerMask);
    return all.empty() ? nullptr : all.front();
}

void SyncTransforms() {
    World::Get().SyncTransforms();
}

void Simulate(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0f) return;
    World& world = World::Get();
    world.Step(seconds);
    world.Dispatch();
}

std::uint64_t stepCount() {
    return World::Get().steps;
}

}  // namespace engine::Physics2D
