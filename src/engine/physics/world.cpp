#include "engine/physics/world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "engine/base/base.h"
#include "engine/physics/overlap.h"
#include "engine/physics/shapes.h"

namespace engine::physics_detail {

float AngleOf(const Quaternion& q) {
    const Vector3 right = q * Vector3::right();
    return std::atan2(right.y, right.x);
}

void BodyRec::TakeAngle() {
    if (!angleStale) return;
    angleStale = false;
    syncedAngle = AngleOf(syncedRotation);
    xf.q.Set(syncedAngle);
}

void BodyRec::Settle() {
    posePending = false;
    TakeAngle();
    box2d->SetTransform(xf.p, syncedAngle);
}

World& World::Get() {
    PhysicsSystem* system = Engine::CurrentSystem<PhysicsSystem>();
    if (system == nullptr) throw std::logic_error("physics: the current engine has no physics system");
    return system->world();
}

World::World() : world_(std::make_unique<b2World>(gravity)) {
    layerMasks.fill(0xffffffffu);
    world_->SetContactFilter(this);
    world_->SetContactListener(this);
    world_->SetAutoClearForces(true);
}

// The engine's objects are gone by now, so every record left is unused.
World::~World() {
    world_.reset();
    for (BodyRec* body : bodies_) delete body;
    for (ColliderRec* rec : colliders_) delete rec;
    for (ColliderRec* rec : freeRecs_) delete rec;
}

void World::SetGravity(b2Vec2 g) {
    gravity = g;
    world_->SetGravity(g);
}

void World::Refilter(ColliderRec& rec) {
    for (b2Fixture* f : rec.fixtures) f->Refilter();
    // Refilter queues the proxies for new pairs but leaves Box2D's "look for new contacts"
    // flag alone, so they would wait a step; a transform set (in place) raises the flag.
    if (!rec.fixtures.empty()) {
        b2Body* body = rec.body->Body();
        body->SetTransform(body->GetPosition(), body->GetAngle());
        if (body->GetType() == b2_dynamicBody) body->SetAwake(true);  // to update its new pairs
    }
}

void World::LayerMatrixChanged() {
    for (ColliderRec* rec : colliders_) Refilter(*rec);
}

// ---- bodies

BodyRec* World::NewBody(Rigidbody2D* rb, Transform* follow, b2BodyType type) {
    auto* rec = new BodyRec();
    rec->rigidbody = rb;
    rec->object = rb != nullptr ? rb->gameObject() : nullptr;
    rec->transform = follow;
    rec->transformAlive = follow;
    rec->type = type;
    rec->enabled = rb == nullptr || rb->settings_.simulated;
    const Vector3 p = follow->position();
    rec->syncedRotation = follow->rotation();
    rec->syncedPosition.Set(p.x, p.y);
    rec->syncedAngle = AngleOf(rec->syncedRotation);
    rec->syncedStamp = follow->worldStamp();

    b2BodyDef def;
    def.type = type;
    def.position = rec->syncedPosition;
    def.angle = rec->syncedAngle;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(rec);
    if (rb != nullptr) {
        const auto& s = rb->settings_;
        def.linearVelocity = ToB2(s.velocity);
        def.angularVelocity = s.angularVelocity * kDegToRad;
        def.linearDamping = s.drag;
        def.angularDamping = s.angularDrag;
        def.gravityScale = s.gravityScale;
        def.fixedRotation = s.freezeRotation;
        def.enabled = s.simulated;
    }
    rec->box2d = world_->CreateBody(&def);
    rec->xf = rec->box2d->GetTransform();
    rec->index = bodies_.size();
    bodies_.push_back(rec);
    UpdateStill(*rec);
    Relist(*rec);
    return rec;
}

void World::FreeBody(BodyRec* rec) {
    world_->DestroyBody(rec->box2d);
    if (rec->stale) staleBodies_.erase(std::find(staleBodies_.begin(), staleBodies_.end(), rec));
    BodyRec* last = bodies_.back();
    bodies_[rec->index] = last;
    last->index = rec->index;
    bodies_.pop_back();
    // The last body took its place; a place past the end drops out of the lists by itself.
    if (rec->index < bodies_.size()) Relist(*last);
    delete rec;
}

void World::AddBody(Rigidbody2D* rb) {
    if (rb->rec_ != nullptr || rb->gameObject() == nullptr) return;
    static constexpr b2BodyType kTypes[] = {b2_dynamicBody, b2_kinematicBody, b2_staticBody};
    rb->rec_ = NewBody(rb, rb->transform(), kTypes[static_cast<int>(rb->settings_.bodyType)]);
    // Colliders at or below this object now belong to it, unless a nearer body holds them.
    for (Collider2D* c : rb->gameObject()->GetComponentsInChildren<Collider2D>()) {
        if (c->rec_ != nullptr) Reattach(*c->rec_);
    }
    ApplyMass(*rb->rec_);
}

void World::RemoveBody(Rigidbody2D* rb) {
    BodyRec* rec = rb->rec_;
    if (rec == nullptr) return;
    auto& s = rb->settings_;
    s.velocity = FromB2(rec->box2d->GetLinearVelocity());
    s.angularVelocity = rec->box2d->GetAngularVelocity() * kRadToDeg;
    rb->rec_ = nullptr;
    ++holdExits_;
    const std::vector<ColliderRec*> held = rec->colliders;
    for (ColliderRec* c : held) {
        Collider2D* collider = c->collider;
        Detach(*c);
        if (collider->isActiveAndEnabled()) {
            Attach(*c);
        } else {
            // Going off together with the body (its object is being switched off).
            RemoveCollider(collider);
        }
    }
    FreeBody(rec);
    --holdExits_;
    FlushExits();
}

void World::FlushExits() {
    // Exits wait until the world is consistent again: receivers may switch more things off.
    while (holdExits_ == 0 && !pendingExits_.empty()) {
        std::vector<Event> exits;
        exits.swap(pendingExits_);
        for (const Event& e : exits) Deliver(e);
    }
}

void World::ApplyMass(BodyRec& b) {
    if (b.rigidbody == nullptr || b.box2d->GetType() != b2_dynamicBody) return;
    b2Body* body = b.Body();
    body->ResetMassData();
    b2MassData md;
    body->GetMassData(&md);
    const float mass = b.rigidbody->settings_.mass;
    const float centreTerm = b2Dot(md.center, md.center);
    if (md.mass > 0.0f && md.I > 0.0f) {
        // Keep the shapes' distribution, scaled to the requested mass.
        const float aboutCentre = (md.I - md.mass * centreTerm) * (mass / md.mass);
        md.I = aboutCentre > 1e-9f ? aboutCentre + mass * centreTerm : 0.0f;
    } else {
        md.I = 0.0f;
    }
    md.mass = mass;
    body->SetMassData(&md);
}

void World::BodyMassChanged(BodyRec& b) {
    ApplyMass(b);
}

void World::BodyTypeChanged(BodyRec& b) {
    static constexpr b2BodyType kTypes[] = {b2_dynamicBody, b2_kinematicBody, b2_staticBody};
    b.type = kTypes[static_cast<int>(b.rigidbody->settings_.bodyType)];
    b.Body()->SetType(b.type);
    ApplyMass(b);
    UpdateStill(b);
    Relist(b);
}

void World::BodyEnabledChanged(BodyRec& b, bool enabled) {
    if (b.enabled == enabled) return;
    b.enabled = enabled;
    Relist(b);
    PlaceBody(b);
}

void World::PlaceBody(BodyRec& b) {
    bool gridOnly = b.type != b2_dynamicBody && !b.colliders.empty();
    for (const ColliderRec* c : b.colliders) gridOnly = gridOnly && c->trigger;
    // Box2D moves a kinematic body by its velocity; one without any is moved by code alone.
    if (gridOnly && b.type == b2_kinematicBody) {
        gridOnly = b.box2d->GetLinearVelocity() == b2Vec2_zero && b.box2d->GetAngularVelocity() == 0.0f;
    }
    if (b.gridOnly != gridOnly) {
        Relist(b);  // the grid's copy of it is stale
        if (gridOnly) {
            b.xf = b.box2d->GetTransform();
        } else if (b.posePending) {
            b.Settle();  // Box2D follows it again from here on
        }
    }
    b.gridOnly = gridOnly;
    // Box2D destroys the proxies of a disabled body and makes new ones when it is enabled.
    const bool inBox2D = b.enabled && !gridOnly;
    if (b.box2d->IsEnabled() != inBox2D) b.box2d->SetEnabled(inBox2D);
}

void World::UpdateStill(BodyRec& b) {
    b.still = b.type == b2_kinematicBody && !b.movePending && !b.rotatePending &&
              b.box2d->GetLinearVelocity() == b2Vec2_zero && b.box2d->GetAngularVelocity() == 0.0f;
    PlaceBody(b);  // whether Box2D moves it may have changed with its velocity
}

void World::UpdateTurnFree(BodyRec& b) {
    b.turnFree = true;
    for (const ColliderRec* c : b.colliders) b.turnFree = b.turnFree && c->turnFree;
    if (!b.turnFree) b.TakeAngle();
}

// ---- colliders

void World::AddCollider(Collider2D* c) {
    if (c->rec_ != nullptr || c->gameObject() == nullptr) return;
    ColliderRec* rec = nullptr;
    if (freeRecs_.empty()) {
        rec = new ColliderRec();
    } else {
        rec = freeRecs_.back();
        freeRecs_.pop_back();
    }
    rec->collider = c;
    rec->object = c->gameObject();
    rec->transform = c->transform();
    rec->transformAlive = rec->transform;
    rec->trigger = c->isTrigger_;
    rec->serial = nextSerial_++;
    rec->layer = c->gameObject()->layer();
    rec->index = colliders_.size();
    colliders_.push_back(rec);
    c->rec_ = rec;
    Attach(*rec);
}

void World::RemoveCollider(Collider2D* c) {
    ColliderRec* rec = c->rec_;
    if (rec == nullptr) return;
    const std::uint32_t serial = rec->serial;
    const bool paired = rec->pairCount > 0;
    Detach(*rec);
    ColliderRec* last = colliders_.back();
    colliders_[rec->index] = last;
    last->index = rec->index;
    colliders_.pop_back();
    c->rec_ = nullptr;
    rec->serial = 0;
    rec->collider = nullptr;
    rec->object = nullptr;
    rec->transform = nullptr;
    rec->transformAlive = nullptr;
    rec->ancestors.clear();
    rec->parent = nullptr;
    rec->shapeDirty = true;
    rec->pairCount = 0;
    freeRecs_.push_back(rec);
    if (paired) DropPairsOf(c, serial);
}

BodyRec* World::NearestBody(Collider2D* c) const {
    for (Transform* t = c->transform(); t != nullptr; t = t->parent()) {
        GameObject* go = t->gameObject();
        for (std::size_t i = 0; i < go->componentCount(); ++i) {
            auto* rb = dynamic_cast<Rigidbody2D*>(go->componentAt(i));
            if (rb != nullptr && rb->rec_ != nullptr) return rb->rec_;
        }
    }
    return nullptr;
}

void World::RecordAncestors(ColliderRec& rec) {
    rec.ancestors.clear();
    for (Transform* t = rec.transform->parent(); t != nullptr; t = t->parent()) {
        rec.ancestors.push_back(t);
    }
    rec.parent = rec.ancestors.empty() ? nullptr : rec.ancestors.front();
}

bool World::AncestorsChanged(const ColliderRec& rec) const {
    std::size_t i = 0;
    for (Transform* t = rec.transform->parent(); t != nullptr; t = t->parent(), ++i) {
        if (i >= rec.ancestors.size() || rec.ancestors[i] != t) return true;
    }
    return i != rec.ancestors.size();
}

void World::Attach(ColliderRec& rec) {
    BodyRec* body = NearestBody(rec.collider);
    if (body == nullptr) body = NewBody(nullptr, rec.transform, b2_staticBody);
    rec.body = body;
    body->colliders.push_back(&rec);
    body->sole = body->colliders.size() == 1 ? &rec : nullptr;
    RecordAncestors(rec);
    // Placed first, so that a body Box2D will not hold gets its fixtures without broad-phase
    // proxies: one made and dropped again costs a tree insertion and removal and a scan of
    // Box2D's move buffer, which grows with every body spawned before the next step.
    PlaceBody(*body);
    BuildFixtures(rec);
    PlaceBody(*body);
}

void World::Detach(ColliderRec& rec) {
    BodyRec* body = rec.body;
    if (body == nullptr) return;
    DestroyFixtures(rec);
    auto& list = body->colliders;
    list.erase(std::remove(list.begin(), list.end(), &rec), list.end());
    body->sole = list.size() == 1 ? list.front() : nullptr;
    rec.body = nullptr;
    if (body->rigidbody == nullptr) {
        FreeBody(body);
    } else {
        UpdateTurnFree(*body);
        ApplyMass(*body);
        PlaceBody(*body);
    }
}

void World::Reattach(ColliderRec& rec) {
    BodyRec* nearest = NearestBody(rec.collider);
    const bool same = nearest == nullptr ? (rec.body != nullptr && rec.body->rigidbody == nullptr)
                                         : nearest == rec.body;
    if (same) {
        RecordAncestors(rec);
        rec.shapeDirty = true;
        return;
    }
    Detach(rec);
    Attach(rec);
}

Placement World::PlacementOf(const ColliderRec& rec) const {
    Placement place;
    Transform* ct = rec.transform;
    const Vector3 scale = ct->lossyScale();
    place.sx = scale.x;
    place.sy = scale.y;
    Transform* bt = rec.body->transform;
    if (bt != ct) {
        const Vector3 cp = ct->position();
        const Vector3 bp = bt->position();
        const float ba = AngleOf(bt->rotation());
        place.position = b2MulT(b2Rot(ba), b2Vec2(cp.x - bp.x, cp.y - bp.y));
        place.angle = AngleOf(ct->rotation()) - ba;
    }
    return place;
}

static ShapeKey KeyOf(const Placement& p) {
    return {p.position.x, p.position.y, p.angle, p.sx, p.sy};
}

void World::BuildFixtures(ColliderRec& rec) {
    Collider2D* c = rec.collider;
    const Placement place = PlacementOf(rec);
    rec.key = KeyOf(place);
    rec.parentStamp = 0;
    rec.shapeDirty = false;
    const std::vector<Piece> pieces = BuildPieces(c->shape(), c->offset(), place);
    rec.turnFree = std::all_of(pieces.begin(), pieces.end(), [](const Piece& p) {
        return p.kind == Piece::Kind::Circle && p.center.x == 0.0f && p.center.y == 0.0f;
    });
    UpdateTurnFree(*rec.body);
    b2Body* body = rec.body->Body();

    bool inPlace = pieces.size() == rec.fixtures.size() && !pieces.empty();
    for (std::size_t i = 0; inPlace && i < pieces.size(); ++i) {
        const b2Shape::Type want =
            pieces[i].kind == Piece::Kind::Circle ? b2Shape::e_circle : b2Shape::e_polygon;
        inPlace = rec.fixtures[i]->GetType() == want;
    }
    if (inPlace) {
        // Rewrite the shapes where they are so Box2D keeps its contacts (and their warm start).
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Piece& p = pieces[i];
            b2Shape* s = rec.fixtures[i]->GetShape();
            if (p.kind == Piece::Kind::Circle) {
                auto* circle = static_cast<b2CircleShape*>(s);
                circle->m_p = p.center;
                circle->m_radius = p.radius;
            } else if (p.kind == Piece::Kind::Box) {
                static_cast<b2PolygonShape*>(s)->SetAsBox(p.half.x, p.half.y, p.center, p.angle);
            } else {
                static_cast<b2PolygonShape*>(s)->Set(p.points.data(),
                                                     static_cast<int32>(p.points.size()));
            }
        }
        // Refreshes the broad-phase boxes of the body's fixtures (and wakes a dynamic body,
        // whose contacts are not updated while it sleeps).
        body->SetTransform(body->GetPosition(), body->GetAngle());
        if (body->GetType() == b2_dynamicBody) body->SetAwake(true);
        BoxesMoved(*rec.body);
    } else {
        DestroyFixtures(rec);
        b2FixtureDef def;
        def.density = c->density_;
        def.friction = c->friction_;
        def.restitution = c->bounciness_;
        def.isSensor = c->isTrigger_;
        def.userData.pointer = reinterpret_cast<std::uintptr_t>(&rec);
        for (const Piece& p : pieces) {
            b2CircleShape circle;
            b2PolygonShape polygon;
            if (p.kind == Piece::Kind::Circle) {
                circle.m_p = p.center;
                circle.m_radius = p.radius;
                def.shape = &circle;
            } else if (p.kind == Piece::Kind::Box) {
                polygon.SetAsBox(p.half.x, p.half.y, p.center, p.angle);
                def.shape = &polygon;
            } else {
                polygon.Set(p.points.data(), static_cast<int32>(p.points.size()));
                def.shape = &polygon;
            }
            rec.fixtures.push_back(body->CreateFixture(&def));
        }
        Relist(*rec.body);
    }
    ApplyMass(*rec.body);
}

