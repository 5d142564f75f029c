#pragma once
// Private to the physics module: an engine's Box2D world, the records that tie components to
// Box2D bodies and fixtures, and the contact-pair bookkeeping.
#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#if defined(__SSE2__)
#include <immintrin.h>
#endif
#include <memory>
#include <vector>

#include "engine/physics/grid.h"
#include "engine/physics/pairs.h"
#include "engine/physics/physics.h"
#include "engine/physics/shapes.h"
#include "engine/time/time.h"

namespace engine::physics_detail {

struct ColliderRec;

// One Box2D body: a Rigidbody2D's, or the implicit static body of a collider without one.
// What the sync reads of every body at every step comes first, in the record's first two
// cache lines (it is aligned to them): the sync walks hundreds of these scattered records.
struct alignas(64) BodyRec {
    // The Box2D body with its pose brought up to date: everything that reads or changes it
    // goes through here (see posePending).
    b2Body* Body() {
        if (posePending) Settle();
        return box2d;
    }
    Transform* transform = nullptr;    // the pose the body follows
    b2BodyType type = b2_staticBody;   // mirrors the Box2D body's
    // A kinematic body with no velocity and no pending move: only code moves it, so the step
    // has nothing to write back.
    bool still = false;
    bool enabled = true;  // the Rigidbody2D's simulated switch (Box2D's own also follows gridOnly)
    // Not dynamic, only triggers, and moved by code alone (static, or kinematic with no
    // velocity): its Box2D body is switched off, so moving it costs Box2D nothing, and its
    // colliders are paired and found through the world's grid.
    bool gridOnly = false;
    bool stale = false;  // moved since the grid's boxes were computed (in World::staleBodies_)
    bool posePending = false;  // see xf
    // syncedAngle lags syncedRotation: the angle is worked out only when the rotation matters
    // (a shape that turns with the body, or a read).
    bool angleStale = false;
    // Every shape a circle about the body's origin, so turning the body moves none of them.
    bool turnFree = true;
    bool movePending = false;
    bool rotatePending = false;
    bool rotationKnown = false;  // see rotationParent
    // The body's one collider (most bodies have one), or null: what the sync reads, without
    // the list's own memory.
    ColliderRec* sole = nullptr;
    // Pose last taken from or given to the Transform (the rotation as the Transform reads it,
    // so an unchanged Transform is noticed without converting angles).
    b2Vec2 syncedPosition{0.0f, 0.0f};
    Quaternion syncedRotation;
    float syncedAngle = 0.0f;  // radians
    std::uint64_t syncedStamp = 0;  // the Transform's world stamp at that moment
    // The world stamp of the Transform's parent at the latest sync (0 for a root), which the
    // check of a collider on the body's own object reads again.
    std::uint64_t parentStampSeen = 0;
    // What syncedRotation was read from, when rotationKnown: the Transform's parent, that
    // parent's world stamp (0 for a root) and the local rotation. The world rotation follows
    // from these alone, so while they hold (a body that code only moves) it is not read again.
    const Transform* rotationParent = nullptr;
    std::uint64_t rotationParentStamp = 0;
    Quaternion rotationLocal;
    // The pose the grid pairs and finds a gridOnly body's shapes at. Box2D's copy of it is
    // written only when something asks Box2D about the body (posePending until then): a
    // bullet moved every step would otherwise pay Box2D's transform and fixture updates for a
    // body Box2D does not simulate.
    b2Transform xf;

    b2Body* box2d = nullptr;
    Rigidbody2D* rigidbody = nullptr;  // null for an implicit static body
    Ref<Transform> transformAlive;     // none once that Transform was replaced (RectTransform)
    GameObject* object = nullptr;      // the Rigidbody2D's object (null for an implicit body)
    std::vector<ColliderRec*> colliders;
    b2Vec2 moveTarget{0.0f, 0.0f};
    float rotateTarget = 0.0f;
    b2Vec2 savedVelocity{0.0f, 0.0f};  // restored after a MovePosition step
    float savedAngularVelocity = 0.0f;
    std::size_t index = 0;  // in World::bodies_

