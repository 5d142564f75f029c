// The battle controller's rules of the run's end: a ship's death and the continue prices, the
// end of the game with its banking, the continue, the end of a mission level with its reward,
// the next level in the same scene, and what leaving the scene stores.
#include <algorithm>
#include <array>
#include <string>

#include "battle/containers.h"
#include "battle/gameplay_controller.h"
#include "battle/store_calls.h"
#include "core/context.h"
#include "core/game_utils.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "engine/base/base.h"
#include "engine/prefs/prefs.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "services/frontend.h"

namespace {

std::string BoolText(bool b) { return b ? "True" : "False"; }

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}

// The heart price of an endless continue by the number of times the lives ran out.
int EndlessHeartPrice(int deadTime) {
    // The table counts from the first time the lives run out: deadTime 1 reads kPrices[0] and
    // costs nothing, 3 costs 2 and 6 costs 15. Anything outside 1 to 6, zero and negatives
    // included, skips the table and costs 20.
    static constexpr std::array<int, 6> kPrices = {0, 1, 2, 5, 10, 15};
    if (deadTime >= 1 && deadTime <= static_cast<int>(kPrices.size())) return kPrices[deadTime - 1];
    return 20;
}

const engine::Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);

}  // namespace

// ---- death and continue

int GameplayController::MissionHeartPrice() const {
    // On hard the factor is a flat 10; otherwise it is the zone number, capped at 10. In zone 3
    // the second replay costs 2 * 3 = 6 hearts, while a third one on hard would be 30 and is cut
    // to 20. With replayTime at 0 the continue is free.
    const int factor = hardValue == 1 ? 10 : std::min(GameUtils::currentZone, 10);
    return std::min(replayTime * factor, 20);
}

void GameplayController::OnPlayerDeadth(GameEvent::OnPlayerDead*) {
    engine::Debug::Log("PLAYER DEAD");
    if (_maxPower_bool) ActiveMaxPower(false);
    ActiveBombButton(false);
    --life;
    SetText(UI_text_life, "LIFE: " + std::to_string(life));
    // While a life is left the run goes on: the ship restarts through a routine owned by the
    // player container, and neither the price nor the game phase is touched.
    if (life > 0) {
        if (PlayerContainer* player = Player()) player->StartRoutine(player->RestartGame());
        return;
    }
    // This counts how often the lives ran out, not how many ships were lost. It must go up before
    // the switch, because EndlessHeartPrice starts at 1 and the online limit is compared with the
    // new count.
    ++_deadTime;
    switch (gameMode) {
        case GameMode::MISSION:
            hearth2replay = MissionHeartPrice();
            engine::Debug::Log("<color=green>CHANE HEARTH</color>" + std::to_string(hearth2replay));
            SetText(UI_text_hearth2Replay, std::to_string(hearth2replay));
            EndGame(false, false);
            break;
        case GameMode::ENDLESS:
            engine::Debug::Log("<color=red>HEARTH 2 PLAY </color>" + std::to_string(hearth2replay) +
                               " deadTime= " + std::to_string(_deadTime));
            hearth2replay = EndlessHeartPrice(_deadTime);
            SetText(UI_text_hearth2Replay, std::to_string(hearth2replay));
            if (gameScene) gameScene->SetScore(_endless_totalWave);
            EndGame(false, false);
            break;
        case GameMode::ONLINE:
            // Online play sets no heart price. Up to TIME_SHOWENDWITHRETRY() run-outs still lead
            // to the retry panel, and the next one is final: with a limit of 1, the first run-out
            // can be retried and the second ends the game.
            EndGame(_deadTime > TIME_SHOWENDWITHRETRY(), false);
            break;
    }
}

// Raises the replay count first and then prices the next continue from it, so in zone 4 going from
// one replay to two moves the shown price from 4 to 8.
void GameplayController::IncreaseBuybackByHeartCount() {
    ++replayTime;
    hearth2replay = MissionHeartPrice();
    engine::Debug::Log("<color=green>CHANE HEARTH</color>" + std::to_string(hearth2replay));
    SetText(UI_text_hearth2Replay, std::to_string(hearth2replay));
}