void World::DestroyFixtures(ColliderRec& rec) {
    for (b2Fixture* f : rec.fixtures) rec.body->box2d->DestroyFixture(f);
    rec.fixtures.clear();
    Relist(*rec.body);
}

void World::ColliderShapeChanged(Collider2D* c) {
    if (c->rec_ != nullptr && c->rec_->body != nullptr) BuildFixtures(*c->rec_);
}

void World::ColliderMaterialChanged(Collider2D* c) {
    ColliderRec* rec = c->rec_;
    if (rec == nullptr) return;
    rec->trigger = c->isTrigger_;
    if (rec->body != nullptr) Relist(*rec->body);  // the grid's copies of the fixtures' kinds
    for (b2Fixture* f : rec->fixtures) {
        f->SetSensor(c->isTrigger_);
        f->SetFriction(c->friction_);
        f->SetRestitution(c->bounciness_);
        f->SetDensity(c->density_);
    }
    if (rec->body != nullptr) {
        ApplyMass(*rec->body);
        PlaceBody(*rec->body);
    }
}

// ---- stepping

namespace {

// Box2D moves the body: it is dynamic, or kinematic and in Box2D (so moved by velocity).
// (Both read flags side by side in the record, tested together rather than one branch each.)
bool Box2DMoves(const BodyRec& b) {
    return (b.type == b2_dynamicBody) | ((b.type == b2_kinematicBody) & b.enabled & !b.gridOnly);
}

// The step may move the body, or has a move pending for it: its pose is written back after.
bool StepMayMove(const BodyRec& b) {
    return b.movePending | b.rotatePending | ((b.type != b2_staticBody) & !b.still);
}

}  // namespace

