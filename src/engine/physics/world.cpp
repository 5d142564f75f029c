#include "engine/physics/world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "engine/physics/shapes.h"

namespace engine::physics_detail {

float AngleOf(const Quaternion& q) {
    const Vector3 right = q * Vector3::right();
    return std::atan2(right.y, right.x);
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
        b2Body* body = rec.body->body;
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
    const Vector3 p = follow->position();
    rec->syncedRotation = follow->rotation();
    rec->syncedPosition.Set(p.x, p.y);
    rec->syncedAngle = AngleOf(rec->syncedRotation);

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
    rec->body = world_->CreateBody(&def);
    UpdateStill(*rec);
    rec->index = bodies_.size();
    bodies_.push_back(rec);
    return rec;
}

void World::FreeBody(BodyRec* rec) {
    world_->DestroyBody(rec->body);
    BodyRec* last = bodies_.back();
    bodies_[rec->index] = last;
    last->index = rec->index;
    bodies_.pop_back();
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
    s.velocity = FromB2(rec->body->GetLinearVelocity());
    s.angularVelocity = rec->body->GetAngularVelocity() * kRadToDeg;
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
    if (b.rigidbody == nullptr || b.body->GetType() != b2_dynamicBody) return;
    b.body->ResetMassData();
    b2MassData md;
    b.body->GetMassData(&md);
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
    b.body->SetMassData(&md);
}

void World::BodyMassChanged(BodyRec& b) {
    ApplyMass(b);
}

void World::BodyTypeChanged(BodyRec& b) {
    static constexpr b2BodyType kTypes[] = {b2_dynamicBody, b2_kinematicBody, b2_staticBody};
    b.type = kTypes[static_cast<int>(b.rigidbody->settings_.bodyType)];
    b.body->SetType(b.type);
    ApplyMass(b);
    UpdateStill(b);
    for (ColliderRec* rec : b.colliders) Unwatch(*rec);  // dynamic bodies are Box2D's to pair
}

void World::BodyEnabledChanged(BodyRec& b, bool enabled) {
    if (b.body->IsEnabled() == enabled) return;
    // Box2D destroys the proxies of a disabled body and makes new ones when it is enabled.
    b.body->SetEnabled(enabled);
    for (ColliderRec* rec : b.colliders) Unwatch(*rec);
}

void World::UpdateStill(BodyRec& b) {
    b.still = b.type == b2_kinematicBody && !b.movePending && !b.rotatePending &&
              b.body->GetLinearVelocity() == b2Vec2_zero && b.body->GetAngularVelocity() == 0.0f;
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
    Unwatch(*rec);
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
    RecordAncestors(rec);
    BuildFixtures(rec);
}

void World::Detach(ColliderRec& rec) {
    BodyRec* body = rec.body;
    if (body == nullptr) return;
    DestroyFixtures(rec);
    auto& list = body->colliders;
    list.erase(std::remove(list.begin(), list.end(), &rec), list.end());
    rec.body = nullptr;
    if (body->rigidbody == nullptr) {
        FreeBody(body);
    } else {
        ApplyMass(*body);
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
    rec.shapeDirty = false;
    const std::vector<Piece> pieces = BuildPieces(c->shape(), c->offset(), place);
    b2Body* body = rec.body->body;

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
    }
    ApplyMass(*rec.body);
}

void World::DestroyFixtures(ColliderRec& rec) {
    for (b2Fixture* f : rec.fixtures) rec.body->body->DestroyFixture(f);
    rec.fixtures.clear();
    Unwatch(rec);
}

void World::ColliderShapeChanged(Collider2D* c) {
    if (c->rec_ != nullptr && c->rec_->body != nullptr) BuildFixtures(*c->rec_);
}

void World::ColliderMaterialChanged(Collider2D* c) {
    ColliderRec* rec = c->rec_;
    if (rec == nullptr) return;
    for (b2Fixture* f : rec->fixtures) {
        f->SetSensor(c->isTrigger_);
        rec->trigger = c->isTrigger_;
        f->SetFriction(c->friction_);
        f->SetRestitution(c->bounciness_);
        f->SetDensity(c->density_);
    }
    if (rec->body != nullptr) ApplyMass(*rec->body);
}

// ---- stepping

void World::SyncBody(BodyRec& b) {
    if (!b.transformAlive) {
        // Replaced by a Transform subclass: follow the object's new one.
        b.transform = b.rigidbody != nullptr ? b.rigidbody->transform()
                                             : b.colliders.front()->object->transform();
        b.transformAlive = b.transform;
    }
    const Vector3 p = b.transform->position();
    const Quaternion q = b.transform->rotation();
    const bool turned = q.x != b.syncedRotation.x || q.y != b.syncedRotation.y ||
                        q.z != b.syncedRotation.z || q.w != b.syncedRotation.w;
    if (!turned && p.x == b.syncedPosition.x && p.y == b.syncedPosition.y) return;
    b.syncedPosition.Set(p.x, p.y);
    if (turned) {
        b.syncedRotation = q;
        b.syncedAngle = AngleOf(q);
    }
    b.body->SetTransform(b.syncedPosition, b.syncedAngle);
    // Box2D leaves a sleeping body asleep when it is put somewhere else, and contacts between
    // bodies that are all asleep or static are not updated: it would meet nothing there.
    // (Bodies that are not dynamic are paired by the overlap pass, awake or not.)
    if (b.type == b2_dynamicBody) b.body->SetAwake(true);
}

void World::CheckCollider(ColliderRec& rec, std::vector<ColliderRec*>& reattach) {
    if (!rec.transformAlive) {
        // The object's Transform was replaced by a subclass (a RectTransform).
        rec.transform = rec.object->transform();
        rec.transformAlive = rec.transform;
        reattach.push_back(&rec);
        return;
    }
    const int layer = rec.object->layer();
    if (layer != rec.layer) {
        rec.layer = layer;
        Refilter(rec);
    }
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
            return;
        }
    }
    BuildFixtures(rec);
}