void GameplayController::OnRetry(HomeMessages::OnRetryMessage*) {
    // A continue grants a single life, so the next death brings life back to 0 and goes straight
    // to the run-out branch of OnPlayerDeadth, with its higher count.
    life = 1;
    if (gameMode != GameMode::ONLINE) ActiveBombButton(true);
    SetText(UI_text_life, "LIFE: " + std::to_string(life));
    if (EffectContainer* effects = EffectContainer::Instance.get()) effects->DespawnAll();
    if (PlayerContainer* player = Player()) player->StartRoutine(player->RestartGame());
}

// ---- end of the game

void GameplayController::BankRunCoins() const {
    // Premium accounts bank double: 120 run coins add 240. The run's coin field is not cleared
    // here, so this must run once per finished run; a second call would add the same coins again.
    const int factor = DataManager::User_isPremium() ? 2 : 1;
    BrackleDataManager::SetCoin(BrackleDataManager::Coin() + factor * coin);
}

// Marks the game as ended at once, then leaves the banking, sounds and panels to DoShowEndGame.
// With isEnd false the run has only paused on an offer to continue; isFinalWin matters only when
// isEnd is true.
void GameplayController::EndGame(bool isEnd, bool isFinalWin) {
    engine::Debug::Log("End game " + BoolText(isEnd) + "..." + BoolText(isFinalWin));
    GameplayPhase = GamePhase::END;
    if (gameScene) gameScene->ActivePausePanel(false);
    endedForGood = isEnd;
    endedAsWin = isFinalWin;
    StartRoutine(DoShowEndGame(isEnd, isFinalWin));
}

void GameplayController::PlayClip(const engine::AudioClipPtr& clip) {
    if (MusicManager* music = MusicManager::Instance()) music->PlayOneShot(clip, MusicManager::SourceAudio::Effect);
}

engine::Routine GameplayController::DoShowEndGame(bool isEnd, bool isFinalWin) {
    co_await engine::WaitForSeconds(2.0f);
    // Only a final end banks. When a continue is still offered, the coins stay in the run and are
    // banked at its real end, so they cannot be counted twice. The gold message comes after this
    // step so that a handler reading the total finds the new one.
    if (isEnd) BankRunCoins();
    GameUtils::RaiseMessage(HomeMessages::GoldMessage::Instance());
    MusicManager* music = MusicManager::Instance();
    MusicDatabase* clips = MusicDatabase::Instance();
    if (isEnd) {
        isFinalEnd = true;
        if (music) music->StopMusic();
        if (isFinalWin) {
            DBController* db = DBController::Instance.get();
            // The offer to buy a tried ship belongs to the winning end alone, and is opened before
            // the win panel. The win panel itself serves both final results and is told which one
            // by isFinalWin.
            if (gameScene && db && db->ShipTry()) gameScene->ActiveBuyTryShip(true);
            if (clips) {
                PlayClip(clips->Au_ShipEndGameVictory());
                PlayClip(clips->Au_finalWin);
            }
        } else if (clips) {
            PlayClip(clips->Au_finalLose);
        }
        if (gameScene) gameScene->ActiveWinPanel(true, isFinalWin);
    } else {
        // The run can still continue here: the countdown clip and the lose panel come up, the
        // music is not stopped and isFinalEnd is left as it was.
        if (clips) PlayClip(clips->Au_coutdown());
        if (gameScene) gameScene->ActiveLosePanel(true);
    }
}

// ---- end of a level

void GameplayController::CallEndLevel() {
    // In endless mode a finished level only leads to spawning the next one, while a mission runs
    // its full ending with the reward. Online mode matches neither branch, so the call does
    // nothing there.
    if (gameMode == GameMode::ENDLESS) {
        StartRoutine(DoSpawnLevelEndless());
    } else if (gameMode == GameMode::MISSION) {
        // Cleared before the routine starts, so the flag is already off during the two seconds
        // DoEndLevel waits first.
        _canCountDown = false;
        StartRoutine(DoEndLevel());
    }
}

void GameplayController::SetShipCanPlay(bool canPlay) {
    PlayerContainer* player = Player();
    if (MainCharacterController* ship = player ? player->GetCurrentMainCharacter() : nullptr) {
        // Shooting and taking damage switch together, so a ship that cannot fire during an ending
        // cannot be hurt either. Without a current ship nothing changes.
        ship->canShoot = canPlay;
        ship->canTakeDamage = canPlay;
    }
}

