/*
 * Runs the battle's HUD: it turns game messages into counters, panels and short texts, and
 * switches music and pause. Start registers the message handlers and OnDestroy removes them; in
 * between, the handlers do the showing while Update watches Escape, the main text's countdown and
 * the flag `_canCountdown`. Floating texts pass through SpawnTextShowUp, which uses either a
 * pooled object or one fixed object per kind of text. Pausing acts on the global time scale, so
 * leaving the scene has to restore it.
 */
#include "battle/game_scene.h"

#include "battle/gameplay_controller.h"
#include "battle/player.h"
#include "core/function_extension.h"
#include "core/game_utils.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"
#include "data/content_database.h"
#include "data/progress_store.h"
#include "engine/base/base.h"
#include "engine/input/input.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "services/frontend.h"

namespace {

// Accepts an unset reference, so a scene may leave out a panel without every caller testing for
// it.
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

// Reads the object's own switch, not its parents'; an unset reference counts as inactive.
bool IsActive(const engine::Ref<engine::GameObject>& object) { return object && object->activeSelf(); }

}  // namespace

void GameScene::Awake() {
    Instance = this;
    if (scoreMerit && !scoreMerit->scoreMerits.empty()) {
        currentScoreMerit = scoreMerit->scoreMerits[scoreMeritStep];
    } else {
        engine::Debug::LogError("GameScene: the score milestones are empty; no milestone is announced");
    }
    if (textsShowupPrefab) {
        // Fifteen texts are made ahead, so the first ones shown need no new objects. They go under
        // the text parent without keeping their world position.
        for (engine::GameObject* text : SimplePool::Preload(textsShowupPrefab.get(), 15)) {
            if (textsShowupParent) text->transform()->SetParent(textsShowupParent.get(), false);
        }
    }
    // These are single scene objects used again for each text of their kind; SpawnTextShowUp
    // switches them on when needed.
    for (const auto* text : {&textsShowup1, &textsShowup2, &textShow_fireRate, &textShow_waveClear, &textShow_weapon}) {
        SetActive(*text, false);
    }
}

void GameScene::Start() {
    // Each registration here has its matching removal in OnDestroy. A handler added to one list
    // must be added to the other, or the router would keep a handler of a destroyed scene.
    GameUtils::AddHandler<HomeMessages::InappMessage>(this, &GameScene::OnIAPShowHandler);
    GameUtils::AddHandler<HomeMessages::GoldMessage>(this, &GameScene::HandleGoldMessage);
    GameUtils::AddHandler<HomeMessages::ScoreMessage>(this, &GameScene::HandleScoreMessage);
    GameUtils::AddHandler<HomeMessages::OnPlayerHandUpMessage>(this, &GameScene::OnPlayerHandUpMessage);
    GameUtils::AddHandler<GameEvent::BossHPChange>(this, &GameScene::HandleBossHPMessage);
    GameUtils::AddHandler<GameEvent::GameTextMessage>(this, &GameScene::HandleGameTextMessageShow);
    GameUtils::AddHandler<HomeMessages::HomeMessage>(this, &GameScene::HandleHomeMessage);
    GameUtils::AddHandler<GameEvent::InGameBigScore>(this, &GameScene::HandleBigGameMessage);
    // The handlers write these texts only when a message comes, so the starting values are put in
    // by hand.
    if (scoreText) scoreText->SetText(std::to_string(score));
    if (goldText) goldText->SetText(std::to_string(BrackleDataManager::Coin()));
    if (MusicManager* music = MusicManager::Instance(); music && music->shotSource) music->shotSource->SetMute(false);
}

void GameScene::OnDestroy() {
    GameUtils::RemoveHandler<HomeMessages::InappMessage>(this, &GameScene::OnIAPShowHandler);
    GameUtils::RemoveHandler<HomeMessages::GoldMessage>(this, &GameScene::HandleGoldMessage);
    GameUtils::RemoveHandler<HomeMessages::ScoreMessage>(this, &GameScene::HandleScoreMessage);
    GameUtils::RemoveHandler<HomeMessages::OnPlayerHandUpMessage>(this, &GameScene::OnPlayerHandUpMessage);
    GameUtils::RemoveHandler<GameEvent::BossHPChange>(this, &GameScene::HandleBossHPMessage);
    GameUtils::RemoveHandler<GameEvent::GameTextMessage>(this, &GameScene::HandleGameTextMessageShow);
    GameUtils::RemoveHandler<HomeMessages::HomeMessage>(this, &GameScene::HandleHomeMessage);
    GameUtils::RemoveHandler<GameEvent::InGameBigScore>(this, &GameScene::HandleBigGameMessage);
    // The time scale outlives the scene. Leaving from the pause panel, where it is 0, would
    // otherwise hand a frozen clock to the next scene.
    engine::Time::SetTimeScale(1.0f);
    PlayBackMusic_Menu();
}

