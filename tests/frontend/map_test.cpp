// The level map: the scene's level starts and back steps, the panel's layout over both modes,
// the elite notice, the automatic reopening and the rate prompt, and the nodes' looks, labels,
// clicks and avatar cache.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "core/config.h"
#include "core/core_settings.h"
#include "core/dialog_boxes.h"
#include "core/messages.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "engine/base/base.h"
#include "engine/platform/platform.h"
#include "engine/render/render.h"
#include "frontend/choose_level_scene.h"
#include "frontend/map_gifts.h"
#include "frontend/meta_panels.h"
#include "frontend/try_ship_panel.h"
#include "frontend/warp.h"
#include "frontend_fixture.h"
#include "store/inapp_panel.h"
#include "engine/net/loopback_server.h"

namespace {

// Three groups of six, with a boss at the end of each: nodes 5, 11 and 17.
constexpr int kNodes = 18;
// The highest node, 17, sits at 120 + 150 · 17 = 2670 and so stays inside the content. The panel's
// jump scrolls to 2900 + 320 - NodeY, which for node 7 at 1170 gives 2050.
constexpr float kContentHeight = 2900.0f;
// Node i sits at this height in the content (anchored at its bottom).
float NodeY(int i) { return 120.0f + 150.0f * static_cast<float>(i); }

// The shop panel, remembering the tab it was last asked to open.
class RecordingShop : public InappPanel {
public:
    InappTab asked = InappTab::NONE;
    // Notes the tab and then passes it on, so the real panel still does its own work with it.
    void SetTabToOpen(InappTab tab) override {
        asked = tab;
        InappPanel::SetTabToOpen(tab);
    }
};

// Builds a level panel by hand, so a test controls its nodes and sizes. The panel reads the
// progress when it starts, so the order is SetProgress, MakePanel, then Step.
class MapTest : public frontend_testing::FrontendFixture {
protected:
    static engine::SpriteRef Art(const std::string& path) {
        engine::SpriteRef ref;
        ref.SetPath(path);
        return ref;
    }
    // A level panel with 18 nodes on a 2900-unit content; Start runs with the next Step.
    LevelPanel* MakePanel(engine::GameObject* parent = nullptr) {
        engine::GameObject* go = MakeObject("LevelPanel", parent);
        go->AddComponent<engine::RectTransform>();
        panel = go->AddComponent<LevelPanel>();
        auto* content = MakeObject("Content", go)->AddComponent<engine::RectTransform>();
        content->SetSizeDelta({540, kContentHeight});
        panel->scrollContent = content;
        panel->lineAvailable = MakeWith<engine::UIPolyline>("Reached", content->gameObject());
        panel->lineUnavailable = MakeWith<engine::UIPolyline>("Rest", content->gameObject());
        panel->selectObject = MakeObject("Marker", content->gameObject())->AddComponent<engine::RectTransform>();
        // Index 0 holds the normal mode's look and index 1 the elite mode's. The sprite names end
        // in the same digit, which the layout test uses to rebuild the expected path.
        for (int mode = 0; mode < 2; ++mode) {
            const std::string m = std::to_string(mode);
            panel->UnlockedSprite.push_back(Art("Art/Frontend/NodeUnlocked" + m));
            panel->LockSprite.push_back(Art("Art/Frontend/NodeLocked" + m));
            panel->CurrentSprite.push_back(Art("Art/Frontend/NodeCurrent" + m));
            panel->UnlockedBossSprite.push_back(Art("Art/Frontend/NodeBoss" + m));
            panel->bossIconSprite.push_back(Art("Art/Frontend/BossIcon" + m));
            panel->CurrentSelectEffect.push_back(Art("Art/Frontend/Glow" + m));
            auto* tab = MakeObject("Mode" + m, go)->AddComponent<engine::RectTransform>();
            tab->SetSizeDelta({150, 64});
            // The starting x of 40 is neither of the two positions the panel gives its buttons, 0
            // and 32, so a check of x shows that the layout ran.
            tab->SetAnchoredPosition({40, 100.0f * static_cast<float>(mode)});
            panel->UI_button_modes.emplace_back(tab);
        }
        for (int i = 0; i < kNodes; ++i) {
            engine::GameObject* node = MakeObject("Node" + std::to_string(i), content->gameObject());
            auto* rect = node->AddComponent<engine::RectTransform>();
            rect->SetAnchorMin({0.5f, 0.0f});
            rect->SetAnchorMax({0.5f, 0.0f});
            rect->SetAnchoredPosition({i % 2 == 0 ? -100.0f : 100.0f, NodeY(i)});
            Warp* warp = node->AddComponent<Warp>();
            warp->mainImage = node->AddComponent<engine::Image>();
            warp->warpButton = node->AddComponent<engine::Button>();
            warp->currentImage = MakeWith<engine::Image>("Glow", node);
            warp->lockIcon = MakeWith<engine::Image>("Lock", node);
            warp->levelText = MakeWith<engine::Text>("Label", node);
            // The avatar gets a parent object of its own, because the tests look at the frame to
            // see whether a node shows an avatar.
            engine::GameObject* frame = MakeObject("AvatarFrame", node);
            warp->avatarImage = MakeWith<engine::RawImage>("Avatar", frame);
            panel->warpList.emplace_back(warp);
        }
        return panel;
    }
    // Takes the progress of the normal mode (0) and of the elite mode (1) separately, then selects
    // the mode under test.
    static void SetProgress(int mode, int normal, int elite) {
        engine::Prefs::SetInt("HARD_VALUE_KEY", mode);
        BrackleDataManager::SetLevelUnlocked(normal, 0);
        BrackleDataManager::SetLevelUnlocked(elite, 1);
        BrackleDataManager::SetHardValue(mode);
    }
    Warp* Node(int i) const { return panel->warpList[i].get(); }