    // Works syncedAngle (and xf's rotation) out of syncedRotation when it lags.
    void TakeAngle();
    // Writes the pose into Box2D.
    void Settle();
};

// The placement of a collider's shape relative to its body, and the scale it was built with.
struct ShapeKey {
    float x = 0, y = 0, angle = 0, sx = 1, sy = 1;
    bool operator==(const ShapeKey&) const = default;
};

// A collider's record. What the step's check and the contact dispatch read of it comes first,
// in its first cache line (it is aligned to them).
struct alignas(64) ColliderRec {
    BodyRec* body = nullptr;
    // The collider's object and transform, fixed for the component's life (kept here so the
    // per-step checks do not go through the component).
    GameObject* object = nullptr;
    Transform* transform = nullptr;
    // The higher world stamp of the collider's and its body's Transforms when the placement was
    // last checked: while it holds, neither moved, turned, scaled nor changed parents.
    std::uint64_t checkedStamp = 0;
    // On its body's own object under a parent: the parent's world stamp and the object's local
    // scale when `key` was last found right (0: not known). While both hold, only the object
    // itself moved or turned, which moves its shapes with the body and leaves them as they are.
    std::uint64_t parentStamp = 0;
    float localSx = 1.0f, localSy = 1.0f;
    int layer = 0;
    // Registration number: query order and pair identity.
    std::uint32_t serial = 0;
    const Transform* parent = nullptr;  // ancestors' first, or null
    bool shapeDirty = true;
    bool trigger = false;  // mirrors the component's isTrigger
    bool turnFree = true;  // its shapes are circles about the body's origin
    Collider2D* collider = nullptr;  // beside the serial's line, which a query reads with it
    Ref<Transform> transformAlive;  // none once that Transform was replaced
    int pairCount = 0;     // pairs it is in, so switching off skips the pair scan when 0
    std::vector<b2Fixture*> fixtures;   // empty while the shape has no area
    std::vector<Transform*> ancestors;  // parent chain at attachment, to notice re-parenting
    ShapeKey key;
    std::size_t index = 0;  // in World::colliders_
};

// One fixture of an enabled body, in the lists the grid pass reads.
struct FixtureRef {
    ColliderRec* rec = nullptr;
    b2Fixture* fixture = nullptr;
};

// What the pair pass reads of one grid fixture, copied when the boxes are computed, so that
// testing a pair reads two entries of one array instead of following the records.
struct GridShape {
    ColliderRec* rec;
    BodyRec* body;
    const b2Shape* shape;
    const b2Transform* xf;  // the body's pose, in place (BodyRec::xf for a gridOnly body)
    int layer;
    bool trigger;
    bool gridOnly;
};

enum class EventKind : std::uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };

struct Event {
    EventKind kind;
    std::uint64_t key;  // pair key
    Collider2D* self;   // receiving side's collider
    Collider2D* other;
    ColliderRec* selfRec;  // pooled: a serial that no longer matches means switched off
    ColliderRec* otherRec;
    std::uint32_t selfSerial, otherSerial;
    bool selfIsA;
    int collision = -1;  // index into collisions_ (CollisionEnter)

    static Event Of(EventKind kind, const Pair& p, bool selfIsA) {
        return selfIsA ? Event{kind, p.key, p.a, p.b, p.recA, p.recB, p.serialA, p.serialB, true}
                       : Event{kind, p.key, p.b, p.a, p.recB, p.recA, p.serialB, p.serialA, false};
    }
};

class World final : public b2ContactFilter, public b2ContactListener {
public:
    World();
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    // The current engine's world (std::logic_error when it has no PhysicsSystem).
    static World& Get();

