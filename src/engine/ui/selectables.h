#pragma once
// Controls: the selectable base (interactable state and colour transitions) and the button,
// toggle (with groups), slider and input field built on it.
#include <string>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/ui/events.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"

namespace engine {

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f};
    Color pressedColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f};
    Color selectedColor{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f};
    Color disabledColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 128.0f / 255.0f};
    float colorMultiplier = 1.0f;

    void VisitFields(FieldVisitor& v) {
        v("normalColor", normalColor);
        v("highlightedColor", highlightedColor);
        v("pressedColor", pressedColor);
        v("selectedColor", selectedColor);
        v("disabledColor", disabledColor);
        v("colorMultiplier", colorMultiplier);
    }
};

enum class SelectableTransition : std::uint8_t { None, ColorTint };
template <>
struct EnumText<SelectableTransition> {
    static constexpr EnumEntry<SelectableTransition> entries[] = {
        {SelectableTransition::None, "None"}, {SelectableTransition::ColorTint, "ColorTint"}};
};

// Something the pointer can press and select. Its look follows its state (disabled,
// pressed, highlighted under the pointer, selected, normal) by tinting `targetGraphic`.
class Selectable : public Behaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
    ENGINE_BEHAVIOUR(Selectable, Behaviour)

public:
    Selectable() = default;
    Selectable(const Selectable& other);

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // Interactable and allowed by every canvas group above.
    bool IsInteractable() const;
    SelectableTransition transition = SelectableTransition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;

    Image* image() const { return dynamic_cast<Image*>(targetGraphic.get()); }
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }
    bool hasSelection() const { return hasSelection_; }
    void Select();

    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void VisitFields(FieldVisitor& v) override;

    // Every live selectable.
    static std::vector<Selectable*> allSelectables();

protected:
    void ApplyTransition();

private:
    bool interactable_ = true;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool hasSelection_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
    ENGINE_BEHAVIOUR(Button, Selectable)

public:
    Button() = default;
    Button(const Button&) = default;

    UIEvent<> onClick;
    void OnPointerClick(PointerEventData& e) override;
    // Clicks the button from code (nothing when it is not interactable or not live).
    void Press();
    void VisitFields(FieldVisitor& v) override;
};

class Toggle;

// At most one toggle of the group is on; with allowSwitchOff false, also at least one (the
// on toggle cannot be clicked off).
class ToggleGroup : public Behaviour {
    ENGINE_BEHAVIOUR(ToggleGroup, Behaviour)

public:
    bool allowSwitchOff = false;

    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool sendCallback = true);
    void VisitFields(FieldVisitor& v) override;

private:
    std::vector<Ref<Toggle>> toggles_;
};

// A switch. Setting isOn from code calls the listeners only when the value changes;
// SetIsOnWithoutNotify never does. `graphic` (the check mark) shows while on.
class Toggle : public Selectable, public IPointerClickHandler {
    ENGINE_BEHAVIOUR(Toggle, Selectable)

public:
    Toggle() = default;
    Toggle(const Toggle&) = default;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* group);
    Ref<Graphic> graphic;
    UIEvent<bool> onValueChanged;

    void OnPointerClick(PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& v) override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();
    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

enum class SliderDirection : std::uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
template <>
struct EnumText<SliderDirection> {
    static constexpr EnumEntry<SliderDirection> entries[] = {
        {SliderDirection::LeftToRight, "LeftToRight"},
        {SliderDirection::RightToLeft, "RightToLeft"},
        {SliderDirection::BottomToTop, "BottomToTop"},
        {SliderDirection::TopToBottom, "TopToBottom"}};
};

// A value between minValue and maxValue (rounded with wholeNumbers), shown by stretching
// `fillRect` and placing `handleRect` inside their parents, and set by pressing or dragging.
class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
    ENGINE_BEHAVIOUR(Slider, Selectable)

public:
    Slider() = default;
    Slider(const Slider&) = default;

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    UIEvent<float> onValueChanged;

    float minValue() const { return minValue_; }
    void SetMinValue(float v);
    float maxValue() const { return maxValue_; }
    void SetMaxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool on);
    float value() const;
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float v);

    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEnable() override;
    void VisitFields(FieldVisitor& v) override;

private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& e);
    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
};

enum class InputContentType : std::uint8_t { Standard, IntegerNumber, DecimalNumber, Alphanumeric };
template <>
struct EnumText<InputContentType> {
    static constexpr EnumEntry<InputContentType> entries[] = {
        {InputContentType::Standard, "Standard"},
        {InputContentType::IntegerNumber, "IntegerNumber"},
        {InputContentType::DecimalNumber, "DecimalNumber"},
        {InputContentType::Alphanumeric, "Alphanumeric"}};
};

// A one-line text box. A click focuses it (it becomes the selected object); while focused,
// typed text (Input::inputString) is appended up to characterLimit characters (0: no limit),
// Backspace removes the last character, and Return, or the selection moving elsewhere, ends
// the edit (onEndEdit with the text). The text shows in `textComponent`; `placeholder` shows
// while the text is empty.
class InputField : public Selectable, public IPointerClickHandler, public IUpdateSelectedHandler {
    ENGINE_BEHAVIOUR(InputField, Selectable)

public:
    InputField() = default;
    InputField(const InputField&) = default;

    const std::string& text() const { return text_; }
    // Cut to the limit; onValueChanged when it changed.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    int characterLimit = 0;
    InputContentType contentType = InputContentType::Standard;
    bool readOnly = false;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    UIEvent<std::string> onValueChanged;
    UIEvent<std::string> onEndEdit;

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& e) override;
    void OnUpdateSelected() override;
    void OnDeselect() override;
    void LateUpdate() override;
    void VisitFields(FieldVisitor& v) override;

private:
    void Assign(std::string text, bool notify);
    bool Accepts(std::string_view character) const;
    void Show();
    std::string text_;
    bool focused_ = false;
};

}  // namespace engine
