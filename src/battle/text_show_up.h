#pragma once
// A floating world text (with an optional shadow text behind it) that hides itself after a
// time: pooled ones go back to their pool, fixed ones are switched off.
#include <string>

#include "core/kivo.h"
#include "engine/object/object.h"
#include "engine/render/render.h"

class TextShowUpController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(TextShowUpController, engine::Behaviour)
public:
    std::string layerName = "GUI0";
    engine::Ref<engine::TextMesh> shadownText;
    float _count = Kivo::StopValue;
    bool _isDisActive = false;
    engine::Vector3 temp;

    engine::TextMesh* MyText();
    engine::Transform* MyRect();

    void Awake() override;
    void Update() override;

    // Text and shadow, only when the text differs.
    void SetText(const std::string& text);
    // Local scale (x, y, 1), only when it differs.
    void SetSize(engine::Vector2 size);
    // Hides after `delTime` seconds of game time: switched off when `disActive`, else back to
    // its pool.
    void PlayAutoDel(float delTime, bool disActive);
    void Init(const std::string& text, engine::Vector3 target, engine::Color textColor,
              engine::Transform* parent);

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("layerName", layerName);
        v("shadownText", shadownText);
        v("_text", _text);
    }

private:
    engine::Ref<engine::TextMesh> _text;
    engine::Ref<engine::Transform> _rect;
};
