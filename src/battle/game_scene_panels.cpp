// The HUD's panels over the end of a run: the lose panel with its continue countdown and the
// three ways to continue, the result panel with its count-ups, record and double-coin video,
// the new-ship popup, the try-ship switch, and the ways out of the battle.
#include <cmath>
#include <string>

#include "battle/game_scene.h"
#include "battle/gameplay_controller.h"
#include "battle/store_calls.h"
#include "core/context.h"
#include "core/game_utils.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"
#include "core/ui_helpers.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "engine/base/base.h"
#include "engine/platform/platform.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "services/frontend.h"

namespace {

using GameMode = GameplayController::GameMode;

// Panels are wired up from outside and may be left empty, so a null reference is skipped here
// instead of being checked at each call.
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

// Buttons, texts and images are components, so hiding one means switching off the object that
// carries it. Callers holding a Ref pass its get(), which may be null.
void SetActive(engine::Component* component, bool active) {
    if (component) component->gameObject()->SetActive(active);
}

// Tests the object's own flag only; a hidden parent does not make this false. A null reference
// counts as inactive.
bool IsActive(const engine::Ref<engine::GameObject>& object) { return object && object->activeSelf(); }

GameplayController* Battle() { return GameplayController::Instance.get(); }

// With no battle controller the mode falls back to MISSION, so the panels then follow the mission
// branches.
GameMode Mode() {
    GameplayController* battle = Battle();
    return battle ? battle->gameMode : GameMode::MISSION;
}

// Raised after the coin balance may have changed, so that whatever shows the balance can read it
// again.
void RaiseGold() { GameUtils::RaiseMessage(HomeMessages::GoldMessage::Instance()); }

void OpenStore(HomeMessages::InappMessage::InappTab tab) {
    HomeMessages::InappMessage message;
    message.tab = tab;
    GameUtils::RaiseMessage(message);
}

// Returns the box so that a caller on the lose panel can hand it to AskWithBox; the double-coin
// button has no countdown to hold and ignores it.
ConfirmBox* ShowNoVideoBox(std::string_view label, Context::OnDeletegateObject onYes = nullptr) {
    return Context::Confirm()->AddMessageYes("No Video", "No video available at the moment!", std::move(onYes), {},
                                             label);
}

void ShowAdFailedBox() {
    engine::Debug::LogError("The ad failed to be shown.");
    Context::Confirm()->AddMessageYes("Error", "The ad failed to be shown!", nullptr, {}, "Yes");
}

void ShotSourcePause(bool pause) {
    MusicManager* music = MusicManager::Instance();
    if (!music || !music->shotSource) return;
    if (pause) {
        music->shotSource->Pause();
    } else {
        music->shotSource->UnPause();
    }
}

}  // namespace

// ---- lose panel and the continue countdown

void GameScene::ActiveLosePanel(bool p) {
    // Closing stops the countdown first. Left running, it would reach its end during the continued
    // battle and open the result panel of a loss.
    if (!p) {
        StopRoutine(IEEndCC);
        engine::Time::SetTimeScale(1.0f);
        SetActive(Panel_Top, false);
        SetActive(Panel_Lose, false);
        return;
    }
    // ONLINE offers no timed continue, so its scores are shown with the record effect at once. The
    // other modes pass false, because the run may still go on.
    if (Mode() == GameMode::ONLINE) {
        UpdateAllUIValue(true, true);
    } else {
        UpdateAllUIValue(true, false);
        // Opening the panel again while an older countdown runs would leave two routines, both
        // writing the text and both ending the run.
        StopRoutine(IEEndCC);
        IEEndCC = StartRoutine(DoContinueCountdown());
        // Clears a hold left over from an earlier dialog or video, which would keep the new
        // countdown waiting in its half-second branch.
        _canCountdown = true;
        ShotSourcePause(true);
    }
    engine::Time::SetTimeScale(0.0f);
    SetActive(Panel_Top, true);
    SetActive(Panel_Lose, true);
}