    LevelPanel* panel = nullptr;
};

// ---- nodes and layout

TEST_F(MapTest, NodesAndLinesFollowTheModesProgress) {
    // Two cases go past a limit: normal progress 40 meets at the last node, 17, and elite progress
    // 9 over a normal progress of 4 meets at node 3.
    const struct {
        int mode, normal, elite;
        int current;  // the node the lines meet at
    } cases[] = {{0, 0, 0, 0}, {0, 7, 0, 7}, {1, 16, 3, 3}, {1, 4, 9, 3}, {0, 40, 0, kNodes - 1},
                 {1, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.normal << " " << c.elite);
        engine::Prefs::DeleteAll();
        SetProgress(c.mode, c.normal, c.elite);
        MakePanel();
        Step();
        // Locks and glow are compared with the progress read back from the store, the lines with
        // the node given in the case.
        const int u = BrackleDataManager::GetLevelUnlocked(c.mode);
        for (int i = 0; i < kNodes; ++i) {
            Warp* node = Node(i);
            const bool locked = i > u;
            EXPECT_EQ(node->warpState, locked ? Warp::WarpState::Lock : Warp::WarpState::Unlocked) << i;
            // A locked elite node stays clickable, since its click is answered with a log line; a
            // locked normal one does not respond.
            EXPECT_EQ(node->warpButton->interactable(), !locked || c.mode == 1) << i;
            EXPECT_EQ(node->currentImage->gameObject()->activeSelf(), i == u) << i;
            const bool boss = (i + 1) % 6 == 0;
            // Bosses keep this icon's object on even after they are reached.
            EXPECT_EQ(node->lockIcon->gameObject()->activeSelf(), locked || boss) << i;
            const std::string m = std::to_string(c.mode);
            // Locked comes before current and current before boss, so node 5 as the current node
            // shows NodeCurrent and turns to NodeBoss only when the progress moves on.
            const char* look = locked ? "NodeLocked" : i == u ? "NodeCurrent" : boss ? "NodeBoss" : "NodeUnlocked";
            EXPECT_EQ(node->mainImage->sprite(), Art("Art/Frontend/" + std::string(look) + m).get()) << i;
        }
        // Both lines include the current node, so their points add up to 19 for 18 nodes: with
        // node 7 current, 8 and 11.
        ASSERT_EQ(panel->m_points.size(), static_cast<size_t>(c.current + 1));
        ASSERT_EQ(panel->m_points2.size(), static_cast<size_t>(kNodes - c.current));
        EXPECT_EQ(panel->m_points.back(), Node(c.current)->AnchorPos());
        EXPECT_EQ(panel->m_points2.front(), Node(c.current)->AnchorPos());
        EXPECT_EQ(panel->lineAvailable->Points(), panel->m_points);
        EXPECT_EQ(panel->lineUnavailable->Points(), panel->m_points2);
        // The jump puts the current node 320 units above the content's view bottom.
        EXPECT_FLOAT_EQ(panel->scrollContent->anchoredPosition().y, kContentHeight + 320.0f - NodeY(c.current));
        EXPECT_EQ(panel->selectObject->gameObject()->activeSelf(), c.mode == 0);
        // The current mode's button sits at x 0, the other at half its height.
        EXPECT_FLOAT_EQ(panel->UI_button_modes[c.mode]->anchoredPosition().x, 0.0f);
        EXPECT_FLOAT_EQ(panel->UI_button_modes[1 - c.mode]->anchoredPosition().x, 32.0f);
        engine::DestroyImmediate(panel->gameObject());
    }
}

TEST_F(MapTest, NodesNameTheirLevelsAndBossesAndOnlyReachedOnesOpenTheBox) {
    SetProgress(0, 17, 0);
    MakePanel();
    Step();
    const struct {
        int index;
        const char* name;
        const char* label;
    } cases[] = {{0, "1-1", "1-1"}, {4, "1-5", "1-5"}, {5, "BOSS 1", ""}, {6, "2-1", "2-1"},
                 {11, "BOSS 2", ""}, {14, "3-3", "3-3"}, {17, "BOSS 3", ""}};
    // Names follow from the index: 14 / 6 = 2 and 14 % 6 = 2, each counted from one, give 3-3. The
    // sixth node of a group is named as a boss instead and leaves its label empty.
    for (const auto& c : cases) {
        EXPECT_EQ(Node(c.index)->_levelName, c.name);
        EXPECT_EQ(Node(c.index)->levelText->text(), c.label);
    }
    // A click on a reached node stores the level's index and name, then opens the booster box.
    Node(6)->OnClickWarp();
    EXPECT_EQ(GameUtils::currentLevel, 6);
    EXPECT_EQ(GameUtils::currentLevelName, "2-1");
    ASSERT_TRUE(SelectItemBox::instance);
    EXPECT_TRUE(SelectItemBox::instance->activeSelf());
    EXPECT_EQ(Logged("click,ul= 17 current level =6"), 1u);
}

TEST_F(MapTest, ALockedEliteNodeIsClickableButOnlyLogs) {
    // Elite progress 2 leaves node 5 locked, while the normal progress of 16 keeps the elite mode
    // itself open.
    SetProgress(1, 16, 2);
    MakePanel();
    Step();
    Warp* locked = Node(5);
    EXPECT_TRUE(locked->warpButton->interactable());
    locked->OnClickWarp();
    EXPECT_EQ(Logged("Khong click dc"), 1u);
    EXPECT_FALSE(SelectItemBox::instance);
}

TEST_F(MapTest, SwitchingToEliteNeedsFifteenNormalLevels) {
    // One level short: 3-3 is node 14, and finishing it brings the progress to 15.
    SetProgress(0, 14, 0);
    MakePanel();
    Step();
    panel->SwitchMode(1);
    EXPECT_EQ(BrackleDataManager::HardValue(), 0);
    auto* box = dynamic_cast<ConfirmBox*>(BaseBox::currentBaseBox());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->MessageText(), "Complete level 3-3 to unlock");
    box->OnClickYesButton();

