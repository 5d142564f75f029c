#pragma once
// The older level map ("ChooseLevel"; the current map is Pelluna::ChooseLevelScene): the
// land of Context::CurrentLand drawn as a line through its level nodes, the nodes the
// player has reached lit, a bobbing marker on the current one, an EASY / NORMAL / HARD
// switch that tints the map, and the ship-selection panel that a node opens.
//
// These classes share plain names with the current map's, so content names them by their
// qualified C++ names: "::ChooseLevelScene" and "Pelluna::LevelButton" (the older node keeps
// "LevelButton").
#include <memory>
#include <string>
#include <vector>

#include "core/base_scene.h"
#include "data/content_database.h"
#include "engine/audio/audio.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

// A level node: dimmed and not clickable until TurnOnBody.
class LevelButton : public engine::Behaviour {
    ENGINE_BEHAVIOUR(LevelButton, engine::Behaviour)
public:
    engine::Ref<engine::RectTransform> rect;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Image> body;  // carries a dimming material until the node is lit
    engine::Ref<engine::Button> button;
    std::string _levelName;
    int _levelIndex = 0;

    // The label reads levelIndex + 1.
    void SetLevel(const std::string& levelName, int levelIndex);
    // GameUtils::currentLevel = the node's index in the whole game, then the older map's
    // ship-selection panel.
    virtual void OnClickLevelButton();
    // The body's own look back and the button clickable.
    void TurnOnBody();

    static void DeclareMethods(engine::MethodRegistrar<LevelButton>& m) {
        m("OnClickLevelButton", &LevelButton::OnClickLevelButton);
    }
    void VisitFields(engine::FieldVisitor& v) override;
};

class ChooseLevelScene : public BaseScene {
    ENGINE_BEHAVIOUR(::ChooseLevelScene, BaseScene)
public:
    enum class LevelType : int { EASY = 0, NORMAL = 1, HARD = 2 };

    static inline engine::Ref<ChooseLevelScene> Instance;

    std::vector<engine::SpriteRef> arrowSprites;  // 3
    std::vector<engine::SpriteRef> textSprites;   // 3 captions
    std::vector<engine::Color> colors;            // 3 light colours
    std::vector<int> hues;                        // 3, degrees of "_HueShift"
    engine::Ref<engine::UIPolyline> line;
    engine::Ref<engine::RectTransform> mapPanel;  // parent of the nodes
    engine::Ref<engine::Button> downButton;
    engine::Ref<engine::Button> upButton;
    engine::Ref<engine::Image> diffImage;
    engine::Ref<engine::Image> lightImage;
    engine::MaterialRef levelMat;  // shared by the map's pictures; float "_HueShift"
    engine::Ref<engine::RectTransform> current;  // the marker of the current level
    engine::Ref<engine::Text> starText;
    engine::AudioClipRef mainMenuSoundTrack;
    engine::Ref<engine::GameObject> SelectShipPanel;
    engine::Ref<LevelButton> _levelNodePrefab;
    std::shared_ptr<LandData> _land;
    std::vector<engine::Ref<LevelButton>> listButton;

    void Awake() override;
    void Start() override;
    void OnPause() override {}
    void OnResume() override {}
    // Closes the ship-selection panel when it is open, else back to "Choose".
    void OnPressEscape() override;

    void OnClickDownButton();
    void OnClickUpButton();
    void OnClickBackButton() { OnPressEscape(); }
    void ShowLevel();
    void ShowSelectShip();
    void ShowPreScene();
    void UnlockLevel(int index);

    // Stores the type as GameUtils::Difficult and shows it (arrows, caption, light, hue).
    void SetMapType(LevelType type);
    static LevelType GetLevelType();

    static void DeclareMethods(engine::MethodRegistrar<ChooseLevelScene>& m) {
        m("OnClickDownButton", &ChooseLevelScene::OnClickDownButton);
        m("OnClickUpButton", &ChooseLevelScene::OnClickUpButton);
        m("OnClickBackButton", &ChooseLevelScene::OnClickBackButton);
        m("ShowLevel", &ChooseLevelScene::ShowLevel);
    }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void Bob();
};

namespace Pelluna {

// A level node variant with a star picture; it loads "MainGame". Nothing creates it.
class LevelButton : public ::LevelButton {
    ENGINE_BEHAVIOUR(Pelluna::LevelButton, ::LevelButton)
public:
    engine::Ref<engine::Image> starImage;
    std::vector<engine::SpriteRef> stars;  // for 0 to 3 stars

    void OnClickLevelButton() override;
    // The picture of starCount held to 0..3.
    void SetStar(int starCount);

    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace Pelluna
