/*
 * Shows a text for a limited time. Init fills and places it, PlayAutoDel starts the countdown, and
 * Update hides the object when that runs out. The text mesh and transform are looked up on first
 * use and then kept, so the setters do not depend on Awake having run.
 */
#include "battle/text_show_up.h"

#include "core/simple_pool.h"

engine::TextMesh* TextShowUpController::MyText() {
    if (!_text) _text = GetComponent<engine::TextMesh>();
    return _text.get();
}

engine::Transform* TextShowUpController::MyRect() {
    if (!_rect) _rect = transform();
    return _rect.get();
}

void TextShowUpController::Awake() {
    if (engine::TextMesh* text = MyText()) {
        text->SetSortingLayerName(layerName);
        text->SetSortingOrder(0);
    }
    if (shadownText) {
        shadownText->SetSortingLayerName(layerName);
        shadownText->SetSortingOrder(-1);
    }
    MyRect();
}

void TextShowUpController::Update() {
    if (Kivo::ManualCoutdown(_count, 0.0f) != 1) return;
    // Parked before hiding, so an object that is reused does not start with a finished countdown.
    _count = Kivo::StopValue;
    if (_isDisActive) {
        gameObject()->SetActive(false);
    } else {
        SimplePool::Despawn(gameObject());
    }
}

void TextShowUpController::SetText(const std::string& text) {
    engine::TextMesh* mesh = MyText();
    // The main text decides for both: without it, or when it already matches, the shadow is left
    // alone too.
    if (mesh == nullptr || mesh->text() == text) return;
    mesh->SetText(text);
    if (shadownText) shadownText->SetText(text);
}

void TextShowUpController::SetSize(engine::Vector2 size) {
    const engine::Vector3 scale(size.x, size.y, 1.0f);
    if (MyRect()->localScale() == scale) return;
    temp = scale;
    MyRect()->SetLocalScale(temp);
}

void TextShowUpController::PlayAutoDel(float delTime, bool disActive) {
    _count = delTime;
    _isDisActive = disActive;
}

void TextShowUpController::Init(const std::string& text, engine::Vector3 target, engine::Color textColor,
                                engine::Transform* parent) {
    SetText(text);
    if (engine::TextMesh* mesh = MyText(); mesh && mesh->color() != textColor) mesh->SetColor(textColor);
    // The parent comes first: attaching with false keeps the local values, which can shift the
    // text in the world, and the world position then settles it.
    MyRect()->SetParent(parent, false);
    MyRect()->SetPosition(target);
}
