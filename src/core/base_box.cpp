/*
 * Keeps one shared stack of open boxes, driven by switching their objects on and off. If B opens
 * over A, A is hidden and B is pushed; closing hides and pops B, then shows A, whose OnEnable
 * finds itself on top and is not pushed twice.
 */
#include "core/base_box.h"

#include <algorithm>

#include "engine/tween/tween.h"

std::vector<engine::Ref<BaseBox>>& BaseBox::Stack() {
    static auto* stack = new std::vector<engine::Ref<BaseBox>>();  // process lifetime
    auto& boxes = *stack;
    // Each access drops dead handles first, so callers can use back() without meeting a destroyed
    // box.
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const engine::Ref<BaseBox>& b) { return !b; }),
                boxes.end());
    return boxes;
}

const std::vector<engine::Ref<BaseBox>>& BaseBox::StackBox() { return Stack(); }

BaseBox* BaseBox::currentBaseBox() {
    auto& stack = Stack();
    return stack.empty() ? nullptr : stack.back().get();
}

void BaseBox::OnClickCloseButton() { CloseCurrentBox(); }

void BaseBox::DoAppear() {
    engine::Transform* panel = mainPanel.get();
    if (panel == nullptr) return;
    // The tween runs from the current scale, so a box shown again has to be set back to zero
    // first.
    panel->SetLocalScale(engine::Vector3::zero());
    engine::tween::Scale(panel, 1.0f, kAppearSeconds).SetEase(engine::tween::Ease::OutBack).SetUpdate(true);
}

void BaseBox::OnEnable() {
    BaseBox* top = currentBaseBox();
    if (top != nullptr && top != this) top->Hide();
    if (top != this) Stack().emplace_back(this);
    OnStart();
    DoAppear();
}

void BaseBox::Show() { gameObject()->SetActive(true); }
void BaseBox::Hide() { gameObject()->SetActive(false); }

bool BaseBox::CloseCurrentBox() {
    auto& stack = Stack();
    if (stack.empty()) return false;
    BaseBox* top = stack.back().get();
    top->Hide();
    Stack().pop_back();
    BaseBox* next = currentBaseBox();
    if (next != nullptr && next != this) next->Show();
    return true;
}

void BaseBox::DestroyBox() {
    // A copy: the callback may set a new OnCloseBox while it runs.
    if (const BoxCallbackDelegate onClose = OnCloseBox) onClose();
    // The stack is read only after the callback, which may itself have opened or closed boxes.
    auto& stack = Stack();
    if (!stack.empty()) stack.pop_back();
    engine::Destroy(gameObject());
}