void GameScene::Update() {
    // Read once for both checks below. The first does not return, so one press can close the store
    // and also reach the new-ship panel.
    const bool escape = engine::Input::GetKeyDown(engine::KeyCode::Escape);
    if (UI_Panel_IAP && UI_Panel_IAP->activeSelf() && escape) {
        _canCountdown = true;
        UI_Panel_IAP->SetActive(false);
    }
    if (escape && isNewShipPanelShow()) {
        if (auto* panel = Panel_newShip->GetComponent<INewShipPanel>()) panel->Done();
    }
    // A result of 1 is taken as the end of the countdown that ShowMainText started; the text is
    // then emptied and hidden.
    if (Kivo::ManualCoutdown(_tempShowTextTime, 0.0f) == 1 && Text_mainInfor) {
        Text_mainInfor->SetText("");
        Text_mainInfor->gameObject()->SetActive(false);
    }
    // Releases the countdown once neither the question box nor the store is open, however they
    // were closed. The box is tested in the hierarchy, so one under a hidden parent counts as
    // closed. Without a box this check does nothing.
    if (!_canCountdown && boxAsk && !boxAsk->gameObject()->activeInHierarchy() && !IsActive(UI_Panel_IAP)) {
        _canCountdown = true;
    }
}

void GameScene::ResetUI() { SetActive(Panel_BossInfor, false); }

// Only stores the time; Update counts it down and hides the text. A second call replaces both the
// text and the time left.
void GameScene::ShowMainText(const std::string& text, float timeHide) {
    if (!Text_mainInfor) return;
    Text_mainInfor->gameObject()->SetActive(true);
    Text_mainInfor->SetText(text);
    _tempShowTextTime = timeHide;
}

// Chooses between three cases. `show` false hides the text; with `show` true, a `timeHide` of 2
// shows it for a countdown of 2, while 0 or less shows it without starting a countdown.
void GameScene::ShowMainText(bool show, const std::string& text, float timeHide) {
    engine::Debug::LogError("show main text " + text);
    if (!show) {
        // Stops the pending countdown along with the text, so it cannot run out later and hide a
        // newer one.
        _tempShowTextTime = Kivo::StopValue;
        if (Text_mainInfor) Text_mainInfor->gameObject()->SetActive(false);
    } else if (timeHide > 0.0f) {
        ShowMainText(text, timeHide);
    } else if (Text_mainInfor) {
        Text_mainInfor->gameObject()->SetActive(true);
        Text_mainInfor->SetText(text);
    }
}

void GameScene::ShowShadown(engine::Color colorTarget, float time) {
    if (!Panel_Shadown) return;
    // An earlier fade must end first, or both would write the panel's colour.
    engine::tween::Kill(Panel_Shadown.get());
    if (time <= 0.0f) {
        Panel_Shadown->SetColor(colorTarget);
        return;
    }
    // The fade is linked to the panel it colours, so it does not go on without it.
    engine::tween::LinkTo(engine::tween::ColorTo(Panel_Shadown.get(), colorTarget, time), Panel_Shadown.get());
}

namespace {
// Without a music manager the request is dropped, so the battle can run without music.
void PlayMusic(engine::AudioClipPtr clip) {
    if (MusicManager* music = MusicManager::Instance()) music->PlayMusic(std::move(clip));
}
}  // namespace

void GameScene::PlayBackMusic_Normal() {
    if (MusicDatabase* clips = MusicDatabase::Instance()) PlayMusic(clips->BackgroundMusicNormal());
}

void GameScene::PlayBackMusic_Boss() {
    if (MusicDatabase* clips = MusicDatabase::Instance()) PlayMusic(clips->BackgroundMusicBoss);
}

void GameScene::PlayBackMusic_Menu() {
    if (MusicDatabase* clips = MusicDatabase::Instance()) PlayMusic(clips->BackgroundMusicMenu);
}

void GameScene::ActivePausePanel(bool isActive) {
    // Once the win or lose panel is up, calls are ignored in both directions: neither the panels
    // nor the time scale nor the shot sound change.
    if (IsActive(Panel_Win) || IsActive(Panel_Lose)) return;
    SetActive(Panel_Pause, isActive);
    SetActive(Panel_Top, isActive);
    engine::Time::SetTimeScale(isActive ? 0.0f : 1.0f);
    // The shot sound is paused rather than stopped, so it goes on from the same point after the
    // pause.
    if (MusicManager* music = MusicManager::Instance(); music && music->shotSource) {
        if (isActive) {
            music->shotSource->Pause();
        } else {
            music->shotSource->UnPause();
        }
    }
}

