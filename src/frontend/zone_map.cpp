/*
 * Builds the zone map, handles presses on its buttons and hands the chosen land to the next scene.
 * ChooseZoneScene::Awake creates one ZoneButton per zone and gives it pictures, lock state and
 * land path; Start then needs those paths to load each land's save and sum the labels. Pointer
 * events arrive at a ZoneButton, which passes them to the scene through the static Instance so
 * that the other buttons can be dimmed and restored. Releasing an unlocked button schedules
 * OnClickLandButton, which stores the choice in GameUtils and Context before it asks for the load.
 */
#include "frontend/zone_map.h"

#include <algorithm>
#include <string>

#include "core/context.h"
#include "core/game_utils.h"
#include "core/music_manager.h"
#include "data/account_store.h"
#include "data/save_game.h"
#include "engine/base/base.h"
#include "engine/tween/tween.h"

namespace {

// Serves two purposes: the resting colour of a locked zone, and the dimming of the other zones
// while one is held.
const engine::Color kLockedGrey(0.5f, 0.5f, 0.5f, 1.0f);

}  // namespace

// ---- ZoneButton

void ZoneButton::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("zoneID", zoneID);
    v("isUnlocked", isUnlocked);
    v("landPath", landPath);
    v("fx", fx);
    v("ani", ani);
    v("UI_i_main", UI_i_main);
    v("UI_i_ship", UI_i_ship);
    v("UI_inButtonSprite", UI_inButtonSprite);
}

void ZoneButton::Start() { _button = GetComponent<engine::Button>(); }

void ZoneButton::FillData(int zone, engine::SpritePtr main, engine::SpritePtr ship, bool unlocked) {
    if (UI_i_main) UI_i_main->SetSprite(std::move(main));
    if (UI_i_ship) UI_i_ship->SetSprite(std::move(ship));
    // isUnlocked has to be stored before resetDefaultColor runs, because the tint is chosen from
    // the field and not from the parameter.
    zoneID = zone;
    isUnlocked = unlocked;
    if (fx) fx->SetEnabled(unlocked);
    resetDefaultColor();
}

void ZoneButton::resetDefaultColor() { SetColor(isUnlocked ? engine::Color::white() : kLockedGrey); }

void ZoneButton::SetColor(engine::Color color) {
    for (const engine::Ref<engine::Image>& image : UI_inButtonSprite)
        if (image) image->SetColor(color);
}

void ZoneButton::OnPointerDown(engine::PointerEventData&) {
    // Without a live scene in Instance the press is ignored.
    if (ChooseZoneScene* scene = ChooseZoneScene::Instance.get()) scene->OnZoneButtonClick(this);
}

void ZoneButton::OnPointerUp(engine::PointerEventData&) {
    if (ChooseZoneScene* scene = ChooseZoneScene::Instance.get()) scene->OnZoneButtonUpClick(this);
    // Invoke finds the method by the name registered in DeclareMethods, so renaming it means
    // changing both strings. A locked zone still goes through press and release, but nothing is
    // scheduled for it.
    if (isUnlocked) Invoke("OnClickLandButton", 0.2f);
}

void ZoneButton::OnClickLandButton() {
    // Both values are written before the load is requested, so the choice is in place whenever the
    // next scene starts to read it.
    GameUtils::currentZone = zoneID;
    Context::CurrentLand = landPath;
    Context::LoadLevelAsyn(GameUtils::SceneName::CHOOSE_SCENE, true, true);
}

// ---- ChooseZoneScene

void ChooseZoneScene::VisitFields(engine::FieldVisitor& v) {
    // zoneButtonList, _star and _score are not visited: Awake and Start work them out at run time.
    BaseScene::VisitFields(v);
    v("zoneListParent", zoneListParent);
    v("starText", starText);
    v("scoreText", scoreText);
    v("mainMenuSoundTrack", mainMenuSoundTrack);
    v("prefab_button", prefab_button);
    v("landDatas", landDatas);
    v("sprites_mainZone", sprites_mainZone);
    v("sprites_shipZone", sprites_shipZone);
}

