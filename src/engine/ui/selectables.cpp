/*
 * Implements the interactive controls: buttons, toggles and their groups, sliders and text input,
 * on a shared base that tracks pointer and selection state and tints a graphic to match. Events
 * change flags or values in the control, which then refreshes its visuals and raises its own
 * event. Setters with a notify flag share one inner method per control, so limits and group rules
 * hold for silent changes too. Enabling matters: OnEnable enters a control in the live list, and a
 * toggle in its group, and OnDisable takes them out again.
 */
#include "engine/ui/selectables.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {
// Holds raw pointers, which stay valid because OnEnable adds them and OnDisable removes them. A
// local static exists from the first call on, whatever the order in which other statics are set
// up.
std::vector<Selectable*>& liveSelectables() {
    static std::vector<Selectable*> v;
    return v;
}

// Bytes of the UTF-8 character starting at s[i].
std::size_t CharLength(std::string_view s, std::size_t i) {
    // The length comes from the lead byte: 0xC3 gives 2, 0xE2 gives 3. A stray continuation byte
    // counts as 1, and a sequence cut off by the end of the text is shortened to what is left.
    // With i inside the text the result is therefore at least 1, so loops stepping by it come to
    // an end without overrunning.
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xe  ? 3
                    : (c >> 3) == 0x1e ? 4
                                       : 1;
    return std::min(n, s.size() - i);
}
std::size_t CharCount(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += CharLength(s, i)) ++n;
    return n;
}
}  // namespace

// ---- Selectable

Selectable::Selectable(const Selectable& other)
    : Behaviour(other),
      transition(other.transition),
      colors(other.colors),
      targetGraphic(other.targetGraphic),
      interactable_(other.interactable_) {}

// Fills in a graphic from the same object if none was assigned; an assigned one stays.
void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    liveSelectables().push_back(this);
    ApplyTransition();
}

void Selectable::OnDisable() {
    auto& v = liveSelectables();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // The exit and release events may not arrive while disabled, so the pointer flags are cleared
    // here; otherwise the control could come back looking hovered or pressed.
    pointerInside_ = pointerDown_ = false;
    if (Graphic* g = targetGraphic.get(); g && transition == SelectableTransition::ColorTint) {
        g->SetTintColor(Color::white());
    }
}

// Returns a copy, so the caller can enable or disable controls while walking through it.
std::vector<Selectable*> Selectable::allSelectables() {
    return liveSelectables();
}

void Selectable::SetInteractable(bool on) {
    if (interactable_ == on) return;
    interactable_ = on;
    if (!on) {
        if (EventSystem* es = EventSystem::current()) {
            // A control that can't be used gives up the selection. The alreadySelecting test
            // avoids starting a selection change from within another one.
            if (es->currentSelectedGameObject() == gameObject() && !es->alreadySelecting()) {
                es->SetSelectedGameObject(nullptr);
            }
        }
    }
    ApplyTransition();
}

// Needs both the control's own flag and the consent of the canvas groups around it, so it can be
// false although SetInteractable(true) was called.
bool Selectable::IsInteractable() const {
    return interactable_ && ui::GroupsAllowInteraction(gameObject());
}

void Selectable::Select() {
    EventSystem* es = EventSystem::current();
    if (es != nullptr && !es->alreadySelecting()) es->SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    ApplyTransition();
}
void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    ApplyTransition();
}
void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != 0) return;
    // A blocked control doesn't take the selection, but the press is still recorded;
    // ApplyTransition shows the disabled colour ahead of it.
    if (IsInteractable()) Select();
    pointerDown_ = true;
    ApplyTransition();
}
void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != 0) return;
    pointerDown_ = false;
    ApplyTransition();
}
void Selectable::OnSelect() {
    hasSelection_ = true;
    ApplyTransition();
}
void Selectable::OnDeselect() {
    hasSelection_ = false;
    ApplyTransition();
}

void Selectable::Update() {
    // Canvas groups above may change without telling anyone.
    ApplyTransition();
}

// Works out the tint afresh from the flags, so it can be called at any time and in any order. The
// first match wins: disabled, pressed, highlighted, selected, normal. Pressed needs the pointer
// both down and inside, so sliding off while holding drops the pressed look and sliding back
// restores it.
void Selectable::ApplyTransition() {
    if (transition != SelectableTransition::ColorTint) return;
    Graphic* g = targetGraphic.get();
    if (g == nullptr) return;
    Color c = colors.normalColor;
    if (!IsInteractable())
        c = colors.disabledColor;
    else if (pointerDown_ && pointerInside_)
        c = colors.pressedColor;
    else if (pointerInside_)
        c = colors.highlightedColor;
    else if (hasSelection_)
        c = colors.selectedColor;
    g->SetTintColor(c * colors.colorMultiplier);
}

