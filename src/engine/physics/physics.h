#pragma once
// Public header of the physics module: 2D rigid bodies and colliders on top of the object
// model, the layer collision matrix, ray and overlap queries, and contact callbacks.
//
// Each Engine has its own physics world, its PhysicsSystem. It steps in the frame loop's
// Physics phase (once per fixed step, so never while the time scale is 0) and dispatches
// contact callbacks in the Triggers phase that follows. Components and the Physics2D calls
// use the current engine's world. Units: metres, seconds, degrees
// (angles and angular velocities), kilograms.
//
// Bodies and the Transform: before every step the world reads each body's Transform and, when
// code moved it since the last step, moves the body there. After the step, bodies the
// simulation moved (dynamic ones, and kinematic ones with a velocity) write their position
// and z rotation back to the Transform.
//
// Colliders: a collider belongs to the nearest Rigidbody2D on its object or up the hierarchy;
// with none it is a static collider that follows its own Transform. Shapes take the
// collider's offset and the object's world scale; a collider on a child keeps its placement
// relative to the body. A collider whose size is zero exists but touches nothing.
//
// Contacts: pairs of colliders are tracked by the world itself, so a pair keeps touching
// while its colliders are resized, moved or re-attached. After each step it reports, per
// pair: trigger enter / stay (every step while overlapping) / exit when either collider is a
// trigger, collision enter when both are solid. Each report goes to the behaviours of the
// collider's object and of its body's object (when that is another object), with the other
// collider as the argument, so one contact reaching one owner through two colliders arrives
// twice. Triggers work between any two bodies, including two kinematic or code-moved static
// ones (the world finds those overlaps itself). Callbacks run after the step, never inside
// it, each through SafeCall. A collider that is switched off or destroyed (or whose object
// is) gets no further callback, not even one already due, and the other side gets its exit
// at once; switched on again it starts with no contacts.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/object/object.h"
#include "engine/time/time.h"

namespace engine {

class Rigidbody2D;
class Collider2D;

namespace physics_detail {
struct BodyRec;
struct ColliderRec;
class World;
}  // namespace physics_detail

// An engine's physics world (see engine/systems for its phase slots).
class PhysicsSystem : public EngineSystem {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;
    // Physics slot: one world step of the fixed step, none while the time scale is 0.
    void Step(Engine& engine);
    // Triggers slot: the contact callbacks of that step.
    void Dispatch();
    physics_detail::World& world() { return *world_; }

private:
    std::unique_ptr<physics_detail::World> world_;
};

namespace physics_detail {
}  // namespace physics_detail

enum class RigidbodyType2D : std::uint8_t { Dynamic, Kinematic, Static };
template <>
struct EnumText<RigidbodyType2D> {
    static constexpr EnumEntry<RigidbodyType2D> entries[] = {
        {RigidbodyType2D::Dynamic, "Dynamic"},
        {RigidbodyType2D::Kinematic, "Kinematic"},
        {RigidbodyType2D::Static, "Static"}};
};

// Force: applied over the next step (N). Impulse: an instant change of momentum (N s).
enum class ForceMode2D : std::uint8_t { Force, Impulse };
template <>
struct EnumText<ForceMode2D> {
    static constexpr EnumEntry<ForceMode2D> entries[] = {{ForceMode2D::Force, "Force"},
                                                         {ForceMode2D::Impulse, "Impulse"}};
};

// ---- rigid bodies

// A body simulated while the component is enabled, its object active and `simulated` is on.
// Settings made while there is no body are kept and applied when it is created.
class Rigidbody2D : public Behaviour {
    ENGINE_BEHAVIOUR(Rigidbody2D, Behaviour)
public:
    Rigidbody2D() = default;
    // Copies the settings and the velocities; the copy has no body until it is enabled.
    Rigidbody2D(const Rigidbody2D& other);
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return settings_.bodyType; }
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return settings_.bodyType == RigidbodyType2D::Kinematic; }
    // True: kinematic; false: dynamic.
    void SetIsKinematic(bool kinematic);

    Vector2 velocity() const;  // m/s
    void SetVelocity(Vector2 velocity);
    float angularVelocity() const;  // degrees/s, counter-clockwise positive
    void SetAngularVelocity(float degreesPerSecond);

    float drag() const { return settings_.drag; }  // linear damping, >= 0
    void SetDrag(float drag);
    float angularDrag() const { return settings_.angularDrag; }
    void SetAngularDrag(float drag);
    // Mass of a dynamic body (kg, > 0; default 1). The rotational inertia follows the shapes.
    float mass() const { return settings_.mass; }
    void SetMass(float mass);
    float gravityScale() const { return settings_.gravityScale; }
    void SetGravityScale(float scale);
    // Off: the body takes part in nothing (no contacts, not found by queries) but keeps its state.
    bool simulated() const { return settings_.simulated; }
    void SetSimulated(bool simulated);
    bool freezeRotation() const { return settings_.freezeRotation; }
    void SetFreezeRotation(bool freeze);

    // The body's pose as the simulation sees it (the Transform's when there is no body).
    Vector2 position() const;
    float rotation() const;  // degrees
    // Teleport the body and its Transform now.
    void SetPosition(Vector2 position);
    void SetRotation(float degrees);
    // Move to the target during the next step, through a velocity (so contacts on the way
    // are found); the body's own velocity is restored after that step. A static body jumps.
    void MovePosition(Vector2 position);
    void MoveRotation(float degrees);

    // Only dynamic bodies respond to forces and torques (others ignore them).
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddRelativeForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);  // body axes
    void AddForceAtPosition(Vector2 force, Vector2 position, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);  // N m (or N m s)

    bool IsAwake() const;
    bool IsSleeping() const { return !IsAwake(); }
    void WakeUp();
    void Sleep();
    Vector2 worldCenterOfMass() const;

    void VisitFields(FieldVisitor& v) override;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics_detail::World;
    struct Settings {
        RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
        Vector2 velocity;
        float angularVelocity = 0.0f;
        float drag = 0.0f;
        float angularDrag = 0.05f;
        float mass = 1.0f;
        float gravityScale = 1.0f;
        bool simulated = true;
        bool freezeRotation = false;
    };
    Settings settings_;
    physics_detail::BodyRec* rec_ = nullptr;  // owned by the world while enabled
};

