/*
 * Builds the older level map from a land asset and runs its difficulty switch and ship-selection
 * panel. Start loads the land, then the node template it names, lays out the line and nodes,
 * lights those reached, applies the stored difficulty and reopens the view that Cache_ChooseTab
 * remembers; a failed load leaves through OnPressEscape. A clicked node writes
 * GameUtils::currentLevel and reaches the scene through the static Instance, which Awake sets.
 * Difficulty is held in GameUtils, and SetMapType both stores and shows it.
 */
#include "frontend/older_level_map.h"

#include <algorithm>
#include <string>

#include "core/context.h"
#include "core/game_utils.h"
#include "core/music_manager.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "engine/base/base.h"
#include "engine/scene/scene.h"

namespace {

void SetShown(engine::Component* component, bool shown) {
    if (component != nullptr) component->gameObject()->SetActive(shown);
}

// Returns null for an index outside the list, so a list that is too short in content leaves a
// picture as it was instead of reading past the end.
template <class T>
const T* At(const std::vector<T>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(index)] : nullptr;
}

void SetArrow(engine::Button* button, const std::vector<engine::SpriteRef>& sprites, int index) {
    // The arrow's picture is expected on the button's own object; without an Image there, nothing
    // is drawn.
    auto* image = button ? button->GetComponent<engine::Image>() : nullptr;
    if (const engine::SpriteRef* sprite = At(sprites, index); image != nullptr && sprite != nullptr)
        image->SetSprite(sprite->get());
}

}  // namespace

// ---- LevelButton

void LevelButton::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("rect", rect);
    v("levelText", levelText);
    v("body", body);
    v("button", button);
    v("_levelName", _levelName);
    v("_levelIndex", _levelIndex);
}

void LevelButton::SetLevel(const std::string& levelName, int levelIndex) {
    // The stored index counts from 0, so the first node, index 0, reads "1".
    if (levelText) levelText->SetText(std::to_string(levelIndex + 1));
    _levelName = levelName;
    _levelIndex = levelIndex;
}

void LevelButton::OnClickLevelButton() {
    // Zones count from 1, so zone 1 adds nothing. If a zone had 10 levels, index 3 in zone 2 would
    // give 3 + 10 * 1 = 13.
    GameUtils::currentLevel = _levelIndex + GameUtils::LEVEL_PER_ZONE * (GameUtils::currentZone - 1);
    // Without a live map scene the level is still stored, but no panel opens.
    if (ChooseLevelScene* map = ChooseLevelScene::Instance.get()) map->ShowSelectShip();
}

void LevelButton::TurnOnBody() {
    // Clearing the slot affects this image alone; changing the dimming material itself would reach
    // each image that uses it.
    if (body) body->SetMaterial(nullptr);
    if (button) button->SetInteractable(true);
}

// ---- ChooseLevelScene

void ChooseLevelScene::VisitFields(engine::FieldVisitor& v) {
    BaseScene::VisitFields(v);
    v("arrowSprites", arrowSprites);
    v("textSprites", textSprites);
    v("colors", colors);
    v("hues", hues);
    v("line", line);
    v("mapPanel", mapPanel);
    v("downButton", downButton);
    v("upButton", upButton);
    v("diffImage", diffImage);
    v("lightImage", lightImage);
    v("levelMat", levelMat);
    v("current", current);
    v("starText", starText);
    v("mainMenuSoundTrack", mainMenuSoundTrack);
    v("SelectShipPanel", SelectShipPanel);
}

void ChooseLevelScene::Awake() {
    BaseScene::Awake();
    // Set in Awake, before Start creates the nodes whose clicks look it up.
    Instance = this;
}

