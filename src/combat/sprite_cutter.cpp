/*
 * Keeps the uncut rectangle and collider size taken in Awake and derives each cut from them, so
 * cuts do not add up: 0.5 applied twice still gives half. The renderer, texture and collider are
 * looked up on first use and then cached. A tween only feeds changing scales into the same cutting
 * step.
 */
#include "combat/sprite_cutter.h"

engine::SpriteRenderer* SpriteCutter::mySr() {
    if (!_sr) _sr = GetComponent<engine::SpriteRenderer>();
    return _sr.get();
}

const engine::Texture2DPtr& SpriteCutter::myText() {
    if (!_text) {
        engine::SpriteRenderer* renderer = mySr();
        // Taken from the first sprite seen and then kept, so later cuts reuse it although the
        // renderer's sprite has been replaced.
        if (renderer && renderer->sprite()) _text = renderer->sprite()->texture();
    }
    return _text;
}

engine::BoxCollider2D* SpriteCutter::myCol() {
    if (!_col) _col = GetComponent<engine::BoxCollider2D>();
    return _col.get();
}

void SpriteCutter::Awake() {
    if (engine::BoxCollider2D* col = myCol()) _colsize = col->size();
    engine::SpriteRenderer* renderer = mySr();
    if (renderer && renderer->sprite()) _rect = renderer->sprite()->rect();
    _rect_temp = _rect;
}

void SpriteCutter::UpdateSprite(engine::Vector2 scale) {
    _scale = scale;
    _rect_temp = engine::Rect(_rect.x, _rect.y, _rect.width * scale.x, _rect.height * scale.y);
    _colsize_temp = engine::Vector2(_colsize.x * scale.x, _colsize.y * scale.y);
    if (engine::BoxCollider2D* col = myCol()) {
        col->SetSize(_colsize_temp);
        // A collider 2 high cut to 0.5 becomes 1 high with offset -0.5, so its top edge stays at
        // the origin.
        col->SetOffset({0.0f, -0.5f * _colsize_temp.y});
    }
    engine::SpriteRenderer* renderer = mySr();
    if (renderer && myText()) renderer->SetSprite(engine::Sprite::Create(myText(), _rect_temp, pivot, 100.0f));
}

engine::tween::Tween SpriteCutter::DoCutter(engine::Vector2 startValue, engine::Vector2 endValue, float duration) {
    // Sets _scale, which the tween's getter reads, so it comes before the tween is made.
    UpdateSprite(startValue);
    engine::Ref<SpriteCutter> self = this;
    return engine::tween::To([self] { return self ? self->_scale : engine::Vector2(); },
                             [self](engine::Vector2 value) {
                                 if (SpriteCutter* cutter = self.get()) cutter->UpdateSprite(value);
                             },
                             endValue, duration);
}

void SpriteCutter::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("pivot", pivot);
}