// ---- colliders

// The shape of a collider in its object's local space, before scale (see Collider2D).
struct ColliderShape2D {
    enum class Kind : std::uint8_t { Box, Circle, Polygon };
    Kind kind = Kind::Box;
    Vector2 size;                                  // Box
    float radius = 0.0f;                           // Circle
    const std::vector<Vector2>* points = nullptr;  // Polygon, in order (either winding)
};

// Base of the collider kinds. Enabled/disabled like any behaviour; a disabled collider has no
// contacts and is not found by queries.
class Collider2D : public Behaviour {
    ENGINE_BEHAVIOUR(Collider2D, Behaviour)
public:
    ~Collider2D() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    Vector2 offset() const { return offset_; }  // local, before scale
    void SetOffset(Vector2 offset);
    float friction() const { return friction_; }
    void SetFriction(float friction);
    float bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness);
    float density() const { return density_; }  // only shares mass between shapes of one body
    void SetDensity(float density);

    // The body this collider belongs to (its own object's or the nearest one above), or null
    // for a static collider or one that is switched off.
    Rigidbody2D* attachedRigidbody() const;
    // World-space box around the shape (z is the object's); a point at the shape's centre
    // while the collider has no shape (switched off or size zero).
    Bounds bounds() const;
    bool OverlapPoint(Vector2 point) const;
    // Whether the pair touched at the latest step.
    bool IsTouching(const Collider2D* other) const;
    bool IsTouchingLayers(int layerMask = -1) const;

    // The shape to build; the physics world calls this after a change.
    virtual ColliderShape2D shape() const = 0;

    void VisitFields(FieldVisitor& v) override;

    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider2D() = default;
    Collider2D(const Collider2D& other);
    // Call after changing what shape() returns.
    void ShapeChanged();

private:
    friend class physics_detail::World;
    Vector2 offset_;
    float friction_ = 0.4f;
    float bounciness_ = 0.0f;
    float density_ = 1.0f;
    bool isTrigger_ = false;
    physics_detail::ColliderRec* rec_ = nullptr;  // owned by the world while enabled
};

class BoxCollider2D : public Collider2D {
    ENGINE_BEHAVIOUR(BoxCollider2D, Collider2D)
public:
    BoxCollider2D() = default;
    BoxCollider2D(const BoxCollider2D& other) = default;
    Vector2 size() const { return size_; }
    void SetSize(Vector2 size);  // negative components count as zero
    ColliderShape2D shape() const override;
    void VisitFields(FieldVisitor& v) override;

private:
    Vector2 size_ = Vector2::one();
};

// The radius scales with the larger of the object's x and y scale.
class CircleCollider2D : public Collider2D {
    ENGINE_BEHAVIOUR(CircleCollider2D, Collider2D)
public:
    CircleCollider2D() = default;
    CircleCollider2D(const CircleCollider2D& other) = default;
    float radius() const { return radius_; }
    void SetRadius(float radius);  // negative counts as zero
    ColliderShape2D shape() const override;
    void VisitFields(FieldVisitor& v) override;

private:
    float radius_ = 0.5f;
};

