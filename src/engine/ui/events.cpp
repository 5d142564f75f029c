/*
 * Turns the mouse state into UI events, one pass per call of Process. Each pass updates the
 * selected object, casts the pointer against the canvases, then handles press and release, enter
 * and exit, and finally dragging. The steps share pointer_, which remembers between frames what is
 * hovered, pressed and dragged. Handlers can change or destroy objects in the middle of a pass, so
 * references are read again after events are sent and raw pointers are checked for life before
 * use.
 */
#include "engine/ui/events.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_internal.h"

namespace engine {

namespace {

// Enabled systems in the order they were enabled. OnEnable and OnDisable keep the list, and
// current() picks from it.
std::vector<EventSystem*>& liveSystems() {
    static std::vector<EventSystem*> systems;
    return systems;
}

// Edges count as inside, so a point on the border shared by two rectangles hits both and the
// drawing order decides between them.
bool Inside(Vector2 p, const Rect& r) {
    return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

GameObject* ParentObject(GameObject* go) {
    Transform* p = go ? go->transform()->parent() : nullptr;
    return p ? p->gameObject() : nullptr;
}

// The chain from `go` up to the root, `go` first.
std::vector<GameObject*> ChainOf(GameObject* go) {
    std::vector<GameObject*> chain;
    for (; go != nullptr; go = ParentObject(go)) chain.push_back(go);
    return chain;
}

// Calls one handler method on the target's live behaviours that implement H. Capturing by
// reference works because Execute finishes its calls before it returns.
template <class H>
void Send(GameObject* target, PointerEventData& e, void (H::*fn)(PointerEventData&)) {
    ExecuteEvents::Execute<H>(target, [&](H& h) { (h.*fn)(e); });
}

// Sends to the first object up from `start` that handles H; returns it.
template <class H>
GameObject* SendUp(GameObject* start, PointerEventData& e, void (H::*fn)(PointerEventData&)) {
    GameObject* handler = ExecuteEvents::GetEventHandler<H>(start);
    if (handler != nullptr) Send<H>(handler, e, fn);
    return handler;
}

}  // namespace

EventSystem* EventSystem::current() {
    for (EventSystem* es : liveSystems()) {
        if (Object::IsAlive(es) && es->isActiveAndEnabled()) return es;
    }
    return nullptr;
}

// Added at the end, so a system that is already running stays current when a second one is
// enabled.
void EventSystem::OnEnable() {
    liveSystems().push_back(this);
}

void EventSystem::OnDisable() {
    auto& v = liveSystems();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // Hovered and pressed objects hear that the pointer is gone.
    HandleEnterExit(nullptr);
    // Without this IsPointerOverGameObject() would go on reporting the last hit while the system
    // is off.
    pointer_.pointerCurrentRaycast = {};
}

void EventSystem::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("pixelDragThreshold", pixelDragThreshold);
}

// selecting_ stays set through both handler calls, so a handler that tries to change the selection
// gets an error instead of nesting. selected_ changes before OnDeselect runs, so that handler
// already sees the new object.
void EventSystem::SetSelectedGameObject(GameObject* selected) {
    if (selecting_) {
        Debug::LogError("SetSelectedGameObject: already selecting an object");
        return;
    }
    if (selected == selected_.get()) return;
    selecting_ = true;
    GameObject* old = selected_.get();
    selected_ = selected;
    if (old != nullptr) {
        ExecuteEvents::Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    }
    // OnDeselect may have destroyed the new object, so it is compared with the reference again
    // before it hears OnSelect.
    if (selected != nullptr && selected_.get() == selected) {
        ExecuteEvents::Execute<ISelectHandler>(selected, [](ISelectHandler& h) { h.OnSelect(); });
    }
    selecting_ = false;
}

Camera* GraphicRaycaster::eventCamera() const {
    Canvas* c = GetComponentInParent<Canvas>();
    return c ? c->eventCamera() : nullptr;
}

void GraphicRaycaster::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("ignoreReversedGraphics", ignoreReversedGraphics);
}

