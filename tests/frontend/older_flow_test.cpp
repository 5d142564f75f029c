// The older screens through their shipped scenes: the main menu's level row and quit question,
// the zone map's open and locked zones and its totals over the land saves on disk, and the
// older level map's lit nodes, marker, difficulty switch and ship-selection panel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/context.h"
#include "core/dialog_boxes.h"
#include "core/game_utils.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "data/save_game.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "frontend/main_menu_scene.h"
#include "frontend/older_level_map.h"
#include "frontend/zone_map.h"
#include "frontend_fixture.h"

namespace {

// Gives each test its own data folder, so the land saves are real files that a test can write,
// damage and look for.
class OlderFlowTest : public frontend_testing::FrontendFixture {
protected:
    void SetUp() override {
        FrontendFixture::SetUp();
        // The process id keeps test processes running side by side out of each other's files.
        // Whatever an earlier run with the same id left is removed before the folder becomes the
        // data root.
        folder = std::filesystem::path(::testing::TempDir()) / ("older_flow_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        engine::DataFolder::SetRoot(folder);
    }
    // The folder goes last, so it still exists while the fixture shuts down.
    void TearDown() override {
        FrontendFixture::TearDown();
        std::filesystem::remove_all(folder);
    }

    // Writes a land's save through the game's own Save, so the screens read the format they would
    // meet in play. Each entry is a level name, its stars and its score. A failed assertion leaves
    // this helper only, not the calling test.
    static void SaveLand(std::string_view land, std::initializer_list<std::tuple<const char*, int, int>> levels) {
        LevelSaveGame save;
        for (const auto& [name, stars, score] : levels) {
            save.StarDictionary.Set(name, stars);
            save.ScoreDictionary.Set(name, score);
        }
        ASSERT_TRUE(GameUtils::Save(save, land));
    }
    // Counts load requests by their exact log line. The scene itself need not change, so a test
    // can ask for several scenes in a row and still look at the first.
    std::size_t Loads(std::string_view scene) const { return LoggedExactly("LoadLevelAsyn " + std::string(scene)); }

    std::filesystem::path folder;
};

// ---- main menu

TEST_F(OlderFlowTest, MainMenuNumbersItsLevelRowAndAsksBeforeLeaving) {
    // Starts at 1 so that the menu's reset to 0 can be seen.
    DataManager::Cache_ChooseTab = 1;
    ASSERT_NE(LoadScene("MainMenu"), nullptr);
    Step();
    auto* menu = engine::FindObjectOfType<MainMenuScene>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(DataManager::Cache_ChooseTab, 0);
    auto* row = engine::GameObject::Find("LevelRow");
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->transform()->childCount(), 6);
    // The stored index counts from zero and the caption from one: the third button has index 2 and
    // reads "Level 3", and clicking it below sets currentLevel to 2.
    for (int i = 0; i < 6; ++i) {
        auto* button = row->transform()->GetChild(i)->GetComponent<ChooseButton>();
        EXPECT_EQ(button->LeveLindex, i);
        EXPECT_EQ(row->transform()->GetChild(i)->GetChild(0)->GetComponent<engine::Text>()->text(),
                  "Level " + std::to_string(i + 1));
    }
    row->transform()->GetChild(2)->GetComponent<ChooseButton>()->OnClick();
    EXPECT_EQ(GameUtils::currentLevel, 2);
    EXPECT_EQ(Loads("Level"), 1u);

    menu->OnClickPlayButton();
    // An exact match, so the line "LoadLevelAsyn Choose" counted next does not count here.
    EXPECT_EQ(LoggedExactly("Choose"), 1u);
    EXPECT_EQ(Loads("Choose"), 1u);
}

TEST_F(OlderFlowTest, MainMenuBackKeyAsksToLeaveAndCancelStays) {
    ASSERT_NE(LoadScene("MainMenu"), nullptr);
    Step();
    Back();
    ConfirmBox* box = engine::FindObjectOfType<ConfirmBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->MessageText(), "Do you want to leave?");
    EXPECT_EQ(box->YesText(), "OK");
    EXPECT_EQ(box->NoText(), "Cancel");
    box->OnClickNoButton();
    EXPECT_FALSE(engine::Application::isQuitRequested());
    // After a cancel the key has to ask again, with a box that can still lead to quitting.
    Back();
    engine::FindObjectOfType<ConfirmBox>()->OnClickYesButton();
    EXPECT_TRUE(engine::Application::isQuitRequested());
}

// ---- zone map