void GameplayController::StopPlay(bool withBullets) {
    SetSteering(false);
    if (ItemContain* items = ItemContain::Instance.get()) items->DespawnAll();
    if (EffectContainer* effects = EffectContainer::Instance.get()) effects->DespawnAll();
    // Both mission endings clear the bullets as well; DoCallNextLevel passes false and leaves them
    // in flight.
    if (withBullets) {
        if (IBulletContainer* bullets = CombatServices::bullets.get()) bullets->DespawnAll();
    }
    SetShipCanPlay(false);
}

// The winning end of a mission level. The waits set its pace: two seconds of normal play, then
// everything is cleared, one more second, and the ship flies up while the screen darkens. The
// reward is settled behind that shade before EndGame shows the result.
engine::Routine GameplayController::DoEndLevel() {
    co_await engine::WaitForSeconds(2.0f);
    StopPlay(true);
    co_await engine::WaitForSeconds(1.0f);
    PlayerContainer* player = Player();
    if (player) {
        engine::tween::LinkTo(engine::tween::MoveY(player->transform(), 10.0f, 1.0f), this);
        player->setShot(false);
    }
    if (MusicDatabase* clips = MusicDatabase::Instance()) PlayClip(clips->Player_flyAway);
    Context::showPause = false;
    BattleStore::ShowInterstitial();
    if (gameScene) gameScene->ShowShadown(kBlack, 3.0f);

    const int hardFactor = hardValue == 1 ? 2 : 1;
    // A first clear is recognised by the highest unlocked level still being this one. The check
    // has to come before SetLevelUnlocked below, which would move that mark and make the first
    // clear look like a repeat.
    if (BrackleDataManager::GetLevelUnlocked(BrackleDataManager::HardValue()) == levelIndex) {
        engine::Debug::Log("1st Time play");
        // The reward replaces the run's coin value instead of adding to it. With a bonus of 30 and
        // a first-time reward of 100, hard mode gives 30 + 100 * 2 = 230, and BankRunCoins then
        // adds 230, or 460 for a premium account.
        coin = bonusCoin + (currentLevelData ? currentLevelData->goldFisrtTime * hardFactor : 0);
        if (hardValue == 0 && gameScene) {
            DBController* db = DBController::Instance.get();
            // Only the normal difficulty presents a newly unlocked ship. The routine then polls
            // every 0.1 seconds until the panel is closed, so the result cannot appear over it.
            gameScene->ActiveNewShipPanel(db ? db->GetUnlockShip(levelIndex) : nullptr);
        }
        while (gameScene && gameScene->isNewShipPanelShow()) co_await engine::WaitForSeconds(0.1f);
    } else {
        engine::Debug::Log("Again Time play");
        coin = bonusCoin + (currentLevelData ? currentLevelData->goldAgainTime * hardFactor : 0);
    }
    co_await engine::WaitForSeconds(2.0f);
    BrackleDataManager::SetLevelUnlocked(levelIndex + 1, hardValue);
    // EndGame returns at once and its routine banks two seconds later, so coin must hold its final
    // value before this call.
    EndGame(true, true);
    BrackleDataManager::SetCountTillShowRate(BrackleDataManager::CountTillShowRate() + 1);
}

// The losing end when time runs out. It keeps the pace of DoEndLevel but sends the ship down
// instead of up, unlocks nothing and gives no level reward. Since EndGame gets isEnd true,
// whatever coin already holds is still banked.
engine::Routine GameplayController::DoEndLevel_TimeOut() {
    co_await engine::WaitForSeconds(2.0f);
    StopPlay(true);
    co_await engine::WaitForSeconds(1.0f);
    if (PlayerContainer* player = Player()) {
        engine::tween::LinkTo(engine::tween::MoveY(player->transform(), -10.0f, 1.0f), this);
        player->setShot(false);
    }
    if (MusicDatabase* clips = MusicDatabase::Instance()) PlayClip(clips->Player_flyAway);
    Context::showPause = false;
    if (gameScene) gameScene->ShowShadown(kBlack, 3.0f);
    co_await engine::WaitForSeconds(2.0f);
    EndGame(true, false);
}

void GameplayController::CallNextLevel() { StartRoutine(DoCallNextLevel()); }

