#pragma once
// The older gift box: each time it is switched on, the closed box flies from its rest place
// to the middle, shakes open and shows the gift drawn with equal chance, 200 coins or 2 warp
// capsules; the claim button, off until then, grants it and switches the panel off.
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

class BoxPanel : public engine::Behaviour {
    ENGINE_BEHAVIOUR(BoxPanel, engine::Behaviour)
public:
    static constexpr int kCoinGift = 0;
    static constexpr int kCapsuleGift = 1;
    static constexpr int kCoins = 200;
    static constexpr int kCapsules = 2;

    engine::Ref<engine::RectTransform> boxImage;  // the closed box
    // The opening shake.
    float strenght = 30.0f;
    float randomness = 90.0f;
    int vibrato = 10;
    float duration = 1.0f;
    engine::Ref<engine::GameObject> lightImage;
    engine::Ref<engine::Image> backgroundImage;
    engine::Ref<engine::Image> boxDefault;  // the closed box's rest place, scale and sprite
    engine::Ref<engine::Button> getGiftButton;
    std::vector<engine::SpriteRef> itemGiftSprites;  // kCoinGift, kCapsuleGift
    engine::Ref<engine::Image> giftItemImage;
    engine::Ref<engine::Text> giftText;
    int random = kCoinGift;  // the gift drawn

    // The gift picture's endless wobble.
    void Start() override;
    // The opening from the start. Tweens of an opening cut short are killed first: its chain
    // would show the gift early and then draw it again.
    void OnEnable() override;
    void OnClickGetGift();

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<BoxPanel>& m) {
        m("OnClickGetGift", &BoxPanel::OnClickGetGift);
    }

private:
    void Shake();
    void ShowGift();
};