std::vector<ZoneButton*> Zones() {
    // Raw pointers in list order, valid only while the loaded scene keeps its buttons.
    std::vector<ZoneButton*> zones;
    for (const auto& zone : ChooseZoneScene::Instance->zoneButtonList) zones.push_back(zone.get());
    return zones;
}

// The first sprite stands for the whole zone; that all sprites of a zone share one colour at the
// start is checked separately in the test below.
engine::Color ZoneColour(const ZoneButton* zone) { return zone->UI_inButtonSprite.front()->color(); }

// Means two things on this screen: a zone that is locked, and a zone dimmed while another one is
// pressed.
const engine::Color kGrey(0.5f, 0.5f, 0.5f, 1.0f);

TEST_F(OlderFlowTest, OnlyTheFirstZoneIsOpenAndOnlyItsReleaseOpensTheMap) {
    ASSERT_NE(LoadScene("ChooseZone"), nullptr);
    Step();
    const std::vector<ZoneButton*> zones = Zones();
    ASSERT_EQ(zones.size(), 3u);
    for (std::size_t i = 0; i < zones.size(); ++i) {
        SCOPED_TRACE(i);
        // Zone ids and land paths count from one, but object names count from zero: the first zone
        // is id 1, "Zone0" and Land1.
        EXPECT_EQ(zones[i]->zoneID, int(i) + 1);
        EXPECT_EQ(zones[i]->gameObject()->name(), "Zone" + std::to_string(i));
        EXPECT_EQ(zones[i]->LandPath(), "Data/Lands/Land" + std::to_string(i + 1));
        EXPECT_EQ(zones[i]->isUnlocked, i == 0);
        EXPECT_EQ(zones[i]->fx->enabled(), i == 0) << "shine";
        for (const auto& image : zones[i]->UI_inButtonSprite)
            EXPECT_EQ(image->color(), i == 0 ? engine::Color::white() : kGrey);
    }

    engine::PointerEventData pointer;
    // A locked zone: the others grey while pressed, their colours back on release, no load.
    zones[1]->OnPointerDown(pointer);
    // The animator state is 1 while a zone is held down and 0 again after the release.
    EXPECT_EQ(zones[1]->ani->GetInteger("state"), 1);
    EXPECT_EQ(ZoneColour(zones[0]), kGrey);
    zones[1]->OnPointerUp(pointer);
    EXPECT_EQ(zones[1]->ani->GetInteger("state"), 0);
    EXPECT_EQ(ZoneColour(zones[0]), engine::Color::white());
    // Release gives each zone its own colour back, not white for all: the third is locked and so
    // stays grey.
    EXPECT_EQ(ZoneColour(zones[2]), kGrey);
    // Half a second, well beyond the delay with which an open zone loads, so a late load would be
    // noticed.
    Step(30);
    EXPECT_EQ(Loads("Choose"), 0u);

    // The open zone: "Choose" 0.2 s after the release, with its zone and land.
    zones[0]->OnPointerDown(pointer);
    EXPECT_EQ(ZoneColour(zones[1]), kGrey);
    zones[0]->OnPointerUp(pointer);
    // Brackets the delay of 0.2 s, which is 12 frames at 60 a second: after 10 frames nothing has
    // loaded, after 14 the request is there.
    Step(10);
    EXPECT_EQ(Loads("Choose"), 0u);
    Step(4);
    EXPECT_EQ(Loads("Choose"), 1u);
    EXPECT_EQ(GameUtils::currentZone, 1);
    EXPECT_EQ(Context::CurrentLand, "Data/Lands/Land1");
}

TEST_F(OlderFlowTest, TotalsSumEveryLandSaveAndReplaceWhatCannotBeRead) {
    // The only readable save: 3 + 2 = 5 stars and 1200 + 800 = 2000 points. Land1 has no file and
    // Land3 holds garbage, and neither may add anything or stop the sum.
    SaveLand("Data/Lands/Land2", {{"2-1", 3, 1200}, {"2-3", 2, 800}});
    std::ofstream(folder / "Land3.sav") << "not a save at all";
    DataManager::Cache_ChooseTab = 1;
    ASSERT_NE(LoadScene("ChooseZone"), nullptr);
    Step();
    auto* scene = ChooseZoneScene::Instance.get();
    EXPECT_EQ(scene->starText->text(), "5");
    EXPECT_EQ(scene->scoreText->text(), "2000");
    EXPECT_EQ(DataManager::Cache_ChooseTab, 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "Land1.sav")) << "an empty save for the unsaved land";
    EXPECT_TRUE(std::filesystem::exists(folder / "Land3.sav.corrupt"));
    // The damaged file was set aside under another name, and a readable empty save took its place,
    // so the next load starts clean.
    const std::unique_ptr<LevelSaveGame> fresh = GameUtils::Load("Land3");
    EXPECT_EQ(fresh->StarDictionary.Count(), 0);

    scene->OnPressEscape();
    EXPECT_EQ(Loads("MainHome"), 1u);
    scene->OnClickShopEvent();
    EXPECT_EQ(Loads("Shop"), 1u);
}