inline void World::FollowTransform(BodyRec& b) {
    // The handle is asked only when some Transform was replaced since the last sync: its
    // table is large and read nowhere near the body.
    if (GameObject::transformReplacements() != transformReplacementsSeen_ && !b.transformAlive) {
        // Replaced by a Transform subclass: follow the object's new one.
        b.transform = b.rigidbody != nullptr ? b.rigidbody->transform()
                                             : b.colliders.front()->object->transform();
        b.transformAlive = b.transform;
        b.syncedStamp = 0;
        b.rotationKnown = false;
    }
}

void World::SyncBody(BodyRec& b) {
    FollowTransform(b);
    const Transform* parent = b.transform->parent();
    const std::uint64_t parentStamp = parent != nullptr ? parent->worldStamp() : 0;
    SyncPose(b, parentStamp, parent != nullptr ? &ChainOf(parent, parentStamp) : nullptr);
}

// Inline in the sync's loop, which calls it for every body: the call's own cost is a good share
// of a body that moved.
[[gnu::always_inline]] inline void World::SyncPose(BodyRec& b, std::uint64_t parentStamp, const ParentChain* chain) {
    // Most bodies that code does not move this step are skipped here without reading a value.
    const Transform* t = b.transform;
    b.parentStampSeen = parentStamp;
    const std::uint64_t stamp = std::max(t->localStamp(), parentStamp);  // its world stamp
    if (stamp == b.syncedStamp) return;
    b.syncedStamp = stamp;
    // A body that code only moves keeps its local rotation and its parent's chain, and so its
    // world rotation: that is not read again (a walk up the chain).
    const Transform* parent = t->parent();
    Vector3 p;
    if (chain != nullptr && chain->plain) {
        p = t->localPosition();
        for (int level = 0; level < chain->levels; ++level) {
            p.x = chain->offsets[2 * level] + p.x;
            p.y = chain->offsets[2 * level + 1] + p.y;
        }
    } else {
        p = t->position();
    }
    const Quaternion local = t->localRotation();
    Quaternion q = b.syncedRotation;
    if (!b.rotationKnown || parent != b.rotationParent || parentStamp != b.rotationParentStamp ||
        !SameRotation(local, b.rotationLocal)) {
        q = t->rotation();
        b.rotationKnown = true;
        b.rotationParent = parent;
        b.rotationParentStamp = parentStamp;
        b.rotationLocal = local;
    }
    // (A rotation holding NaN never matches, so it counts as turned every time, held or read.)
    const bool turned = !SameRotation(q, b.syncedRotation);
    if (!turned && p.x == b.syncedPosition.x && p.y == b.syncedPosition.y) return;
    b.syncedPosition.Set(p.x, p.y);
    b.xf.p = b.syncedPosition;
    if (turned) {
        b.syncedRotation = q;
        b.angleStale = true;
        if (!b.turnFree || !b.gridOnly) b.TakeAngle();
    }
    BoxesMoved(b);
    if (b.gridOnly) {
        b.posePending = true;
        return;
    }
    b.posePending = false;
    b.box2d->SetTransform(b.syncedPosition, b.syncedAngle);
    // Box2D leaves a sleeping body asleep when it is put somewhere else, and contacts between
    // bodies that are all asleep or static are not updated: it would meet nothing there.
    // (Bodies that are not dynamic are paired by the overlap pass, awake or not.)
    if (b.type == b2_dynamicBody) b.box2d->SetAwake(true);
}