// Counts down to the final loss unless a continue stops it through ActiveLosePanel(false). When it
// runs out it swaps the lose panel for the result panel, banks the run's coins and plays the
// losing sound.
engine::Routine GameScene::DoContinueCountdown() {
    if (Mode() != GameMode::MISSION && Mode() != GameMode::ENDLESS) co_return;
    // The loop subtracts before it writes the text, so 6 becomes 5 after the first second and "5"
    // stands for two seconds. The text then goes 4, 3, 2, 1, 0, and the step to -1 ends the loop:
    // seven waits of one second in all.
    _continueCountDownTemp = 6.0f;
    if (continueText) continueText->SetText("5");
    while (_continueCountDownTemp >= 0.0f) {
        // The hold is read only between waits, so a second already under way is still subtracted.
        // While held, the routine looks again every half second and the value stays where it was.
        if (_canCountdown) {
            co_await engine::WaitForSecondsRealtime(1.0f);
            _continueCountDownTemp -= 1.0f;
            if (_continueCountDownTemp >= 0.0f && continueText) {
                continueText->SetText(std::to_string(static_cast<int>(_continueCountDownTemp)));
            }
        } else {
            co_await engine::WaitForSecondsRealtime(0.5f);
        }
    }
    // Hidden directly and not through ActiveLosePanel(false), which would stop this very routine
    // and set the time scale back to 1.
    SetActive(Panel_Lose, false);
    // The result panel opens before the banking, so its coin labels take their target from the
    // coin count as it stood before BankRunCoins.
    ActiveWinPanel(true, false);
    if (GameplayController* battle = Battle()) battle->BankRunCoins();
    if (MusicManager* music = MusicManager::Instance()) {
        music->StopMusic();
        if (MusicDatabase* clips = MusicDatabase::Instance()) {
            music->PlayOneShot(clips->Au_finalLose, MusicManager::SourceAudio::Effect);
        }
    }
    // Comes after BankRunCoins, so that the counters are refreshed once the coins have been
    // banked.
    RaiseGold();
}

// The hold is set here for every dialog of the lose panel, so the player does not lose seconds
// while reading it.
void GameScene::AskWithBox(ConfirmBox* box) {
    _canCountdown = false;
    boxAsk = box;
}

void GameScene::RetryWithHearth() {
    GameplayController* battle = Battle();
    if (!battle) return;
    const int amount = hearthItemData ? hearthItemData->Amount() : 0;
    // Having exactly the price is enough: with 2 hearts and a price of 2 the amount drops to 0 and
    // the run continues. Without item data the amount counts as 0 and the dialog is shown.
    if (hearthItemData && amount >= battle->hearth2replay) {
        hearthItemData->SetAmount(amount - battle->hearth2replay);
        Analytics::LogHearthRespawn();
        battle->IncreaseBuybackByHeartCount();
        DoRetry();
        return;
    }
    // The dialog may be answered after this HUD is gone, so the callback keeps a Ref and tests it
    // before touching the flag. The other callback only opens the store and leaves the countdown
    // held.
    const engine::Ref<GameScene> self(this);
    AskWithBox(Context::Confirm()->AddMessageYesNo(
        "Info", "You need more Live to respawn!",
        [self](const std::any&) {
            if (self) self->_canCountdown = true;
        },
        {}, [](const std::any&) { OpenStore(HomeMessages::InappMessage::InappTab::ITEM); }, {}, "OK", "BUY LIVES",
        false));
}

void GameScene::RetryWithCoin() {
    GameplayController* battle = Battle();
    if (!battle) return;
    // Compares with coin2Relay, the price UpdateAllUIValue last wrote on the button, so the player
    // is charged what the label shows. A balance equal to the price is enough: 500 coins at a
    // price of 500 leave 0.
    if (BrackleDataManager::Coin() < coin2Relay) {
        const engine::Ref<GameScene> self(this);
        AskWithBox(Context::Confirm()->AddMessageYesNo(
            "Info", "You need more Coin to respawn!",
            [self](const std::any&) {
                if (self) self->_canCountdown = true;
            },
            {}, [](const std::any&) { OpenStore(HomeMessages::InappMessage::InappTab::COIN); }, {}, "OK",
            "BUY COINS", false));
        return;
    }
    BrackleDataManager::SetCoin(BrackleDataManager::Coin() - coin2Relay);
    Analytics::LogCoinRespawn();
    RaiseGold();
    DoRetry();
    // Remembered for the next death: in MISSION, UpdateAllUIValue then offers the heart button in
    // place of Panel_Free.
    _isRetryByCoin = true;
    if (Mode() != GameMode::ONLINE) _canCountdown = true;
}