    // The panel is the same one as before, so the switch has to read the progress anew at the
    // click.
    BrackleDataManager::SetLevelUnlocked(15, 0);
    panel->SwitchMode(1);
    EXPECT_EQ(BrackleDataManager::HardValue(), 1);
    EXPECT_EQ(Node(0)->currentImage->sprite(), Art("Art/Frontend/Glow1").get());
    Step(20);  // the 0.2-s move of the mode buttons
    EXPECT_FLOAT_EQ(panel->UI_button_modes[1]->anchoredPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(panel->UI_button_modes[0]->anchoredPosition().x, 32.0f);
}

TEST_F(MapTest, TheEliteNoticeOpensOnceAndHoldsTheReopening) {
    // Progress 15 is the first that unlocks the elite mode, so the notice is due as well as an
    // automatic reopening. The notice wins: the mode falls back to MANUAL and the index keeps 3,
    // where AUTONEXT would have moved it to 4.
    SetProgress(0, 15, 0);
    LevelPanel::LevelSwitchMode = LevelPanel::LevelSwitchModeType::AUTONEXT;
    LevelPanel::LevelSwitchClickIndex = 3;
    MakePanel();
    Step();
    auto* box = dynamic_cast<ConfirmBox*>(BaseBox::currentBaseBox());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->MessageText(), "Elite Mode is unlocked");
    EXPECT_EQ(LevelPanel::LevelSwitchMode, LevelPanel::LevelSwitchModeType::MANUAL);
    EXPECT_EQ(LevelPanel::LevelSwitchClickIndex, 3);
    EXPECT_FALSE(SelectItemBox::instance);
    box->OnClickYesButton();
    engine::DestroyImmediate(panel->gameObject());