void World::WalkChain(ParentChain& chain, const Transform* parent, std::uint64_t stamp) {
    chain.parent = parent;
    chain.stamp = stamp;
    chain.pass = 0;
    chain.levels = 0;
    chain.plain = true;
    for (const Transform* level = parent; level != nullptr; level = level->parent()) {
        const Quaternion q = level->localRotation();
        const Vector3 s = level->localScale();
        const bool plain = q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f && s.x == 1.0f &&
                           s.y == 1.0f && s.z == 1.0f;
        if (!plain || chain.levels == kChainLevels) {
            chain.plain = false;
            break;
        }
        const Vector3 at = level->localPosition();
        chain.offsets[2 * chain.levels] = at.x;
        chain.offsets[2 * chain.levels + 1] = at.y;
        ++chain.levels;
    }
}

// Inline in the sync's loop: most colliders pass its first checks.
inline void World::CheckCollider(ColliderRec& rec, bool layersHeld, std::vector<ColliderRec*>& reattach) {
    // A handle to the very Transform the body follows is alive: SyncBody has just asked.
    if (GameObject::transformReplacements() != transformReplacementsSeen_ &&
        rec.transformAlive != rec.body->transformAlive && !rec.transformAlive) {
        // The object's Transform was replaced by a subclass (a RectTransform).
        rec.transform = rec.object->transform();
        rec.transformAlive = rec.transform;
        reattach.push_back(&rec);
        return;
    }
    if (!layersHeld && rec.object->layer() != rec.layer) TakeLayer(rec);
    // SyncBody has just taken the stamp of the body's Transform.
    const BodyRec& body = *rec.body;
    const std::uint64_t stamp = rec.transform == body.transform
                                    ? body.syncedStamp
                                    : std::max(rec.transform->worldStamp(), body.syncedStamp);
    if (stamp == rec.checkedStamp && !rec.shapeDirty) return;
    rec.checkedStamp = stamp;
    if (rec.parentStamp != 0 && !rec.shapeDirty) {
        // Nothing above the object changed, so neither did its parents; its own scale is
        // all that could have moved its shapes.
        Transform* parent = rec.transform->parent();
        const std::uint64_t parentStamp =
            rec.transform == body.transform ? body.parentStampSeen : parent->worldStamp();
        if (parent == rec.parent && parentStamp == rec.parentStamp) {
            const Vector3 scale = rec.transform->localScale();
            if (scale.x == rec.localSx && scale.y == rec.localSy) return;
        }
    }
    CheckPlacement(rec, reattach);
}

void World::TakeLayer(ColliderRec& rec) {
    rec.layer = rec.object->layer();
    Relist(*rec.body);  // the grid's copies of the fixtures' kinds
    Refilter(rec);
}

void World::CheckPlacement(ColliderRec& rec, std::vector<ColliderRec*>& reattach) {
    if (AncestorsChanged(rec)) {
        reattach.push_back(&rec);
        return;
    }
    if (!rec.shapeDirty) {
        if (rec.transform == rec.body->transform && rec.ancestors.empty()) {
            // On its body's own root object only the scale can have changed.
            const Vector3 scale = rec.transform->localScale();
            if (scale.x == rec.key.sx && scale.y == rec.key.sy) return;
        } else if (KeyOf(PlacementOf(rec)) == rec.key) {
            RecordParent(rec);
            return;
        }
    }
    BuildFixtures(rec);
    RecordParent(rec);
}

void World::RecordParent(ColliderRec& rec) {
    rec.parentStamp = 0;
    if (rec.transform != rec.body->transform || rec.ancestors.empty()) return;
    rec.parentStamp = rec.ancestors.front()->worldStamp();
    const Vector3 scale = rec.transform->localScale();
    rec.localSx = scale.x;
    rec.localSy = scale.y;
}

void World::SyncTransforms() {
    // Body by body, each followed by its colliders, whose objects are usually the body's own
    // (so their Transform is still in the cache). A body's record, the collider records, the
    // Transform and the object are separate allocations, so with thousands of bodies this loop
    // waits on memory rather than on arithmetic: each link of that chain is fetched some
    // bodies ahead, one link per stage. A body's record holds its Transform and its one
    // collider (most have one), so the chain is two links long. The objects are read only when
    // some object changed layer since the last sync.
    constexpr std::size_t kStage = 4;
    std::vector<ColliderRec*> reattach;
    const bool layersHeld = GameObject::layerChanges() == layerChangesSeen_;
    layerChangesSeen_ = GameObject::layerChanges();
    ++syncPass_;
    moving_.clear();
    bool box2DMoves = false;
    const std::size_t n = bodies_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 3 * kStage < n) PrefetchLines(bodies_[i + 3 * kStage], 2);
        if (i + 2 * kStage < n) {
            const BodyRec* ahead = bodies_[i + 2 * kStage];
            // A Transform's pose, parent and stamp lie past its object's header, in its
            // second and third lines.
            PrefetchLines(ahead->transform, 3);
            if (ahead->sole != nullptr) {
                PrefetchLines(ahead->sole, 2);
            } else {
                __builtin_prefetch(ahead->colliders.data());
            }
        }
        if (!layersHeld && i + kStage < n && bodies_[i + kStage]->sole != nullptr) {
            __builtin_prefetch(bodies_[i + kStage]->sole->object);
        }
        BodyRec* b = bodies_[i];
        FollowTransform(*b);
        const Transform* parent = b->transform->parent();
        const ParentChain* chain = parent != nullptr ? &ChainInPass(parent) : nullptr;
        SyncPose(*b, chain != nullptr ? chain->stamp : 0, chain);
        if (b->sole != nullptr) {
            CheckCollider(*b->sole, layersHeld, reattach);
        } else {
            for (ColliderRec* rec : b->colliders) CheckCollider(*rec, layersHeld, reattach);
        }
        // Nothing later in the pass changes this body, unless a collider moves to another.
        box2DMoves = box2DMoves | Box2DMoves(*b);
        if (StepMayMove(*b)) moving_.push_back(b);
    }
    box2DMoves_ = box2DMoves;
    transformReplacementsSeen_ = GameObject::transformReplacements();
    if (reattach.empty()) return;
    for (ColliderRec* rec : reattach) {
        Reattach(*rec);
        if (rec->shapeDirty) BuildFixtures(*rec);
    }
    // Bodies were made, freed (which reorders bodies_) or changed: listed again.
    moving_.clear();
    box2DMoves_ = false;
    for (BodyRec* b : bodies_) {
        box2DMoves_ = box2DMoves_ || Box2DMoves(*b);
        if (StepMayMove(*b)) moving_.push_back(b);
    }
}