TEST_F(OlderFlowTest, TotalsDoNotWrapAtTheIntLimit) {
    // Each score fits an int, whose limit is 2147483647, but this land alone sums to 4000000000
    // and all three scores to 6000000000. Both the sum within a land and the sum over lands need a
    // wider type.
    SaveLand("Data/Lands/Land1", {{"1-1", 3, 2000000000}, {"1-2", 3, 2000000000}});
    SaveLand("Data/Lands/Land2", {{"2-1", 3, 2000000000}});
    ASSERT_NE(LoadScene("ChooseZone"), nullptr);
    Step();
    EXPECT_EQ(ChooseZoneScene::Instance->scoreText->text(), "6000000000");
    EXPECT_EQ(ChooseZoneScene::Instance->starText->text(), "9");
}

TEST_F(OlderFlowTest, ZoneListsOfUnequalLengthShowTheZonesAllOfThemDescribe) {
    engine::GameObject* go = MakeObject("Zones");
    // Inactive while its lists are filled, because the zones are built on activation.
    go->SetActive(false);
    auto* scene = go->AddComponent<ChooseZoneScene>();
    scene->zoneListParent = MakeWith<engine::RectTransform>("List");
    scene->prefab_button = LoadTemplate("Pindle/Prefabs/Lands/ZoneButton")->GetComponent<ZoneButton>();
    scene->landDatas = {"Data/Lands/Land1", "Data/Lands/Land2"};
    // Three sprites of each kind against two lands. The shortest list sets the number of zones, so
    // the third sprite pair goes unused, with one warning.
    for (const char* path : {"Art/OldFlow/Zone1", "Art/OldFlow/Zone2", "Art/OldFlow/Zone3"}) {
        scene->sprites_mainZone.emplace_back().SetPath(path);
        scene->sprites_shipZone.emplace_back().SetPath("Art/Ships/Falcon");
    }
    go->SetActive(true);
    EXPECT_EQ(scene->zoneButtonList.size(), 2u);
    EXPECT_EQ(Lines(engine::LogLevel::Warning, "showing 2 zones").size(), 1u);
}

// ---- older level map

// The map of `land` in `zone` with the normal unlocked value (or the elite one).
class OlderMapTest : public OlderFlowTest {
protected:
    ::ChooseLevelScene* Open(const std::string& land, int zone) {
        // Land and zone are set before the load, because the scene builds its nodes from them as
        // it starts.
        Context::CurrentLand = land;
        GameUtils::currentZone = zone;
        EXPECT_NE(LoadScene("ChooseLevel"), nullptr);
        Step();
        return ::ChooseLevelScene::Instance.get();
    }
    // Returns the indices within the land of the nodes that can be clicked. On the way it checks
    // that a lit node has no special material on its body.
    static std::set<int> Lit(const ::ChooseLevelScene* map) {
        std::set<int> lit;
        for (const auto& node : map->listButton)
            if (node->button->interactable()) {
                EXPECT_EQ(node->body->material(), nullptr);
                lit.insert(node->_levelIndex);
            }
        return lit;
    }
    // The node the marker stands on: the nearest, within its bob of 15 units straight above.
    static int MarkerNode(const ::ChooseLevelScene* map) {
        for (const auto& node : map->listButton) {
            // Positions are in world space while the bob is given in the marker's own units, so
            // the 15 is scaled by the marker's lossy scale. The small margins absorb float error.
            const engine::Vector3 d = map->current->position() - node->transform()->position();
            if (std::abs(d.x) < 1e-3f && d.y > -1e-3f && d.y <= 15.0f * map->current->lossyScale().y + 1e-3f)
                return node->_levelIndex;
        }
        // No node lies under the marker. Since no index is negative, this can never match an
        // expected one.
        return -1;
    }
};

