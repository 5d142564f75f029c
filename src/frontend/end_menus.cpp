/*
 * Runs the buttons of an end-of-level menu and, for a win, writes the result and animates the menu
 * in. Start loads the land and save that RecordWin and the next-level button then share. The land
 * name, level name and level index are held in Context, so the next-level button sets the new
 * level there before it loads MainGame. The move, scale and single fade helpers read an element's
 * laid-out state first, then displace it and return the tween home.
 */
#include "frontend/end_menus.h"

#include <algorithm>
#include <string>

#include "core/context.h"
#include "core/function_extension.h"
#include "core/game_utils.h"
#include "core/music_manager.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"

namespace {

constexpr std::string_view kChooseLevelScene = "ChooseLevel";
constexpr std::string_view kMainGameScene = "MainGame";
constexpr std::string_view kChooseZoneScene = "ChooseZone";

void Load(std::string_view scene) { Context::LoadLevelAsyn(scene, true, true); }

}  // namespace

void EndGameMenu::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("Star", Star);
    v("Score", Score);
    v("sfx_swipeIn", sfx_swipeIn);
    v("sfx_button", sfx_button);
}

// The save is loaded only after the land resolves, so a land that fails leaves both pointers empty
// and HasLand false, and neither RecordWin nor the next-level button touches a save.
void EndGameMenu::Start() {
    if (Context::CurrentLand.empty()) return;
    _land = engine::Resources::Load<LandData>(Context::CurrentLand);
    if (!_land) {
        engine::Debug::LogError("EndGameMenu: no land data \"" + Context::CurrentLand +
                                "\": nothing is recorded and next level leads to the zone map");
        return;
    }
    _save = GameUtils::Load(Context::CurrentLand);
}

void EndGameMenu::PlaySound(const engine::AudioClipPtr& clip) {
    if (MusicManager* music = MusicManager::Instance()) music->PlayOneShot(clip, MusicManager::SourceAudio::Effect);
}

void EndGameMenu::OnClickBackToMapButton() {
    PlaySound(sfx_button.ptr());
    Load(kChooseLevelScene);
    engine::Time::SetTimeScale(1.0f);
}

void EndGameMenu::OnClickRestartButton() {
    PlaySound(sfx_button.ptr());
    Load(kMainGameScene);
    engine::Time::SetTimeScale(1.0f);
}

void EndGameMenu::BackToChooseZone() {
    Load(kChooseZoneScene);
    engine::Time::SetTimeScale(1.0f);
}

void EndGameMenu::OnClickNextLevelButton() {
    PlaySound(sfx_button.ptr());
    if (HasLand()) {
        _save->UnlockNextLevel = false;
        const int next = ++Context::CurrentLevelIndex;
        // The furthest level only grows: replaying index 2 with 5 saved gives next = 3 and keeps
        // 5. The save is written before the bounds check, so leaving the last of ten nodes (index
        // 9) stores 10, one past the list, and then falls through to the zone map.
        _save->CurrentLevel = std::max(_save->CurrentLevel, next);
        GameUtils::Save(*_save, Context::CurrentLand);
        if (next < static_cast<int>(_land->map.size())) {
            Context::CurrentLevel = _land->map[static_cast<std::size_t>(next)].levelName;
            engine::Time::SetTimeScale(1.0f);
            Load(kMainGameScene);
            return;
        }
    }
    BackToChooseZone();
}

void EndGameMenu::CalculateCameraArea(engine::RectTransform* target) {
    // The canvas is looked up from the first target and kept, so later targets are taken to sit
    // under the same one. With no canvas the edges keep their last values, 0 at first.
    if (!m_ParentCanvas) {
        m_ParentCanvas = dynamic_cast<engine::Canvas*>(GameUtils::GetParentCanvas(target));
        if (m_ParentCanvas) m_ParentCanvasRectTranform = m_ParentCanvas->rectTransform();
    }
    if (!m_ParentCanvasRectTranform) return;
    const engine::Rect area = m_ParentCanvasRectTranform->rect();
    m_CameraLeftEdge = -area.width / 2.0f;
    m_CameraRightEdge = area.width / 2.0f;
    m_CameraTopEdge = area.height / 2.0f;
    m_CameraBottomEdge = -area.height / 2.0f;
}