void Selectable::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("interactable", interactable_);
    v("transition", transition);
    v("colors", colors);
    v("targetGraphic", targetGraphic);
}

// ---- Button

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != 0) return;
    Press();
}

// The checks sit here rather than in the click handler, so a press made from code obeys them as
// well.
void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke(this);
}

void Button::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v("onClick", onClick);
}

// ---- ToggleGroup

void ToggleGroup::RegisterToggle(Toggle* t) {
    if (t == nullptr) return;
    // A toggle can arrive twice, from SetGroup and again from OnEnable; a second entry is refused.
    for (const Ref<Toggle>& r : toggles_) {
        if (r.get() == t) return;
    }
    toggles_.emplace_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    // Also sweeps out entries whose toggle no longer exists.
    toggles_.erase(
        std::remove_if(toggles_.begin(), toggles_.end(),
                       [t](const Ref<Toggle>& r) { return r.get() == nullptr || r.get() == t; }),
        toggles_.end());
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
    // Walks a copy, since turning a toggle off can run callbacks that register or unregister
    // toggles and so change toggles_ during the loop.
    const std::vector<Ref<Toggle>> all = toggles_;
    for (const Ref<Toggle>& r : all) {
        Toggle* t = r.get();
        if (t == nullptr || t == toggle) continue;
        if (sendCallback)
            t->SetIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return !ActiveToggles().empty();
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> on;
    for (const Ref<Toggle>& r : toggles_) {
        if (Toggle* t = r.get(); t != nullptr && t->isOn()) on.push_back(t);
    }
    return on;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    // A group that insists on one active toggle would refuse to let the last one go, so the rule
    // is lifted for the loop and then put back.
    const bool old = allowSwitchOff;
    allowSwitchOff = true;
    const std::vector<Ref<Toggle>> all = toggles_;
    for (const Ref<Toggle>& r : all) {
        if (Toggle* t = r.get()) {
            if (sendCallback)
                t->SetIsOn(false);
            else
                t->SetIsOnWithoutNotify(false);
        }
    }
    allowSwitchOff = old;
}

void ToggleGroup::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("allowSwitchOff", allowSwitchOff);
}

// ---- Toggle

void Toggle::SetGroup(ToggleGroup* g) {
    // Leaves the old group first, so the toggle isn't listed in two. An inactive toggle just
    // remembers the group and registers in OnEnable. One that joins while on turns the others off.
    if (ToggleGroup* old = group_.get()) old->UnregisterToggle(this);
    group_ = g;
    if (g != nullptr && isActiveAndEnabled()) {
        g->RegisterToggle(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
}

// All rules for a change of state are applied here. Refused and unchanged values return early,
// without an event. When a toggle comes on, the group switches the others off first, and this
// toggle's own event follows at the end.
void Toggle::Set(bool on, bool notify) {
    ToggleGroup* g = group_.get();
    const bool grouped = g != nullptr && isActiveAndEnabled();
    // The last toggle on in a group that needs one stays on.
    if (isOn_ && !on && grouped && !g->allowSwitchOff) {
        // If A is the one toggle on in its group and is clicked, no other is found and A stays on.
        // If B has just come on, A finds B in the list and may go off.
        bool otherOn = false;
        for (Toggle* t : g->ActiveToggles()) otherOn = otherOn || t != this;
        if (!otherOn) return;
    }
    if (isOn_ == on) return;
    // Has to be set before the group is told: the others may go off only if they already find this
    // toggle on.
    isOn_ = on;
    if (on && grouped) g->NotifyToggleOn(this, notify);
    ShowGraphic();
    if (notify) onValueChanged.Invoke(isOn_, this);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.get()) {
        Color c = g->tintColor();
        // Shows or hides through the alpha alone, so the graphic's red, green and blue tint
        // survive.
        c.a = isOn_ ? 1.0f : 0.0f;
        g->SetTintColor(c);
    }
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != 0 || !isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group_.get()) {
        g->RegisterToggle(this);
        // If several toggles of a group are stored as on, the one enabled last keeps the state and
        // turns the earlier ones off.
        if (isOn_) g->NotifyToggleOn(this);
    }
    ShowGraphic();
}

void Toggle::OnDisable() {
    // A disabled toggle keeps isOn_ but no longer counts as the group's active one.
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
    Selectable::OnDisable();
}

void Toggle::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v("isOn", isOn_);
    v("group", group_);
    v("graphic", graphic);
    v("onValueChanged", onValueChanged);
}

// ---- Slider

float Slider::Clamp(float v) const {
    // Limits given in reverse order are accepted, as std::clamp requires lo <= hi.
    const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    // NaN would pass through std::clamp unchanged, since comparisons with it are false. NaN and
    // both infinities become the lower limit.
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers_) v = std::round(v);
    return v;
}