void World::SyncTransforms() {
    // Body by body, each followed by its colliders, whose objects are usually the body's own
    // (so their Transform is still in the cache). A body's record, its collider list, the
    // collider records, the Transform and the object are separate allocations, so with
    // thousands of bodies this loop waits on memory rather than on arithmetic: each link of
    // that chain is fetched some bodies ahead, one link per stage.
    constexpr std::size_t kStage = 4;
    std::vector<ColliderRec*> reattach;
    const std::size_t n = bodies_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 4 * kStage < n) __builtin_prefetch(bodies_[i + 4 * kStage]);
        if (i + 3 * kStage < n) __builtin_prefetch(bodies_[i + 3 * kStage]->colliders.data());
        if (i + 2 * kStage < n) {
            const BodyRec* ahead = bodies_[i + 2 * kStage];
            __builtin_prefetch(ahead->transform);
            if (!ahead->colliders.empty()) __builtin_prefetch(ahead->colliders.front());
        }
        if (i + kStage < n) {
            const BodyRec* ahead = bodies_[i + kStage];
            if (!ahead->colliders.empty()) __builtin_prefetch(ahead->colliders.front()->object);
        }
        BodyRec* b = bodies_[i];
        SyncBody(*b);
        for (ColliderRec* rec : b->colliders) CheckCollider(*rec, reattach);
    }
    for (ColliderRec* rec : reattach) {
        Reattach(*rec);
        if (rec->shapeDirty) BuildFixtures(*rec);
    }
}