    // A second panel over the same stored progress shows that the notice was remembered.
    MakePanel();
    Step();
    EXPECT_EQ(BaseBox::currentBaseBox(), nullptr);
}

TEST_F(MapTest, AutoReplayReopensTheLevelJustPlayed) {
    SetProgress(0, 5, 0);
    LevelPanel::LevelSwitchMode = LevelPanel::LevelSwitchModeType::AUTOREPLAY;
    // Index 3 is the fourth node, so the box shows 1-4; AUTOREPLAY reopens the index as it stands.
    LevelPanel::LevelSwitchClickIndex = 3;
    MakePanel();
    Step();
    ASSERT_TRUE(SelectItemBox::instance);
    auto* box = SelectItemBox::instance->GetComponent<SelectItemBox>();
    EXPECT_EQ(box->levelText->text(), "1-4");
    engine::DestroyImmediate(panel->gameObject());
    // The mode is static and outlives the panel, so it has to be MANUAL again by now, or the next
    // panel would reopen a level once more.
    EXPECT_EQ(LevelPanel::LevelSwitchMode, LevelPanel::LevelSwitchModeType::MANUAL);
}

TEST_F(MapTest, AutoNextPastTheLastNodeClicksNothing) {
    // Progress 14 stays below the 15 that would open the elite notice and hold back the automatic
    // step.
    SetProgress(0, 14, 0);
    LevelPanel::LevelSwitchMode = LevelPanel::LevelSwitchModeType::AUTONEXT;
    // AUTONEXT advances from 17 to 18, one past the last node, and has to stop there without a
    // click.
    LevelPanel::LevelSwitchClickIndex = kNodes - 1;
    MakePanel();
    Step();
    EXPECT_EQ(LevelPanel::LevelSwitchClickIndex, kNodes);
    EXPECT_FALSE(SelectItemBox::instance);
}

TEST_F(MapTest, TheRatePromptOpensOverTheReopenedBoxAndItsYesOpensTheStorePage) {
    SetProgress(0, 11, 0);
    BrackleDataManager::SetCountTillShowRate(4);
    LevelPanel::LevelSwitchMode = LevelPanel::LevelSwitchModeType::AUTOREPLAY;
    LevelPanel::LevelSwitchClickIndex = 10;
    MakePanel();
    Step();
    auto* rate = dynamic_cast<RateBox*>(BaseBox::currentBaseBox());
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->title->text(), "Rate Us");
    ASSERT_TRUE(SelectItemBox::instance);
    EXPECT_FALSE(SelectItemBox::instance->activeSelf());  // below the rate box
    rate->OnYesButtonClick();
    EXPECT_FALSE(BrackleDataManager::CanShowRate());
    ASSERT_FALSE(engine::Platform::OpenedURLs().empty());
    EXPECT_EQ(engine::Platform::OpenedURLs().back(), Config::OPEN_LINK_RATE() + CoreSettings::AppId());
    // Answering closes the rate box, and the box below it on the stack becomes active again.
    EXPECT_TRUE(SelectItemBox::instance->activeSelf());
}