void World::Step(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    if (dispatching_) {
        Debug::LogError("Physics2D: a step was asked for from inside a contact callback; ignored");
        return;
    }
    SyncTransforms();
    // Box2D's step walks every body it holds, switched off or not; when none of them can move
    // or touch anything (no dynamic body, no kinematic one it moves by velocity) it is skipped.
    // A pending move is a body in moving_.
    for (BodyRec* b : moving_) {
        if (b->movePending) {
            b2Body* body = b->Body();
            b->savedVelocity = body->GetLinearVelocity();
            body->SetLinearVelocity((1.0f / dt) * (b->moveTarget - body->GetPosition()));
        }
        if (b->rotatePending) {
            b2Body* body = b->Body();
            b->savedAngularVelocity = body->GetAngularVelocity();
            body->SetAngularVelocity((b->rotateTarget - body->GetAngle()) / dt);
        }
    }
    begun_.clear();
    if (box2DMoves_) world_->Step(dt, velocityIterations, positionIterations);
    ++steps;
    PostStep();
    UpdatePairs();
    stepPending_ = true;
}

void World::PostStep() {
    for (BodyRec* b : moving_) {
        const bool wasMoved = b->movePending || b->rotatePending;
        if (wasMoved) {
            b2Body* body = b->Body();
            // Box2D caps a step's travel (2 m, a quarter turn); a kinematic body is put exactly
            // on its target whatever the distance.
            if (body->GetType() == b2_kinematicBody) {
                body->SetTransform(b->movePending ? b->moveTarget : body->GetPosition(),
                                   b->rotatePending ? b->rotateTarget : body->GetAngle());
            }
            if (b->movePending) body->SetLinearVelocity(b->savedVelocity);
            if (b->rotatePending) body->SetAngularVelocity(b->savedAngularVelocity);
            b->movePending = b->rotatePending = false;
            b->xf = body->GetTransform();
            UpdateStill(*b);
        }
        if (b->type == b2_staticBody || (b->still && !wasMoved)) continue;
        b2Body* body = b->Body();
        if (!body->IsAwake() || !b->enabled) continue;
        b->xf = body->GetTransform();
        const b2Vec2 p = body->GetPosition();
        const float a = body->GetAngle();
        const bool moved = p.x != b->syncedPosition.x || p.y != b->syncedPosition.y;
        const bool turned = a != b->syncedAngle && !body->IsFixedRotation();
        if (!moved && !turned) continue;
        Transform* t = b->transform;
        if (moved) {
            const float z = t->position().z;
            t->SetPosition(Vector3(p.x, p.y, z));
        }
        if (turned) t->SetRotation(Quaternion::Euler(0.0f, 0.0f, a * kRadToDeg));
        // Record what the Transform reads back, so the next sync sees no change by code.
        const Vector3 back = t->position();
        b->syncedPosition.Set(back.x, back.y);
        b->syncedRotation = t->rotation();
        b->rotationKnown = false;  // read here after the Transform was written
        b->syncedAngle = turned ? a : b->syncedAngle;
        b->syncedStamp = t->worldStamp();
    }
}

// ---- contact filter and listener (inside the Box2D step)

bool World::CollidesWith(const ColliderRec& a, const ColliderRec& b) const {
    return CollidesWith(a.layer, b.layer);
}

bool World::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    const ColliderRec* ra = RecOf(a);
    const ColliderRec* rb = RecOf(b);
    return ra != nullptr && rb != nullptr && CollidesWith(*ra, *rb);
}

void World::BeginContact(b2Contact* contact) {
    const b2Fixture* a = contact->GetFixtureA();
    const b2Fixture* b = contact->GetFixtureB();
    if (a->IsSensor() || b->IsSensor()) return;
    begun_.push_back({a, b, b->GetBody()->GetLinearVelocity() - a->GetBody()->GetLinearVelocity()});
}

// ---- pairs

void World::UpdatePairs() {
    events_.clear();
    collisions_.clear();
    for (b2Contact* c = world_->GetContactList(); c != nullptr; c = c->GetNext()) {
        if (!c->IsTouching()) continue;
        ColliderRec* ra = RecOf(c->GetFixtureA());
        ColliderRec* rb = RecOf(c->GetFixtureB());
        if (ra == nullptr || rb == nullptr) continue;
        Touch(*ra, *rb, c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor(), c);
    }
    boxesMoved_ = true;  // the step moved bodies
    FindGridOverlaps();

    // Pairs not seen in this step have ended; their exits go first, in the order the pairs began.
    std::vector<Event> exits;
    pairs_.RemoveIf([&](const Pair& p) {
        if (p.stamp == steps) return false;
        if (p.trigger) {
            if (p.enteredA) exits.push_back(Event::Of(EventKind::TriggerExit, p, true));
            if (p.enteredB) exits.push_back(Event::Of(EventKind::TriggerExit, p, false));
        }
        ForgetPair(p);
        return true;
    });
    if (!exits.empty()) events_.insert(events_.begin(), exits.begin(), exits.end());
}

// Box2D makes no contacts between two bodies that are not dynamic, and has none at all for the
// gridOnly bodies it does not hold, so those overlaps are found here: every pair of boxes in the
// grid (fixtures of bodies that are not dynamic), and every dynamic fixture's box against the
// gridOnly fixtures, is tested shape against shape at every step.

void World::Relist(const BodyRec& b) {
    if (relistAll_) return;
    // Past a quarter of the bodies, walking them all again costs less than patching.
    if (relistAt_.size() > 16 && relistAt_.size() > bodies_.size() / 4) {
        relistAll_ = true;
        relistAt_.clear();
        return;
    }
    relistAt_.push_back(b.index);
}

World::ListedSlice World::Listing(const BodyRec& b) {
    ListedSlice slice;
    if (!b.enabled) return slice;
    std::uint32_t count = 0;
    for (const ColliderRec* rec : b.colliders) count += static_cast<std::uint32_t>(rec->fixtures.size());
    (b.type == b2_dynamicBody ? slice.dynamicCount : slice.gridCount) = count;
    return slice;
}

void World::ListBody(std::size_t place, bool append) {
    BodyRec* b = bodies_[place];
    ListedSlice& slice = listed_[place];
    if (append) {
        const ListedSlice counts = Listing(*b);
        slice = {static_cast<std::uint32_t>(gridFixtures_.size()), counts.gridCount,
                 static_cast<std::uint32_t>(dynamicFixtures_.size()), counts.dynamicCount};
        gridFixtures_.resize(gridFixtures_.size() + counts.gridCount);
        gridShapes_.resize(gridShapes_.size() + counts.gridCount);
        gridKinds_.resize(gridKinds_.size() + counts.gridCount);
        dynamicFixtures_.resize(dynamicFixtures_.size() + counts.dynamicCount);
    }
    if (slice.gridCount + slice.dynamicCount == 0) return;
    if (b->type == b2_dynamicBody) {
        std::uint32_t at = slice.dynamic;
        for (ColliderRec* rec : b->colliders)
            for (b2Fixture* f : rec->fixtures) dynamicFixtures_[at++] = {rec, f};
        return;
    }
    const b2Transform* xf = b->gridOnly ? &b->xf : &b->box2d->GetTransform();
    std::uint32_t at = slice.grid;
    for (ColliderRec* rec : b->colliders) {
        for (b2Fixture* f : rec->fixtures) {
            gridFixtures_[at] = {rec, f};
            gridShapes_[at] = {rec, b, f->GetShape(), xf, rec->layer, rec->trigger, b->gridOnly};
            gridKinds_[at] = GridKind(rec->layer, rec->trigger);
            ++at;
        }
    }
}