void World::Step(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    if (dispatching_) {
        Debug::LogError("Physics2D: a step was asked for from inside a contact callback; ignored");
        return;
    }
    SyncTransforms();
    for (BodyRec* b : bodies_) {
        if (b->movePending) {
            b->savedVelocity = b->body->GetLinearVelocity();
            b->body->SetLinearVelocity((1.0f / dt) * (b->moveTarget - b->body->GetPosition()));
        }
        if (b->rotatePending) {
            b->savedAngularVelocity = b->body->GetAngularVelocity();
            b->body->SetAngularVelocity((b->rotateTarget - b->body->GetAngle()) / dt);
        }
    }
    FeedPairs();
    begun_.clear();
    world_->Step(dt, velocityIterations, positionIterations);
    ++steps;
    PostStep();
    UpdatePairs();
    stepPending_ = true;
}

void World::PostStep() {
    for (BodyRec* b : bodies_) {
        const bool wasMoved = b->movePending || b->rotatePending;
        if (wasMoved) {
            // Box2D caps a step's travel (2 m, a quarter turn); a kinematic body is put exactly
            // on its target whatever the distance.
            if (b->body->GetType() == b2_kinematicBody) {
                b->body->SetTransform(b->movePending ? b->moveTarget : b->body->GetPosition(),
                                      b->rotatePending ? b->rotateTarget : b->body->GetAngle());
            }
            if (b->movePending) b->body->SetLinearVelocity(b->savedVelocity);
            if (b->rotatePending) b->body->SetAngularVelocity(b->savedAngularVelocity);
            b->movePending = b->rotatePending = false;
            UpdateStill(*b);
        }
        if (b->type == b2_staticBody || (b->still && !wasMoved)) continue;
        b2Body* body = b->body;
        if (!body->IsAwake() || !body->IsEnabled()) continue;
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
        b->syncedAngle = turned ? a : b->syncedAngle;
    }
}

// ---- contact filter and listener (inside the Box2D step)

bool World::CollidesWith(const ColliderRec& a, const ColliderRec& b) const {
    return (layerMasks[static_cast<std::size_t>(a.layer) & 31u] >>
            (static_cast<unsigned>(b.layer) & 31u)) &
           1u;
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
    FindStaticOverlaps();

    // Pairs not seen in this step have ended; their exits go first.
    std::vector<Event> exits;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        Pair& p = it->second;
        if (p.stamp == steps) {
            ++it;
            continue;
        }
        if (p.trigger) {
            if (p.enteredA) exits.push_back(Event::Of(EventKind::TriggerExit, it->first, p, true));
            if (p.enteredB) exits.push_back(Event::Of(EventKind::TriggerExit, it->first, p, false));
        }
        ForgetPair(p);
        it = pairs_.erase(it);
    }
    if (!exits.empty()) events_.insert(events_.begin(), exits.begin(), exits.end());
}

// Box2D makes no contacts between two bodies that are not dynamic, so overlaps of triggers
// on kinematic and static bodies (bullets, enemies and ships moved by code) are found here.
// Querying Box2D's broad phase for every such collider at every step cost more than the rest
// of the step together, so the pass keeps pairs the way Box2D keeps its contacts: a candidate
// is a pair of fixtures whose fat broad-phase boxes overlap. Only fixtures whose fat box
// changed (Box2D re-inserted the proxy: the shape left its margin) search the tree for new
// candidates; a candidate ends when the fat boxes part or either side's proxies are replaced.
// Every step each candidate is tested shape against shape, so the result is the same as a
// full search.

namespace {
bool SameBox(const b2AABB& a, const b2AABB& b) {
    return a.lowerBound.x == b.lowerBound.x && a.lowerBound.y == b.lowerBound.y &&
           a.upperBound.x == b.upperBound.x && a.upperBound.y == b.upperBound.y;
}
std::uint64_t ProxyPairKey(int32 a, int32 b) {
    if (a > b) std::swap(a, b);
    return (std::uint64_t{static_cast<std::uint32_t>(a)} << 32) | static_cast<std::uint32_t>(b);
}
}  // namespace