    // ---- settings
    b2Vec2 gravity{0.0f, 0.0f};
    int velocityIterations = 8;
    int positionIterations = 3;
    bool queriesHitTriggers = true;
    bool queriesStartInColliders = true;
    std::array<std::uint32_t, 32> layerMasks;  // bit j of row i: layers i and j collide
    std::uint64_t steps = 0;

    void SetGravity(b2Vec2 g);
    void LayerMatrixChanged();
    void Refilter(ColliderRec& rec);

    // ---- components
    void AddBody(Rigidbody2D* rb);
    void RemoveBody(Rigidbody2D* rb);
    void AddCollider(Collider2D* c);
    void RemoveCollider(Collider2D* c);
    void ColliderShapeChanged(Collider2D* c);
    void ColliderMaterialChanged(Collider2D* c);
    void BodyMassChanged(BodyRec& body);
    void BodyTypeChanged(BodyRec& body);
    void BodyEnabledChanged(BodyRec& body, bool enabled);

    // ---- stepping
    // Also lists the bodies the step may move (moving_) and whether Box2D moves any.
    void SyncTransforms();
    void SyncBody(BodyRec& body);  // one body to its Transform
    void UpdateStill(BodyRec& body);
    // After the body's collider list or shapes changed.
    void UpdateTurnFree(BodyRec& body);
    // Takes the body out of Box2D's broad phase, or puts it back, as gridOnly says it should be.
    void PlaceBody(BodyRec& body);
    // Sync, Box2D step, write-back and pair update; the callbacks wait for Dispatch.
    void Step(float dt);
    void Dispatch();

    // ---- queries
    b2World& b2() { return *world_; }
    bool Accepts(const ColliderRec& rec, int layerMask) const;
    // The same rule on a layer and trigger switch already at hand (a grid shape's copies).
    bool Accepts(int layer, bool trigger, int layerMask) const {
        if (trigger && !queriesHitTriggers) return false;
        return (static_cast<unsigned>(layerMask) >> (static_cast<unsigned>(layer) & 31u)) & 1u;
    }
    // No object changed layer since the last sync, so every collider record's layer, and the
    // grid's copy of it, is its object's.
    bool LayersSynced() const { return GameObject::layerChanges() == layerChangesSeen_; }
    const TouchingPairs& pairs() const { return pairs_; }
    // Lists an overlap query fills and leaves for the next one (queries do not nest), so a
    // query over a crowd allocates only its answer.
    struct Found {
        std::uint32_t serial;
        ColliderRec* rec;
    };
    std::vector<Found> queryFound;
    std::vector<ColliderRec*> querySlots;
    // Calls fn(fixture) for the fixtures of gridOnly bodies whose box overlaps `box` (Box2D's
    // own queries find every other fixture).
    template <class F>
    void QueryGrid(const b2AABB& box, F&& fn);
    // Calls fn(shape) with the grid's record of each fixture of a gridOnly body whose box
    // overlaps `box`, `shape.xf` the body's pose (the one Box2D's copy would be given), for
    // queries that test the shapes themselves: Box2D's copy of the pose is left pending. The
    // calls come in no set order.
    template <class F>
    void QueryGridShapes(const b2AABB& box, F&& fn);

    static ColliderRec* RecOf(const b2Fixture* f) {
        return reinterpret_cast<ColliderRec*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
    }

