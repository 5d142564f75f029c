/*
 * Thin helpers over engine objects: clearing children, merging renderer bounds, testing
 * visibility, picking random points and mapping force modes onto 2D bodies. They keep no state of
 * their own and act straight on the objects passed in. Child removal goes through the local
 * Destroy.
 */
#include "geometry/objects.h"

#include "engine/time/time.h"

namespace Odlumex::Utils::SorvexUtils {
void Destroy(engine::Object* obj) { engine::Destroy(obj); }
}  // namespace Odlumex::Utils::SorvexUtils

namespace Odlumex::Extensions::SorvexExtensions {

engine::GameObject* Instantiate(const engine::GameObject* obj) { return engine::Instantiate(obj); }

bool GetStatic(const engine::GameObject*) { return false; }

void SetStatic(engine::GameObject*, bool) {}

void DestroyChildren(engine::Transform* t) { DestroyChildrenAfter(t, 0); }

// Walks from the last child down, so no removal can shift an index still to be visited. With 5
// children and index 3 it takes 4, then 3; a negative index stops at 0.
void DestroyChildrenAfter(engine::Transform* t, int index) {
    for (int i = t->childCount() - 1; i >= index && i >= 0; --i)
        Utils::SorvexUtils::Destroy(t->GetChild(i)->gameObject());
}

engine::Bounds RendererBounds(const engine::GameObject* go) {
    const std::vector<engine::Renderer*> renderers =
        go->GetComponentsInChildren<engine::Renderer>();
    if (renderers.empty()) return {go->transform()->position(), {0.01f, 0.01f, 0.01f}};
    // Starts from a real renderer's box, so the union covers nothing but renderers.
    engine::Bounds box = renderers.front()->bounds();
    for (std::size_t i = 1; i < renderers.size(); ++i) box.Encapsulate(renderers[i]->bounds());
    return box;
}

bool IsVisible(const engine::GameObject* go) {
    for (const engine::Renderer* r : go->GetComponentsInChildren<engine::Renderer>())
        if (r->isVisible()) return true;
    return false;
}

}  // namespace Odlumex::Extensions::SorvexExtensions

namespace Odlumex::Extensions::BoundsExtensions {
engine::Vector3 RandomPoint(const engine::Bounds& b) {
    const engine::Vector3 lo = b.min(), hi = b.max();
    const float x = engine::Random::Range(lo.x, hi.x);
    const float y = engine::Random::Range(lo.y, hi.y);
    const float z = engine::Random::Range(lo.z, hi.z);
    return {x, y, z};
}
}  // namespace Odlumex::Extensions::BoundsExtensions

namespace Odlumex::Extensions::Rigidbody2DExtensions {
void AddForce(engine::Rigidbody2D* body, engine::Vector2 force, engine::ForceMode mode) {
    const float step = engine::Time::fixedDeltaTime();
    switch (mode) {
        case engine::ForceMode::Force:
            body->AddForce(force);
            break;
        // The force acts for one step, hence the division: with a step of 0.02, an impulse of 3
        // becomes 150.
        case engine::ForceMode::Impulse:
            body->AddForce(force / step);
            break;
        // Multiplying by mass cancels it in the motion: mass 2 and a change of 3 need 300.
        case engine::ForceMode::VelocityChange:
            body->AddForce(force * body->mass() / step);
            break;
        case engine::ForceMode::Acceleration:
            body->AddForce(force * body->mass());
            break;
        default:
            break;
    }
}
}  // namespace Odlumex::Extensions::Rigidbody2DExtensions
