// Rigidbody2D and the collider components: settings kept on the component, forwarded to the
// Box2D body or fixtures while they exist.
#include <cmath>

#include "engine/physics/world.h"

namespace engine {

using physics_detail::FromB2;
using physics_detail::kDegToRad;
using physics_detail::kRadToDeg;
using physics_detail::ToB2;
using physics_detail::World;

namespace {
// True only when both parts are ordinary numbers. The vector setters test this before storing
// anything, so a NaN or infinity reaches neither the kept settings nor Box2D, where it would
// spread through later steps.
bool Finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
}  // namespace

// ---- Rigidbody2D

Rigidbody2D::Rigidbody2D(const Rigidbody2D& other) : Behaviour(other), settings_(other.settings_) {
    // While a body exists the simulation keeps changing its velocity, so the other component's
    // settings_ hold only the last values set. The copy takes the live ones instead and starts out
    // moving as the source does now.
    if (other.rec_ != nullptr) {
        settings_.velocity = other.velocity();
        settings_.angularVelocity = other.angularVelocity();
    }
}

Rigidbody2D::~Rigidbody2D() {
    if (rec_ != nullptr) World::Get().RemoveBody(this);
}

// Having a body follows being enabled. Most methods below branch on rec_: null means only
// settings_ or the transform answers, non-null means there is a Box2D body to read and keep in
// step.
void Rigidbody2D::OnEnable() {
    World::Get().AddBody(this);
}
void Rigidbody2D::OnDisable() {
    World::Get().RemoveBody(this);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (settings_.bodyType == type) return;
    settings_.bodyType = type;
    if (rec_ != nullptr) World::Get().BodyTypeChanged(*rec_);
}

// Clearing the flag gives Dynamic whatever the type was before, so passing false to a Static body
// makes it Dynamic as well.
void Rigidbody2D::SetIsKinematic(bool kinematic) {
    SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

Vector2 Rigidbody2D::velocity() const {
    return rec_ != nullptr ? FromB2(rec_->Body()->GetLinearVelocity()) : settings_.velocity;
}

void Rigidbody2D::SetVelocity(Vector2 v) {
    if (!Finite(v)) return;
    // Stored even when a body exists, because Box2D ignores a velocity set on a static body:
    // velocity() then reads zero while settings_ keeps v.
    settings_.velocity = v;
    if (rec_ != nullptr) {
        rec_->Body()->SetLinearVelocity(ToB2(v));
        // Comes after the body has its new velocity, so the world judges stillness by the new
        // value and not the old one.
        World::Get().UpdateStill(*rec_);
    }
}

// Degrees per second on this side, radians in Box2D: a body turning at pi radians per second reads
// as 180.
float Rigidbody2D::angularVelocity() const {
    return rec_ != nullptr ? rec_->Body()->GetAngularVelocity() * kRadToDeg
                           : settings_.angularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond)) return;
    settings_.angularVelocity = degreesPerSecond;
    if (rec_ != nullptr) {
        rec_->Body()->SetAngularVelocity(degreesPerSecond * kDegToRad);
        World::Get().UpdateStill(*rec_);
    }
}