    // b2ContactFilter / b2ContactListener (called by Box2D inside its step)
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    void BeginContact(b2Contact* contact) override;

private:
    bool CollidesWith(const ColliderRec& a, const ColliderRec& b) const;
    bool CollidesWith(int layerA, int layerB) const;
    // A grid box's kind: its layer and whether it is a trigger.
    static std::uint8_t GridKind(int layer, bool trigger);
    BoxGrid::PairTable GridPairs() const;
    BodyRec* NewBody(Rigidbody2D* rb, Transform* follow, b2BodyType type);
    void FreeBody(BodyRec* body);
    BodyRec* NearestBody(Collider2D* c) const;
    void RecordAncestors(ColliderRec& rec);
    bool AncestorsChanged(const ColliderRec& rec) const;
    Placement PlacementOf(const ColliderRec& rec) const;
    void Attach(ColliderRec& rec);
    void Detach(ColliderRec& rec);
    // Moves the collider to the body that should hold it now, when that changed.
    void Reattach(ColliderRec& rec);
    void BuildFixtures(ColliderRec& rec);
    void DestroyFixtures(ColliderRec& rec);
    void ApplyMass(BodyRec& body);
    // Notices what code changed since the last step: layer (unless `layersHeld`: no object's
    // layer changed since), parent chain, scale or placement (right after SyncBody of its
    // body, whose stamp it reads).
    void CheckCollider(ColliderRec& rec, bool layersHeld, std::vector<ColliderRec*>& reattach);
    void TakeLayer(ColliderRec& rec);  // the object's layer changed
    // The rest of CheckCollider, once the collider may have changed more than its pose.
    void CheckPlacement(ColliderRec& rec, std::vector<ColliderRec*>& reattach);
    // Follows the object's new Transform once the one the body followed was replaced.
    void FollowTransform(BodyRec& body);
    struct ParentChain;
    // SyncBody's work once the parent's world stamp is known (with the parent's chain as last
    // walked, or none for a root).
    void SyncPose(BodyRec& body, std::uint64_t parentStamp, const ParentChain* chain);
    // Takes the parent's stamp and the local scale `key` now holds for (see parentStamp).
    static void RecordParent(ColliderRec& rec);
    void PostStep();  // writes back the poses of moving_
    void UpdatePairs();
    // The grid over the fixtures of enabled bodies that are not dynamic, brought up to date.
    void RefreshGrid();
    // The same short of filling the grid's buckets: the boxes and their cells.
    void RefreshBoxes();
    // Kinds of the listed grid fixtures that are on one side of every pair the pair table
    // allows among them, when they hold few of the boxes (0 otherwise): the pair pass then
    // puts only their boxes in cells (BoxGrid::ForEachPairWith).
    std::uint64_t FewKinds();
    // "Few": at most one box in kFewShare, as the boxes of those kinds and as the boxes near them.
    static constexpr std::size_t kFewShare = 8;
    int fewRefusals_ = 0;  // the few kinds' pass refused in a row
    int fewWait_ = 0;      // steps left before it is tried again
    // The lists the grid is made from (below), brought up to date.
    void RefreshLists();
    // Whether the listed fixtures hold two that the pair pass could find touching: two grid
    // fixtures of kinds that pair, or a dynamic one and a grid one of layers that collide.
    bool GridMayPair() const;
    // Where a body's fixtures stand in the lists below (gridFixtures_ and the arrays beside
    // it, dynamicFixtures_), one per place in bodies_ as of the last listing.
    struct ListedSlice {
        std::uint32_t grid = 0, gridCount = 0, dynamic = 0, dynamicCount = 0;
    };
    // Marks the body's place in bodies_: its fixtures, or which body holds that place, changed.
    void Relist(const BodyRec& b);
    // The counts the body would be listed with (no starts).
    static ListedSlice Listing(const BodyRec& b);
    // Writes the fixtures of the body at `place` into its slice, or, `append`, at the lists' end.
    void ListBody(std::size_t place, bool append);
    // Relists only the marked places; false (nothing done) when a slice would change its size.
    bool PatchLists();
    // The body's boxes in the grid no longer hold. A query between steps checks a few such
    // bodies itself instead of rebuilding the grid for each.
    void BoxesMoved(BodyRec& body);
    void FindGridOverlaps();
    void Touch(ColliderRec& a, ColliderRec& b, bool trigger, b2Contact* contact);
    void DropPairsOf(Collider2D* c, std::uint32_t serial);
    void ForgetPair(const Pair& p);
    void FlushExits();
    void Deliver(const Event& e);