float Slider::value() const {
    return wholeNumbers_ ? std::round(value_) : value_;
}

void Slider::Set(float v, bool notify) {
    const float c = Clamp(v);
    // The visuals are refreshed even if the value stays, because the limits may have moved: 5 in 0
    // to 10 sits at 0.5, but in 0 to 20 at 0.25. No event is raised in that case.
    if (c == value_) {
        UpdateVisuals();
        return;
    }
    value_ = c;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_, this);
}

void Slider::SetMinValue(float v) {
    minValue_ = v;
    // Passing the old value through Set again pulls it into the new range; with the minimum raised
    // to 7, a value of 5 becomes 7 and listeners are told.
    Set(value_, true);
}
void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    Set(value_, true);
}
void Slider::SetWholeNumbers(bool on) {
    wholeNumbers_ = on;
    Set(value_, true);
}

float Slider::normalizedValue() const {
    // Equal limits leave no range to divide by.
    if (maxValue_ == minValue_) return 0.0f;
    return Mathf::InverseLerp(minValue_, maxValue_, value());
}

void Slider::SetNormalizedValue(float v) {
    SetValue(Mathf::Lerp(minValue_, maxValue_, v));
}

// Places fill and handle by their anchors, as fractions of the parent's rectangle, so they stay
// right when the parent is resized. Anchors on the other axis are read and written back unchanged.
void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    const int axis =
        direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0
                                                                                               : 1;
    const bool reverse =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    if (RectTransform* fill = fillRect.get()) {
        Vector2 lo = fill->anchorMin(), hi = fill->anchorMax();
        // At n = 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when reversed, so it grows from the
        // end where the minimum lies.
        if (reverse) {
            lo[axis] = 1.0f - n;
            hi[axis] = 1.0f;
        } else {
            lo[axis] = 0.0f;
            hi[axis] = n;
        }
        fill->SetAnchorMin(lo);
        fill->SetAnchorMax(hi);
    }
    if (RectTransform* handle = handleRect.get()) {
        Vector2 lo = handle->anchorMin(), hi = handle->anchorMax();
        // Both anchors meet in one point on this axis, so the handle keeps its own length there
        // and is moved without being stretched.
        lo[axis] = hi[axis] = reverse ? 1.0f - n : n;
        handle->SetAnchorMin(lo);
        handle->SetAnchorMax(hi);
    }
}

void Slider::UpdateDrag(const PointerEventData& e) {
    // The value follows the pointer over the area the handle (or fill) moves in.
    RectTransform* area = nullptr;
    if (RectTransform* h = handleRect.get()) area = dynamic_cast<RectTransform*>(h->parent());
    if (area == nullptr) {
        if (RectTransform* f = fillRect.get()) area = dynamic_cast<RectTransform*>(f->parent());
    }
    if (area == nullptr) area = dynamic_cast<RectTransform*>(transform());
    if (area == nullptr) return;
    Canvas* c = GetComponentInParent<Canvas>();
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(
            area, e.position, c ? c->eventCamera() : nullptr, local)) {
        return;
    }
    const Rect r = area->rect();
    const int axis =
        direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0
                                                                                               : 1;
    const float size = axis == 0 ? r.width : r.height;
    if (size <= 0.0f) return;
    // r.x and r.y are the rectangle's lower edges relative to its pivot. For a 200 wide area with
    // a centred pivot, r.x is -100, so local.x = -50 gives 50 / 200 = 0.25, or 0.75 for
    // RightToLeft. A pointer beyond the ends is held at 0 or 1.
    float n = ((axis == 0 ? local.x - r.x : local.y - r.y)) / size;
    n = Mathf::Clamp01(n);
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom)
        n = 1.0f - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    // The value jumps to the pointer on the press itself, without waiting for a drag.
    if (e.button == 0 && isActiveAndEnabled() && IsInteractable()) UpdateDrag(e);
}

// Nothing to prepare: OnDrag works from the pointer's absolute position and needs no starting
// point.
void Slider::OnInitializePotentialDrag(PointerEventData&) {}

void Slider::OnDrag(PointerEventData& e) {
    if (e.button == 0 && isActiveAndEnabled() && IsInteractable()) UpdateDrag(e);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Written directly rather than through Set, so bringing a stored value into range on enabling
    // raises no event.
    value_ = Clamp(value_);
    UpdateVisuals();
}

void Slider::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v("fillRect", fillRect);
    v("handleRect", handleRect);
    v("direction", direction);
    v("minValue", minValue_);
    v("maxValue", maxValue_);
    v("wholeNumbers", wholeNumbers_);
    v("value", value_);
    v("onValueChanged", onValueChanged);
}

// ---- InputField