engine::Routine GameplayController::DoCallNextLevel() {
    if (gameScene) gameScene->ResetSkill();
    StopPlay(false);
    co_await engine::WaitForSeconds(1.0f);
    PlayerContainer* player = Player();
    if (player) {
        engine::tween::LinkTo(engine::tween::MoveY(player->transform(), 10.0f, 1.0f), this);
        player->setShot(false);
    }
    if (MusicDatabase* clips = MusicDatabase::Instance()) PlayClip(clips->Player_flyAway);
    co_await engine::WaitForSeconds(1.0f);
    Context::showPause = false;
    if (gameScene) gameScene->ShowShadown(kBlack, 3.0f);
    co_await engine::WaitForSeconds(3.0f);
    if (SpawnNextLevel) {
        ++levelIndex;
        // The index is raised first, so the test looks at the level about to start. If a zone had
        // 10 levels, going from 9 to 10 would close the zone, while going from 10 to 11 would
        // spawn the level in this scene.
        if (levelIndex % GameUtils::LEVEL_PER_ZONE == 0) {
            engine::Debug::Log("end zone");
            if (gameScene) gameScene->ShowMainText("FINISH ZONE " + std::to_string(GameUtils::currentZone), 1.5f);
            co_await engine::WaitForSeconds(1.5f);
            Context::LoadLevelAsyn(GameUtils::SceneName::CHOOSE_SCENE, true, true);
            // Leaving here skips SetShipCanPlay(true), so the ship stays unable to shoot or be
            // hurt while the choose scene loads.
            co_return;
        }
        if (debugSpawnLevel) GameUtils::currentLevel = levelIndex;
        CallSpawnLevel(levelIndex);
    }
    // Undoes the lock from StopPlay. It is also reached when SpawnNextLevel is off, so the ship
    // becomes playable again even though no level was spawned.
    SetShipCanPlay(true);
}

// ---- leaving the scene

void GameplayController::OnDestroy() {
    if (gameMode == GameMode::ENDLESS) {
        // An endless run left with no lives is over, so its saved state is wiped and the next run
        // starts from zero. With a life left, the else branch stores a snapshot of the run
        // instead.
        if (life <= 0) {
            BrackleDataManager::SetEndless_lastPlay_wave(0);
            BrackleDataManager::SetEndless_lastPlay_level(0);
            BrackleDataManager::SetEndless_lastPower(0);
            BrackleDataManager::SetEndless_lastScore(0);
            BrackleDataManager::SetEndless_lastCoin(0);
            BrackleDataManager::SetEndless_deadTime(0);
        } else {
            BrackleDataManager::SetEndless_lastPlay_wave(_endless_totalWave);
            BrackleDataManager::SetEndless_lastPlay_level(_endless_totalLevel);
            BrackleDataManager::SetEndless_lastPower(weaponLevel);
            BrackleDataManager::SetEndless_lastScore(gameScene ? gameScene->Score() : 0);
            // The two coin counts are stored as one sum, so the split between run coins and bonus
            // is not kept.
            BrackleDataManager::SetEndless_lastCoin(coin + bonusCoin);
            BrackleDataManager::SetEndless_deadTime(_deadTime);
        }
        // Comes after both branches and overrides them: a run left at wave 1 or earlier forgets
        // its run-outs, so a stored count of 2 becomes 0 and the next continue is priced from the
        // start of the table again.
        if (_endless_totalWave <= 1) BrackleDataManager::SetEndless_deadTime(0);
        DataManager::preSceneName = std::string(GameUtils::SceneName::HOME_SCENE);
    } else if (gameMode == GameMode::MISSION) {
        FrontendShared::levelSwitchClickIndex = levelIndex;
        DataManager::preSceneName = std::string(GameUtils::SceneName::PLAY_SCENE);
    } else {
        DataManager::preSceneName = std::string(GameUtils::SceneName::PLAY_SCENE);
    }
    // Placed after the stores above, so that what they put into the preferences is part of this
    // save.
    engine::Prefs::Save();
    SimplePool::ClearPool();
    // The battle's bus ends with it, as the front end's scenes end theirs: the next scene's
    // bus start then finds none left running.
    if (auto* router = Vantorel::ServiceFactory::Instance().Resolve<Vantorel::MessageRouter>(true)) router->Reset();
    GameUtils::EventHandlerReset();
}