    std::unique_ptr<b2World> world_;
    std::vector<BodyRec*> bodies_;
    std::vector<ColliderRec*> colliders_;
    std::vector<ColliderRec*> freeRecs_;  // records are reused, never freed (events point at them)
    TouchingPairs pairs_;
    std::vector<Event> events_;
    std::vector<Event> pendingExits_;  // exits of switched-off colliders, sent by FlushExits
    int holdExits_ = 0;                // > 0 while a removal is half done
    std::vector<Collision2D> collisions_;
    struct Begun {
        const b2Fixture* a;
        const b2Fixture* b;
        b2Vec2 relativeVelocity;  // b's body minus a's, at the contact's start
    };
    std::vector<Begun> begun_;
    // Fixtures of enabled bodies that are not dynamic (gridFixtures_, boxed in gridBoxes_, the
    // ids of grid_) and of enabled dynamic bodies, in bodies_ order, patched where fixtures or
    // bodies change.
    std::vector<FixtureRef> gridFixtures_;
    std::vector<b2AABB> gridBoxes_;
    std::vector<GridShape> gridShapes_;
    std::vector<std::uint8_t> gridKinds_;
    std::vector<FixtureRef> dynamicFixtures_;
    // The kinds in gridKinds_ and the layers of dynamicFixtures_, as bit sets, as of the last
    // listing (every change of either is a relisting).
    std::uint64_t gridKindsListed_ = 0;
    // The listed grid fixtures of each kind in gridKindsCountedSet_ (the kinds that may pair),
    // counted when first needed after a listing.
    std::array<std::uint32_t, BoxGrid::kKinds> gridKindCounts_{};
    std::uint64_t gridKindsCountedSet_ = 0;
    bool gridKindsCounted_ = false;
    std::uint32_t dynamicLayersListed_ = 0;
    BoxGrid grid_;
    BoxGrid::PairTable pairTable_{};
    std::array<std::uint32_t, 32> pairTableMasks_{};  // the layer matrix pairTable_ was made from
    std::vector<ListedSlice> listed_;
    std::vector<std::size_t> relistAt_;  // places marked since the last listing (repeats allowed)
    bool relistAll_ = true;
    bool boxesMoved_ = true;
    std::vector<BodyRec*> staleBodies_;
    // The bodies the step may move or has a pending move for (in bodies_ order), which are
    // the only ones whose pose is written back after it.
    std::vector<BodyRec*> moving_;
    bool box2DMoves_ = false;  // Box2D holds a body that is dynamic or that it moves by velocity
    std::uint32_t nextSerial_ = 1;
    std::uint64_t layerChangesSeen_ = 0;  // GameObject::layerChanges() at the last sync
    // GameObject::transformReplacements() when every record's Transform was last checked.
    std::uint64_t transformReplacementsSeen_ = 0;
    bool dispatching_ = false;
    bool stepPending_ = false;         // a step ran whose callbacks are not dispatched yet