TEST_F(MapTest, TheRatePromptWaitsForFourWinsAndLevelEleven) {
    const struct {
        int count, level;
        bool shown;
    } cases[] = {{3, 11, false}, {4, 10, false}, {4, 11, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " " << c.level);
        engine::Prefs::DeleteAll();
        SetProgress(0, c.level, 0);
        BrackleDataManager::SetCountTillShowRate(c.count);
        MakePanel();
        Step();
        EXPECT_EQ(dynamic_cast<RateBox*>(BaseBox::currentBaseBox()) != nullptr, c.shown);
        while (BaseBox::currentBaseBox() != nullptr) BaseBox::currentBaseBox()->CloseCurrentBox();
        engine::DestroyImmediate(panel->gameObject());
    }
}

// The shipped map's background is drawn from its mode's material, so the scroll that follows
// the current node moves that material's texture.
TEST_F(MapTest, TheShippedMapsBackgroundScrollsWithTheCurrentNode) {
    SetProgress(0, 9, 0);
    ASSERT_NE(LoadScene("Choose"), nullptr);
    Step();
    auto* quad = engine::FindObjectOfType<QuadMove>();
    ASSERT_NE(quad, nullptr);
    ASSERT_NE(quad->material, nullptr);
    EXPECT_NE(quad->material->mainTexture(), nullptr);
    auto* shipped = engine::FindObjectOfType<LevelPanel>();
    ASSERT_NE(shipped, nullptr);
    // Two jumps on the same panel give two offsets. They have to differ, and the later one has to
    // lie in the range from 0 up to but not including 1.
    shipped->JumpToWarpIndex(0);
    const float first = quad->material->mainTextureOffset().y;
    shipped->JumpToWarpIndex(9);
    const float later = quad->material->mainTextureOffset().y;
    EXPECT_NE(first, later);
    EXPECT_GE(later, 0.0f);
    EXPECT_LT(later, 1.0f);
}

// ---- the map scene

class MapSceneTest : public MapTest {
protected:
    // Wires a scene from hand-made parts. The shop and the trial panel are switched off before
    // their components are added, so they start out closed. The trial panel gets no ship list
    // here, so a test that wants an offer sets shipDB itself.
    Pelluna::ChooseLevelScene* MakeScene() {
        scene = MakeWith<Pelluna::ChooseLevelScene>("ChooseLevelScene");
        scene->LevelPanel = MakePanel();
        engine::GameObject* shop = MakeObject("Shop");
        shop->SetActive(false);
        scene->InappPanel = shop->AddComponent<RecordingShop>();
        engine::GameObject* trial = MakeObject("Trial");
        trial->SetActive(false);
        scene->TryShipPanel = trial->AddComponent<TryShipPanel>();
        scene->Panel_GIM = MakeWith<GiftInMapPanel>("MapGift");
        scene->Panel_GIM->gameObject()->SetActive(false);  // opened from its button
        scene->Panel_dailySale = MakeObject("DailySale");
        scene->Panel_dailySale->SetActive(false);
        return scene;
    }
    // Asks for the start directly, so a test can start a level whether or not the booster box was
    // opened.
    static void Ready() {
        HomeMessages::ReadyPlayGameMessage message;
        GameUtils::RaiseMessage(message);
    }
    Pelluna::ChooseLevelScene* scene = nullptr;
};

