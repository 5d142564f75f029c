#pragma once
// Crops a sprite and its box collider to a fraction of their size, at once or as a tween. The
// cut keeps the lower-left corner of the texture rectangle, and the collider hangs below the
// object's origin, so a pivot at the top edge makes sprite and collider grow downward
// together. Every cut makes a new sprite (once a frame while a tween runs).
#include "engine/object/object.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"

class SpriteCutter : public engine::Behaviour {
    ENGINE_BEHAVIOUR(SpriteCutter, engine::Behaviour)
public:
    engine::Ref<engine::SpriteRenderer> _sr;
    engine::Texture2DPtr _text;
    engine::Rect _rect;       // texture pixels of the uncut sprite
    engine::Rect _rect_temp;  // the current cut
    engine::Vector2 _colsize;
    engine::Vector2 _colsize_temp;
    engine::Ref<engine::BoxCollider2D> _col;
    engine::Vector2 pivot;  // normalised pivot of the cut sprites
    engine::Vector2 _scale;

    engine::SpriteRenderer* mySr();
    // The uncut sprite's texture.
    const engine::Texture2DPtr& myText();
    engine::BoxCollider2D* myCol();

    // Cuts to `scale` (per axis, 1 = uncut) and sizes the collider to match.
    void UpdateSprite(engine::Vector2 scale);
    // Cuts to `startValue` at once, then tweens the cut to `endValue` over `duration` seconds.
    engine::tween::Tween DoCutter(engine::Vector2 startValue, engine::Vector2 endValue, float duration);

    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;
};