// Collects the hits topmost first, so the front entry is the one that receives events. The screen
// point is projected once per canvas onto the canvas's plane, and that world point serves all the
// tests inside it.
void EventSystem::RaycastAll(Vector2 screen, std::vector<RaycastResult>& results) {
    results.clear();
    std::vector<ui::detail::GraphicEntry> entries;
    for (Canvas* canvas : Canvas::RootCanvasesTopmostFirst()) {
        if (GraphicRaycaster* r = canvas->GetComponent<GraphicRaycaster>();
            r && !r->isActiveAndEnabled())
            continue;
        const Camera* cam = canvas->eventCamera();
        RectTransform* crt = canvas->rectTransform();
        if (crt == nullptr) continue;
        Vector3 world;
        if (!RectTransformUtility::ScreenPointToWorldPointInRectangle(crt, screen, cam, world))
            continue;
        // Mask clips are compared in the canvas's own space, while each graphic's rectangle is
        // tested further down in the graphic's space.
        const Vector3 c = crt->InverseTransformPoint(world);
        const Vector2 canvasPoint(c.x, c.y);
        ui::detail::CollectGraphics(canvas, entries);
        // Walked backwards because what is drawn last lies on top.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            Graphic* g = it->graphic;
            if (!g->raycastTarget || !it->blocksRaycasts) continue;
            if (it->hasClip && !Inside(canvasPoint, it->clip)) continue;
            const RectTransform* rt = g->rectTransform();
            if (rt == nullptr) continue;
            // Converting the point into the graphic's space lets a rotated or scaled graphic be
            // tested against its plain rectangle.
            const Vector3 local = rt->InverseTransformPoint(world);
            if (!Inside(Vector2(local.x, local.y), rt->rect())) continue;
            RaycastResult r;
            r.gameObject = g->gameObject();
            r.graphic = g;
            r.canvas = canvas;
            r.worldPosition = world;
            results.push_back(r);
        }
    }
}

RaycastResult EventSystem::RaycastAll(Vector2 screen) {
    std::vector<RaycastResult> results;
    RaycastAll(screen, results);
    return results.empty() ? RaycastResult{} : results.front();
}

// Moves the hover from the old hit to the new one. Going from Panel/Button/Label to Panel/Icon
// sends exit to Label and Button, then enter to Icon; Panel, the common ancestor, hears nothing. A
// null argument sends exit to the whole old chain.
void EventSystem::HandleEnterExit(GameObject* newEnter) {
    GameObject* old = pointer_.pointerEnter.get();
    if (old == newEnter) return;
    const std::vector<GameObject*> oldChain = ChainOf(old);
    const std::vector<GameObject*> newChain = ChainOf(newEnter);
    GameObject* common = nullptr;
    // The old chain runs from the innermost object outwards, so the first match is the nearest
    // common ancestor. It stays null when the two share none.
    for (GameObject* o : oldChain) {
        if (std::find(newChain.begin(), newChain.end(), o) != newChain.end()) {
            common = o;
            break;
        }
    }
    for (GameObject* o : oldChain) {
        if (o == common) break;
        // The chains hold raw pointers, and an earlier handler may have destroyed a later object.
        if (Object::IsAlive(o))
            Send<IPointerExitHandler>(o, pointer_, &IPointerExitHandler::OnPointerExit);
    }
    // Set between the two rounds: exit handlers still see the old object in pointerEnter, enter
    // handlers see the new one.
    pointer_.pointerEnter = newEnter;
    std::vector<GameObject*> entering;
    for (GameObject* o : newChain) {
        if (o == common) break;
        entering.push_back(o);
    }
    // Outermost first, as the pointer crosses into them.
    for (auto it = entering.rbegin(); it != entering.rend(); ++it) {
        if (Object::IsAlive(*it))
            Send<IPointerEnterHandler>(*it, pointer_, &IPointerEnterHandler::OnPointerEnter);
    }
}