TEST_F(MapSceneTest, StartsCountOnlyPastTheThirdLevelAndTheFourthGoesThroughTheTrial) {
    // With progress 2 the start goes straight to loading and is not counted.
    SetProgress(0, 2, 0);
    MakeScene();
    Step();
    EXPECT_FALSE(scene->Panel_GIM->gameObject()->activeSelf());  // no map gift to claim
    Ready();
    EXPECT_EQ(BrackleDataManager::temp_playTime(), 0);
    EXPECT_EQ(Logged("SelectItemBox confirm Buy"), 1u);
    EXPECT_EQ(Logged("LoadLevelAsyn Level"), 1u);
    engine::DestroyImmediate(scene->gameObject());

    BrackleDataManager::SetLevelUnlocked(3, 0);
    // Set only after the first scene is gone, because destroying a scene puts this count back to
    // 0. The log counts below, in contrast, keep adding up over the whole test.
    BrackleDataManager::SetTemp_playTime(2);
    MakeScene();
    Step();
    Ready();  // the third counted start: straight into battle
    EXPECT_EQ(BrackleDataManager::temp_playTime(), 3);
    EXPECT_EQ(Logged("LoadLevelAsyn Level"), 2u);
    EXPECT_EQ(Logged("showFalse"), 0u);
    Ready();  // the fourth: the box is hidden and the trial offer (none qualifies) starts it
    EXPECT_EQ(BrackleDataManager::temp_playTime(), 4);
    EXPECT_EQ(Logged("showFalse"), 1u);
    EXPECT_EQ(Logged("SelectItemBox confirm Buy"), 3u);
    EXPECT_EQ(Logged("LoadLevelAsyn Level"), 3u);

    DataManager::preSceneName = "MainHome";
    engine::DestroyImmediate(scene->gameObject());
    EXPECT_EQ(BrackleDataManager::temp_playTime(), 0);
    EXPECT_EQ(DataManager::preSceneName, "Choose");
}

TEST_F(MapSceneTest, BackClosesAnOpenBoxFirstAndWithNothingCurrentGoesHome) {
    MakeScene();
    Step();
    SelectItemBox::Setup("1-1");
    // The open box takes the back key, so the scene does not log a back step of its own. The
    // second press, with no box left, reaches the scene and loads home.
    Back();
    EXPECT_EQ(BaseBox::currentBaseBox(), nullptr);
    EXPECT_EQ(Logged("PRESS FC"), 0u);
    Back();
    EXPECT_EQ(Logged("PRESS FC"), 1u);
    EXPECT_EQ(Logged("LoadLevelAsyn MainHome"), 1u);
}

// The offer comes up on the fourth counted start, the booster box hidden first; with the box
// opened before (a node's START) it is still on the box stack under the offer.
TEST_F(MapSceneTest, BackFromTheTrialOfferOnlyClosesIt) {
    for (const bool boxOpened : {false, true}) {
        SCOPED_TRACE(boxOpened ? "hidden booster box on the stack" : "no box");
        engine::Prefs::DeleteAll();
        SetProgress(0, 3, 0);
        BrackleDataManager::SetTemp_playTime(3);
        MakeScene();
        // With a ship list the trial has something to offer; it is set before the Step in which
        // the scene starts.
        scene->TryShipPanel->shipDB.SetPath("Data/Shop/Ships");
        Step();
        if (boxOpened) SelectItemBox::Setup("1-4");
        Ready();
        ASSERT_TRUE(scene->TryShipPanel->gameObject()->activeSelf());
        EXPECT_EQ(BaseBox::currentBaseBox() != nullptr, boxOpened);
        // Logs pile up over both passes, so the presses are counted as a difference.
        const std::size_t pressesBefore = Logged("PRESS FC");
        Back();
        EXPECT_FALSE(scene->TryShipPanel->gameObject()->activeSelf());
        EXPECT_EQ(BaseBox::currentBaseBox(), nullptr);
        EXPECT_TRUE(scene->LevelPanel->gameObject()->activeSelf());
        // With the hidden box still on the stack the back key goes through the box, otherwise
        // through the scene. In both passes the offer closes and the map stays.
        EXPECT_EQ(Logged("PRESS FC") - pressesBefore, boxOpened ? 0u : 1u);
        EXPECT_EQ(Logged("LoadLevelAsyn"), 0u);
        engine::DestroyImmediate(scene->gameObject());
    }
}