void ChooseLevelScene::Start() {
    if (Context::CurrentLand.empty()) {
        OnPressEscape();
        return;
    }
    _land = engine::Resources::Load<LandData>(Context::CurrentLand);
    // The template's name comes from the land, so the land has to load first.
    if (_land) _levelNodePrefab = engine::Resources::Load<LevelButton>(_land->nodeButtonPrefab);
    if (!_land || !_levelNodePrefab) {
        engine::Debug::LogError("ChooseLevelScene: " +
                                (_land ? "no level node template " + engine::Quoted(_land->nodeButtonPrefab)
                                       : "no land " + engine::Quoted(Context::CurrentLand)));
        OnPressEscape();
        return;
    }
    // A track that is already playing is left to run on instead of starting over.
    if (MusicManager* music = MusicManager::Instance(); music != nullptr && !music->IsMusicPlaying())
        music->PlayMusic(mainMenuSoundTrack);

    std::vector<engine::Vector2> points;
    points.reserve(_land->map.size());
    // The line takes the same positions in the same order as the nodes below, so it passes through
    // each of them.
    for (const MapPosition& entry : _land->map) points.push_back(entry.position);
    if (line) line->SetPoints(std::move(points));

    const int unlocked = BrackleDataManager::GetLevelUnlocked(BrackleDataManager::HardValue());
    listButton.clear();
    for (std::size_t i = 0; i < _land->map.size(); ++i) {
        const int index = static_cast<int>(i);
        auto* node = engine::Instantiate(_levelNodePrefab.get(), mapPanel.get());
        if (auto* rect = node->GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition(_land->map[i].position);
        node->SetLevel(_land->map[i].levelName, index);
        node->gameObject()->SetName("Node " + std::to_string(index));
        // A node's index counts within its zone, so it is converted before the comparison.
        // Equality counts too: the level just unlocked is lit.
        if (unlocked >= DataManager::GetLevelRealIndex(GameUtils::currentZone, index)) node->TurnOnBody();
        listButton.emplace_back(node);
    }

    const int count = static_cast<int>(listButton.size());
    if (starText) starText->SetText("0 / " + std::to_string(3 * count));
    // Storing the same difficulty again is harmless; the call is made for the arrows, caption and
    // colours.
    SetMapType(GetLevelType());

    // A land without nodes has no current level to mark.
    if (current) {
        SetShown(current.get(), count > 0);
        if (count > 0) {
            current->SetPosition(listButton[static_cast<std::size_t>(std::clamp(unlocked, 0, count - 1))]
                                     ->transform()
                                     ->position());
            // Started after the marker is placed, because the bounce takes its base height from
            // the marker's current position.
            Bob();
        }
    }

    // A value other than 0 or 1 leaves the ship panel as the scene has it.
    if (DataManager::Cache_ChooseTab == 0) {
        ShowLevel();
    } else if (DataManager::Cache_ChooseTab == 1) {
        ShowSelectShip();
    }
}

void ChooseLevelScene::Bob() {
    // The running tween is stopped first, so a further call from UnlockLevel does not leave two
    // endless tweens moving one marker.
    engine::tween::Kill(current.get());
    // From a height of 40 the marker rises to 55 in half a second, then returns, without end.
    engine::tween::MoveAnchoredY(current.get(), current->anchoredPosition().y + 15.0f, 0.5f)
        .SetLoops(-1, engine::tween::LoopType::Yoyo);
}

ChooseLevelScene::LevelType ChooseLevelScene::GetLevelType() {
    switch (GameUtils::Difficult()) {
        case 1: return LevelType::NORMAL;
        case 2: return LevelType::HARD;
        // 0 and unexpected values both become EASY, which keeps SetMapType's table index in range.
        default: return LevelType::EASY;
    }
}

void ChooseLevelScene::OnClickDownButton() {
    // One step down: 2 becomes 1, and 1 or 0 becomes 0.
    SetMapType(GameUtils::Difficult() == 2 ? LevelType::NORMAL : LevelType::EASY);
}

void ChooseLevelScene::OnClickUpButton() {
    // One step up: 0 becomes 1, and 1 or 2 becomes 2.
    SetMapType(GameUtils::Difficult() != 0 ? LevelType::HARD : LevelType::NORMAL);
}

void ChooseLevelScene::SetMapType(LevelType type) {
    struct Row {
        bool down;
        int downSprite;
        bool up;
        int upSprite;
    };
    // One row per LevelType, in enum order, since the type is the index. EASY hides the down
    // arrow, HARD hides the up arrow, and NORMAL shows both, with sprite 0 for down and 2 for up.
    // A new type needs its own row.
    static constexpr Row kRows[] = {{false, 0, true, 1}, {true, 0, true, 2}, {true, 1, false, 2}};
    const int t = static_cast<int>(type);
    const Row& row = kRows[t];
    GameUtils::SetDifficult(t);
    SetShown(downButton.get(), row.down);
    SetArrow(downButton.get(), arrowSprites, row.downSprite);
    SetShown(upButton.get(), row.up);
    SetArrow(upButton.get(), arrowSprites, row.upSprite);
    if (const engine::SpriteRef* caption = At(textSprites, t); caption != nullptr && diffImage)
        diffImage->SetSprite(caption->get());
    if (const engine::Color* light = At(colors, t); light != nullptr && lightImage) lightImage->SetColor(*light);
    if (const int* hue = At(hues, t); hue != nullptr && levelMat.get()) {
        // Held by value, because the tween's two functions run after this call has returned. The
        // getter supplies the start, so a switch made halfway through a fade goes on from the hue
        // then showing.
        engine::MaterialPtr material = levelMat.get();
        engine::tween::LinkTo(
            engine::tween::To([material] { return material->GetFloat("_HueShift"); },
                                     [material](float h) { material->SetFloat("_HueShift", h); },
                                     static_cast<float>(*hue), 0.5f),
            this);
    }
    // Done after the sprite is set, since the size is taken from the new caption.
    if (diffImage) diffImage->SetNativeSize();
}

void ChooseLevelScene::ShowLevel() {
    // The tab is remembered outside the scene, so the next Start reopens the view last shown.
    DataManager::Cache_ChooseTab = 0;
    if (SelectShipPanel) SelectShipPanel->SetActive(false);
}

void ChooseLevelScene::ShowSelectShip() {
    DataManager::Cache_ChooseTab = 1;
    if (SelectShipPanel) SelectShipPanel->SetActive(true);
}

void ChooseLevelScene::OnPressEscape() {
    // Going back takes two steps while the ship panel is open: the first closes it, the second
    // leaves the map.
    if (SelectShipPanel && SelectShipPanel->activeSelf()) {
        ShowLevel();
    } else {
        ShowPreScene();
    }
}

void ChooseLevelScene::ShowPreScene() { Context::LoadLevelAsyn(GameUtils::SceneName::CHOOSE_SCENE, true, true); }

void ChooseLevelScene::UnlockLevel(int index) {
    // The index counts within this map's nodes. One outside the list, or a node since destroyed,
    // is ignored.
    if (const engine::Ref<LevelButton>* node = At(listButton, index); node != nullptr && *node) (*node)->TurnOnBody();
    if (current) Bob();
}

// ---- Pelluna::LevelButton

namespace Pelluna {

// The base call below is written with a leading ::, because inside this namespace the plain name
// means this class and the call would recurse.
void LevelButton::VisitFields(engine::FieldVisitor& v) {
    ::LevelButton::VisitFields(v);
    v("starImage", starImage);
    v("stars", stars);
}

// The base version is not called, so GameUtils::currentLevel keeps its value.
void LevelButton::OnClickLevelButton() { Context::LoadLevelAsyn("MainGame", true, true); }

void LevelButton::SetStar(int starCount) {
    // A count of 5 uses the picture for 3 and -1 the one for 0. If the list is shorter than that,
    // the picture stays unchanged.
    const engine::SpriteRef* sprite = At(stars, std::clamp(starCount, 0, 3));
    if (sprite != nullptr && starImage) starImage->SetSprite(sprite->get());
}

}  // namespace Pelluna
