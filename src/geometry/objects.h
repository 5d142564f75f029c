#pragma once
// Scene-object helpers: copies, child and component housekeeping, renderer bounds and
// visibility, a random point in a box, and 3D force modes on a 2D body.
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"

namespace Odlumex::Utils::SorvexUtils {
// Deferred: the object goes at the end of the frame.
void Destroy(engine::Object* obj);
}  // namespace Odlumex::Utils::SorvexUtils

namespace Odlumex::Extensions::SorvexExtensions {

engine::GameObject* Instantiate(const engine::GameObject* obj);
// There is no static batching here: always false, and setting it does nothing.
bool GetStatic(const engine::GameObject* go);
void SetStatic(engine::GameObject* go, bool isStatic);
// The objects of the children, the last child first.
void DestroyChildren(engine::Transform* t);
// The same for the children at `index` and after.
void DestroyChildrenAfter(engine::Transform* t, int index);

// The first component of kind T on each direct child that has one, in child order.
template <class T>
std::vector<T*> GetChildComponents(const engine::Transform* t) {
    std::vector<T*> found;
    for (int i = 0; i < t->childCount(); ++i) {
        if (T* c = t->GetChild(i)->gameObject()->template GetComponent<T>()) found.push_back(c);
    }
    return found;
}

template <class T>
T* GetOrAddComponent(engine::GameObject* go) {
    if (T* existing = go->template GetComponent<T>()) return existing;
    return go->template AddComponent<T>();
}

template <class T>
void DestroyComponent(engine::GameObject* go) {
    if (T* c = go->template GetComponent<T>()) engine::Destroy(c);
}

template <class T>
void DestroyComponents(engine::GameObject* go) {
    for (T* c : go->template GetComponents<T>()) engine::Destroy(c);
}

// The world box of the renderers of go and its active descendants; with none, a box of side
// 0.01 at go's position.
engine::Bounds RendererBounds(const engine::GameObject* go);
bool IsVisible(const engine::GameObject* go);

}  // namespace Odlumex::Extensions::SorvexExtensions

namespace Odlumex::Extensions::BoundsExtensions {
// x, y and z drawn in that order from the shared Random, each bound included.
engine::Vector3 RandomPoint(const engine::Bounds& b);
}  // namespace Odlumex::Extensions::BoundsExtensions

namespace Odlumex::Extensions::Rigidbody2DExtensions {
// Applied as a continuous force over the next fixed step, scaled so that each mode has its
// 3D meaning.
void AddForce(engine::Rigidbody2D* body, engine::Vector2 force, engine::ForceMode mode);
}  // namespace Odlumex::Extensions::Rigidbody2DExtensions