bool World::PatchLists() {
    std::sort(relistAt_.begin(), relistAt_.end());
    relistAt_.erase(std::unique(relistAt_.begin(), relistAt_.end()), relistAt_.end());
    const std::size_t count = bodies_.size();
    const std::size_t kept = std::min(count, listed_.size());
    // A body in place of another with as many fixtures (a pooled bullet for a pooled bullet)
    // is written over its slice; anything else shifts the lists, and the full pass does that.
    for (const std::size_t place : relistAt_) {
        if (place >= kept) break;
        const ListedSlice counts = Listing(*bodies_[place]);
        if (counts.gridCount != listed_[place].gridCount ||
            counts.dynamicCount != listed_[place].dynamicCount) {
            return false;
        }
    }
    if (kept < listed_.size()) {
        const ListedSlice& end = listed_[kept];
        gridFixtures_.resize(end.grid);
        gridShapes_.resize(end.grid);
        gridKinds_.resize(end.grid);
        dynamicFixtures_.resize(end.dynamic);
    }
    for (const std::size_t place : relistAt_) {
        if (place >= kept) break;
        ListBody(place, false);
    }
    listed_.resize(count);
    for (std::size_t place = kept; place < count; ++place) ListBody(place, true);
    return true;
}

void World::RefreshGrid() {
    RefreshBoxes();
    if (!grid_.filled()) grid_.Fill();
}

void World::RefreshBoxes() {
    RefreshLists();
    if (!boxesMoved_) return;
    boxesMoved_ = false;
    const std::size_t n = gridShapes_.size();
    gridBoxes_.resize(n);
    constexpr std::size_t kAhead = 8;  // the shapes and bodies are scattered: fetched ahead
    const GridShape* const shapes = gridShapes_.data();
    b2AABB* const boxes = gridBoxes_.data();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            __builtin_prefetch(shapes[i + kAhead].shape);
            __builtin_prefetch(shapes[i + kAhead].xf);
        }
        boxes[i] = BoxOf(*shapes[i].shape, *shapes[i].xf);
    }
    // The sizes are added up in a loop of their own, into a copy whose address is never taken:
    // beside a call (a shape of another kind), or in a value handed on by address, the sum
    // would be kept in memory, and each box's addition wait on the last one's store.
    BoxGrid::Sizes running;
    for (std::size_t i = 0; i < n; ++i) running.Add(boxes[i]);
    const BoxGrid::Sizes sizes = running;
    grid_.Layout(gridBoxes_, gridKinds_, sizes);
    for (BodyRec* b : staleBodies_) b->stale = false;
    staleBodies_.clear();
}

void World::RefreshLists() {
    if (relistAll_ || !relistAt_.empty()) {
        // What the grid keeps of each fixture changes only with the lists, a layer, a trigger
        // switch or a body's gridOnly state, each of which marks the body's place in bodies_
        // for relisting. Spawning and despawning a few bodies every step of a battle only
        // patches their places.
        boxesMoved_ = true;
        const bool patched = !relistAll_ && PatchLists();
        relistAll_ = false;
        relistAt_.clear();
        if (!patched) {
            // Like SyncTransforms, this fetches each link of the chain body, collider list,
            // collider, fixture list, fixture some bodies ahead, one link per stage.
            gridFixtures_.clear();
            dynamicFixtures_.clear();
            gridShapes_.clear();
            gridKinds_.clear();
            constexpr std::size_t kStage = 4;
            const std::size_t count = bodies_.size();
            listed_.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                if (i + 5 * kStage < count) PrefetchLines(bodies_[i + 5 * kStage]);
                if (i + 4 * kStage < count) PrefetchLines(bodies_[i + 4 * kStage]->colliders.data());
                if (i + 3 * kStage < count && !bodies_[i + 3 * kStage]->colliders.empty())
                    PrefetchLines(bodies_[i + 3 * kStage]->colliders.front());
                if (i + 2 * kStage < count && !bodies_[i + 2 * kStage]->colliders.empty())
                    PrefetchLines(bodies_[i + 2 * kStage]->colliders.front()->fixtures.data());
                if (i + kStage < count && !bodies_[i + kStage]->colliders.empty() &&
                    !bodies_[i + kStage]->colliders.front()->fixtures.empty()) {
                    PrefetchLines(bodies_[i + kStage]->colliders.front()->fixtures.front());
                }
                ListBody(i, true);
            }
        }
        gridKindsListed_ = 0;
        for (const std::uint8_t kind : gridKinds_) gridKindsListed_ |= std::uint64_t{1} << kind;
        gridKindsCounted_ = false;
        dynamicLayersListed_ = 0;
        for (const FixtureRef& d : dynamicFixtures_) dynamicLayersListed_ |= 1u << (static_cast<unsigned>(d.rec->layer) & 31u);
    }
}

bool World::GridMayPair() const {
    std::uint32_t layers = 0;  // of the listed grid fixtures
    for (std::uint64_t left = gridKindsListed_; left != 0; left &= left - 1) {
        const auto kind = static_cast<unsigned>(__builtin_ctzll(left));
        if ((pairTable_[kind] & gridKindsListed_) != 0) return true;
        layers |= 1u << (kind >> 1);
    }
    for (std::uint32_t left = dynamicLayersListed_; left != 0; left &= left - 1) {
        if ((layerMasks[static_cast<unsigned>(__builtin_ctz(left))] & layers) != 0) return true;
    }
    return false;
}

namespace {

// How many of `kinds` equal `kind`: sixteen at a time, the byte counts of up to 255 blocks
// summed into the total at once.
std::size_t CountKind(const std::uint8_t* kinds, std::size_t n, std::uint8_t kind) {
    std::size_t total = 0, i = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(kind));
    while (n - i >= 16) {
        const std::size_t blocks = std::min<std::size_t>((n - i) / 16, 255);
        __m128i counts = _mm_setzero_si128();
        for (std::size_t b = 0; b < blocks; ++b, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kinds + i));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(v, wanted));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        total += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; i < n; ++i) total += kinds[i] == kind;
    return total;
}

}  // namespace

std::uint64_t World::FewKinds() {
    std::uint64_t candidates = 0;  // listed kinds that pair with a listed kind
    for (std::uint64_t left = gridKindsListed_; left != 0; left &= left - 1) {
        const auto kind = static_cast<unsigned>(__builtin_ctzll(left));
        if ((pairTable_[kind] & gridKindsListed_) != 0) candidates |= std::uint64_t{1} << kind;
    }
    // Only those are counted (a shower has a few of them among its kinds).
    if (!gridKindsCounted_ || gridKindsCountedSet_ != candidates) {
        for (std::uint64_t left = candidates; left != 0; left &= left - 1) {
            const auto kind = static_cast<unsigned>(__builtin_ctzll(left));
            gridKindCounts_[kind] = static_cast<std::uint32_t>(
                CountKind(gridKinds_.data(), gridKinds_.size(), static_cast<std::uint8_t>(kind)));
        }
        gridKindsCountedSet_ = candidates;
        gridKindsCounted_ = true;
    }
    // The many: the most numerous kinds first, each taken while it pairs with none of them and
    // not with itself. Every pair then has a box of the other kinds on one side.
    std::uint64_t many = 0, left = candidates;
    std::size_t fewBoxes = 0;
    const std::size_t boxes = gridKinds_.size();
    while (left != 0) {
        unsigned largest = static_cast<unsigned>(__builtin_ctzll(left));
        for (std::uint64_t rest = left & (left - 1); rest != 0; rest &= rest - 1) {
            const auto kind = static_cast<unsigned>(__builtin_ctzll(rest));
            if (gridKindCounts_[kind] > gridKindCounts_[largest]) largest = kind;
        }
        left &= ~(std::uint64_t{1} << largest);
        if ((pairTable_[largest] & (many | (std::uint64_t{1} << largest))) == 0) {
            many |= std::uint64_t{1} << largest;
        } else {
            fewBoxes += gridKindCounts_[largest];
        }
    }
    const std::uint64_t few = candidates & ~many;
    // Looking every box up among the few costs less than filling buckets for all while the few
    // are a small share of the boxes.
    if (few == 0 || fewBoxes * kFewShare > boxes) return 0;
    return few;
}