    // A parent's chain as the sync last walked it. Bodies hung under a controller (a shower's
    // rocks) share one parent whose chain neither turns nor scales: a child's world position is
    // then its local one plus each level's local one, the very sums the walk would make, and
    // the chain is walked again only when the parent's world stamp moves.
    static constexpr int kChainLevels = 4;
    struct ParentChain {
        const Transform* parent = nullptr;
        std::uint64_t stamp = 0;
        // The sync pass that read the parent's world stamp as `stamp` (0: none). Nothing moves
        // a Transform during a pass, so its bodies read the stamp here instead of up the chain.
        std::uint64_t pass = 0;
        bool plain = false;  // every level unturned and unscaled, and no more of them than fit
        int levels = 0;
        std::array<float, 2 * kChainLevels> offsets{};  // each level's local x and y, parent first
    };
    const ParentChain& ChainOf(const Transform* parent, std::uint64_t stamp) {
        ParentChain& chain =
            parentChains_[(reinterpret_cast<std::uintptr_t>(parent) >> 6) % parentChains_.size()];
        if (chain.parent != parent || chain.stamp != stamp) WalkChain(chain, parent, stamp);
        return chain;
    }
    // The parent's chain with its world stamp as of the current sync pass.
    const ParentChain& ChainInPass(const Transform* parent) {
        ParentChain& chain =
            parentChains_[(reinterpret_cast<std::uintptr_t>(parent) >> 6) % parentChains_.size()];
        if (chain.parent == parent && chain.pass == syncPass_) return chain;
        const std::uint64_t stamp = parent->worldStamp();
        if (chain.parent != parent || chain.stamp != stamp) WalkChain(chain, parent, stamp);
        chain.pass = syncPass_;
        return chain;
    }
    static void WalkChain(ParentChain& chain, const Transform* parent, std::uint64_t stamp);
    std::array<ParentChain, 8> parentChains_{};
    std::uint64_t syncPass_ = 0;
};

template <class F>
void World::QueryGrid(const b2AABB& box, F&& fn) {
    RefreshGrid();
    grid_.Query(box, [&](std::uint32_t i) {
        const GridShape& g = gridShapes_[i];
        if (!g.body->gridOnly || g.body->stale) return;
        g.body->Body();  // the caller tests the shape at Box2D's pose
        fn(gridFixtures_[i].fixture);
    });
    for (BodyRec* b : staleBodies_) {
        if (!b->gridOnly || !b->enabled) continue;
        for (const ColliderRec* rec : b->colliders) {
            for (b2Fixture* f : rec->fixtures) {
                b2AABB at;
                f->GetShape()->ComputeAABB(&at, b->xf, 0);
                if (!b2TestOverlap(at, box)) continue;
                b->Body();
                fn(f);
            }
        }
    }
}

template <class F>
void World::QueryGridShapes(const b2AABB& box, F&& fn) {
    RefreshGrid();
    // The grid's copy of gridOnly is its body's once refreshed; only listed bodies are stale.
    const bool anyStale = !staleBodies_.empty();
    grid_.QueryAnyOrder(box, [&](std::uint32_t i) {
        const GridShape& g = gridShapes_[i];
        if (!g.gridOnly || (anyStale && g.body->stale)) return;
        // A turn-free body's angle may lag, which moves none of its shapes.
        if (!g.body->turnFree) g.body->TakeAngle();
        fn(g);
    });
    for (BodyRec* b : staleBodies_) {
        if (!b->gridOnly || !b->enabled) continue;
        if (!b->turnFree) b->TakeAngle();
        for (ColliderRec* rec : b->colliders) {
            for (b2Fixture* f : rec->fixtures) {
                b2AABB at;
                f->GetShape()->ComputeAABB(&at, b->xf, 0);
                if (!b2TestOverlap(at, box)) continue;
                fn(GridShape{rec, b, f->GetShape(), &b->xf, rec->layer, rec->trigger, true});
            }
        }
    }
}

inline b2Vec2 ToB2(Vector2 v) {
    return {v.x, v.y};
}
inline Vector2 FromB2(b2Vec2 v) {
    return {v.x, v.y};
}
constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;

// The z angle (radians) of a rotation, as seen looking down the z axis.
float AngleOf(const Quaternion& q);
// The same four components (Quaternion's == is approximate), compared as floats (a NaN never
// matches).
inline bool SameRotation(const Quaternion& a, const Quaternion& b) {
#if defined(__SSE2__)
    static_assert(sizeof(Quaternion) == 4 * sizeof(float));
    const __m128 va = _mm_loadu_ps(&a.x), vb = _mm_loadu_ps(&b.x);
    return _mm_movemask_ps(_mm_cmpeq_ps(va, vb)) == 0xf;
#else
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
#endif
}

}  // namespace engine::physics_detail