// The panel itself is the pause state; no separate flag has to be kept in step with it.
bool GameScene::IsPlause() const { return IsActive(Panel_Pause); }

// Lets weapon-change items spawn again and puts the current ship back on its default weapon. The
// two halves are independent: a missing battle or item manager does not keep the ship from being
// reset.
void GameScene::ResetSkill() {
    if (GameplayController* battle = GameplayController::Instance.get(); battle && battle->itemGameManager) {
        battle->itemGameManager->canSpawnChangeWeapon = true;
    }
    PlayerContainer* player = PlayerContainer::Instance.get();
    if (MainCharacterController* ship = player ? player->GetCurrentMainCharacter() : nullptr) {
        // The weapon in use is stopped while it is still the current one; after the default is
        // set, this call would reach the default instead.
        ship->StopCurrentWeapon();
        ship->SetDefaultWeapon();
    }
}

// Shows a floating text at `target`. Without a `textObject` it takes one from the pool, and
// returns null if no prefab is set; with one it switches that object on and reuses it. The
// wave-clear call, for example, passes its fixed object, an empty size and a time of 1.
engine::GameObject* GameScene::SpawnTextShowUp(const std::string& text, engine::Vector3 target,
                                               engine::Vector2 size, float delTime,
                                               engine::GameObject* textObject) {
    const bool pooled = textObject == nullptr;
    engine::GameObject* object = textObject;
    if (pooled) {
        if (!textsShowupPrefab) return nullptr;
        object = SimplePool::Spawn(textsShowupPrefab.get());
    } else {
        object->SetActive(true);
    }
    auto* floating = object->GetComponent<TextShowUpController>();
    if (floating) floating->SetText(engine::ToUpperInvariant(text));
    // Only x and y of the target count; z is fixed at -5, whatever depth the caller gives.
    object->transform()->SetPosition({target.x, target.y, -5.0f});
    // The second argument is true for a fixed object and false for a pooled one. With a `delTime`
    // of 0 or less no removal is started, and the text stays until the caller deals with the
    // returned object.
    if (floating && delTime > 0.0f) floating->PlayAutoDel(delTime, !pooled);
    // Fixed objects keep the size they have in the scene. A pooled text is resized only when both
    // sides are above 0, so an empty size leaves it alone.
    if (floating && pooled && size.x > 0.0f && size.y > 0.0f) floating->SetSize(size);
    return object;
}

engine::GameObject* GameScene::SpawnText_BigScore(const std::string& text) {
    if (!textShow_BigScore) return nullptr;
    // Passes the object's own position, so it stays at its x and y and only its depth is set.
    return SpawnTextShowUp(text, textShow_BigScore->transform()->position(), {}, 1.0f, textShow_BigScore.get());
}

engine::GameObject* GameScene::SpawnText_WaveClear(engine::Vector3 pos) {
    return textShow_waveClear ? SpawnTextShowUp("WAVE CLEAR", pos, {}, 1.0f, textShow_waveClear.get()) : nullptr;
}

engine::GameObject* GameScene::SpawnText_Upgrade(engine::Vector3 pos) {
    return textShow_fireRate ? SpawnTextShowUp("Upgraded", pos, {}, 1.0f, textShow_fireRate.get()) : nullptr;
}

engine::GameObject* GameScene::SpawnText_Weapon(const std::string& skillname) {
    // The empty position puts the text at x 0, y 0.
    return textShow_weapon ? SpawnTextShowUp(skillname, {}, {}, 1.0f, textShow_weapon.get()) : nullptr;
}

engine::GameObject* GameScene::SpawnCustomText(const std::string& message, engine::Vector3 position) {
    // Uses the same object as SpawnText_Weapon, so the later of the two texts replaces the earlier
    // one.
    return textShow_weapon ? SpawnTextShowUp(message, position, {}, 1.0f, textShow_weapon.get()) : nullptr;
}

void GameScene::OnIAPShowHandler(HomeMessages::InappMessage* msg) {
    if (UI_Panel_IAP) {
        // The tab is handed over before the panel is switched on, so the panel already has it when
        // it opens.
        if (auto* panel = UI_Panel_IAP->GetComponent<IStorePanel>()) panel->SetTabToOpen(msg->tab);
    }
    ShowIAP(true);
}

// The message serves only as a signal; the total is read again from the stored data.
void GameScene::HandleGoldMessage(HomeMessages::GoldMessage*) {
    if (goldText) goldText->SetText(std::to_string(BrackleDataManager::Coin()));
}