void EndGameMenu::CalculateTotalBounds(engine::RectTransform* target) {
    // The canvas's scale is its scale factor (screen pixels per canvas unit): our canvases
    // carry a world scale in their transform, which would start an element a hundredth of its
    // size beyond the edge, half on screen.
    const float scale = m_ParentCanvas ? m_ParentCanvas->scaleFactor() : 1.0f;
    const engine::Rect own = target->rect();
    // A 200 by 100 element at scale factor 0.5 gets a size of 100 by 50. MoveAnim reads only the
    // size, so the centre stays at zero.
    m_TotalBounds = engine::Bounds(engine::Vector3::zero(), {own.width * scale, own.height * scale, 0.0f});
}

engine::tween::Tween EndGameMenu::MoveAnim(engine::RectTransform* target, float duration, MoveType direction,
                                           engine::Vector3 relativePosition) {
    if (target == nullptr) return {};
    CalculateCameraArea(target);
    CalculateTotalBounds(target);
    // The resting place is the tween's goal, so it must be read before SetLocalPosition overwrites
    // it; a second call while the tween still runs would take a displaced spot as the goal. For
    // TOP, with a canvas 1920 high and an element 100 high at scale factor 1, y starts at 960 +
    // 100 = 1060 and returns to p.y.
    const engine::Vector3 p = target->localPosition();
    const engine::Vector3 size = m_TotalBounds.size();
    switch (direction) {
        case MoveType::TOP:
            target->SetLocalPosition({p.x, m_CameraTopEdge + size.y, p.z});
            return engine::tween::MoveLocalY(target, p.y, duration);
        case MoveType::BOTTOM:
            target->SetLocalPosition({p.x, m_CameraBottomEdge - size.y, p.z});
            return engine::tween::MoveLocalY(target, p.y, duration);
        case MoveType::LEFT:
            target->SetLocalPosition({m_CameraLeftEdge - size.x, p.y, p.z});
            return engine::tween::MoveLocalX(target, p.x, duration);
        case MoveType::RIGHT:
            target->SetLocalPosition({m_CameraRightEdge + size.x, p.y, p.z});
            return engine::tween::MoveLocalX(target, p.x, duration);
        case MoveType::RelativePosition:
            target->SetLocalPosition(p + relativePosition);
            return engine::tween::MoveLocal(target, p, duration);
    }
    return {};
}

engine::tween::Tween EndGameMenu::ScaleAnim(engine::Transform* target, float duration, engine::Vector3 beginScale) {
    if (target == nullptr) return {};
    // As in MoveAnim, the laid-out value is the goal and is read before beginScale replaces it.
    const engine::Vector3 rest = target->localScale();
    target->SetLocalScale(beginScale);
    return engine::tween::Scale(target, rest, duration);
}

engine::tween::Tween EndGameMenu::FadeAnim(engine::Transform* target, float duration, float alpha) {
    engine::Image* image = target ? target->GetComponent<engine::Image>() : nullptr;
    if (image == nullptr) return {};
    const float rest = image->color().a;
    FunctionExtension::SetAlpha(image, alpha);
    return FunctionExtension::DoAlpha(image, rest, duration);
}

engine::tween::Tween EndGameMenu::FadeLoopAnim(engine::Transform* target, float duration, float minAlpha,
                                               float maxAlpha) {
    engine::Image* image = target ? target->GetComponent<engine::Image>() : nullptr;
    if (image == nullptr) return {};
    engine::tween::Sequence loop = engine::tween::NewSequence();
    loop.Append(FunctionExtension::DoAlpha(image, minAlpha, duration / 2.0f))
        .Append(FunctionExtension::DoAlpha(image, maxAlpha, duration / 2.0f));
    loop.SetLoops(-1);
    engine::tween::LinkTo<engine::tween::Sequence>(loop, image);
    return loop;
}

void WinMenu::VisitFields(engine::FieldVisitor& v) {
    EndGameMenu::VisitFields(v);
    v("stars", stars);
    v("lightImage", lightImage);
    v("mainPanel", mainPanel);
    v("decorLight", decorLight);
    v("backButton", backButton);
    v("restartButton", restartButton);
    v("nextLevelButton", nextLevelButton);
    v("scoreText", scoreText);
}