void GameScene::RetryWithVideo() {
    // Hidden as soon as it is pressed, so that a second press cannot start another video. The next
    // UpdateAllUIValue shows it again if a video is ready.
    SetActive(buttonReplay_video.get(), false);
    IRewardedVideo* video = BattleStore::RewardedVideo();
    if (video && video->IsReady()) {
        Context::showPause = false;
        // The video runs in real time, as the countdown does, so without this hold the run could
        // be ended while the player is watching.
        _canCountdown = false;
        // A box closed earlier would otherwise let the countdown run on during the video.
        boxAsk = {};
        const engine::Ref<GameScene> self(this);
        video->Show([] {}, [self](AdShowResult result) {
            if (self) self->HandleShowResult(result);
        });
        return;
    }
    const engine::Ref<GameScene> self(this);
    AskWithBox(ShowNoVideoBox("OK", [self](const std::any&) {
        if (self) self->_canCountdown = true;
    }));
}

// Only a finished video continues the run; a failed or skipped one leaves the lose panel open, and
// the player can still choose another way to continue.
void GameScene::HandleShowResult(AdShowResult result) {
    // The lose panel may have closed while the video played (its countdown ended, the scene
    // is being left): a late result then continues nothing.
    if (!IsActive(Panel_Lose)) {
        engine::Debug::LogWarning("The continue video ended after the lose panel closed; its result is ignored.");
        return;
    }
    switch (result) {
        case AdShowResult::Failed:
            ShowAdFailedBox();
            break;
        case AdShowResult::Skipped:
            engine::Debug::Log("The ad was skipped before reaching the end.");
            break;
        case AdShowResult::Finished:
            engine::Debug::Log("The ad was successfully shown.");
            // Like _isRetryByCoin, this is read at the next death in MISSION, where either flag
            // replaces Panel_Free with the heart button.
            _isPlayVideoAds = true;
            DoRetry();
            Analytics::LogVideoRespawn();
            if (Mode() == GameMode::ENDLESS) BrackleDataManager::SetEndless_lastBuy(1);
            break;
    }
    // After a failed or skipped video the countdown goes on from the value it was held at. After a
    // finished one DoRetry has already stopped it.
    _canCountdown = true;
    engine::Time::SetTimeScale(1.0f);
    Context::showPause = true;
}

// The shared end of all three ways to continue. The panel is closed first, so the countdown is
// stopped and time runs again before the battle hears the retry message.
void GameScene::DoRetry() {
    ActiveLosePanel(false);
    GameUtils::RaiseMessage(HomeMessages::OnRetryMessage::Instance());
}

// ---- result panel

void GameScene::ActiveWinPanel(bool p, bool win) {
    if (p) {
        // Starts the count-ups before time is stopped below; the coin labels still move because
        // their tweens ignore the time scale.
        UpdateAllUIValue(true, true);
        SetActive(Win_Text, win);
        SetActive(Lose_Text, !win);
        engine::Time::SetTimeScale(0.0f);
        BattleStore::ShowInterstitial();
        if (MusicManager* music = MusicManager::Instance(); music && music->shotSource) {
            music->shotSource->Stop();
            music->shotSource->SetLoop(false);
        }
    } else {
        engine::Time::SetTimeScale(1.0f);
    }
    for (const auto& object : Final_Lose_Object) SetActive(object, !win);
    for (const auto& object : Final_Win_Object) SetActive(object, win);
    SetActive(Panel_Top, p);
    SetActive(Panel_Win, p);
    // currentLevel counts from 0 while the logged level counts from 1, so level 0 is logged as
    // "1".
    const std::string level = std::to_string(GameUtils::currentLevel + 1);
    if (win) {
        Analytics::LogEndGameWin(level);
    } else {
        Analytics::LogEndGameLose(level);
    }
}