// Both flags can be set in one frame. The press is handled first, so a quick tap still gives down,
// up and click.
void EventSystem::ProcessPress(bool pressed, bool released) {
    PointerEventData& e = pointer_;
    GameObject* over = e.pointerCurrentRaycast.gameObject.get();
    if (pressed) {
        e.eligibleForClick = true;
        e.delta = Vector2::zero();
        e.dragging = false;
        e.used = false;
        e.pressPosition = e.position;
        e.pointerPressRaycast = e.pointerCurrentRaycast;
        e.pressEventCamera = e.pointerCurrentRaycast.canvas
                                 ? e.pointerCurrentRaycast.canvas->eventCamera()
                                 : nullptr;

        // A press on anything but the selected object (or what contains it) clears the
        // selection; a selectable that takes the press selects itself.
        GameObject* selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(over);
        // Must come before the down event, or it would wipe out a selection made in OnPointerDown.
        // A press on empty space finds no handler and clears the selection too.
        if (selectHandler != selected_.get()) SetSelectedGameObject(nullptr);

        GameObject* press =
            SendUp<IPointerDownHandler>(over, e, &IPointerDownHandler::OnPointerDown);
        // An object that handles clicks but not downs still becomes the pressed object, otherwise
        // it could not be clicked.
        if (press == nullptr) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        const float now = Time::unscaledTime();
        if (press != nullptr && press == e.pointerPress.get() && now - e.clickTime < 0.3f) {
            ++e.clickCount;
        } else {
            e.clickCount = 1;
        }
        e.clickTime = now;
        e.pointerPress = press;
        e.rawPointerPress = over;
        // Looked up separately from the press, so a button can hold the press while the scroll
        // view around it holds the drag.
        e.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
        if (GameObject* drag = e.pointerDrag.get()) {
            Send<IInitializePotentialDragHandler>(
                drag, e, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
        }
    }
    if (released) {
        if (GameObject* press = e.pointerPress.get()) {
            Send<IPointerUpHandler>(press, e, &IPointerUpHandler::OnPointerUp);
        }
        // Read again because OnPointerUp may have destroyed the object under the pointer.
        over = e.pointerCurrentRaycast.gameObject.get();
        GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        GameObject* press = e.pointerPress.get();
        // The release must find the same click handler that the press stored, and ProcessDrag must
        // not have withdrawn the click.
        if (press != nullptr && press == clickHandler && e.eligibleForClick) {
            Send<IPointerClickHandler>(press, e, &IPointerClickHandler::OnPointerClick);
        }
        e.eligibleForClick = false;
        e.pointerPress = nullptr;
        e.rawPointerPress = nullptr;
        // A drag that never passed the threshold got no OnBeginDrag, so it gets no OnEndDrag
        // either. The dragging flag is still true while the handler runs.
        if (GameObject* drag = e.pointerDrag.get(); drag != nullptr && e.dragging) {
            Send<IEndDragHandler>(drag, e, &IEndDragHandler::OnEndDrag);
        }
        e.dragging = false;
        e.pointerDrag = nullptr;
    }
}

// Runs while the button is held. The threshold is compared squared: at 10 pixels a move of (6, 7)
// gives 85 and waits, while (6, 8) gives 100 and starts the drag.
void EventSystem::ProcessDrag() {
    PointerEventData& e = pointer_;
    GameObject* drag = e.pointerDrag.get();
    if (drag == nullptr) return;
    if (!e.dragging) {
        const Vector2 moved = e.position - e.pressPosition;
        const float t = float(pixelDragThreshold);
        if (moved.sqrMagnitude() < t * t) return;
        Send<IBeginDragHandler>(drag, e, &IBeginDragHandler::OnBeginDrag);
        // Set after the call, so OnBeginDrag still sees dragging as false.
        e.dragging = true;
    }
    if (!e.IsPointerMoving()) return;
    // The drag belongs to another object than the press: the press ends without a click.
    if (GameObject* press = e.pointerPress.get(); press != nullptr && press != drag) {
        Send<IPointerUpHandler>(press, e, &IPointerUpHandler::OnPointerUp);
        e.eligibleForClick = false;
        // With the press cleared, the later release sends neither a second up nor a click.
        e.pointerPress = nullptr;
        e.rawPointerPress = nullptr;
    }
    // Read again because the begin or up handler may have removed the dragged object.
    if ((drag = e.pointerDrag.get()) != nullptr) Send<IDragHandler>(drag, e, &IDragHandler::OnDrag);
}

// Runs before the frame's press is handled, so an object selected by that press gets its first
// update in the next frame.
void EventSystem::UpdateSelected() {
    if (GameObject* s = selected_.get()) {
        ExecuteEvents::Execute<IUpdateSelectedHandler>(
            s, [](IUpdateSelectedHandler& h) { h.OnUpdateSelected(); });
    }
}

void EventSystem::Process() {
    // With several systems enabled only the current one works, so events are not sent twice.
    if (!isActiveAndEnabled() || current() != this) return;
    UpdateSelected();
    const Vector3 mouse = Input::mousePosition();
    const Vector2 pos(mouse.x, mouse.y);
    // The first pass has no earlier position to compare with, so it reports no movement.
    pointer_.delta = hasPointer_ ? pos - pointer_.position : Vector2::zero();
    pointer_.position = pos;
    hasPointer_ = true;
    pointer_.button = 0;
    pointer_.pointerCurrentRaycast = RaycastAll(pos);
    pointer_.enterEventCamera = pointer_.pointerCurrentRaycast.canvas
                                    ? pointer_.pointerCurrentRaycast.canvas->eventCamera()
                                    : nullptr;
    const bool pressed = Input::GetMouseButtonDown(0);
    const bool released = Input::GetMouseButtonUp(0);
    // Press comes before enter and exit, so an object first reached in the frame of the press gets
    // its down before its enter.
    ProcessPress(pressed, released);
    HandleEnterExit(pointer_.pointerCurrentRaycast.gameObject.get());
    // The frame of the release sends no drag, since ProcessPress has just ended it.
    if (!released && Input::GetMouseButton(0)) ProcessDrag();
}

}  // namespace engine