void Rigidbody2D::SetDrag(float drag) {
    // Bad input resets drag to zero here, where the velocity setters would keep the old value: -1,
    // NaN and infinity all store 0.
    settings_.drag = std::isfinite(drag) && drag > 0.0f ? drag : 0.0f;
    if (rec_ != nullptr) rec_->Body()->SetLinearDamping(settings_.drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    settings_.angularDrag = std::isfinite(drag) && drag > 0.0f ? drag : 0.0f;
    if (rec_ != nullptr) rec_->Body()->SetAngularDamping(settings_.angularDrag);
}

void Rigidbody2D::SetMass(float mass) {
    // A rejected mass leaves the previous one in force, both in settings_ and on the body.
    if (!std::isfinite(mass) || mass <= 0.0f) {
        Debug::LogError("Rigidbody2D: mass must be above zero");
        return;
    }
    settings_.mass = mass;
    if (rec_ != nullptr) World::Get().BodyMassChanged(*rec_);
}

void Rigidbody2D::SetGravityScale(float scale) {
    if (!std::isfinite(scale)) return;
    settings_.gravityScale = scale;
    if (rec_ != nullptr) rec_->Body()->SetGravityScale(scale);
}

void Rigidbody2D::SetSimulated(bool simulated) {
    settings_.simulated = simulated;
    if (rec_ != nullptr) World::Get().BodyEnabledChanged(*rec_, simulated);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    settings_.freezeRotation = freeze;
    if (rec_ != nullptr) {
        // Box2D clears the spin and recomputes mass from the fixtures when this flag changes. The
        // mass update has to follow, or that recomputed mass would replace the one in settings_.
        rec_->Body()->SetFixedRotation(freeze);
        World::Get().BodyMassChanged(*rec_);
    }
}

// The body's own pose wins while there is one; the transform answers otherwise, and a component
// without a transform reads as the origin.
Vector2 Rigidbody2D::position() const {
    if (rec_ != nullptr) return FromB2(rec_->Body()->GetPosition());
    return transform() ? Vector2(transform()->position()) : Vector2();
}

float Rigidbody2D::rotation() const {
    if (rec_ != nullptr) return rec_->Body()->GetAngle() * kRadToDeg;
    return transform() ? physics_detail::AngleOf(transform()->rotation()) * kRadToDeg : 0.0f;
}

void Rigidbody2D::SetPosition(Vector2 p) {
    if (!Finite(p) || transform() == nullptr) return;
    // Physics has no depth, so the object's z is carried over unchanged.
    const float z = transform()->position().z;
    transform()->SetPosition(Vector3(p.x, p.y, z));
    // SyncBody is given no pose, so the transform must already hold the new one when it is called.
    if (rec_ != nullptr) World::Get().SyncBody(*rec_);
}

void Rigidbody2D::SetRotation(float degrees) {
    if (!std::isfinite(degrees) || transform() == nullptr) return;
    // Replaces the whole rotation with a turn about z; a tilt about x or y is lost.
    transform()->SetRotation(Quaternion::Euler(0.0f, 0.0f, degrees));
    if (rec_ != nullptr) World::Get().SyncBody(*rec_);
}

void Rigidbody2D::MovePosition(Vector2 p) {
    if (!Finite(p)) return;
    // With no body, or a static one that no step would move, the change is made at once as a
    // teleport.
    if (rec_ == nullptr || rec_->Body()->GetType() == b2_staticBody) {
        SetPosition(p);
        return;
    }
    // Nothing moves yet: the target is left on the record for the physics world, and position()
    // still gives the old pose. A second call before it is used replaces the first. The still flag
    // is cleared so the body does not count as resting with a move waiting.
    rec_->movePending = true;
    rec_->moveTarget = ToB2(p);
    rec_->still = false;
}

void Rigidbody2D::MoveRotation(float degrees) {
    if (!std::isfinite(degrees)) return;
    if (rec_ == nullptr || rec_->Body()->GetType() == b2_staticBody) {
        SetRotation(degrees);
        return;
    }
    // Has its own flag and target, so a move and a turn can wait together without overwriting each
    // other.
    rec_->rotatePending = true;
    rec_->rotateTarget = degrees * kDegToRad;
    rec_->still = false;
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    // Without a body the force is dropped, not saved for later as a velocity would be.
    if (rec_ == nullptr || !Finite(force)) return;
    if (mode == ForceMode2D::Impulse) {
        // An impulse changes velocity at once by impulse over mass, so 10 on a dynamic body of
        // mass 2 adds 5. A force instead builds up until the next step and acts over its length.
        // Both wake a sleeping body.
        rec_->Body()->ApplyLinearImpulseToCenter(ToB2(force), true);
    } else {
        rec_->Body()->ApplyForceToCenter(ToB2(force), true);
    }
}

void Rigidbody2D::AddRelativeForce(Vector2 force, ForceMode2D mode) {
    if (rec_ == nullptr || !Finite(force)) return;
    // Only the direction is turned by the body's angle, position plays no part: at 90 degrees a
    // force of (1, 0) is applied as (0, 1).
    AddForce(FromB2(rec_->Body()->GetWorldVector(ToB2(force))), mode);
}

// The position is in world space. Off the centre of mass, the push also turns the body.
void Rigidbody2D::AddForceAtPosition(Vector2 force, Vector2 position, ForceMode2D mode) {
    if (rec_ == nullptr || !Finite(force) || !Finite(position)) return;
    if (mode == ForceMode2D::Impulse) {
        rec_->Body()->ApplyLinearImpulse(ToB2(force), ToB2(position), true);
    } else {
        rec_->Body()->ApplyForce(ToB2(force), ToB2(position), true);
    }
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (rec_ == nullptr || !std::isfinite(torque)) return;
    if (mode == ForceMode2D::Impulse) {
        rec_->Body()->ApplyAngularImpulse(torque, true);
    } else {
        rec_->Body()->ApplyTorque(torque, true);
    }
}

// A component without a body counts as asleep.
bool Rigidbody2D::IsAwake() const {
    return rec_ != nullptr && rec_->Body()->IsAwake();
}
void Rigidbody2D::WakeUp() {
    if (rec_ != nullptr) rec_->Body()->SetAwake(true);
}
void Rigidbody2D::Sleep() {
    // Box2D also zeroes the velocities and pending forces of a body put to sleep, so velocity()
    // reads zero afterwards while settings_ keeps the last value set.
    if (rec_ != nullptr) rec_->Body()->SetAwake(false);
}

Vector2 Rigidbody2D::worldCenterOfMass() const {
    return rec_ != nullptr ? FromB2(rec_->Body()->GetWorldCenter()) : position();
}

void Rigidbody2D::VisitFields(FieldVisitor& v) {
    // Base fields go first. What follows is the stored settings, so a visitor sees the last
    // velocity set and not the body's current one.
    Behaviour::VisitFields(v);
    v("bodyType", settings_.bodyType);
    v("velocity", settings_.velocity);
    v("angularVelocity", settings_.angularVelocity);
    v("drag", settings_.drag);
    v("angularDrag", settings_.angularDrag);
    v("mass", settings_.mass);
    v("gravityScale", settings_.gravityScale);
    v("simulated", settings_.simulated);
    v("freezeRotation", settings_.freezeRotation);
}

// ---- Collider2D

Collider2D::Collider2D(const Collider2D& other)
    : Behaviour(other),
      offset_(other.offset_),
      friction_(other.friction_),
      bounciness_(other.bounciness_),
      density_(other.density_),
      isTrigger_(other.isTrigger_) {}

Collider2D::~Collider2D() {
    if (rec_ != nullptr) World::Get().RemoveCollider(this);
}

void Collider2D::OnEnable() {
    World::Get().AddCollider(this);
}
void Collider2D::OnDisable() {
    World::Get().RemoveCollider(this);
}

void Collider2D::ShapeChanged() {
    // Passes the collider itself with no test of rec_, so setters may call this while the collider
    // is disabled too.
    World::Get().ColliderShapeChanged(this);
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    World::Get().ColliderMaterialChanged(this);
}

void Collider2D::SetOffset(Vector2 offset) {
    if (!Finite(offset) || offset.Equals(offset_)) return;
    offset_ = offset;
    ShapeChanged();
}

void Collider2D::SetFriction(float friction) {
    if (!std::isfinite(friction)) return;
    // Negative values become 0, while NaN and infinity are ignored and leave the old friction.
    // Bounciness and density follow the same rule.
    friction_ = friction < 0.0f ? 0.0f : friction;
    World::Get().ColliderMaterialChanged(this);
}

void Collider2D::SetBounciness(float bounciness) {
    if (!std::isfinite(bounciness)) return;
    bounciness_ = bounciness < 0.0f ? 0.0f : bounciness;
    World::Get().ColliderMaterialChanged(this);
}

void Collider2D::SetDensity(float density) {
    if (!std::isfinite(density)) return;
    density_ = density < 0.0f ? 0.0f : density;
    World::Get().ColliderMaterialChanged(this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    // Null in three cases: no record, a record without a body, or a body that has no Rigidbody2D
    // behind it.
    return rec_ != nullptr && rec_->body != nullptr ? rec_->body->rigidbody : nullptr;
}

Bounds Collider2D::bounds() const {
    const float z = transform() ? transform()->position().z : 0.0f;
    if (rec_ == nullptr || rec_->fixtures.empty()) {
        // With no fixtures to measure, the result is a zero-size box at the offset point in world
        // space.
        Vector3 centre = transform()
                             ? transform()->TransformPoint(Vector3(offset_.x, offset_.y, 0.0f))
                             : Vector3();
        centre.z = z;
        return Bounds(centre, Vector3());
    }
    // From the shapes at the body's pose: the broad-phase boxes are padded and, for moving
    // bodies, swept over the last step.
    const b2Transform& xf = rec_->body->Body()->GetTransform();
    b2AABB box;
    // Starts inside out, lower bound at the maximum and upper at the minimum, so the first shape
    // replaces both.
    box.lowerBound.Set(b2_maxFloat, b2_maxFloat);
    box.upperBound.Set(-b2_maxFloat, -b2_maxFloat);
    for (b2Fixture* f : rec_->fixtures) {
        const b2Shape* s = f->GetShape();
        if (s->GetType() == b2Shape::e_circle) {
            const auto* circle = static_cast<const b2CircleShape*>(s);
            const b2Vec2 c = b2Mul(xf, circle->m_p);
            const b2Vec2 r(circle->m_radius, circle->m_radius);
            box.lowerBound = b2Min(box.lowerBound, c - r);
            box.upperBound = b2Max(box.upperBound, c + r);
        } else {
            // Anything that is not a circle is cast to a polygon, so colliders may only be built
            // from these two fixture kinds. Another kind needs its own branch here.
            const auto* polygon = static_cast<const b2PolygonShape*>(s);
            for (int32 i = 0; i < polygon->m_count; ++i) {
                const b2Vec2 v = b2Mul(xf, polygon->m_vertices[i]);
                box.lowerBound = b2Min(box.lowerBound, v);
                box.upperBound = b2Max(box.upperBound, v);
            }
        }
    }
    const b2Vec2 c = box.GetCenter();
    const b2Vec2 e = box.GetExtents();
    // Extents are half sizes, hence the doubling: x from 1 to 5 gives centre 3, extent 2 and size
    // 4.
    return Bounds(Vector3(c.x, c.y, z), Vector3(2.0f * e.x, 2.0f * e.y, 0.0f));
}

bool Collider2D::OverlapPoint(Vector2 point) const {
    if (rec_ == nullptr || !Finite(point)) return false;
    // A collider may own several fixtures; a point inside one of them is enough.
    for (b2Fixture* f : rec_->fixtures) {
        if (f->TestPoint(ToB2(point))) return true;
    }
    return false;
}

bool Collider2D::IsTouching(const Collider2D* other) const {
    if (rec_ == nullptr || other == nullptr || other->rec_ == nullptr) return false;
    // Asks the world's record of touching pairs and tests no geometry, so a collider moved by hand
    // shows its new contacts only once the pairs have been updated.
    return World::Get().pairs().Find(physics_detail::PairKey(rec_->serial, other->rec_->serial)) !=
           nullptr;
}

bool Collider2D::IsTouchingLayers(int layerMask) const {
    if (rec_ == nullptr) return false;
    for (const physics_detail::Pair& pair : World::Get().pairs()) {
        const Collider2D* other = nullptr;
        // The serial must match as well as the pointer, so a pair recorded under a different
        // serial for this collider is not counted.
        if (pair.a == this && pair.serialA == rec_->serial) other = pair.b;
        if (pair.b == this && pair.serialB == rec_->serial) other = pair.a;
        if (other == nullptr || other->gameObject() == nullptr) continue;
        // Masking with 31 keeps the shift within the 32 bits, and the unsigned cast keeps a mask
        // of -1 well behaved. Layer 3 with mask 8 gives 8 >> 3 = 1, a match.
        if ((static_cast<unsigned>(layerMask) >> (other->gameObject()->layer() & 31)) & 1u)
            return true;
    }
    return false;
}

void Collider2D::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("isTrigger", isTrigger_);
    v("offset", offset_);
    v("friction", friction_);
    v("bounciness", bounciness_);
    v("density", density_);
}

// ---- shapes

void BoxCollider2D::SetSize(Vector2 size) {
    if (!Finite(size)) return;
    // Clamped before the comparison, so (-1, 2) becomes (0, 2) and does nothing if that is already
    // the size.
    size = Vector2(size.x > 0.0f ? size.x : 0.0f, size.y > 0.0f ? size.y : 0.0f);
    if (size.Equals(size_)) return;
    size_ = size;
    ShapeChanged();
}

ColliderShape2D BoxCollider2D::shape() const {
    ColliderShape2D s;
    s.kind = ColliderShape2D::Kind::Box;
    s.size = size_;
    return s;
}

void BoxCollider2D::VisitFields(FieldVisitor& v) {
    Collider2D::VisitFields(v);
    v("size", size_);
}

void CircleCollider2D::SetRadius(float radius) {
    if (!std::isfinite(radius)) return;
    radius = radius > 0.0f ? radius : 0.0f;
    if (radius == radius_) return;
    radius_ = radius;
    ShapeChanged();
}

ColliderShape2D CircleCollider2D::shape() const {
    ColliderShape2D s;
    s.kind = ColliderShape2D::Kind::Circle;
    s.radius = radius_;
    return s;
}

void CircleCollider2D::VisitFields(FieldVisitor& v) {
    Collider2D::VisitFields(v);
    v("radius", radius_);
}

// A unit pentagon until points are given, so a new polygon collider has a shape.
PolygonCollider2D::PolygonCollider2D()
    : points_{{0.0f, 0.5f},
              {-0.4755f, 0.1545f},
              {-0.2939f, -0.4045f},
              {0.2939f, -0.4045f},
              {0.4755f, 0.1545f}} {}

void PolygonCollider2D::SetPoints(std::vector<Vector2> points) {
    // All or nothing: one bad point leaves the old outline whole. Unlike the box and circle, an
    // accepted list is not compared with the current one, so setting the same points again still
    // reports a change.
    for (const Vector2& p : points) {
        if (!Finite(p)) return;
    }
    points_ = std::move(points);
    ShapeChanged();
}

ColliderShape2D PolygonCollider2D::shape() const {
    ColliderShape2D s;
    s.kind = ColliderShape2D::Kind::Polygon;
    // Points at this component's own list without copying it, so the returned shape must not
    // outlive the collider and shows later changes to the points.
    s.points = &points_;
    return s;
}

void PolygonCollider2D::VisitFields(FieldVisitor& v) {
    Collider2D::VisitFields(v);
    v("points", points_);
}

}  // namespace engine