void GameScene::HandleScoreMessage(HomeMessages::ScoreMessage* msg) {
    // The message carries an increase, not a total: a score of 10 and a message of 2 give 12.
    score += msg->score;
    if (scoreText) scoreText->SetText(std::to_string(score));
}

void GameScene::OnPlayerHandUpMessage(HomeMessages::OnPlayerHandUpMessage*) {
    GameplayController* battle = GameplayController::Instance.get();
    // Lifting the finger pauses only in the PLAY phase; in other phases the message has no effect.
    if (battle && battle->GameplayPhase == GameplayController::GamePhase::PLAY) ActivePausePanel(true);
}

void GameScene::HandleBossHPMessage(GameEvent::BossHPChange* msg) {
    // BossHP is a fraction of full health and fills the bar directly. A value of 1 or more opens
    // the panel and 0 or less closes it; 0.4 only moves the bar, so the panel stays as it was.
    if (Image_BossHP) Image_BossHP->SetFillAmount(msg->BossHP);
    if (msg->BossHP >= 1.0f) {
        SetActive(Panel_BossInfor, true);
    } else if (msg->BossHP <= 0.0f) {
        SetActive(Panel_BossInfor, false);
    }
}

void GameScene::HandleGameTextMessageShow(GameEvent::GameTextMessage* msg) {
    engine::Debug::Log(msg->mess);
    // The message's own flag picks showing or hiding in the three-argument overload.
    ShowMainText(msg->Show, msg->mess, msg->hideTime);
}

void GameScene::HandleHomeMessage(HomeMessages::HomeMessage*) { ShowIAP(false); }

void GameScene::HandleBigGameMessage(GameEvent::InGameBigScore* msg) {
    // A message without text is ignored. Type 1 appears at the message's position; other types use
    // the big-score object, which keeps its own place, so the position is not used.
    if (!msg->text) return;
    if (msg->showType == 1) {
        SpawnCustomText(*msg->text, msg->pos);
    } else {
        SpawnText_BigScore(*msg->text);
    }
}

void GameScene::ShowIAP(bool active) {
    engine::Debug::Log("show inapppppppp");
    // Closing the store releases the countdown; opening it leaves the flag as it is.
    if (!active) _canCountdown = true;
    SetActive(UI_Panel_IAP, active);
}

// Offers the scene's references and the starting score to the visitor, after the base class's
// fields. Running state such as `_canCountdown` and the main text's remaining time is left out.
void GameScene::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("Panel_BossInfor", Panel_BossInfor);
    v("Image_BossHP", Image_BossHP);
    v("Panel_Shadown", Panel_Shadown);
    v("Panel_Top", Panel_Top);
    v("Panel_Pause", Panel_Pause);
    v("Panel_Win", Panel_Win);
    v("Panel_Lose", Panel_Lose);
    v("Panel_newShip", Panel_newShip);
    v("Win_Text", Win_Text);
    v("Lose_Text", Lose_Text);
    v("Final_Win_Object", Final_Win_Object);
    v("Final_Lose_Object", Final_Lose_Object);
    v("textsScore", textsScore);
    v("textsHighScore", textsHighScore);
    v("HighScoreEffect", HighScoreEffect);
    v("textPremiumBonus", textPremiumBonus);
    v("textsCoin", textsCoin);
    v("textsScoreObject", textsScoreObject);
    v("textsNewRecord", textsNewRecord);
    v("buttonsDoubleCoin", buttonsDoubleCoin);
    v("buttonReplay_video", buttonReplay_video);
    v("buttonReplay_Hearth", buttonReplay_Hearth);
    v("Panel_Free", Panel_Free);
    v("buttonReplay_coin_text", buttonReplay_coin_text);
    v("continueText", continueText);
    v("coinVFX", coinVFX);
    v("rewardSound", rewardSound);
    v("Panel_tryship_Normal", Panel_tryship_Normal);
    v("Panel_tryship_Buy", Panel_tryship_Buy);
    v("hearthItemData", hearthItemData);
    v("endlessLeaderboardId", endlessLeaderboardId);
    v("Text_mainInfor", Text_mainInfor);
    v("textsShowupParent", textsShowupParent);
    v("textsShowupPrefab", textsShowupPrefab);
    v("textsShowup1", textsShowup1);
    v("textsShowup2", textsShowup2);
    v("textShow_weapon", textShow_weapon);
    v("textShow_fireRate", textShow_fireRate);
    v("textShow_BigScore", textShow_BigScore);
    v("textShow_waveClear", textShow_waveClear);
    v("goldText", goldText);
    v("scoreText", scoreText);
    v("UI_Panel_IAP", UI_Panel_IAP);
    v("scoreMerit", scoreMerit);
    v("score", score);
}