void WinMenu::Start() {
    EndGameMenu::Start();
    if (HasLand()) RecordWin();
    for (std::size_t i = 0; i < stars.size(); ++i) {
        // Slots count from 0 and stars from 1: a Star of 2 shows entries 0 and 1 and hides the
        // rest.
        if (stars[i]) stars[i]->gameObject()->SetActive(Star >= static_cast<int>(i) + 1);
    }
    engine::Time::SetTimeScale(0.0f);
    DoShowAnim();
}

void WinMenu::RecordWin() {
    const std::string& level = Context::CurrentLevel;
    // Without a level name every such win would pile into one nameless entry that no node
    // shows and the zone map still counts.
    if (level.empty()) {
        engine::Debug::LogWarning("WinMenu: the context names no level; the win is not recorded in \"" +
                                  Context::CurrentLand + "\"");
        return;
    }
    // Only a win on the furthest level reached raises the flag; replaying an earlier one leaves it
    // alone. OnClickNextLevelButton clears it again.
    if (_save->CurrentLevel == Context::CurrentLevelIndex) _save->UnlockNextLevel = true;
    // Records never drop: a replay with 1 star keeps an earlier 3. Find gives null for a level not
    // yet recorded, so a first win is stored even with a score of 0.
    const int32_t* oldStars = _save->StarDictionary.Find(level);
    _save->StarDictionary.Set(level, oldStars ? std::max(*oldStars, Star) : Star);
    const int32_t* best = _save->ScoreDictionary.Find(level);
    if (best == nullptr || Score > *best) _save->ScoreDictionary.Set(level, Score);
    GameUtils::Save(*_save, Context::CurrentLand);
}

// Moved, scaled and faded targets are displaced during this call, while their tweens still wait.
// In seconds from the call: panel 0 to 1, back and restart 1 to 1.5, next 1.3 to 1.4, stars 1.5 to
// 2.5, score 1 to 2.9. Start has set the time scale to 0, so a tween added here without
// SetUpdate(true) would stand still.
void WinMenu::DoShowAnim() {
    using engine::tween::Ease;
    PlaySound(sfx_swipeIn.ptr());
    MoveAnim(mainPanel.get(), 1.0f, MoveType::TOP).SetUpdate(true);
    if (scoreText) {
        engine::Ref<engine::Text> label = scoreText;
        engine::tween::Tween count = engine::tween::To(
            [] { return 0; },
            [label](int value) {
                if (label) label->SetText(std::to_string(value));
            },
            Score, 1.9f);
        engine::tween::LinkTo(count, scoreText.get()).SetDelay(1.0f).SetUpdate(true);
    }
    MoveAnim(backButton.get(), 0.5f, MoveType::LEFT).SetDelay(1.0f).SetEase(Ease::OutBack).SetUpdate(true);
    MoveAnim(restartButton.get(), 0.5f, MoveType::RIGHT).SetDelay(1.0f).SetEase(Ease::OutBack).SetUpdate(true);
    MoveAnim(nextLevelButton.get(), 0.1f, MoveType::RelativePosition, {0.0f, 50.0f, 0.0f})
        .SetDelay(1.3f)
        .SetEase(Ease::Linear)
        .SetUpdate(true);
    for (const engine::Ref<engine::Image>& star : stars) {
        engine::Transform* t = star ? star->transform() : nullptr;
        // An empty slot passes null, for which both helpers return an empty tween. A star shrinks
        // from five times its size to its own while it fades in from alpha 0.
        ScaleAnim(t, 1.0f, engine::Vector3::one() * 5.0f).SetDelay(1.5f).SetEase(Ease::OutBack).SetUpdate(true);
        FadeAnim(t, 1.0f, 0.0f).SetDelay(1.5f).SetUpdate(true);
    }
    FadeLoopAnim(decorLight.get(), 2.0f, 0.5f, 1.0f).SetUpdate(true);
    if (lightImage) {
        FunctionExtension::DoAlpha(lightImage.get(), 1.0f, 1.0f)
            .SetLoops(-1, engine::tween::LoopType::Yoyo)
            .SetEase(Ease::Linear)
            .SetUpdate(true);
    }
}

void CurrentLevelLabel::Start() {
    if (Context::CurrentLevel.empty()) return;
    // Nothing is put between the two parts: "Level " and "7" give "Level 7".
    if (auto* label = GetComponent<engine::Text>()) label->SetText(prefix + Context::CurrentLevel);
}