void ChooseZoneScene::Awake() {
    BaseScene::Awake();
    DataManager::preSceneName = std::string(GameUtils::SceneName::CHOOSE_SCENE);
    // Set before the buttons are created, since they reach the scene through this reference.
    Instance = this;
    zoneButtonList.clear();
    // The three lists describe the zones together; a zone missing from one of them has no
    // picture or no land, so only the zones all three describe are shown.
    const std::size_t zones = std::min({sprites_mainZone.size(), sprites_shipZone.size(), landDatas.size()});
    // True when at least one list is longer than the shortest. With 5 main pictures, 5 ship
    // pictures and 4 lands, 4 zones are shown and the warning is logged.
    if (zones != sprites_mainZone.size() || zones != sprites_shipZone.size() || zones != landDatas.size()) {
        engine::Debug::LogWarning("ChooseZoneScene: " + std::to_string(sprites_mainZone.size()) + " main pictures, " +
                                  std::to_string(sprites_shipZone.size()) + " ship pictures and " +
                                  std::to_string(landDatas.size()) + " lands; showing " + std::to_string(zones) +
                                  " zones");
    }
    // Leaves zoneButtonList empty, so Start then shows 0 in both labels.
    if (!prefab_button || !zoneListParent) return;
    for (std::size_t i = 0; i < zones; ++i) {
        auto* button = engine::Instantiate(prefab_button.get(), zoneListParent.get());
        // The zone number counts from 1 but the lock test uses the index from 0. With zoneUnlocked
        // at 0, index 0 is open and carries zoneID 1, while index 1 (zoneID 2) is locked.
        button->FillData(static_cast<int>(i) + 1, sprites_mainZone[i].get(), sprites_shipZone[i].get(),
                         static_cast<int>(i) <= zoneUnlocked);
        button->gameObject()->SetName("Zone" + std::to_string(i));
        // FillData does not take the path, so it is set here; SumLandSaves later loads the save by
        // it.
        button->landPath = landDatas[i];
        zoneButtonList.emplace_back(button);
    }
    engine::Transform* list = zoneListParent.get();
    // The resting x is read before the list is moved to -1000, because the tween needs it as its
    // goal. OutBack runs slightly past that goal and settles back.
    const float x = list->localPosition().x;
    list->SetLocalPosition({-1000.0f, list->localPosition().y, list->localPosition().z});
    engine::tween::MoveLocalX(list, x, 1.0f).SetEase(engine::tween::Ease::OutBack);
}

void ChooseZoneScene::Start() {
    DataManager::Cache_ChooseTab = 0;
    if (MusicManager* music = MusicManager::Instance()) music->PlayMusic(mainMenuSoundTrack);
    // Has to come before the labels are written, as they show the totals once and are not
    // refreshed afterwards.
    SumLandSaves();
    if (starText) starText->SetText(std::to_string(_star));
    if (scoreText) scoreText->SetText(std::to_string(_score));
}

// Adds to the running totals without clearing them, so a second call on the same scene would count
// every save twice.
void ChooseZoneScene::SumLandSaves() {
    for (const engine::Ref<ZoneButton>& button : zoneButtonList) {
        if (!button) continue;
        const std::unique_ptr<LevelSaveGame> save = GameUtils::Load(button->LandPath());
        save->StarDictionary.ForEachEntry([this](const std::string&, std::int32_t stars) { _star += stars; });
        save->ScoreDictionary.ForEachEntry([this](const std::string&, std::int32_t score) { _score += score; });
    }
}

// The held button keeps its own colour, which for a locked zone is already grey. The others turn
// grey even when they are unlocked.
void ChooseZoneScene::OnZoneButtonClick(ZoneButton* button) {
    for (const engine::Ref<ZoneButton>& zone : zoneButtonList) {
        if (!zone) continue;
        if (zone.get() == button) {
            if (zone->ani) zone->ani->SetInteger("state", 1);
        } else {
            zone->SetColor(kLockedGrey);
        }
    }
}

void ChooseZoneScene::OnZoneButtonUpClick(ZoneButton* button) {
    for (const engine::Ref<ZoneButton>& zone : zoneButtonList) {
        if (!zone) continue;
        if (zone.get() == button) {
            if (zone->ani) zone->ani->SetInteger("state", 0);
        } else {
            // No earlier colour is remembered; it is worked out again from isUnlocked, which
            // undoes the dimming done on pointer down.
            zone->resetDefaultColor();
        }
    }
}

void ChooseZoneScene::OnClickBackButton() {
    Context::LoadLevelAsyn(GameUtils::SceneName::HOME_SCENE, true, true);
}

void ChooseZoneScene::OnClickShopEvent() {
    Context::LoadLevelAsyn(GameUtils::SceneName::SHOP_SCENE, true, true);
}

// Shows the list and slides it in from x = -200 to where it stood at the call. The log line needs
// a valid first button, but the slide works without one.
void ChooseZoneScene::MoveIn() {
    if (!zoneButtonList.empty() && zoneButtonList.front()) {
        if (auto* rect = zoneButtonList.front()->GetComponent<engine::RectTransform>())
            engine::Debug::Log(std::to_string(rect->anchoredPosition().x));
    }
    if (!zoneListParent) return;
    engine::Transform* list = zoneListParent.get();
    list->gameObject()->SetActive(true);
    const float x = list->localPosition().x;
    list->SetLocalPosition({-200.0f, list->localPosition().y, list->localPosition().z});
    engine::tween::MoveLocalX(list, x, 1.0f);
}

// ---- Glimra_Shiny_Reflect2

engine::TexturePtr Glimra_Shiny_Reflect2::MainTexture() const { return engine::Textures::Load("_Glimra_Gradient2"); }