TEST_F(OlderMapTest, NodesLightByTheWholeGameIndexAndTheMarkerSitsOnTheUnlockedValue) {
    struct Case {
        const char* land;
        int zone;
        // The two stored unlocked values, and the switch between them: 1 selects the elite rule.
        int normal, elite, hardValue;
        std::set<int> lit;
        int marker;
    };
    // A node's whole-game index is 5 for each zone before its own plus its place in the land. In
    // zone 2 with 6 unlocked, nodes 0 and 1 are 5 and 6 and light up; node 2 would be 7. The
    // marker takes the unlocked value itself as the node number, stopping at the last node: 6 in
    // Land2, but 4 in a land of five. In the elite rows, min(3, 10 - 1) is 3 and min(7, 2 - 1) is
    // 1.
    const Case cases[] = {
        {"Data/Lands/Land2", 2, 6, 0, 0, {0, 1}, 6},
        {"Test/Lands/Land5Nodes", 2, 6, 0, 0, {0, 1}, 4},
        {"Data/Lands/Land1", 1, 0, 0, 0, {0}, 0},
        {"Data/Lands/Land3", 3, 40, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 9},
        // Elite: the smaller of its own value and the normal one minus one.
        {"Data/Lands/Land1", 1, 10, 3, 1, {0, 1, 2, 3}, 3},
        {"Data/Lands/Land1", 1, 2, 7, 1, {0, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.land) + " zone " + std::to_string(c.zone));
        // Written before the map opens, since the nodes are lit from these values while the scene
        // loads.
        engine::Prefs::SetInt("LEVEL_UNLOCKED", c.normal);
        engine::Prefs::SetInt("LEVEL_UNLOCKED_HARD", c.elite);
        BrackleDataManager::SetHardValue(c.hardValue);
        const ::ChooseLevelScene* map = Open(c.land, c.zone);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(Lit(map), c.lit);
        EXPECT_EQ(MarkerNode(map), c.marker);
        EXPECT_TRUE(map->current->gameObject()->activeSelf());
        // The path line has one point for each node.
        EXPECT_EQ(map->line->Points().size(), map->listButton.size());
        EXPECT_EQ(map->listButton.front()->gameObject()->name(), "Node 0");
    }
}

TEST_F(OlderMapTest, StarLabelMarkerBobAndALandWithoutNodes) {
    ::ChooseLevelScene* map = Open("Test/Lands/Land5Nodes", 1);
    // Three stars for each of the five nodes make the 15.
    EXPECT_EQ(map->starText->text(), "0 / 15");
    // Up 15 and back down every second, without end.
    for (int second = 0; second < 2; ++second) {
        // Start values beyond any real position, so the first frame replaces both. Each second is
        // measured on its own, so a bob that stopped after one round would fail in the second.
        float low = 1e9f, high = -1e9f;
        for (int frame = 0; frame < 60; ++frame) {
            Step();
            low = std::min(low, map->current->anchoredPosition().y);
            high = std::max(high, map->current->anchoredPosition().y);
        }
        // 15 units up in half a second average 0.5 units a frame, so sampling once a frame can
        // miss the turning point by about that much; hence the margin of 0.6.
        EXPECT_NEAR(high - low, 15.0f, 0.6f);
    }

    map = Open("Test/Lands/Land0Nodes", 1);
    // An empty land is a valid one: it gives an empty total and hides the marker, and it logs no
    // error.
    EXPECT_EQ(map->starText->text(), "0 / 0");
    EXPECT_FALSE(map->current->gameObject()->activeSelf()) << "no node, no marker";
    EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(OlderMapTest, EachArrowFromEachTypeSetsTheViewByTheTable) {
    struct Case {
        int from;
        bool up;
        int to;
    };
    // The type moves by one and stops at both ends: down from 0 stays 0, up from 2 stays 2. Those
    // two rows call the handler of an arrow that is hidden, so the handlers must hold the limits
    // themselves.
    const Case cases[] = {{0, false, 0}, {0, true, 1}, {1, false, 0}, {1, true, 2}, {2, false, 1}, {2, true, 2}};
    // Shown arrows and the sprites of down, up and caption per type.
    const bool downShown[] = {false, true, true}, upShown[] = {true, true, false};
    // A visible arrow carries the sprite numbered like the type it leads to: from type 1, down
    // shows sprite 0 and up shows sprite 2. At the ends the hidden arrow keeps the sprite of the
    // end itself.
    const int downSprite[] = {0, 0, 1}, upSprite[] = {1, 2, 2};
    ::ChooseLevelScene* map = Open("Data/Lands/Land1", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.up ? " up" : " down"));
        // Puts the map in the starting type first, so a row does not depend on where the one
        // before it ended.
        map->SetMapType(static_cast<::ChooseLevelScene::LevelType>(c.from));
        c.up ? map->OnClickUpButton() : map->OnClickDownButton();
        // Just over half a second, long enough for the hue to finish turning; the hue check below
        // wants the final value.
        Step(31);
        EXPECT_EQ(GameUtils::Difficult(), c.to);
        // The choice is also stored in the prefs, not only held in memory.
        EXPECT_EQ(engine::Prefs::GetInt("Current_Difficult"), c.to);
        EXPECT_EQ(map->downButton->gameObject()->activeSelf(), downShown[c.to]);
        EXPECT_EQ(map->upButton->gameObject()->activeSelf(), upShown[c.to]);
        EXPECT_EQ(map->downButton->GetComponent<engine::Image>()->sprite(), map->arrowSprites[downSprite[c.to]].get());
        EXPECT_EQ(map->upButton->GetComponent<engine::Image>()->sprite(), map->arrowSprites[upSprite[c.to]].get());
        EXPECT_EQ(map->diffImage->sprite(), map->textSprites[c.to].get());
        EXPECT_EQ(map->lightImage->color(), map->colors[c.to]);
        EXPECT_FLOAT_EQ(map->levelMat.get()->GetFloat("_HueShift"), float(map->hues[c.to]));
    }
}