// A simple polygon (convex or not, no self-crossing); concave ones are split into pieces that
// still act as one collider. Fewer than three points, or no area: no shape.
class PolygonCollider2D : public Collider2D {
    ENGINE_BEHAVIOUR(PolygonCollider2D, Collider2D)
public:
    PolygonCollider2D();
    PolygonCollider2D(const PolygonCollider2D& other) = default;
    const std::vector<Vector2>& points() const { return points_; }
    void SetPoints(std::vector<Vector2> points);
    ColliderShape2D shape() const override;
    void VisitFields(FieldVisitor& v) override;

private:
    std::vector<Vector2> points_;
};

// ---- contact and query records

struct ContactPoint2D {
    Vector2 point;            // world space
    Vector2 normal;           // unit, pointing from the other collider towards this one
    float separation = 0.0f;  // negative when the shapes overlap
};

// Passed to OnCollisionEnter2D; valid during that call only (copy what you keep).
struct Collision2D {
    Collider2D* collider = nullptr;         // the other side's collider
    Collider2D* otherCollider = nullptr;    // the receiving side's collider
    Rigidbody2D* rigidbody = nullptr;       // the other side's body (null when static)
    Rigidbody2D* otherRigidbody = nullptr;  // the receiving side's body
    std::vector<ContactPoint2D> contacts;
    // The other body's velocity minus the receiving body's, when the contact began.
    Vector2 relativeVelocity;

    GameObject* gameObject() const { return collider ? collider->gameObject() : nullptr; }
    Transform* transform() const { return collider ? collider->transform() : nullptr; }
    int contactCount() const { return static_cast<int>(contacts.size()); }
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;  // null: nothing was hit
    Vector2 point;
    Vector2 normal;
    float distance = 0.0f;  // from the origin
    float fraction = 0.0f;  // of the ray's length
    Vector2 centroid;       // same as point for rays

    Rigidbody2D* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
    Transform* transform() const { return collider ? collider->transform() : nullptr; }
    explicit operator bool() const { return collider != nullptr; }
};

// ---- the world's settings, layer matrix and queries
namespace Physics2D {

inline constexpr int kAllLayers = -1;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
// The reach of a ray cast without a distance: far beyond any play area, but finite, because a
// distance that is not finite (an infinite one included) casts nothing.
inline constexpr float kDefaultRayDistance = 100000.0f;

// Default (0, 0): the game is seen from above.
Vector2 gravity();
void SetGravity(Vector2 gravity);
int velocityIterations();  // default 8
int positionIterations();  // default 3
void SetIterations(int velocityIterations, int positionIterations);
// Whether queries report triggers (default true).
bool queriesHitTriggers();
void SetQueriesHitTriggers(bool hit);
// Whether a ray starting inside a collider hits it at the origin (default true; the normal
// then points against the ray).
bool queriesStartInColliders();
void SetQueriesStartInColliders(bool hit);

// 32 layers (0..31), all colliding with each other at first. Out-of-range layers log an
// error and change nothing.
void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
bool GetIgnoreLayerCollision(int layer1, int layer2);
// Bit mask of the layers `layer` collides with.
int GetLayerCollisionMask(int layer);

// Queries look at bodies where the latest step (or SyncTransforms) left them. A layer mask
// selects colliders by their object's layer.
//
// The first hit along the ray. A direction of length zero (1e-5 or less), a distance of zero
// or less, or anything not finite: no hit, nothing logged.
RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kDefaultRayDistance,
                     int layerMask = kDefaultRaycastLayers);
// Every collider along the ray, one hit each (its first), nearest first.
std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction,
                                     float distance = kDefaultRayDistance,
                                     int layerMask = kDefaultRaycastLayers);
// Overlaps: one result per collider, in query order (the order in which the colliders were
// last switched on). The single forms return the first of that order, or null. A negative
// radius or size, or anything not finite, finds nothing.
Collider2D* OverlapCircle(Vector2 point, float radius, int layerMask = kDefaultRaycastLayers);
std::vector<Collider2D*> OverlapCircleAll(Vector2 point, float radius,
                                          int layerMask = kDefaultRaycastLayers);
// `angle` in degrees.
Collider2D* OverlapBox(Vector2 point, Vector2 size, float angle,
                       int layerMask = kDefaultRaycastLayers);
std::vector<Collider2D*> OverlapBoxAll(Vector2 point, Vector2 size, float angle,
                                       int layerMask = kDefaultRaycastLayers);
Collider2D* OverlapPoint(Vector2 point, int layerMask = kDefaultRaycastLayers);
std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask = kDefaultRaycastLayers);

// Moves every body to its Transform now (the step does this by itself).
void SyncTransforms();
// One step of `seconds` followed by its contact callbacks, outside the frame loop (tools,
// benchmarks). Seconds <= 0 or not finite: nothing. Must not be called from a callback.
void Simulate(float seconds);
// Steps the current engine's world has run.
std::uint64_t stepCount();

}  // namespace Physics2D

}  // namespace engine
