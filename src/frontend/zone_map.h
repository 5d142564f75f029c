#pragma once
// The older zone map ("ChooseZone"): one button per land, open ones white with a shine band,
// locked ones grey; the labels sum the stars and best scores of every land's save. Releasing
// an open zone plays the press animation and, 0.2 s later, opens the level map "Choose" for
// that land.
#include <cstdint>
#include <string>
#include <vector>

#include "core/base_scene.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

class ChooseZoneScene;

class ZoneButton : public engine::Behaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
    ENGINE_BEHAVIOUR(ZoneButton, engine::Behaviour)
public:
    int zoneID = 1;  // from 1
    bool isUnlocked = false;
    std::string landPath;
    engine::Ref<engine::ShineEffect> fx;
    engine::Ref<engine::Button> _button;
    engine::Ref<engine::Animator> ani;  // int parameter "state": 1 pressed, 0 released
    engine::Ref<engine::Image> UI_i_main;
    engine::Ref<engine::Image> UI_i_ship;
    std::vector<engine::Ref<engine::Image>> UI_inButtonSprite;  // tinted by SetColor

    const std::string& LandPath() const { return landPath; }

    void FillData(int zoneID, engine::SpritePtr main, engine::SpritePtr ship, bool isUnlocked);
    // White when unlocked, grey (0.5, 0.5, 0.5) otherwise.
    void resetDefaultColor();
    void SetColor(engine::Color color);
    // GameUtils::currentZone and Context::CurrentLand from this zone, then "Choose".
    void OnClickLandButton();

    void Start() override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;

    static void DeclareMethods(engine::MethodRegistrar<ZoneButton>& m) {
        m("OnClickLandButton", &ZoneButton::OnClickLandButton);
    }
    void VisitFields(engine::FieldVisitor& v) override;
};

class ChooseZoneScene : public BaseScene {
    ENGINE_BEHAVIOUR(ChooseZoneScene, BaseScene)
public:
    // Zones up to this index are open; nothing raises it.
    static inline int zoneUnlocked = 0;
    static inline engine::Ref<ChooseZoneScene> Instance;

    engine::Ref<engine::RectTransform> zoneListParent;
    engine::Ref<engine::Text> starText;
    engine::Ref<engine::Text> scoreText;
    std::vector<engine::Ref<ZoneButton>> zoneButtonList;
    engine::AudioClipRef mainMenuSoundTrack;
    engine::Ref<ZoneButton> prefab_button;
    std::vector<std::string> landDatas;  // one land resource path per zone
    std::vector<engine::SpriteRef> sprites_mainZone;  // its length is the number of zones
    std::vector<engine::SpriteRef> sprites_shipZone;
    // Sums over every land's save, in 64 bits: a 32-bit sum of many saves can overflow.
    std::int64_t _star = 0;
    std::int64_t _score = 0;

    void Awake() override;
    void Start() override;
    void OnPause() override {}
    void OnResume() override {}
    void OnPressEscape() override { OnClickBackButton(); }

    // Pointer down on a zone: it presses, the others turn grey. Up: it releases, the others
    // get their own colours back.
    void OnZoneButtonClick(ZoneButton* button);
    void OnZoneButtonUpClick(ZoneButton* button);
    void OnClickBackButton();
    void OnClickShopEvent();
    void MoveIn();

    // Adds the stars and best scores of each zone's land save to _star and _score; a land
    // without a readable save gets an empty one and adds 0.
    void SumLandSaves();

    static void DeclareMethods(engine::MethodRegistrar<ChooseZoneScene>& m) {
        m("OnClickBackButton", &ChooseZoneScene::OnClickBackButton);
        m("OnClickShopEvent", &ChooseZoneScene::OnClickShopEvent);
        m("MoveIn", &ChooseZoneScene::MoveIn);
    }
    void VisitFields(engine::FieldVisitor& v) override;
};

// The title's reflection: a gradient ("_Glimra_Gradient2") slides across the graphic
// instead of the graphic's own texture.
class Glimra_Shiny_Reflect2 : public engine::ShinyReflectEffect {
    ENGINE_BEHAVIOUR(Glimra_Shiny_Reflect2, engine::ShinyReflectEffect)
public:
    Glimra_Shiny_Reflect2() = default;
    Glimra_Shiny_Reflect2(const Glimra_Shiny_Reflect2&) = default;

    engine::TexturePtr MainTexture() const override;
};