// Finds the proxy of one fixture (its tight box lies inside the proxy's fat box).
struct World::ProxyLookup {
    const b2BroadPhase* broadPhase;
    const b2Fixture* fixture;
    int32 found = -1;
    bool QueryCallback(int32 proxyId) {
        auto* proxy = static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
        if (proxy->fixture != fixture) return true;
        found = proxyId;
        return false;
    }
};

// New candidates of one fixture whose fat box changed.
struct World::CandidateSearch {
    World* world;
    const b2BroadPhase* broadPhase;
    ColliderRec* rec;
    b2Fixture* fixture;
    int32 self;
    bool QueryCallback(int32 proxyId) {
        if (proxyId == self) return true;
        auto* proxy = static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
        b2Fixture* g = proxy->fixture;
        ColliderRec* o = RecOf(g);
        // Not watched: a dynamic or switched-off body, whose pairs are Box2D's own contacts.
        if (o == nullptr || !o->watched || o->body == rec->body) return true;
        world->AddCandidate(*rec, fixture, self, *o, g, proxyId);
        return true;
    }
};

// Box2D pairs the proxies moved since its last step (one tree search each) when its step
// begins. Code-moved bodies are moved before it, so that search is run here instead: each pair
// goes on to Box2D's contact manager just as its step would hand it over (the same contacts, in
// the same order), and a pair of two watched proxies becomes a candidate, which saves the
// overlap pass a second search of its own. Box2D's step then finds nothing left to pair.
struct World::PairFeed {
    World* world;
    b2ContactManager* contacts;
    void AddPair(void* a, void* b) {
        contacts->AddPair(a, b);
        auto* pa = static_cast<b2FixtureProxy*>(a);
        auto* pb = static_cast<b2FixtureProxy*>(b);
        ColliderRec* ra = RecOf(pa->fixture);
        ColliderRec* rb = RecOf(pb->fixture);
        if (ra == nullptr || rb == nullptr || !ra->watched || !rb->watched) return;
        if (ra->body == rb->body) return;
        world->AddCandidate(*ra, pa->fixture, pa->proxyId, *rb, pb->fixture, pb->proxyId);
    }
};

void World::FeedPairs() {
    // Box2D hands out only a const view of the contact manager of a world that is ours.
    auto& contacts = const_cast<b2ContactManager&>(world_->GetContactManager());
    PairFeed feed{this, &contacts};
    contacts.m_broadPhase.UpdatePairs(&feed);
    // What moved so far is paired; the pass after the step searches only from proxies that
    // the step itself moves.
    for (WatchedProxy& w : watched_) w.fat = contacts.m_broadPhase.GetFatAABB(w.proxy);
}

void World::Unwatch(ColliderRec& rec) {
    // From the last fixture down, so an entry moved into a freed slot is never one still to go.
    for (std::size_t k = rec.watchSlots.size(); k-- > 0;) {
        const std::uint32_t slot = rec.watchSlots[k];
        if (slot + 1 != watched_.size()) {
            watched_[slot] = watched_.back();
            const WatchedProxy& moved = watched_[slot];
            moved.rec->watchSlots[moved.fixture] = slot;
        }
        watched_.pop_back();
    }
    rec.watchSlots.clear();
    rec.watched = false;
    rec.proxyGeneration = nextProxyGeneration_++;
    if (!rec.queued) {
        rec.queued = true;
        toWatch_.push_back(&rec);
    }
}

