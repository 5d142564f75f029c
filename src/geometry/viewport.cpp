/*
 * Guards against two live objects with one name, and places or stretches objects by fractions of a
 * camera's view. NameSingleton keeps a static list of weak handles shared by its instances: Awake
 * searches and adds, OnDestroy removes. The two viewport components pick a camera in Start when
 * none is set, place their object once, and repeat on each Update only while `update` is true.
 * Both turn a fraction into a world x through ViewX, at the object's own depth.
 */
#include "geometry/viewport.h"

namespace Odlumex::Components {

using engine::Camera;
using engine::GameObject;
using engine::Vector3;

namespace {

// The scene's main camera, else the first enabled one.
Camera* ChooseCamera() {
    if (Camera* main = Camera::main()) return main;
    const std::vector<Camera*> all = Camera::allCameras();
    return all.empty() ? nullptr : all.front();
}

// The world x at viewport fraction `fraction`, on the camera's plane through `world`.
float ViewX(const Camera& cam, Vector3 world, float fraction) {
    // Under a perspective camera the view widens with distance, so the same fraction gives a
    // different x at another depth.
    const float depth = cam.transform()->InverseTransformPoint(world).z;
    return cam.ViewportToWorldPoint({fraction, 0.5f, depth}).x;
}

Camera* Usable(engine::Ref<Camera>& cam, const engine::Behaviour& who) {
    if (Camera* c = cam.get()) return c;
    engine::Debug::LogError(std::string(who.TypeName()) + " on \"" + who.gameObject()->name() +
                            "\": no camera to place it by");
    return nullptr;
}

}  // namespace

std::vector<engine::Ref<GameObject>>& NameSingleton::singletonList() {
    static std::vector<engine::Ref<GameObject>> list;
    return list;
}

GameObject* NameSingleton::Find(std::string_view name) {
    for (const engine::Ref<GameObject>& entry : singletonList()) {
        GameObject* go = entry.get();
        // A destroyed object's handle reads as null and is skipped. The name is read at each
        // search, so a renamed object is found under its new name only.
        if (go != nullptr && go->name() == name) return go;
    }
    return nullptr;
}

void NameSingleton::Awake() {
    // The search comes before the object is listed; the other way round it would find itself and
    // be destroyed.
    if (Find(gameObject()->name()) != nullptr) {
        engine::DestroyImmediate(gameObject());
        return;
    }
    if (keepBetweenScenes) engine::DontDestroyOnLoad(gameObject());
    singletonList().emplace_back(gameObject());
}

void NameSingleton::OnDestroy() {
    std::vector<engine::Ref<GameObject>>& list = singletonList();
    for (auto it = list.begin(); it != list.end(); ++it) {
        // Matched by object, not by name: a rejected duplicate was never listed, so its
        // destruction must leave the first object's entry alone.
        if (it->get() == gameObject()) {
            list.erase(it);
            return;
        }
    }
}

void PinToViewport::Start() {
    // A camera set beforehand is kept. The choice is made only here, so if that camera is later
    // destroyed, each further placement logs an error.
    if (!cam) cam = ChooseCamera();
    Pin();
}

void PinToViewport::Update() {
    if (update) Pin();
}

void PinToViewport::Pin() {
    Camera* c = Usable(cam, *this);
    if (c == nullptr) return;
    engine::Transform* t = transform();
    const Vector3 p = t->position();
    t->SetPosition({ViewX(*c, p, x), p.y, p.z});
}

void ScaleToViewport::Start() {
    if (!cam) cam = ChooseCamera();
    Scale();
}

void ScaleToViewport::Update() {
    if (update) Scale();
}

void ScaleToViewport::Scale() {
    Camera* c = Usable(cam, *this);
    if (c == nullptr) return;
    const engine::Renderer* renderer = gameObject()->GetComponent<engine::Renderer>();
    if (renderer == nullptr) {
        engine::Debug::LogError("ScaleToViewport on \"" + gameObject()->name() +
                                "\": no renderer to scale");
        return;
    }
    engine::Transform* t = transform();
    const Vector3 p = t->position();
    const float l = ViewX(*c, p, left), r = ViewX(*c, p, right);
    const Vector3 before = t->position();
    // The object is moved before its width is checked, so the failure branch below has to put the
    // old position back.
    t->SetPosition({(l + r) * 0.5f, p.y, p.z});
    const engine::Bounds bounds = renderer->bounds();
    const float width = bounds.max().x - bounds.min().x;
    // The width is a divisor below. NaN passes the first test, since it differs from zero, and is
    // caught by the second.
    if (!(width != 0.0f) || !std::isfinite(width)) {
        t->SetPosition(before);
        engine::Debug::LogError("ScaleToViewport on \"" + gameObject()->name() +
                                "\": its renderer has no width to scale");
        return;
    }
    const Vector3 s = t->localScale();
    // The measured width already includes the current scale, so the ratio multiplies that scale.
    // With l = -5, r = 5, a width of 2 and s.x = 1, the new x scale is 5; a second pass measures
    // 10, gets a ratio of 1 and changes nothing.
    t->SetLocalScale({(r - l) / width * s.x, s.y, s.z});
}

}  // namespace Odlumex::Components