TEST_F(OlderMapTest, TheHueTurnsFromWhereTheLastVisitLeftIt) {
    GameUtils::SetDifficult(2);
    ::ChooseLevelScene* map = Open("Data/Lands/Land1", 1);
    Step(31);
    // Held across the second scene load. Both visits turn this same material, which is how the
    // second one can begin at the hue the first one left.
    const engine::MaterialPtr material = map->levelMat.get();
    EXPECT_FLOAT_EQ(material->GetFloat("_HueShift"), 300.0f);
    GameUtils::SetDifficult(0);
    Open("Data/Lands/Land1", 1);
    // With the frame that Open runs, this is 15 frames, about half of the turn from 300 to 0. The
    // wide bounds leave the curve free, but a jump straight to 0, or a turn that has not started,
    // falls outside them.
    Step(14);
    const float midway = material->GetFloat("_HueShift");
    EXPECT_GT(midway, 50.0f);
    EXPECT_LT(midway, 250.0f);
    Step(17);
    EXPECT_FLOAT_EQ(material->GetFloat("_HueShift"), 0.0f);
}

TEST_F(OlderMapTest, ANodeOpensTheShipPanelAndBackClosesItBeforeLeaving) {
    // In zone 2 the second node has whole-game index 5 + 1 = 6, so this value makes it the last
    // one lit. The click then stores that index, not the node's place in the land.
    engine::Prefs::SetInt("LEVEL_UNLOCKED", 6);
    ::ChooseLevelScene* map = Open("Data/Lands/Land2", 2);
    EXPECT_FALSE(map->SelectShipPanel->activeSelf());
    map->listButton[1]->button->onClick.Invoke();
    EXPECT_EQ(GameUtils::currentLevel, 6);
    EXPECT_TRUE(map->SelectShipPanel->activeSelf());
    // The cached tab remembers that the ship panel is open. Closing the panel clears it, and a
    // value of 1 found on opening the scene shows the panel again.
    EXPECT_EQ(DataManager::Cache_ChooseTab, 1);
    Back();
    EXPECT_FALSE(map->SelectShipPanel->activeSelf());
    EXPECT_EQ(DataManager::Cache_ChooseTab, 0);
    // The first press is used up by closing the panel; only the second one leaves the map.
    EXPECT_EQ(Loads("Choose"), 0u);
    Back();
    EXPECT_EQ(Loads("Choose"), 1u);

    DataManager::Cache_ChooseTab = 1;
    map = Open("Data/Lands/Land2", 2);
    EXPECT_TRUE(map->SelectShipPanel->activeSelf()) << "coming back reopens the panel";
}

TEST_F(OlderMapTest, WithoutALandOrItsNodeTemplateTheMapGoesBack) {
    const struct {
        const char* land;
        // An empty land is an ordinary way to arrive here and goes back silently, while a land or
        // node template that cannot be found is reported once.
        std::size_t errors;
    } cases[] = {{"", 0}, {"Data/Lands/NoSuchLand", 1}, {"Test/Lands/LandWithoutNodeTemplate", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.land);
        // Loads and errors are counted from the log, so it is emptied for each case to keep the
        // counts at one.
        engine::Console::ClearLines();
        Open(c.land, 1);
        EXPECT_EQ(Loads("Choose"), 1u);
        EXPECT_EQ(ErrorCount("ChooseLevelScene"), c.errors);
    }
}

}  // namespace