void World::Watch(ColliderRec& rec) {
    const b2BroadPhase& bp = world_->GetContactManager().m_broadPhase;
    // watchSlots[k] must be fixture k's entry, so every proxy is found before any is added.
    std::array<int32, 8> inlineIds;
    std::vector<int32> moreIds;
    const std::size_t n = rec.fixtures.size();
    int32* ids = inlineIds.data();
    if (n > inlineIds.size()) {
        moreIds.resize(n);
        ids = moreIds.data();
    }
    for (std::size_t k = 0; k < n; ++k) {
        ProxyLookup lookup{&bp, rec.fixtures[k]};
        bp.Query(&lookup, rec.fixtures[k]->GetAABB(0));
        if (lookup.found < 0) {  // cannot happen while the body is enabled; tried again next step
            if (!rec.queued) {
                rec.queued = true;
                toWatch_.push_back(&rec);
            }
            return;
        }
        ids[k] = lookup.found;
    }
    rec.watchSlots.clear();
    for (std::size_t k = 0; k < n; ++k) {
        const auto slot = static_cast<std::uint32_t>(watched_.size());
        watched_.push_back({&rec, ids[k], static_cast<std::uint32_t>(k), bp.GetFatAABB(ids[k])});
        rec.watchSlots.push_back(slot);
        movedProxies_.push_back(slot);
    }
    rec.watched = true;
}

void World::AddCandidate(ColliderRec& a, b2Fixture* fa, int32 pa, ColliderRec& b, b2Fixture* fb,
                         int32 pb) {
    const Candidate c{&a, &b, fa, fb, pa, pb, a.proxyGeneration, b.proxyGeneration};
    auto [it, inserted] = candidateIndex_.try_emplace(ProxyPairKey(pa, pb), candidates_.size());
    if (inserted) {
        candidates_.push_back(c);
        return;
    }
    // The same two proxy ids: either this very pair, found again from its other side, or a
    // pair of proxies that Box2D has since reused.
    Candidate& old = candidates_[it->second];
    if (old.recA->proxyGeneration != old.generationA ||
        old.recB->proxyGeneration != old.generationB) {
        old = c;
    }
}

void World::FindStaticOverlaps() {
    const b2BroadPhase& bp = world_->GetContactManager().m_broadPhase;
    movedProxies_.clear();
    // Colliders whose fixtures, body type or body switch changed since the last pass.
    std::vector<ColliderRec*> queued;
    queued.swap(toWatch_);
    for (ColliderRec* rec : queued) {
        rec->queued = false;
        if (rec->collider == nullptr || rec->watched || rec->fixtures.empty()) continue;
        if (rec->body->type == b2_dynamicBody || !rec->body->body->IsEnabled()) continue;
        Watch(*rec);
    }
    for (std::size_t i = 0; i < watched_.size(); ++i) {
        WatchedProxy& w = watched_[i];
        const b2AABB& now = bp.GetFatAABB(w.proxy);
        if (SameBox(now, w.fat)) continue;
        w.fat = now;
        movedProxies_.push_back(static_cast<std::uint32_t>(i));
    }
    for (const std::uint32_t i : movedProxies_) {
        const WatchedProxy& w = watched_[i];
        CandidateSearch search{this, &bp, w.rec, w.rec->fixtures[w.fixture], w.proxy};
        bp.Query(&search, w.fat);
    }

    for (std::size_t i = 0; i < candidates_.size();) {
        const Candidate& c = candidates_[i];
        const bool alive = c.recA->proxyGeneration == c.generationA &&
                           c.recB->proxyGeneration == c.generationB &&
                           bp.TestOverlap(c.proxyA, c.proxyB);
        if (!alive) {
            candidateIndex_.erase(ProxyPairKey(c.proxyA, c.proxyB));
            if (i + 1 != candidates_.size()) {
                candidates_[i] = candidates_.back();
                const Candidate& moved = candidates_[i];
                candidateIndex_[ProxyPairKey(moved.proxyA, moved.proxyB)] = i;
            }
            candidates_.pop_back();
            continue;
        }
        ++i;
        ColliderRec& a = *c.recA;
        ColliderRec& b = *c.recB;
        if (!a.trigger && !b.trigger) continue;  // two solids that code moves never touch
        if (!CollidesWith(a, b)) continue;
        if (!b2TestOverlap(c.fixtureA->GetAABB(0), c.fixtureB->GetAABB(0))) continue;
        if (!b2TestOverlap(c.fixtureA->GetShape(), 0, c.fixtureB->GetShape(), 0,
                           a.body->body->GetTransform(), b.body->body->GetTransform())) {
            continue;
        }
        Touch(a, b, true, nullptr);
    }
}

