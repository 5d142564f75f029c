#pragma once
// The level map: the nodes of the current mode with a line through the reached ones and one
// through the rest, scrolled so that the current node sits 320 units above the content's
// bottom edge; the switch between the normal and the elite mode; the elite notice; the
// automatic reopening after a battle; the rate prompt.
//
// The statics survive scene changes: the battle sets them before it loads the map.
#include <cstdint>
#include <vector>

#include "core/base_scene.h"
#include "data/content_database.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "services/frontend.h"

class QuadMove;
class Warp;
class ChangeBossUISprite;

class LevelPanel : public BaseSubPanel {
    ENGINE_BEHAVIOUR(LevelPanel, BaseSubPanel)
public:
    // The reopening modes. The enum cannot be called SwitchMode here: that is the mode
    // buttons' operation.
    using LevelSwitchModeType = FrontendShared::LevelSwitchMode;

    // AUTONEXT opens the next level, AUTOREPLAY the one just played, MANUAL neither.
    static inline LevelSwitchModeType& LevelSwitchMode = FrontendShared::levelSwitchMode;
    // The index of the level just played in a mission battle.
    static inline int32_t& LevelSwitchClickIndex = FrontendShared::levelSwitchClickIndex;

    // The current node sits this many units above the bottom of the scrolled content's view.
    static constexpr float kCurrentNodeHeight = 320.0f;

    engine::Ref<engine::Image> Image_UI_Background;
    std::vector<engine::MaterialRef> Background_mals;  // by mode
    engine::Ref<engine::RectTransform> scrollContent;
    engine::Ref<engine::ScrollRect> decorContent;
    engine::Ref<QuadMove> quadBG;
    engine::Ref<engine::RectTransform> selectObject;
    std::vector<engine::Ref<Warp>> warpList;
    engine::AssetRef<LevelDatabase> levelDatabase;
    engine::Ref<engine::UIPolyline> lineAvailable;
    engine::Ref<engine::UIPolyline> lineUnavailable;
    engine::Ref<engine::Button> UI_button_hardMode;
    std::vector<engine::Ref<engine::RectTransform>> UI_button_modes;  // by mode
    // Per-mode sprites the nodes read.
    std::vector<engine::SpriteRef> UnlockedSprite;
    std::vector<engine::SpriteRef> LockSprite;
    std::vector<engine::SpriteRef> CurrentSprite;
    std::vector<engine::SpriteRef> UnlockedBossSprite;
    std::vector<engine::SpriteRef> bossIconSprite;
    std::vector<engine::SpriteRef> CurrentSelectEffect;
    // Colour-shift effects, on in elite mode only.
    std::vector<engine::Ref<engine::Behaviour>> Hsvs;
    std::vector<engine::Ref<ChangeBossUISprite>> UI_bossChanges;
    std::vector<engine::Vector2> m_points;
    std::vector<engine::Vector2> m_points2;

    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
    // Loads "MainHome" and answers true.
    bool OnPressEscape() override;

    void SwitchMode(int buttonID);
    void OnClickHome();
    void OnClickLevel();
    void OnClickInapp();
    void OnClickJumpToShop();
    void UpdateUIMode();
    void UpdateWarp();
    void JumpToWarpIndex(int index);
    void ActiveButtonMode(engine::RectTransform* button, bool isActive, bool useEffect);
    void OpenRateBox();
    void HandleCapsuleMessage();

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<LevelPanel>& m) {
        m("SwitchMode", &LevelPanel::SwitchMode);
        m("OnClickHome", &LevelPanel::OnClickHome);
        m("OnClickLevel", &LevelPanel::OnClickLevel);
        m("OnClickInapp", &LevelPanel::OnClickInapp);
        m("OnClickJumpToShop", &LevelPanel::OnClickJumpToShop);
    }

private:
    // Sets every node up, fills the two lines and answers the current node's index.
    int LayOutNodes(bool withFriends);
    void ApplyMode(int mode, bool useEffect);
};
