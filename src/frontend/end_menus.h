#pragma once
// The end menus of the older level flow ("MainGame"). EndGameMenu leads back to the land's
// level map, restarts the level or goes on to the land's next level, and keeps the current
// land's save, read once at its first frame; WinMenu, its win variant, records the level's
// stars and best score in that save, stops the game (time scale 0) and plays its show on
// unscaled time. Whoever shows a menu sets Star and Score before its first frame; the level
// is the one the context names (Context::CurrentLand, CurrentLevel, CurrentLevelIndex).
#include <memory>
#include <string>
#include <vector>

#include "data/content_database.h"
#include "data/save_game.h"
#include "engine/audio/audio.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

class EndGameMenu : public engine::Behaviour {
    ENGINE_BEHAVIOUR(EndGameMenu, engine::Behaviour)
public:
    enum class MoveType : int { TOP = 0, LEFT = 1, RIGHT = 2, BOTTOM = 3, RelativePosition = 4 };

    int Star = 0;
    int Score = 0;
    engine::AudioClipRef sfx_swipeIn;
    engine::AudioClipRef sfx_button;
    // The current land and its save; both none without a land (or when the land's data does
    // not resolve: the menu then works as without one).
    std::shared_ptr<LandData> _land;
    std::shared_ptr<LevelSaveGame> _save;  // shared: components are copyable
    engine::Vector2 _min;          // read by nothing
    engine::Vector2 _max;          // read by nothing
    engine::Vector3 m_CameraArea;  // read by nothing
    // The parent canvas's edges in its own units.
    float m_CameraLeftEdge = 0.0f;
    float m_CameraRightEdge = 0.0f;
    float m_CameraTopEdge = 0.0f;
    float m_CameraBottomEdge = 0.0f;
    engine::Ref<engine::Canvas> m_ParentCanvas;
    engine::Ref<engine::RectTransform> m_ParentCanvasRectTranform;
    engine::Bounds m_TotalBounds;  // its size is that of the element last animated

    // The first-frame step: the land and its save, when the context names a land.
    void Start() override;

    void OnClickBackToMapButton();
    void OnClickRestartButton();
    // Moves the context and the save on to the land's next node and plays it; past the last
    // node, or without a land, back to the zone map.
    void OnClickNextLevelButton();
    void BackToChooseZone();
    // Once on the effect source; nothing without an audio manager.
    void PlaySound(const engine::AudioClipPtr& clip);

    // The show's pieces. Each places its target at once and returns the tween that brings it
    // back (none when there is nothing to tween); the caller sets delay, ease and clock.
    // MoveAnim starts the target one own size beyond the canvas edge of `direction` (TOP,
    // BOTTOM: y; LEFT, RIGHT: x), or at its place + relativePosition.
    engine::tween::Tween MoveAnim(engine::RectTransform* target, float duration, MoveType direction,
                                  engine::Vector3 relativePosition = {});
    engine::tween::Tween ScaleAnim(engine::Transform* target, float duration, engine::Vector3 beginScale);
    // Needs an image on the target.
    engine::tween::Tween FadeAnim(engine::Transform* target, float duration, float alpha);
    // Alpha to minAlpha and on to maxAlpha, duration / 2 each, without end; needs an image.
    engine::tween::Tween FadeLoopAnim(engine::Transform* target, float duration, float minAlpha, float maxAlpha);
    void CalculateCameraArea(engine::RectTransform* target);
    void CalculateTotalBounds(engine::RectTransform* target);

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<EndGameMenu>& m) {
        m("OnClickBackToMapButton", &EndGameMenu::OnClickBackToMapButton);
        m("OnClickRestartButton", &EndGameMenu::OnClickRestartButton);
        m("OnClickNextLevelButton", &EndGameMenu::OnClickNextLevelButton);
        m("BackToChooseZone", &EndGameMenu::BackToChooseZone);
    }

protected:
    bool HasLand() const { return _land && _save; }
};

class WinMenu : public EndGameMenu {
    ENGINE_BEHAVIOUR(WinMenu, EndGameMenu)
public:
    std::vector<engine::Ref<engine::Image>> stars;  // one per star, in order
    engine::Ref<engine::Image> lightImage;
    engine::Ref<engine::RectTransform> mainPanel;
    engine::Ref<engine::RectTransform> decorLight;
    engine::Ref<engine::RectTransform> backButton;
    engine::Ref<engine::RectTransform> restartButton;
    engine::Ref<engine::RectTransform> nextLevelButton;
    engine::Ref<engine::Text> scoreText;

    // The end menu's step, then the win recorded in the land save, the earned stars shown,
    // the game stopped and the show started.
    void Start() override;
    void ReportScore(int score) {}
    // Every tween on unscaled time; delays count from this call.
    void DoShowAnim();

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<WinMenu>& m) {
        m("DoShowAnim", &WinMenu::DoShowAnim);
    }

private:
    void RecordWin();
};

// The name of the level being played (Context::CurrentLevel) after `prefix`, on the text of its
// object at its first frame; with no level named the text stays as it is.
class CurrentLevelLabel : public engine::Behaviour {
    ENGINE_BEHAVIOUR(CurrentLevelLabel, engine::Behaviour)
public:
    std::string prefix;

    void Start() override;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("prefix", prefix);
    }
};