// Runs one label from 0 to the run's coins: a delay of 1.5 seconds, then one second of counting
// that slows towards the end. Without a battle controller it stays at 0.
void GameScene::CountUpCoins(engine::Text* text) {
    GameplayController* battle = Battle();
    const int coin = battle ? battle->coin : 0;
    // For premium players the doubling is shown as a suffix and the number itself is not
    // multiplied: 40 coins end as "40x2", or as "40" without premium. A run with 0 coins shows a
    // plain "0".
    const bool doubled = DataManager::User_isPremium() && coin > 0;
    const engine::Ref<engine::Text> label(text);
    auto show = [label, doubled](int value) {
        if (label) label->SetText(std::to_string(value) + (doubled ? "x2" : ""));
    };
    // UpdateAllUIValue can run again while an older count-up is still going; two tweens would
    // write different numbers to the same label.
    engine::tween::Kill(text);
    show(0);
    // The getter and the setter are separate closures that outlive this call, so they share the
    // current value through a shared_ptr.
    auto value = std::make_shared<int>(0);
    engine::tween::LinkTo(engine::tween::To([value] { return *value; },
                                            [value, show](int v) {
                                                *value = v;
                                                show(v);
                                            },
                                            coin, 1.0f)
                              .SetDelay(1.5f)
                              .SetEase(engine::tween::Ease::OutExpo)
                              .SetUpdate(true),
                          text);
}

// Refreshes both end panels at once. With playAnim the scores count up and the double-coin buttons
// are set anew; without it the scores are written directly and those buttons are left alone.
void GameScene::UpdateAllUIValue(bool playAnim, bool showEffect) {
    engine::Debug::Log("update all UI");
    GameplayController* battle = Battle();
    const int hardValue = battle ? battle->hardValue : 0;
    // Read before SetBestScore below overwrites it, because the old best decides whether this is a
    // record and is where the count-up starts.
    const int best = BrackleDataManager::GetBestScore(GameUtils::currentLevel, hardValue);
    if (battle) coin2Relay = battle->coin2replay;

    for (const auto& text : textsScore) {
        if (!text) continue;
        if (!playAnim) {
            text->SetText(std::to_string(score));
        } else if (auto* counter = text->GetComponent<TextTween>()) {
            counter->Init(0, score, 1.0f);
            counter->PlayTween(0.0f);
        }
    }
    for (const auto& text : textsCoin) {
        if (text) CountUpCoins(text.get());
    }
    // The refresh after a double-coin reward passes playAnim as false and so skips this block.
    // Otherwise the button that HandleDoubleCoin has just disabled could be pressed again.
    if (playAnim) {
        const bool ready = BattleStore::IsVideoReady();
        for (const auto& button : buttonsDoubleCoin) {
            if (!button) continue;
            button->SetInteractable(battle && battle->coin > 0);
            button->gameObject()->SetActive(ready);
        }
    }
    // Every label first gets the old best; on a record the branch below then replaces it or counts
    // up from it.
    for (const auto& text : textsHighScore) {
        if (text) text->SetText(std::to_string(best));
    }
    // Equalling the best is no record. With a best of 1200, a score of 1200 changes nothing, while
    // 1500 counts the label from 1200 to 1500 and is stored.
    const bool record = best < score;
    if (record) {
        for (const auto& text : textsHighScore) {
            if (!text) continue;
            if (!playAnim) {
                text->SetText(std::to_string(score));
            } else if (auto* counter = text->GetComponent<TextTween>()) {
                counter->Init(best, score, 1.0f);
                counter->PlayTween(1.0f);
            }
        }
        if (playAnim && showEffect && !textsHighScore.empty() && textsHighScore.front() && HighScoreEffect) {
            SimplePool::Spawn(HighScoreEffect.get(), textsHighScore.front()->transform()->position(),
                              engine::Quaternion::identity());
        }
        // The leaderboard is told only of endless scores that beat the stored best.
        if (Mode() == GameMode::ENDLESS) {
            engine::Debug::Log("<color=yellow>LEADERBOARD ENDLESSMODE " + std::to_string(score) + "</color>");
            engine::GameServices::ReportScore(endlessLeaderboardId, score);
        }
        BrackleDataManager::SetBestScore(GameUtils::currentLevel, hardValue, score);
    }
    const bool premium = DataManager::User_isPremium();
    for (const auto& image : textPremiumBonus) SetActive(image.get(), premium);
    for (const auto& object : textsScoreObject) SetActive(object, !record);
    for (const auto& object : textsNewRecord) SetActive(object, record);

    // Exactly one of the heart button and Panel_Free is shown in these two modes; in ONLINE both
    // stay as they were. In ENDLESS a dead time of 0 or 1 shows Panel_Free, and from 2 on the
    // heart button.
    if (Mode() == GameMode::ENDLESS) {
        const int deadTime = battle ? battle->DeadTime() : 0;
        engine::Debug::Log("DEAD TIME =" + std::to_string(deadTime));
        SetActive(buttonReplay_Hearth.get(), deadTime > 1);
        SetActive(Panel_Free, deadTime <= 1);
    } else if (Mode() == GameMode::MISSION) {
        const bool paidBefore = _isPlayVideoAds || _isRetryByCoin;
        SetActive(buttonReplay_Hearth.get(), paidBefore);
        SetActive(Panel_Free, !paidBefore);
    }
    if (buttonReplay_coin_text) buttonReplay_coin_text->SetText(std::to_string(coin2Relay));
    SetActive(buttonReplay_video.get(), BattleStore::IsVideoReady());
}