TEST_F(MapSceneTest, AfterAShopVisitBackReturnsToTheMapThenLoadsHomeOnce) {
    MakeScene();
    Step();
    int loadingScreens = 0;
    // The callback writes to a local variable, so it is removed again at the end of the test,
    // before that variable goes out of scope.
    const auto id = engine::SceneManager::AddSceneLoaded([&](engine::Scene& loaded) {
        if (loaded.name() == "LoadingScreen") ++loadingScreens;
    });
    HomeMessages::InappMessage shop;
    shop.tab = HomeMessages::InappMessage::InappTab::ITEM;
    GameUtils::RaiseMessage(shop);
    EXPECT_TRUE(scene->InappPanel->gameObject()->activeSelf());
    EXPECT_FALSE(scene->LevelPanel->gameObject()->activeSelf());
    EXPECT_EQ(scene->InappPanel->gameObject()->GetComponent<RecordingShop>()->asked,
              HomeMessages::InappMessage::InappTab::ITEM);
    Back();
    // Compared as a whole line, since a part match on 2 could also count other messages.
    EXPECT_EQ(LoggedExactly("2"), 1u);
    EXPECT_TRUE(scene->LevelPanel->gameObject()->activeSelf());
    EXPECT_EQ(scene->_currentSubPanel.get(), scene->LevelPanel.get());
    EXPECT_EQ(Logged("LoadLevelAsyn"), 0u);

    Press(engine::KeyCode::Escape);
    Step(3);
    EXPECT_EQ(Logged("LoadLevelAsyn MainHome"), 1u);
    EXPECT_EQ(loadingScreens, 1);
    engine::SceneManager::RemoveSceneLoaded(id);
}

TEST_F(MapSceneTest, TheLevelPanelsHomeButtonGoesHomeAndTheShopsReturnsToTheMap) {
    MakeScene();
    Step();
    HomeMessages::InappMessage shop;
    GameUtils::RaiseMessage(shop);
    HomeMessages::HomeMessage home;
    GameUtils::RaiseMessage(home);  // from the shop: back to the level panel
    EXPECT_TRUE(scene->LevelPanel->gameObject()->activeSelf());
    EXPECT_EQ(Logged("LoadLevelAsyn"), 0u);
    // The wish to go home now comes from the map itself, so it loads MainHome instead of switching
    // panels.
    panel->OnClickHome();
    EXPECT_EQ(Logged("LoadLevelAsyn MainHome"), 1u);
}

// ---- the avatar cache

class AvatarTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        // The process id keeps test runs that go on at the same time out of each other's folders,
        // and the folder is emptied first in case an earlier process left one behind.
        folder = std::filesystem::path(::testing::TempDir()) / ("avatars_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        engine::DataFolder::SetRoot(folder);
        engine::Http::SetOffline(false);
    }
    void TearDown() override {
        // The fixture is taken down first, while the folder it was pointed at still exists.
        MapTest::TearDown();
        std::filesystem::remove_all(folder);
    }
    static std::vector<std::uint8_t> Png() {
        engine::Texture2D texture(2, 2);
        return texture.EncodeToPNG();
    }
    // Answers are delivered when the HTTP queue is pumped, so it is pumped before each look at the
    // condition. A false result means that the frames ran out.
    bool Pump(const std::function<bool()>& done, int frames = 300) {
        return StepUntil([&] {
            engine::Http::Pump();
            return done();
        }, frames);
    }
    std::filesystem::path folder;
};

TEST_F(AvatarTest, CacheNamesAreTheBase64OfTheIdOrOfTemp) {
    // Two bytes make three Base64 digits and one padding sign; an empty id is replaced by temp
    // before encoding.
    EXPECT_EQ(Warp::CacheName("me"), "bWU=");
    EXPECT_EQ(Warp::CacheName(""), "dGVtcA==");
    // A name holding '/' cannot be a file of the data folder.
    EXPECT_EQ(Warp::CacheName("???"), std::nullopt);  // "Pz8/"
}

