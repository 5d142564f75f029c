#pragma once
// The event system: the pointer (the mouse, as the finger) against the UI, once per frame in
// the frame loop's Input phase, after the input module and before any behaviour's Update.
//
// Hit test: the root canvases topmost first (sorting layer, then order); inside a canvas the
// graphics in reverse drawing order, so later siblings and children are hit before what
// they cover. A graphic is hit when it is a raycast target, live, the point is inside its
// rectangle and inside every mask above it, and no canvas group above it stops raycasts.
// Only the topmost hit receives events: nothing falls through to what is below, and game
// code asks IsPointerOverGameObject() before reacting to the pointer itself.
//
// Events go to the behaviours of the hit object, or of its nearest ancestor that has a
// behaviour implementing the handler interface (so a press on a button's label reaches the
// button). Pointer enter and exit go to every object between the old and the new hit and
// their common ancestor. A click needs the release over the object that got the press; a
// drag starts once the pointer has moved `pixelDragThreshold` pixels from the press, and the
// pressed object then gets its up without a click when the drag goes elsewhere (a button in
// a scroll view).
//
// Selection: a press on a selectable that is interactable makes it the selected object, and
// it stays selected after the release; a press on anything else (or on nothing) clears the
// selection. The selected object gets OnUpdateSelected once per frame.
#include <functional>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/render/render.h"

namespace engine {

class Graphic;
class Canvas;

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;
    Vector3 worldPosition;
    bool isValid() const { return gameObject != nullptr; }
};

class PointerEventData {
public:
    int button = 0;
    Vector2 position;       // screen pixels, bottom-left origin
    Vector2 delta;          // since the previous frame
    Vector2 pressPosition;  // where the latest press happened
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;     // the object that took the press (has a down/click handler)
    Ref<GameObject> rawPointerPress;  // the object hit by the press
    Ref<GameObject> pointerDrag;      // the object being dragged
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<Camera> enterEventCamera;
    Ref<Camera> pressEventCamera;
    bool eligibleForClick = false;
    bool dragging = false;
    int clickCount = 0;
    float clickTime = 0.0f;  // unscaled time of the latest click
    bool used = false;

    void Use() { used = true; }
    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
};

// Handler interfaces: a behaviour implements the ones it wants.
struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct ISelectHandler {
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
struct IDeselectHandler {
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
struct IUpdateSelectedHandler {
    virtual ~IUpdateSelectedHandler() = default;
    virtual void OnUpdateSelected() = 0;
};

namespace ExecuteEvents {
// Calls fn on each live behaviour of `target` implementing H (exceptions logged, contained).
// False when none does.
template <class H>
bool Execute(GameObject* target, const std::function<void(H&)>& fn);
// The first object from `start` up its parents with a live behaviour implementing H.
template <class H>
GameObject* GetEventHandler(GameObject* start);
}  // namespace ExecuteEvents

// Marks a canvas as taking pointer events through its event camera. A canvas without one
// still takes them; a canvas whose raycaster is switched off takes none.
class GraphicRaycaster : public Behaviour {
    ENGINE_BEHAVIOUR(GraphicRaycaster, Behaviour)

public:
    bool ignoreReversedGraphics = true;
    // The camera screen points are read through (the canvas's), or null.
    Camera* eventCamera() const;
    void VisitFields(FieldVisitor& v) override;
};

// The pointer input of the scene: the mouse as the finger. Placed next to the event system
// in scenes; code that wants to know whether pointer input is handled looks for it.
class PointerInputModule : public Behaviour {
    ENGINE_BEHAVIOUR(PointerInputModule, Behaviour)
};

class EventSystem : public Behaviour {
    ENGINE_BEHAVIOUR(EventSystem, Behaviour)
    ENGINE_EXECUTION_ORDER(EventSystem, -1000)

public:
    int pixelDragThreshold = 10;

    // The first live event system (the one that processes the pointer), or null.
    static EventSystem* current();

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    // Deselects the old object and selects the new one (null clears).
    void SetSelectedGameObject(GameObject* selected);
    // True while the pointer is over a UI graphic that takes raycasts.
    bool IsPointerOverGameObject() const { return pointer_.pointerCurrentRaycast.isValid(); }
    bool IsPointerOverGameObject(int pointerId) const { return IsPointerOverGameObject(); }
    bool alreadySelecting() const { return selecting_; }

    // The topmost UI hit at a screen point (see the file comment), or none.
    static RaycastResult RaycastAll(Vector2 screenPosition);
    static void RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& results);

    const PointerEventData& pointer() const { return pointer_; }

    // One frame of event processing; the frame loop calls it, tests may too.
    void Process();

    void OnEnable() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& v) override;

private:
    void HandleEnterExit(GameObject* newEnter);
    void ProcessPress(bool pressed, bool released);
    void ProcessDrag();
    void UpdateSelected();

    PointerEventData pointer_;
    Ref<GameObject> selected_;
    bool selecting_ = false;
    bool hasPointer_ = false;
};

// ---- template implementations
namespace ExecuteEvents {

template <class H>
bool Execute(GameObject* target, const std::function<void(H&)>& fn) {
    if (target == nullptr || !Object::IsAlive(target) || !target->activeInHierarchy()) return false;
    std::vector<Ref<Behaviour>> receivers;
    for (std::size_t i = 0; i < target->componentCount(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(target->componentAt(i));
        if (b != nullptr && dynamic_cast<H*>(b) != nullptr && b->isActiveAndEnabled()) {
            receivers.emplace_back(b);
        }
    }
    for (const Ref<Behaviour>& r : receivers) {
        Behaviour* b = r.get();
        if (b == nullptr || !b->isActiveAndEnabled()) continue;
        H* h = dynamic_cast<H*>(b);
        SafeCall(b, "UI event", [&] { fn(*h); });
    }
    return !receivers.empty();
}

template <class H>
GameObject* GetEventHandler(GameObject* start) {
    for (GameObject* go = start; go != nullptr;) {
        if (go->activeInHierarchy()) {
            for (std::size_t i = 0; i < go->componentCount(); ++i) {
                auto* b = dynamic_cast<Behaviour*>(go->componentAt(i));
                if (b != nullptr && dynamic_cast<H*>(b) != nullptr && b->isActiveAndEnabled()) {
                    return go;
                }
            }
        }
        Transform* parent = go->transform()->parent();
        go = parent ? parent->gameObject() : nullptr;
    }
    return nullptr;
}

}  // namespace ExecuteEvents

}  // namespace engine