// ---- double-coin video

void GameScene::OnClickDoubleCoinVideo(engine::Button* pressed) {
    IRewardedVideo* video = BattleStore::RewardedVideo();
    if (!video || !video->IsReady()) {
        ShowNoVideoBox("Yes");
        return;
    }
    // The result arrives later without saying which button was pressed, so the button is kept for
    // HandleDoubleCoin to disable.
    buttonObject = pressed;
    Context::showPause = false;
    const engine::Ref<GameScene> self(this);
    video->Show([] {}, [self](AdShowResult result) {
        if (self) self->HandleDoubleCoin(result);
    });
}

void GameScene::HandleDoubleCoin(AdShowResult result) {
    // Done before the result is looked at, so a failed or skipped video uses up the button as
    // well.
    if (buttonObject) buttonObject->SetInteractable(false);
    if (result == AdShowResult::Failed) {
        ShowAdFailedBox();
        return;
    }
    if (result == AdShowResult::Skipped) {
        engine::Debug::Log("The ad was skipped before reaching the end.");
        return;
    }
    engine::Debug::Log("The ad was successfully shown.");
    if (GameplayController* battle = Battle()) {
        // Banking comes before the doubling, so BankRunCoins runs while coin still holds the
        // single amount. With 50 coins, the count is 50 during the call and 100 afterwards, which
        // the labels then count up to.
        battle->BankRunCoins();
        battle->coin *= 2;
    }
    RaiseGold();
    StartRoutine(DoDoubleCoinReward());
}

engine::Routine GameScene::DoDoubleCoinReward() {
    co_await engine::WaitForSecondsRealtime(0.1f);
    if (coinVFX) {
        coinVFX->gameObject()->SetActive(true);
        coinVFX->Restart();
    }
    if (MusicManager* music = MusicManager::Instance(); music && rewardSound) {
        music->PlayOneShot(rewardSound, MusicManager::SourceAudio::Effect);
    }
    co_await engine::WaitForSecondsRealtime(0.35f);
    // Restarts the coin labels with the doubled count. With CountUpCoins' own delay the numbers
    // begin to move about 0.1 + 0.35 + 1.5 = 1.95 seconds after the reward.
    UpdateAllUIValue(false, true);
    RaiseGold();
}

// ---- offers over the result