TEST_F(AvatarTest, AGoodCachedPictureIsReadFromItsFileAndABadOneDeleted) {
    SetProgress(0, 3, 0);
    MakePanel();
    Step();
    Warp* node = Node(0);
    ASSERT_TRUE(engine::DataFolder::WriteBytes("bWU=", Png()));
    engine::HttpRequestHandle request = node->getCachedWWW("http://127.0.0.1:9/unused", "me");
    EXPECT_EQ(request->Url().rfind("file://", 0), 0u);
    ASSERT_TRUE(Pump([&] { return request->IsDone(); }));
    EXPECT_TRUE(request->Result().ok);

    ASSERT_TRUE(engine::DataFolder::WriteText("bWU=", "not a picture"));
    // A node without a best score shows no avatar and would not look at the broken file.
    BrackleDataManager::SetBestScore(0, 0, 100);
    node->UpdateUI();
    ASSERT_TRUE(Pump([] { return !engine::DataFolder::Exists("bWU="); }));
}

TEST_F(AvatarTest, AFriendsLinkThatIsNoWebAddressIsNeverRequested) {
    // This is a real picture, so a link that was followed would show up as a texture; an
    // unreadable file would prove nothing.
    const std::filesystem::path secret = folder / "secret.png";
    {
        const std::vector<std::uint8_t> png = Png();
        std::ofstream(secret, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                      static_cast<std::streamsize>(png.size()));
    }
    SetProgress(0, 3, 0);
    MakePanel();
    Step();
    Warp* node = Node(0);
    for (const std::string& link : {"file://" + secret.string(), secret.string(), std::string("javascript:x")}) {
        EXPECT_EQ(node->getCachedWWW(link, "friend"), nullptr) << link;
        node->data_normal = FriendData{"friend", link, "Friend", {}};
        node->UpdateUI();
        Step(5);
        EXPECT_EQ(node->avatarImage->texture(), nullptr) << link;
        EXPECT_FALSE(node->avatarImage->transform()->parent()->gameObject()->activeSelf()) << link;
    }
    EXPECT_GE(Lines(engine::LogLevel::Warning, "avatar address refused").size(), 3u);
    EXPECT_FALSE(engine::DataFolder::Exists(*Warp::CacheName("friend")));
}

TEST_F(AvatarTest, TheOwnPictureComesFromTheWebOnceAndFromItsFileAfter) {
    LoopbackServer server;
    // Atomic because the server counts on its own thread while the test reads here.
    std::atomic<int> served{0};
    const std::vector<std::uint8_t> png = Png();
    server.server().Get("/me.png", [&](const httplib::Request&, httplib::Response& res) {
        ++served;
        res.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    server.Start();
    BrackleDataManager::SetAvatarLink(server.Url("/me.png"));
    // Only node 1 gets a best score, so only this node shows the player's own picture.
    BrackleDataManager::SetBestScore(1, 0, 250);
    SetProgress(0, 3, 0);
    MakePanel();
    Step();
    Warp* node = Node(1);
    ASSERT_TRUE(Pump([&] { return node->avatarImage->texture() != nullptr; }));
    EXPECT_TRUE(node->avatarImage->transform()->parent()->gameObject()->activeSelf());
    EXPECT_EQ(engine::DataFolder::ReadBytes("bWU="), png);
    // No best score: no avatar.
    EXPECT_FALSE(Node(0)->avatarImage->transform()->parent()->gameObject()->activeSelf());

    // The layout and the mode buttons each redraw the nodes at start, so the picture was asked
    // for twice before the first answer wrote the file; later redraws read the file.
    ASSERT_TRUE(Pump([&] { return served == 2; }));
    const int servedAtStart = served;
    // Cleared, so that a texture found later must come from a new load; the unchanged request
    // count then shows that it came from the file.
    node->avatarImage->SetTexture(nullptr);
    node->UpdateUI();
    ASSERT_TRUE(Pump([&] { return node->avatarImage->texture() != nullptr; }));
    EXPECT_EQ(served, servedAtStart);

    // An empty id caches under the Base64 of "temp".
    node->data_normal = FriendData{"", server.Url("/me.png"), "Friend", {}};
    node->UpdateUI();
    ASSERT_TRUE(Pump([] { return engine::DataFolder::Exists("dGVtcA=="); }));
}

}  // namespace