void World::BoxesMoved(BodyRec& b) {
    constexpr std::size_t kMaxStale = 32;
    if (boxesMoved_ || b.stale || b.type == b2_dynamicBody) return;
    if (staleBodies_.size() == kMaxStale) {
        boxesMoved_ = true;
        return;
    }
    b.stale = true;
    staleBodies_.push_back(&b);
}

bool World::CollidesWith(int layerA, int layerB) const {
    return (layerMasks[static_cast<std::size_t>(layerA) & 31u] >>
            (static_cast<unsigned>(layerB) & 31u)) &
           1u;
}

std::uint8_t World::GridKind(int layer, bool trigger) {
    return static_cast<std::uint8_t>(((static_cast<unsigned>(layer) & 31u) << 1) | (trigger ? 1u : 0u));
}

// A prefilter only: the kinds whose boxes may pair either way round; each pair found is still
// tested in full.
BoxGrid::PairTable World::GridPairs() const {
    BoxGrid::PairTable table{};
    for (int a = 0; a < 32; ++a) {
        for (int b = 0; b < 32; ++b) {
            if (!CollidesWith(a, b)) continue;
            // Two solids that code moves never touch.
            for (const bool triggerA : {false, true})
                for (const bool triggerB : {false, true})
                    if (triggerA || triggerB) {
                        const std::uint8_t ka = GridKind(a, triggerA), kb = GridKind(b, triggerB);
                        table[ka] |= std::uint64_t{1} << kb;
                        table[kb] |= std::uint64_t{1} << ka;
                    }
        }
    }
    return table;
}

void World::FindGridOverlaps() {
    RefreshLists();
    // The table follows the layer matrix, which code may change between any two steps.
    if (pairTableMasks_ != layerMasks) {
        pairTableMasks_ = layerMasks;
        pairTable_ = GridPairs();
    }
    // With nothing listed that could meet (a shower of one layer, no ship), the boxes and their
    // cells wait for a query to need them.
    if (!GridMayPair()) return;
    RefreshBoxes();
    auto touch = [this](std::uint32_t i, std::uint32_t j) {
        const GridShape& a = gridShapes_[i];
        const GridShape& b = gridShapes_[j];
        if (a.body == b.body) return;
        if (!a.trigger && !b.trigger) return;  // two solids that code moves never touch
        if (!CollidesWith(a.layer, b.layer)) return;
        if (!ShapesOverlap(*a.shape, *a.xf, *b.shape, *b.xf)) return;
        Touch(*a.rec, *b.rec, true, nullptr);
    };
    // Few kinds on one side of every pair, with few boxes near them: only those are looked up.
    // A field where too many were near (shields in a swarm) is likely to stay so for a while,
    // so after each refusal the next few steps (twice as many each time, up to 16) go
    // straight to the full walk.
    const std::uint64_t few = FewKinds();
    bool found = false;
    if (few != 0 && fewWait_ > 0) {
        --fewWait_;
    } else if (few != 0) {
        found = grid_.ForEachPairWith(pairTable_, few, gridShapes_.size() / kFewShare, touch);
        fewRefusals_ = found ? 0 : std::min(fewRefusals_ + 1, 4);
        fewWait_ = found ? 0 : (1 << fewRefusals_) - 1;
    }
    if (!found) {
        RefreshGrid();
        grid_.ForEachPair(pairTable_, touch);
    }
    if (!dynamicFixtures_.empty()) RefreshGrid();
    for (const FixtureRef& d : dynamicFixtures_) {
        const b2Transform& xf = d.fixture->GetBody()->GetTransform();
        const GridShape self{d.rec, d.rec->body, d.fixture->GetShape(), &xf, d.rec->layer,
                             d.rec->trigger, false};
        const b2AABB box = BoxOf(*self.shape, xf);
        grid_.Query(box, [&](std::uint32_t i) {
            const GridShape& g = gridShapes_[i];
            if (!g.gridOnly) return;  // held by Box2D, which makes that contact
            if (!CollidesWith(self.layer, g.layer)) return;
            if (!ShapesOverlap(*self.shape, *self.xf, *g.shape, *g.xf)) return;
            Touch(*self.rec, *g.rec, true, nullptr);
        });
    }
}

void World::Touch(ColliderRec& ra, ColliderRec& rb, bool trigger, b2Contact* contact) {
    auto [found, inserted] = pairs_.FindOrAdd(PairKey(ra.serial, rb.serial));
    Pair& p = *found;
    if (!inserted && p.stamp == steps) return;  // another piece of the same pair
    p.stamp = steps;
    if (inserted) {
        const bool aFirst = ra.serial < rb.serial;
        ColliderRec& lo = aFirst ? ra : rb;
        ColliderRec& hi = aFirst ? rb : ra;
        p.a = lo.collider;
        p.b = hi.collider;
        p.recA = &lo;
        p.recB = &hi;
        ++lo.pairCount;
        ++hi.pairCount;
        p.serialA = lo.serial;
        p.serialB = hi.serial;
        p.trigger = trigger;
    } else if (p.trigger != trigger) {
        p.trigger = trigger;
    }
    if (trigger) {
        const EventKind kind = inserted ? EventKind::TriggerEnter : EventKind::TriggerStay;
        events_.push_back(Event::Of(kind, p, true));
        events_.push_back(Event::Of(kind, p, false));
        return;
    }
    if (!inserted) return;

    // A new solid contact: one record per side.
    b2Vec2 relative(0.0f, 0.0f);         // body of p.b minus body of p.a
    std::vector<ContactPoint2D> points;  // normals from p.b towards p.a
    if (contact != nullptr) {
        const b2Fixture* fa = contact->GetFixtureA();
        const b2Fixture* fb = contact->GetFixtureB();
        const bool flipped = RecOf(fa)->collider != p.a;  // Box2D's A is our b
        bool found = false;
        for (const Begun& begun : begun_) {
            if (begun.a == fa && begun.b == fb) {
                relative = begun.relativeVelocity;
                found = true;
                break;
            }
        }
        if (!found)
            relative = fb->GetBody()->GetLinearVelocity() - fa->GetBody()->GetLinearVelocity();
        if (flipped) relative = -relative;
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        // Box2D's normal points from its A to its B.
        const b2Vec2 towardsA = flipped ? wm.normal : -wm.normal;
        const int count = contact->GetManifold()->pointCount;
        for (int i = 0; i < count; ++i) {
            points.push_back({FromB2(wm.points[i]), FromB2(towardsA), wm.separations[i]});
        }
    }
    auto record = [&](Collider2D* self, Collider2D* other, bool selfIsA) {
        Collision2D c;
        c.collider = other;
        c.otherCollider = self;
        c.rigidbody = other->attachedRigidbody();
        c.otherRigidbody = self->attachedRigidbody();
        c.relativeVelocity = selfIsA ? FromB2(relative) : FromB2(-relative);
        c.contacts = points;
        if (!selfIsA) {
            for (ContactPoint2D& cp : c.contacts) cp.normal = Vector2(-cp.normal.x, -cp.normal.y);
        }
        collisions_.push_back(std::move(c));
        return static_cast<int>(collisions_.size() - 1);
    };
    Event ea = Event::Of(EventKind::CollisionEnter, p, true);
    ea.collision = record(p.a, p.b, true);
    Event eb = Event::Of(EventKind::CollisionEnter, p, false);
    eb.collision = record(p.b, p.a, false);
    events_.push_back(ea);
    events_.push_back(eb);
}