void GameScene::ActiveBuyTryShip(bool active) {
    // The two panels are alternatives, so each call sets both and they can't be shown together.
    SetActive(Panel_tryship_Buy, active);
    SetActive(Panel_tryship_Normal, !active);
}

void GameScene::ActiveNewShipPanel(InfinityItemData* shipData) {
    if (shipData == nullptr) {
        engine::Debug::Log("No new ship for this level");
        return;
    }
    auto* panel = Panel_newShip ? Panel_newShip->GetComponent<INewShipPanel>() : nullptr;
    if (panel == nullptr) {
        engine::Debug::LogError("GameScene: no new-ship panel to show " + shipData->itemDesc);
        return;
    }
    // Filled before it is shown, so that the popup never appears with the data of an earlier ship.
    panel->LoadData(*shipData);
    Panel_newShip->SetActive(true);
    engine::Debug::Log("ACTIVE NEW SHIP SHOW " + shipData->itemDesc);
}

// Unlike IsActive, this is false when a parent is hidden, so it tells whether the popup is really
// on show.
bool GameScene::isNewShipPanelShow() const { return Panel_newShip && Panel_newShip->activeInHierarchy(); }

// ---- leaving the battle

void GameScene::LeaveTo(std::string_view scene, bool interstitial) {
    // Both conditions must hold: the caller asks for the interstitial, and Context::change_scene
    // allows it.
    if (interstitial && Context::change_scene) BattleStore::ShowInterstitial();
    Context::LoadLevelAsyn(scene, true, true);
}

void GameScene::ChangeScene(const std::string& sceneName) {
    // The lose and result panels leave the time scale at 0, and the scale is global, so it is set
    // back before the next scene loads.
    engine::Time::SetTimeScale(1.0f);
    LeaveTo(sceneName, true);
}

void GameScene::BackFromGame() {
    engine::Time::SetTimeScale(1.0f);
    // Only ENDLESS returns to the home scene; the other modes, and a missing controller, go to the
    // choose scene.
    LeaveTo(Mode() == GameMode::ENDLESS ? GameUtils::SceneName::HOME_SCENE : GameUtils::SceneName::CHOOSE_SCENE, true);
}

void GameScene::NextLevel() {
    engine::Time::SetTimeScale(1.0f);
    // The level is not advanced here. The mode is set before the load starts, so that the choose
    // scene can find it when it comes up.
    FrontendShared::levelSwitchMode = FrontendShared::LevelSwitchMode::AUTONEXT;
    LeaveTo(GameUtils::SceneName::CHOOSE_SCENE, true);
}

void GameScene::RestartLevel() {
    switch (Mode()) {
        case GameMode::ENDLESS:
            engine::Time::SetTimeScale(1.0f);
            // The dead time is cleared both in the running controller and in the stored progress;
            // a value left in either could carry the old run's deaths into the new one.
            if (GameplayController* battle = Battle()) battle->SetDeadTime(0);
            BrackleDataManager::SetEndless_deadTime(0);
            BrackleDataManager::Endless_reset = true;
            LeaveTo(GameUtils::SceneName::PLAY_SCENE, true);
            break;
        case GameMode::MISSION:
            engine::Time::SetTimeScale(1.0f);
            // A mission restarts by way of the choose scene with this mode set, while ENDLESS
            // above loads the play scene directly.
            FrontendShared::levelSwitchMode = FrontendShared::LevelSwitchMode::AUTOREPLAY;
            LeaveTo(GameUtils::SceneName::CHOOSE_SCENE, true);
            break;
        case GameMode::ONLINE:
            break;
    }
}

void GameScene::Replay() {
    GameUtils::currentLevel = 0;
    LeaveTo(GameUtils::SceneName::PLAY_SCENE, false);
}

void GameScene::OnUpgradePlayerButtonEvent() {
    engine::Time::SetTimeScale(1.0f);
    Context::showPanel = BrackleEnum::Upgrade;
    LeaveTo(GameUtils::SceneName::HOME_SCENE, true);
}

void GameScene::OnClickLeaderBoard() { Context::ShowLeaderBoard(); }