void World::Touch(ColliderRec& ra, ColliderRec& rb, bool trigger, b2Contact* contact) {
    const std::uint64_t key = PairKey(ra.serial, rb.serial);
    auto [it, inserted] = pairs_.try_emplace(key);
    Pair& p = it->second;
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
        events_.push_back(Event::Of(kind, key, p, true));
        events_.push_back(Event::Of(kind, key, p, false));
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
    Event ea = Event::Of(EventKind::CollisionEnter, key, p, true);
    ea.collision = record(p.a, p.b, true);
    Event eb = Event::Of(EventKind::CollisionEnter, key, p, false);
    eb.collision = record(p.b, p.a, false);
    events_.push_back(ea);
    events_.push_back(eb);
}

void World::ForgetPair(const Pair& p) {
    if (p.recA->serial == p.serialA) --p.recA->pairCount;
    if (p.recB->serial == p.serialB) --p.recB->pairCount;
}

void World::DropPairsOf(Collider2D* c, std::uint32_t serial) {
    std::vector<Event> exits;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        Pair& p = it->second;
        if (p.serialA != serial && p.serialB != serial) {
            ++it;
            continue;
        }
        const bool cIsA = p.serialA == serial;
        if (p.trigger && (cIsA ? p.enteredB : p.enteredA)) {
            // To the other side, about c (its record is already back in the pool).
            exits.push_back(Event::Of(EventKind::TriggerExit, it->first, p, !cIsA));
        }
        ForgetPair(p);
        it = pairs_.erase(it);
    }
    pendingExits_.insert(pendingExits_.end(), exits.begin(), exits.end());
    FlushExits();
}

// ---- dispatch

void World::Dispatch() {
    if (!stepPending_) return;
    stepPending_ = false;
    dispatching_ = true;
    for (std::size_t i = 0; i < events_.size(); ++i) Deliver(events_[i]);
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

// The behaviours of `go` whose class overrides `step`, as handles, so callbacks may add,
// remove or destroy components while the list is walked. Contacts are the busiest callbacks
// of a battle, so this stays off the heap for the usual handful of listeners per object.
class Listeners {
public:
    Listeners(const GameObject* go, std::uint32_t step) {
        for (std::size_t i = 0; i < go->componentCount(); ++i) {
            Component* c = go->componentAt(i);
            // Only behaviours have steps: a component with the bit is one.
            if ((c->StepMask() & step) == 0) continue;
            auto* b = static_cast<Behaviour*>(c);
            if (count_ < kInline) {
                inline_[count_] = b;
            } else {
                more_.emplace_back(b);
            }
            ++count_;
        }
    }
    bool empty() const { return count_ == 0; }
    template <class F>
    void Call(std::string_view what, F&& fn) const {
        for (std::size_t i = 0; i < count_; ++i) {
            Behaviour* b = (i < kInline ? inline_[i] : more_[i - kInline]).get();
            if (b == nullptr || !IsDispatchable(b)) continue;
            SafeCall(b, what, [&] { fn(*b); });
        }
    }

private:
    static constexpr std::size_t kInline = 4;
    std::array<Ref<Behaviour>, kInline> inline_;
    std::vector<Ref<Behaviour>> more_;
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
        auto it = pairs_.find(e.key);
        if (it == pairs_.end()) return;
        (e.selfIsA ? it->second.enteredA : it->second.enteredB) = true;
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
        // Only objects that listen pay for the checks and the call.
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
    if (rec.fixtures.empty() || !rec.body->body->IsEnabled()) return false;
    if (rec.trigger && !queriesHitTriggers) return false;
    const int layer = rec.object->layer();
    return (static_cast<unsigned>(layerMask) >> (static_cast<unsigned>(layer) & 31u)) & 1u;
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