void World::ForgetPair(const Pair& p) {
    if (p.recA->serial == p.serialA) --p.recA->pairCount;
    if (p.recB->serial == p.serialB) --p.recB->pairCount;
}

void World::DropPairsOf(Collider2D* c, std::uint32_t serial) {
    pairs_.RemoveIf([&](const Pair& p) {
        if (p.serialA != serial && p.serialB != serial) return false;
        const bool cIsA = p.serialA == serial;
        if (p.trigger && (cIsA ? p.enteredB : p.enteredA)) {
            // To the other side, about c (its record is already back in the pool).
            pendingExits_.push_back(Event::Of(EventKind::TriggerExit, p, !cIsA));
        }
        ForgetPair(p);
        return true;
    });
    FlushExits();
}

// ---- dispatch

void World::Dispatch() {
    if (!stepPending_) return;
    stepPending_ = false;
    dispatching_ = true;
    // The records, objects, bodies and colliders an event reaches are scattered, so they are
    // fetched some events ahead, the records a stage before what they point at (records are
    // pooled, so reading one that was switched off is safe).
    constexpr std::size_t kStage = 4;
    const std::size_t n = events_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 2 * kStage < n) {
            __builtin_prefetch(events_[i + 2 * kStage].selfRec);
            __builtin_prefetch(events_[i + 2 * kStage].otherRec);
        }
        if (i + kStage < n) {
            const Event& ahead = events_[i + kStage];
            __builtin_prefetch(ahead.selfRec->object);
            __builtin_prefetch(ahead.selfRec->body);
            __builtin_prefetch(ahead.self);
            __builtin_prefetch(ahead.other);
        }
        Deliver(events_[i]);
    }
    dispatching_ = false;
    events_.clear();
    collisions_.clear();
}

namespace {

// A collider whose object or itself was handed to Destroy() is still registered until the end
// of the frame, but counts as gone for callbacks from that moment on.
bool Doomed(const Collider2D* c) {
    return !IsDispatchable(c, true);
}

// The behaviours of `go` whose class overrides `step`, taken before any is called, so
// callbacks may add, remove or destroy components while the list is walked. Plain pointers
// serve: the memory of a destroyed object or removed component stays until the end of the
// frame, and each behaviour is asked right before its call whether it may still be called.
// Contacts are the busiest callbacks of a battle, so this stays off the heap for the usual
// handful of listeners per object.
class Listeners {
public:
    Listeners(const GameObject* go, std::uint32_t step) {
        const std::size_t n = go->componentCount();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = go->componentAt(i);
            // Only behaviours have steps: a component with the bit is one. The stored mask
            // holds every bit of the class's, so it passes over the rest without a call.
            if ((c->dispatchedSteps() & step) == 0 || (c->StepMask() & step) == 0) continue;
            auto* b = static_cast<Behaviour*>(c);
            if (count_ < kInline) {
                inline_[count_] = b;
            } else {
                more_.push_back(b);
            }
            ++count_;
        }
    }
    bool empty() const { return count_ == 0; }
    template <class F>
    void Call(std::string_view what, F&& fn) const {
        for (std::size_t i = 0; i < count_; ++i) {
            Behaviour* b = i < kInline ? inline_[i] : more_[i - kInline];
            if (!IsDispatchable(b)) continue;
            SafeCall(b, what, [&] { fn(*b); });
        }
    }

private:
    static constexpr std::size_t kInline = 4;
    std::array<Behaviour*, kInline> inline_{};
    std::vector<Behaviour*> more_;
    std::size_t count_ = 0;
};

}  // namespace

void World::Deliver(const Event& e) {
    // Checked before each receiver: an earlier callback may have switched either side off.
    auto valid = [&]() {
        if (e.selfRec->serial != e.selfSerial) return false;
        return e.kind == EventKind::TriggerExit || e.otherRec->serial == e.otherSerial;
    };
    if (!valid()) return;
    if (e.kind == EventKind::TriggerEnter) {
        // Enters are few, so they always check; an enter never given is never followed by an exit.
        if (Doomed(e.self) || Doomed(e.other)) return;
        Pair* p = pairs_.Find(e.key);
        if (p == nullptr) return;
        (e.selfIsA ? p->enteredA : p->enteredB) = true;
    }
    static constexpr std::uint32_t kBits[] = {kStepTriggerEnter2D, kStepTriggerStay2D,
                                              kStepTriggerExit2D, kStepCollisionEnter2D};
    static constexpr std::string_view kNames[] = {"OnTriggerEnter2D", "OnTriggerStay2D",
                                                  "OnTriggerExit2D", "OnCollisionEnter2D"};
    const auto kind = static_cast<std::size_t>(e.kind);
    GameObject* owners[2] = {e.selfRec->object, e.selfRec->body->object};
    if (owners[1] == owners[0]) owners[1] = nullptr;
    Collider2D* other = e.other;
    for (GameObject* go : owners) {
        if (go == nullptr) continue;
        if (!valid()) return;
        // Only objects that listen pay for the checks and the call; most receivers (the
        // targets of a contact) have no listener at all, and their mask says so without
        // touching their components.
        if ((go->componentSteps() & kBits[kind]) == 0) continue;
        const Listeners listeners(go, kBits[kind]);
        if (listeners.empty()) continue;
        if (Doomed(e.self) || (e.kind != EventKind::TriggerExit && Doomed(other))) return;
        switch (e.kind) {
            case EventKind::TriggerEnter:
                listeners.Call(kNames[kind], [other](Behaviour& b) { b.OnTriggerEnter2D(other); });
                break;
            case EventKind::TriggerStay:
                listeners.Call(kNames[kind], [other](Behaviour& b) { b.OnTriggerStay2D(other); });
                break;
            case EventKind::TriggerExit:
                listeners.Call(kNames[kind], [other](Behaviour& b) { b.OnTriggerExit2D(other); });
                break;
            case EventKind::CollisionEnter: {
                Collision2D* record = &collisions_[static_cast<std::size_t>(e.collision)];
                listeners.Call(kNames[kind],
                               [record](Behaviour& b) { b.OnCollisionEnter2D(record); });
                break;
            }
        }
    }
}

bool World::Accepts(const ColliderRec& rec, int layerMask) const {
    if (rec.fixtures.empty() || !rec.body->enabled) return false;
    return Accepts(rec.object->layer(), rec.trigger, layerMask);
}

}  // namespace engine::physics_detail

namespace engine {

using physics_detail::World;

PhysicsSystem::PhysicsSystem() : world_(std::make_unique<World>()) {}
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::Step(Engine& engine) {
    if (engine.clock().timeScale <= 0.0f) return;
    world_->Step(static_cast<float>(engine.clock().fixedDeltaTime));
}

void PhysicsSystem::Dispatch() { world_->Dispatch(); }

}  // namespace engine