bool InputField::Accepts(std::string_view ch) const {
    // The cast matters where char is signed: lead bytes of multi-byte characters would be negative
    // there and be taken for control characters.
    if (ch.empty() || static_cast<unsigned char>(ch[0]) < 0x20) return false;
    const char c = ch[0];
    switch (contentType) {
        case InputContentType::Standard:
            return true;
        case InputContentType::IntegerNumber:
            return (c >= '0' && c <= '9') || (c == '-' && text_.empty());
        case InputContentType::DecimalNumber:
            return (c >= '0' && c <= '9') || (c == '-' && text_.empty()) ||
                   (c == '.' && text_.find('.') == std::string::npos);
        case InputContentType::Alphanumeric:
            // Judges the first byte, which for a multi-byte character is 0x80 or above, so
            // accented letters are refused here.
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    return true;
}

// Setters and typing both end up here. The limit counts characters, not bytes, and cuts between
// them: "éa" with a limit of 1 keeps the two bytes of "é". A limit of zero or below means none.
// Unchanged text refreshes the display but raises no event.
void InputField::Assign(std::string text, bool notify) {
    if (characterLimit > 0) {
        std::size_t i = 0, n = 0;
        while (i < text.size() && n < static_cast<std::size_t>(characterLimit)) {
            i += CharLength(text, i);
            ++n;
        }
        text.resize(i);
    }
    if (text == text_) {
        Show();
        return;
    }
    text_ = std::move(text);
    Show();
    if (notify) onValueChanged.Invoke(text_, this);
}

void InputField::SetText(std::string text) {
    Assign(std::move(text), true);
}
void InputField::SetTextWithoutNotify(std::string text) {
    Assign(std::move(text), false);
}

// The placeholder shows as long as the text is empty.
void InputField::Show() {
    if (Text* t = textComponent.get()) t->SetText(text_);
    if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
    if (!isActiveAndEnabled() || !IsInteractable() || readOnly) return;
    // Focus is separate from selection: a press already selects the field through the base class,
    // but typing is taken up once focused_ is set, which a click does.
    focused_ = true;
    Select();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, and tested above, so one activation raises onEndEdit once, even if
    // Return is followed by the loss of the selection.
    focused_ = false;
    onEndEdit.Invoke(text_, this);
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button == 0) ActivateInputField();
}

void InputField::OnUpdateSelected() {
    if (!focused_) return;
    // Edits go into a copy that is assigned once at the end, so several characters in one frame
    // cause a single onValueChanged.
    std::string next = text_;
    for (std::size_t i = 0; i < Input::inputString().size();) {
        const std::string_view s = Input::inputString();
        const std::size_t n = CharLength(s, i);
        const std::string_view ch = s.substr(i, n);
        i += n;
        if (ch == "\b") {
            if (!next.empty()) {
                // Steps back over continuation bytes (10xxxxxx) to the lead byte, so a whole
                // character goes: for "é", stored as C3 A9, both bytes are removed.
                std::size_t k = next.size() - 1;
                while (k > 0 && (static_cast<unsigned char>(next[k]) & 0xc0) == 0x80) --k;
                next.resize(k);
            }
            continue;
        }
        // Line breaks don't enter the text; Return is handled below as the end of editing.
        if (ch == "\n" || ch == "\r") continue;
        if (!Accepts(ch)) continue;
        // Counts `next`, not text_, so characters accepted earlier in the same frame use up the
        // limit too.
        if (characterLimit > 0 && CharCount(next) >= static_cast<std::size_t>(characterLimit))
            continue;
        next += ch;
    }
    if (Input::GetKeyDown(KeyCode::Backspace) && !next.empty()) {
        std::size_t k = next.size() - 1;
        while (k > 0 && (static_cast<unsigned char>(next[k]) & 0xc0) == 0x80) --k;
        next.resize(k);
    }
    Assign(std::move(next), true);
    // Comes after Assign, so onEndEdit receives the text including this frame's typing.
    if (Input::GetKeyDown(KeyCode::Return)) DeactivateInputField();
}

void InputField::OnDeselect() {
    // Losing the selection ends the edit as Return does, so onEndEdit still reports the text.
    DeactivateInputField();
    Selectable::OnDeselect();
}

void InputField::LateUpdate() {
    if (Graphic* p = placeholder.get()) {
        // Puts the placeholder right if something other than Show switched it, and calls
        // SetEnabled just when the state differs.
        if (p->enabled() != text_.empty()) p->SetEnabled(text_.empty());
    }
}

void InputField::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v("text", text_);
    v("characterLimit", characterLimit);
    v("contentType", contentType);
    v("readOnly", readOnly);
    v("textComponent", textComponent);
    v("placeholder", placeholder);
    v("onValueChanged", onValueChanged);
    v("onEndEdit", onEndEdit);
}

}  // namespace engine
