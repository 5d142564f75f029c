/*
 * Runs a battle from the scene's creation to the placing of its level, then reacts to what happens
 * in play. Awake registers the message handlers and clears or restores an endless run; Start turns
 * bought boosters into starting power, builds the pools and ships, and launches one spawn
 * coroutine for a mission or an endless step. Both coroutines look up the level record, set the
 * shared GameUtils::currentZone and have that zone's enemy database in place before they
 * instantiate the level template. From then on Update drives the countdowns, while messages turn
 * kills, items and wave starts into score, drops and coins. weaponLevel, counted from zero, is the
 * ship power that all these paths share.
 */
#include "battle/gameplay_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "battle/containers.h"
#include "battle/item_game_interface.h"
#include "battle/scenery.h"
#include "core/context.h"
#include "core/extensions.h"
#include "core/game_utils.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "engine/base/base.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"

namespace {

std::string BoolText(bool b) { return b ? "True" : "False"; }

// Switches the whole game object that carries the component, not the component alone. A null
// component is ignored, so callers pass optional scene references without checking them first.
void SetActive(engine::Component* c, bool active) {
    if (c) c->gameObject()->SetActive(active);
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}

// The boosters' names as a flag set prints them.
std::string BoostersText(SelectItemType::ItemType items) {
    // The loop below leaves out the None entry, so without this early return an empty set would
    // give an empty string.
    if (items == SelectItemType::ItemType::None) return "None";
    std::string text;
    for (const auto& entry : engine::EnumText<SelectItemType::ItemType>::entries) {
        if (entry.value == SelectItemType::ItemType::None || !SelectItemType::HasFlag(items, entry.value)) continue;
        if (!text.empty()) text += ", ";
        text += entry.name;
    }
    return text;
}

// Both colours have the same black components and differ only in alpha, so going from one to the
// other changes opacity and not hue.
const engine::Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const engine::Color kClear(0.0f, 0.0f, 0.0f, 0.0f);

}  // namespace

// ---- creation

void GameplayController::Awake() {
    SetActive(wingAnim.get(), false);
    SetActive(Text_CountDownTime.get(), false);
    _canCountDown = false;
    if (wingAnim) {
        wingAnim_sr = wingAnim->GetComponent<engine::SpriteRenderer>();
        if (wingAnim_sr) wingAnim_sr->SetSprite(wingAnim_default.get());
    }
    // sceneSize is the camera's visible width and height in world units. Ship drops and warning
    // signs are later placed at half of it on either side of zero, which takes the view as centred
    // on the origin.
    if (engine::Camera* camera = engine::Camera::main()) {
        const engine::Vector3 size = CameraExtensions::OrthographicBounds(camera).size();
        sceneSize = {size.x, size.y};
    }
    Instance = this;
    EnemyNumber = static_cast<int>(enemiesNormalDB.size());
    DataManager::Cache_ChooseTab = 0;

    // The bus has to be started before the AddHandler calls that follow; in the reverse order the
    // start would drop these handlers as well.
    GameUtils::EventHandlerIni();
    GameUtils::AddHandler<GameEvent::OnAEnemyDead>(this, &GameplayController::OnEnemyDead);
    GameUtils::AddHandler<HomeMessages::OnRetryMessage>(this, &GameplayController::OnRetry);
    GameUtils::AddHandler<GameEvent::OnSkillChange>(this, &GameplayController::OnSkillChange);
    GameUtils::AddHandler<GameEvent::OnItemEat>(this, &GameplayController::OnItemEat);
    GameUtils::AddHandler<GameEvent::OnAMainWaveStart>(this, &GameplayController::OnMainWaveHandle);
    GameUtils::AddHandler<GameEvent::OnPlayerDead>(this, &GameplayController::OnPlayerDeadth);
    GameUtils::AddHandler<GameEvent::OnIAPSucsses>(this, &GameplayController::OnIAPSucssesEvent);
    GameUtils::AddHandler<GameEvent::TimeGamePlay>(this, &GameplayController::OnTimeGamePlayEvent);

    // The HUD's and the clip database's own creation steps come later in the scene.
    if (musicDatabase) MusicDatabase::SetInstance(musicDatabase.get());
    if (gameScene) gameScene->ResetUI();
    Context::firerate = Context::FIRERATE_NORMAL;
    weaponLevel = 0;
    // Everything after this line branches on the member copy, so it has to be taken before the
    // mode-specific set-up.
    gameMode = GameUtils::gameMode;

    coin2replay = 2000;
    if (gameMode == GameMode::ENDLESS) {
        SetActive(UI_text_WaveInfor.get(), true);
        SetActive(UI_text_score.get(), false);
        SetText(UI_text_scoreTitle, "WAVE");
        SetText(UI_text_levelName, "ENDLESS");
        // The value -1 matches no real zone, so the first endless step finds a different zone in
        // its record and loads the enemy database instead of taking the "same zone type" path.
        GameUtils::currentLevel = -1;
        GameUtils::currentZone = -1;
        // A reset run clears the stored progress as well as the members, so a later resume starts
        // from these cleared values too.
        if (BrackleDataManager::Endless_reset) {
            BrackleDataManager::SetEndless_lastPower(0);
            BrackleDataManager::SetEndless_buyTime(0);
            BrackleDataManager::SetEndless_lastBuy(-1);
            BrackleDataManager::SetEndless_lastPlay_wave(0);
            BrackleDataManager::SetEndless_lastPlay_level(0);
            BrackleDataManager::SetEndless_lastScore(0);
            BrackleDataManager::SetEndless_lastCoin(0);
            BrackleDataManager::SetEndless_deadTime(0);
            _deadTime = 0;
            _endless_totalWave = 0;
            _endless_totalLevel = 0;
        } else {
            const int wave = BrackleDataManager::endless_lastPlay_wave();
            // Counts eight waves to a level and raises a stored level that lags behind the stored
            // wave. With wave 17 and level 2, 17 > 16 holds and the level becomes ceil(17 / 8) =
            // 3; with level 3 the stored value stays.
            if (wave > 8 * BrackleDataManager::endless_lastPlay_level()) {
                BrackleDataManager::SetEndless_lastPlay_level(static_cast<int>(std::ceil(wave / 8.0)));
            }
            // Both totals are kept one below the stored values because they are incremented before
            // use. Stored wave 17 and level 3 become 16 and 2; DoSpawnLevelEndless then spawns
            // level 3 and the first wave start announces wave 17.
            _endless_totalWave = wave - 1;
            _endless_totalLevel = BrackleDataManager::endless_lastPlay_level() - 1;
            if (gameScene) gameScene->SetScore(BrackleDataManager::endless_lastScore());
            engine::Debug::Log("endless " + std::to_string(_endless_totalWave) + ",endless total level " +
                               std::to_string(_endless_totalLevel));
            weaponLevel = BrackleDataManager::endless_lastPower();
            coin = BrackleDataManager::endless_lastCoin();
        }
    } else if (gameMode == GameMode::MISSION) {
        SetActive(UI_text_WaveInfor.get(), false);
        SetActive(UI_text_score.get(), true);
        SetText(UI_text_scoreTitle, "SCORE");
        SetText(UI_text_levelName, GameUtils::currentLevelName);
    }

    if (gameScene) {
        const int level = GameUtils::currentLevel;
        // Level indices count from zero, so every sixth level gets the boss music: index 5 gives 6
        // % 6 == 0, and index 11 does the same. The second condition keeps out endless mode's -1,
        // for which (-1 + 1) % 6 is also 0.
        if ((level + 1) % 6 == 0 && level >= 1) {
            gameScene->PlayBackMusic_Boss();
        } else {
            gameScene->PlayBackMusic_Normal();
        }
    }
}

// ---- before the first frame

void GameplayController::Start() {
    Context::showPause = true;
    // Black covers the scene during set-up. The clear colour is requested only after
    // LoadBackground has run, in both spawn routines and in the no-spawn branch below.
    if (gameScene) gameScene->ShowShadown(kBlack, 0.0f);
    // Puts the max power timer, the fire rate and the HUD into their normal state. It runs before
    // InitCharaters, so ActiveMaxPower has to cope with there being no current ship yet.
    ActiveMaxPower(false);
    if (gameMode == GameMode::MISSION && SpawnLevel) {
        using Item = SelectItemType::ItemType;
        const Item bought = Context::CurrentSelectItem;
        engine::Debug::Log("====================>" + BoostersText(bought));
        // The three power boosters are tested in rising order and the last match wins, so Upgrade
        // together with Max starts at 9. The values count from zero while the HUD shows one more:
        // UpTo5 stores 4 and displays 5.
        if (SelectItemType::HasFlag(bought, Item::Upgrade)) weaponLevel = 2;
        RefreshBomb();
        if (SelectItemType::HasFlag(bought, Item::UpTo5)) weaponLevel = 4;
        _canSpawnChangeShip = SelectItemType::HasFlag(bought, Item::ShipSelect);
        if (_canSpawnChangeShip) engine::Debug::Log("have ship select");
        if (SelectItemType::HasFlag(bought, Item::Max)) weaponLevel = 9;
        // The selection is static and outlives this scene, so it is cleared once applied;
        // otherwise the next mission start would grant the same boosters again.
        Context::CurrentSelectItem = Item::None;
    }
    // Has to come before the spawn calls below, because they reset and upgrade the current ship
    // that the player container sets up here.
    InitCharaters();
    if (gameMode == GameMode::ENDLESS) {
        RefreshBomb();
        DBController* db = DBController::Instance.get();
        if (itemGameManager && db) itemGameManager->ManualLoadData(db->GetEndlessItemRules());
    }
    SetSteering(false);
    _deadTime = 0;
    GameplayPhase = GamePhase::PLAY;

    if (SpawnLevel) {
        // With debugSpawnLevel set, the levelIndex wired in the scene is kept instead of the level
        // chosen in the menus.
        if (!debugSpawnLevel) levelIndex = GameUtils::currentLevel;
        if (gameMode == GameMode::ONLINE) {
            hardValue = 0;
            engine::Debug::Log("Online mode spawn no thing");
        } else if (gameMode == GameMode::ENDLESS) {
            if (itemGameManager) itemGameManager->luckyLevel = false;
            hardValue = 0;
            // Replaces the zero set above with the stored death count. CallSpawnEndless leaves the
            // count alone, whereas CallSpawnLevel resets it.
            _deadTime = BrackleDataManager::endless_deadTime();
            CallSpawnEndless();
        } else {
            hardValue = BrackleDataManager::HardValue();
            // The count includes the play that is starting and is kept separately for each level
            // and hardValue. A stored 4 becomes 5, which is the first play that can turn out
            // lucky; the roll must then also be 20 or less.
            _timePlayThisLevel = BrackleDataManager::GetLevelPlayTime(levelIndex, hardValue) + 1;
            const bool lucky = _timePlayThisLevel >= 5 && engine::Random::Range(0, 100) <= 20;
            if (itemGameManager) itemGameManager->luckyLevel = lucky;
            BrackleDataManager::SetLevelPlayTime(levelIndex, hardValue, _timePlayThisLevel);
            CallSpawnLevel(levelIndex);
        }
    } else {
        LoadBackground();
        if (gameScene) gameScene->ShowShadown(kClear, 3.0f);
        SetText(UI_text_life, "LIFE: " + std::to_string(life));
        HideBoss();
        if (PlayerContainer* player = Player()) player->StartRoutine(player->StartGame());
        SetSteering(true);
        PlayReadyClip();
        // zoneIndexDebug counts from 1 and the list from 0. An index outside the list leaves the
        // current enemy database as it was.
        const int zone = zoneIndexDebug - 1;
        if (zone >= 0 && zone < static_cast<int>(enemiesZoneDB.size())) currentEnemiesZoneDB = enemiesZoneDB[zone].held();
        if (gameScene) gameScene->ShowMainText("NO SPAWN LEVEL MODE", 1.0f);
    }
    SetActive(Text_FPS.get(), false);
    _isTimeCountDown = false;
    engine::Debug::Log("<color=yellow>LEVEL PLAY " + std::to_string(_timePlayThisLevel) +
                       " TIMES,TIME COUNT= " + engine::ToString(GameUtils::currentLevelTime));
}

// Warms the pools before play so that the first shots, coins and enemies need not all be created
// in mid-battle. The INITNUMBER (15) enemies are all spawned first, parked under the inactive
// parent, and only then released together; releasing each at once would let the pool hand the same
// object out again.
void GameplayController::InitCharaters() {
    if (BulletPrefab) SimplePool::Preload(BulletPrefab.get(), 15);
    if (coinPrefab) SimplePool::Preload(coinPrefab.get(), 10);
    IEnemiesContainer* enemies = CombatServices::enemies.get();
    if (enemyBase && enemies) {
        for (int i = 0; i < INITNUMBER; ++i) {
            engine::GameObject* enemy = SimplePool::Spawn(enemyBase.get());
            enemy->transform()->SetParent(enemies->EnemyDisactive());
        }
        enemies->DespawnAll();
    }
    if (PlayerContainer* player = Player()) player->Init();
}

// ---- level spawn

void GameplayController::ResetShipWeapon() {
    // The order matters: the running weapon is stopped, the default one is put in, and only then
    // is the power level applied, so the level acts on the weapon that will be used.
    PlayerContainer* player = Player();
    if (MainCharacterController* ship = player ? player->GetCurrentMainCharacter() : nullptr) {
        ship->StopCurrentWeapon();
        ship->SetDefaultWeapon();
        ship->Upgrade(weaponLevel, _maxPower_bool);
    }
}

void GameplayController::CallSpawnLevel(int index) {
    if (gameScene) gameScene->ResetUI();
    _deadTime = 0;
    ShowWeaponPower(weaponLevel + 1);
    SetText(UI_text_life, "LIFE: " + std::to_string(life));
    ResetShipWeapon();
    StartRoutine(DoSpawnLevel(index));
}

// Differs from CallSpawnLevel in two ways: the death count restored by Start survives, and the HUD
// ends up showing the level that Upgrade returns rather than weaponLevel itself.
void GameplayController::CallSpawnEndless() {
    if (gameScene) gameScene->ResetUI();
    ShowWeaponPower(weaponLevel + 1);
    SetText(UI_text_life, "LIFE: " + std::to_string(life));
    PlayerContainer* player = Player();
    if (MainCharacterController* ship = player ? player->GetCurrentMainCharacter() : nullptr) {
        ship->StopCurrentWeapon();
        ship->SetDefaultWeapon();
        ShowWeaponPower(ship->Upgrade(weaponLevel, _maxPower_bool) + 1);
    }
    StartRoutine(DoSpawnLevelEndless());
}

// Timeline of a mission start: set-up at 1 s, ship flying in from 2 s to 3 s, control and shooting
// from 3 s, level template at 3.5 s. The ship-select drops come before that last half second; with
// two ships they add 2 * 0.5 + 3 = 4 s, so the level arrives at 7.5 s.
engine::Routine GameplayController::DoSpawnLevel(int index) {
    co_await engine::WaitForSeconds(1.0f);
    HideBoss();
    PlayerContainer* player = Player();
    if (player) player->StartRoutine(player->StartGame());
    SetSteering(false);
    if (player) {
        // The ship waits at y = -10 without shooting or steering while the level is prepared. The
        // tween further down brings it to y = -3, and control returns only after the one second
        // that the tween takes.
        player->setShot(false);
        player->transform()->SetPosition({0.0f, -10.0f, 0.0f});
    }
    currentLevelData.reset();
    Level record;
    DBController* db = DBController::Instance.get();
    levelTemp = db ? db->GetLevelByIndex(index, record) : nullptr;
    if (db) currentLevelData = record;
    // An index without a template ends the battle as a final win. Leaving here also means that the
    // zone, the background and the ship's controls are not touched any more.
    if (!levelTemp) {
        engine::Debug::LogError("LEVEL NULL");
        if (gameScene) gameScene->ShowMainText("END GAME", 1.5f);
        EndGame(true, true);
        co_return;
    }
    if (SpawnLevel) {
        GameUtils::currentZone = record.zoneIndex;
        engine::Debug::Log("SPAWN LEVEL MODE :" + std::to_string(GameUtils::currentLevel));
    } else {
        GameUtils::currentZone = zoneIndexDebug;
        engine::Debug::Log("set zone " + std::to_string(GameUtils::currentZone));
    }
    // Reads GameUtils::currentZone, so it has to follow the assignment above. It also comes before
    // the template is instantiated, so the level's objects find the right enemy database from the
    // start.
    LoadEnemiesZone();
    engine::Debug::Log("Spawn Level with levelIndex=" + record.LevelName + " Zone = " +
                       std::to_string(GameUtils::currentZone));
    LoadBackground();
    if (gameScene) gameScene->ShowShadown(kClear, 3.0f);

    co_await engine::WaitForSeconds(1.0f);
    if (player) engine::tween::LinkTo(engine::tween::MoveY(player->transform(), -3.0f, 1.0f), this);

    co_await engine::WaitForSeconds(1.0f);
    Context::firerate = Context::FIRERATE_NORMAL;
    if (player) player->setShot(true);
    SetSteering(true);
    PlayReadyClip();

    co_await DoSpawnStartShipSelect();
    engine::Debug::Log("end spawn ship select");
    co_await engine::WaitForSeconds(0.5f);
    // Checked again because levelTemp is a member and several waits lie between the lookup and
    // this use.
    if (levelTemp) {
        engine::Instantiate(levelTemp.get(), levelTemp->transform()->position(), engine::Quaternion::identity());
    }
    engine::Debug::Log(engine::ToString(GameUtils::currentLevelTime));
    // The clock is loaded here but stays still until a TimeGamePlay message sets _canCountDown.
    if (_isTimeCountDown) {
        _canCountDown = false;
        _timeCountDown = GameUtils::currentLevelTime;
    }
    SetActive(Text_CountDownTime.get(), _isTimeCountDown);
}

// Offers every ship the player has as a pickup, one each half second, when the ship-select booster
// was bought. DoSpawnLevel awaits it, so the level template is held back until the last drop has
// had three seconds.
engine::Routine GameplayController::DoSpawnStartShipSelect() {
    if (!_canSpawnChangeShip) co_return;
    engine::Debug::Log("spawn level");
    PlayerContainer* player = Player();
    const int n = player ? player->GetNumOfPlayer() : 0;
    if (n <= 0) {
        co_await engine::NextFrame{};
        co_return;
    }
    for (int i = 0; i < n; ++i) {
        co_await engine::WaitForSeconds(0.5f);
        engine::Debug::Log("======================> drop ship " + std::to_string(i));
        // Spreads the drops evenly from the left edge to the right one. For three ships and a
        // width of 6 the positions are -3, 0 and 3. A single ship is put in the centre, since n -
        // 1 would make the division 0 / 0.
        const float x = n == 1 ? 0.0f : sceneSize.x * static_cast<float>(i) / static_cast<float>(n - 1) - sceneSize.x / 2.0f;
        if (itemGameManager) itemGameManager->DropChangeShipItem({x, sceneSize.y / 2.0f, 0.0f}, i);
    }
    co_await engine::WaitForSeconds(3.0f);
}

engine::Routine GameplayController::DoSpawnLevelEndless() {
    engine::Debug::Log("_____________Spawn new endless Step______________________");
    co_await engine::WaitForSeconds(1.0f);
    HideBoss();
    PlayerContainer* player = Player();
    MainCharacterController* ship = player ? player->GetCurrentMainCharacter() : nullptr;
    // A ship that is already active keeps flying, shooting and steering while the next step is set
    // up around it. Only a missing or inactive ship gets the entry from below.
    const bool flyIn = ship == nullptr || !ship->gameObject()->activeSelf();
    if (!flyIn) {
        // The ship can be dereferenced here because flyIn is true whenever it is null.
        engine::Debug::Log("<color=blue>=============>not FLy</color>" + ship->name());
    } else {
        engine::Debug::Log("<color=blue>=============>FLy</color>");
        if (player) {
            player->StartRoutine(player->StartGame());
            player->setShot(false);
            player->transform()->SetPosition({0.0f, -10.0f, 0.0f});
        }
        SetSteering(false);
    }
    currentLevelData.reset();
    ++_endless_totalLevel;
    Level record;
    DBController* db = DBController::Instance.get();
    levelTemp = db ? db->GetLevelEndless(_endless_totalLevel, record) : nullptr;
    if (db) currentLevelData = record;
    if (!levelTemp) {
        engine::Debug::LogError("LEVEL NULL");
        if (gameScene) gameScene->ShowMainText("END GAME", 1.5f);
        EndGame(true, true);
        co_return;
    }
    if (gameScene) gameScene->ShowMainText(record.LevelUIName, 1.5f);
    // When the zone is unchanged the enemy database is left in place. Debug runs without
    // SpawnLevel force the zone from the wired debug index and reload each time.
    if (!SpawnLevel) {
        GameUtils::currentZone = zoneIndexDebug;
        LoadEnemiesZone();
    } else if (GameUtils::currentZone == record.zoneIndex) {
        engine::Debug::Log("same zone type");
    } else {
        engine::Debug::Log("new zone type");
        GameUtils::currentZone = record.zoneIndex;
        LoadEnemiesZone();
    }
    engine::Debug::Log("Spawn Level with levelIndex=" + record.LevelName + " Zone = " +
                       std::to_string(GameUtils::currentZone));
    // The template is placed before the ship flies in, whereas DoSpawnLevel places it after the
    // player has control. The enemy database is already set at this point.
    engine::Instantiate(levelTemp.get(), levelTemp->transform()->position(), engine::Quaternion::identity());
    LoadBackground();
    if (gameScene) gameScene->ShowShadown(kClear, 3.0f);
    if (!flyIn) {
        co_await engine::WaitForSeconds(3.0f);
        co_return;
    }
    co_await engine::WaitForSeconds(1.0f);
    if (player) engine::tween::LinkTo(engine::tween::MoveY(player->transform(), -3.0f, 1.0f), this);
    co_await engine::WaitForSeconds(1.0f);
    Context::firerate = Context::FIRERATE_NORMAL;
    if (player) player->setShot(true);
    PlayReadyClip();
    SetSteering(true);
    co_await engine::WaitForSeconds(3.0f);
}

// Zones count from 1 and the list from 0, so zone 1 uses entry 0. The result goes into a static
// shared pointer, which keeps the database alive independently of this controller.
void GameplayController::LoadEnemiesZone() {
    engine::Debug::Log("load enemy zone");
    const int zone = GameUtils::currentZone - 1;
    if (zone < 0 || zone >= static_cast<int>(enemiesZoneDB.size())) {
        engine::Debug::LogError("no enemy database for zone " + std::to_string(GameUtils::currentZone) +
                                ": the current one is kept");
        return;
    }
    currentEnemiesZoneDB = enemiesZoneDB[zone].held();
}

// Only missions choose a background; other modes use index 0. A mission takes it from
// currentLevelData, so that has to be filled first; without a record, as in the no-spawn branch of
// Start, the debug zone decides.
void GameplayController::LoadBackground() {
    int index = 0;
    if (gameMode == GameMode::MISSION) {
        if (currentLevelData) {
            index = currentLevelData->backgroundID;
            engine::Debug::Log("LOAD BACKGROUND " + std::to_string(index));
        } else {
            index = zoneIndexDebug - 1;
            engine::Debug::LogError("WARNING:Current Level Data Null:Load zone index debug background");
        }
    }
    if (BackgroundContainer* scenery = BackgroundContainer::InstanceBackground.get()) scenery->ActiveOneBackground(index);
}

// ---- boss

void GameplayController::HideBoss() {
    if (Boss) Boss->gameObject()->SetActive(false);
}

void GameplayController::LoadBoss(int bossType) {
    engine::Debug::Log("load Boss ID " + std::to_string(GameUtils::currentZone));
    if (!SpawnLevel) GameUtils::currentZone = zoneIndexDebug;
    // Falls back to a search of the scene when the database has not published its Instance.
    DBController* db = DBController::Instance ? DBController::Instance.get() : engine::FindObjectOfType<DBController>();
    engine::GameObject* prefab = db ? db->GetBossByZone(GameUtils::currentZone, bossType) : nullptr;
    if (prefab == nullptr) {
        engine::Debug::LogError("ERROR: CANT LOAD BOSS WITH ID = " + std::to_string(GameUtils::currentZone));
        return;
    }
    // Reached only once a new prefab has been found, so a failed lookup leaves the existing boss
    // in place. The old object is destroyed before its reference is overwritten, since Boss is the
    // only handle kept to it here.
    if (Boss) {
        if (Boss->gameObject() == prefab) return;
        engine::Destroy(Boss->gameObject());
    }
    engine::Transform* parent = CombatServices::bossParent.get();
    engine::GameObject* copy = engine::Instantiate(prefab, parent);
    copy->SetActive(false);
    Boss = copy->GetComponent<BaseCharacter>();
}

// ---- every frame

void GameplayController::Update() {
    // This countdown and BaseScene::Update run even when the time scale is zero. Max power and the
    // time limit come after the check below and stand still while the game is paused.
    if (Kivo::ManualCoutdown(_temp_bomdEFCD, 0.0f) == 1 && bomb_respawnEffect) bomb_respawnEffect->SetActive(false);
    BaseScene::Update();
    if (engine::Time::timeScale() == 0.0f) return;
    if (_maxPower_bool) {
        if (Kivo::ManualCoutdown(_maxPower_temp_count, 0.0f) == 1) {
            ActiveMaxPower(false);
        } else if (_maxPower_temp_count <= 1.5f && wingAnim) {
            wingAnim->SetSpeed(1.0f);
        }
    }
    if (_isTimeCountDown) UpdateTimeLimit();
}

// The level's time limit; nothing in the shipped game switches it on.
void GameplayController::UpdateTimeLimit() {
    if (!_canCountDown || _isTimeCountDownEnding) return;
    // The value before the subtraction is needed to spot the one frame that crosses ten seconds:
    // 10.01 to 9.99 triggers the notice, 9.99 to 9.97 does not. A limit that starts at 10 or less
    // never shows it.
    const float before = _timeCountDown;
    _timeCountDown -= engine::Time::deltaTime();
    if (Text_CountDownTime) {
        // Clamped at zero so that the final frame does not print a negative time, then cut to
        // whole seconds: 75.9 becomes 75 and shows as 01:15.
        const int whole = static_cast<int>(std::max(_timeCountDown, 0.0f));
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d", whole / 60, whole % 60);
        Text_CountDownTime->SetText(text);
    }
    if (before > 10.0f && _timeCountDown <= 10.0f) {
        if (gameScene) gameScene->ShowMainText("TIME OUT AFTER 10 SECOND", 2.0f);
        if (Text_CountDownTime) {
            engine::tween::LinkTo(engine::tween::ColorTo(Text_CountDownTime.get(), engine::Color::red(), 0.8f)
                                      .SetLoops(-1, engine::tween::LoopType::Restart),
                                  Text_CountDownTime.get());
        }
    }
    if (_timeCountDown < 0.0f) {
        // Stops UpdateTimeLimit at its first line from the next frame on; without it the time-out
        // routine would be started again every frame.
        _isTimeCountDownEnding = true;
        if (MusicDatabase* clips = MusicDatabase::Instance()) PlayClip(clips->Au_TimeOut);
        if (gameScene) gameScene->ShowMainText("TIME OUT", 1.0f);
        StartRoutine(DoEndLevel_TimeOut());
    }
}

void GameplayController::OnPressEscape() {
    // The HUD closes the new-ship panel on this same key; it must not open the pause panel too.
    if (!gameScene || gameScene->isNewShipPanelShow()) return;
    gameScene->ActivePausePanel(!gameScene->IsPlause());
}

void GameplayController::OnApplicationPause(bool isPause) {
    // The panel is opened for either value of isPause, provided showPause allows it; only the
    // music distinguishes between pausing and resuming.
    if (Context::showPause && gameScene) gameScene->ActivePausePanel(true);
    if (MusicManager* music = MusicManager::Instance()) {
        if (isPause) {
            music->PauseMusic();
        } else {
            music->UnPauseMusic();
        }
    }
}

// ---- ship power, max power and the bomb

void GameplayController::ShowWeaponPower(int level) { SetText(UI_text_currentWeaponPower, std::to_string(level)); }

// Reads the current ship, so it has to be called after a ship change and not before. Without a
// player or a wing sprite of the ship's own, the wired default is used.
void GameplayController::SetWingSprite() {
    if (!wingAnim_sr) return;
    engine::SpritePtr wing = Player() ? Player()->GetCurrentWingSprite() : nullptr;
    wingAnim_sr->SetSprite(wing ? wing : wingAnim_default.get());
}

// The single switch for max power: it keeps the flag, the timer, the shared fire rate, the HUD and
// the ship in step. Switching it on again while it runs restarts the full time instead of adding
// to it. weaponLevel is not changed, so switching off returns the ship to its ordinary power,
// including upgrades collected in the meantime.
void GameplayController::ActiveMaxPower(bool isActive) {
    engine::Debug::Log("<color=yellow>Active Max Power:" + BoolText(isActive) + "</color>");
    _maxPower_bool = isActive;
    PlayerContainer* player = Player();
    MainCharacterController* ship = player ? player->GetCurrentMainCharacter() : nullptr;
    SetActive(wingAnim.get(), isActive);
    SetActive(UI_text_currentWeaponPower.get(), !isActive);
    SetActive(UI_text_maxPower.get(), isActive);
    if (isActive) {
        if (wingAnim) wingAnim->SetSpeed(0.5f);
        _maxPower_temp_count = _maxPower_maxTime;
        Context::firerate = Context::FIRERATE_INACTION;
        if (ship) {
            ship->Upgrade(weaponLevel, true);
            SetWingSprite();
        }
    } else {
        _maxPower_temp_count = Kivo::StopValue;
        Context::firerate = Context::FIRERATE_NORMAL;
        if (ship) ship->Upgrade(weaponLevel, false);
    }
}

// The new level is counted even while max power is active and takes effect when that ends. The HUD
// shows the level the ship reports back plus one, which need not equal weaponLevel + 1.
void GameplayController::PlayerUpgrade() {
    ++weaponLevel;
    PlayerContainer* player = Player();
    if (MainCharacterController* ship = player ? player->GetCurrentMainCharacter() : nullptr) {
        ShowWeaponPower(ship->Upgrade(weaponLevel, _maxPower_bool) + 1);
    }
}

void GameplayController::PlayerChangeWeapon(int nextShip) {
    if (PlayerContainer* player = Player()) ShowWeaponPower(player->SwitchShip(nextShip, _maxPower_bool) + 1);
    SetWingSprite();
}

// Brings the counter and the button in line with the stock. Missing bomb data counts as zero, and
// at zero the button stays visible but cannot be pressed.
void GameplayController::RefreshBomb() {
    const int amount = bombData ? bombData->Amount() : 0;
    SetText(bomb_UI_num, std::to_string(amount));
    if (bomb_UI_Button) {
        bomb_UI_Button->gameObject()->SetActive(true);
        bomb_UI_Button->SetInteractable(amount > 0);
    }
}

// Returns true only if the button can now be pressed, which takes both the request and a bomb in
// stock. In that case the respawn effect is shown and Update hides it again when the countdown
// started at 1.0 finishes.
bool GameplayController::ActiveBombButton(bool active) {
    if (!bomb_UI_Button) return false;
    bomb_UI_Button->gameObject()->SetActive(true);
    if (!active) {
        bomb_UI_Button->SetInteractable(false);
        return false;
    }
    if (bombData && bombData->Amount() > 0) {
        bomb_UI_Button->SetInteractable(true);
        if (bomb_respawnEffect) bomb_respawnEffect->SetActive(true);
        _temp_bomdEFCD = 1.0f;
        return true;
    }
    bomb_UI_Button->SetInteractable(false);
    RefreshBomb();
    return false;
}

// Expects at least one bomb in stock, which RefreshBomb and ActiveBombButton arrange by making the
// button pressable only above zero. The button is then hidden until one of those two shows it
// again. DeclareMethods registers this method by name, so a rename has to be made there too.
void GameplayController::OnBombActive() {
    if (bombData) bombData->SetAmount(bombData->Amount() - 1);
    if (bomb_respawnEffect) bomb_respawnEffect->SetActive(false);
    SetText(bomb_UI_num, std::to_string(bombData ? bombData->Amount() : 0));
    if (bombObject) bombObject->SetActive(true);
    if (bomb_UI_Button) bomb_UI_Button->gameObject()->SetActive(false);
    MusicDatabase* clips = MusicDatabase::Instance();
    if (MusicManager* music = MusicManager::Instance(); music && clips) {
        music->PlayOneShot(clips->Au_shipBomb, MusicManager::SourceAudio::Effect);
    }
}

// A purchase may have changed the bomb stock, so the counter and button are read afresh.
void GameplayController::OnIAPSucssesEvent(GameEvent::OnIAPSucsses*) { RefreshBomb(); }

// ---- messages

void GameplayController::OnEnemyDead(GameEvent::OnAEnemyDead* msg) {
    ++killCount;
    // Enemies with a negative ID count as kills but give no score, mission progress or drop.
    if (msg->ID < 0) return;
    auto* score = HomeMessages::ScoreMessage::Instance();
    score->score = msg->score;
    score->pos = msg->pos;
    GameUtils::RaiseMessage(score);
    BrackleDataManager::AddMissionProgress(std::to_string(msg->ID));
    ItemGameManager* items = itemGameManager.get();
    IEnemiesContainer* enemies = CombatServices::enemies.get();
    IDropMarks* marks = enemies && msg->enemy ? enemies->DropMarksOf(msg->enemy.get()) : nullptr;
    if (items == nullptr || marks == nullptr) return;
    // At most one drop per kill, in fixed priority: ship change, then max power, then an ordinary
    // item. A ship-change mark that cannot be used now falls through to the next test. A used mark
    // is cleared because enemies are pooled, and a reused one would otherwise drop the same item
    // again.
    if (marks->isDropChangeShipItem() && items->canSpawnChangeWeapon) {
        items->DropChangeShipItem(msg->pos, -1);
        marks->SetIsDropChangeShipItem(false);
    } else if (marks->isDropMaxPowerItem()) {
        // The second argument is true only on the very first level at hardValue 0.
        items->DropMaxPowerItem(msg->pos, levelIndex == 0 && hardValue == 0);
        marks->SetIsDropMaxPowerItem(false);
    } else {
        items->SpawnItem(msg->pos);
    }
}

void GameplayController::OnItemEat(GameEvent::OnItemEat* msg) {
    if (msg->item && msg->item->itemType == ItemGameInterface::ItemType::UPGRADE) PlayerUpgrade();
}

// Coins are paid when a wave after the first one starts, so the first wave earns nothing by
// itself. A mission of five waves pays 4 * 10 = 40, or 80 at hardValue 1. In endless mode the
// message's wave number belongs to the current step while the displayed total runs on, so the
// first wave of each step pays nothing.
void GameplayController::OnMainWaveHandle(GameEvent::OnAMainWaveStart* msg) {
    if (gameMode == GameMode::MISSION) {
        const std::string of = std::to_string(msg->currentWave) + "/" + std::to_string(msg->totalWave);
        if (gameScene) gameScene->ShowMainText("WAVE " + of, 1.0f);
        SetText(UI_text_WaveInfor, "WAVE :" + of);
        if (msg->currentWave > 1) coin += hardValue == 1 ? 20 : 10;
        lastMainWave = msg->currentWave;
    } else if (gameMode == GameMode::ENDLESS) {
        ++_endless_totalWave;
        if (gameScene) gameScene->ShowMainText("WAVE " + std::to_string(_endless_totalWave), 1.0f);
        SetText(UI_text_WaveInfor, std::to_string(_endless_totalWave));
        if (msg->currentWave > 1) coin += 10;
        lastMainWave = _endless_totalWave;
    }
}

// ---- scenery helpers

void GameplayController::OnWaveSpawnEvent(engine::Vector3 posSpawnWave, bool isHouse) {
    // Waves that spawn above y = 1.5 get no sign. The others get one on the screen edge they come
    // from. For a view of 6 by 10, a spawn at (1, -7) gives a turned sign at (1, -5), and one at
    // (5, 0) gives an unturned sign at (3, 0).
    if (posSpawnWave.y > 1.5f || !warningSignPrefab) return;
    const float halfW = sceneSize.x / 2.0f;
    const float halfH = sceneSize.y / 2.0f;
    engine::Vector3 at = posSpawnWave;
    engine::Quaternion rotation = engine::Quaternion::identity();
    if (std::fabs(posSpawnWave.x) <= halfW && posSpawnWave.y <= -halfH) {
        rotation = engine::Quaternion::Euler(0.0f, 0.0f, 90.0f);
        at.y = -halfH;
    } else {
        at.x = posSpawnWave.x > 0.0f ? halfW : -halfW;
    }
    SimplePool::Spawn(warningSignPrefab.get(), at, rotation);
}

void GameplayController::SpawnEnemyDragShip(int enemyIndex, int shipIndex, engine::Vector3 startPos,
                                            engine::Vector3 endPos, float timeMove, bool overrideMovePos,
                                            bool overrideTimeMove) {
    // The template is wired through its interface, so its game object has to be fetched before it
    // can be copied. The copy starts at the controller's own position, and Init then hands it the
    // real path.
    engine::GameObject* prefab = ObjectOf(enemyDragShipPrefab.get());
    if (prefab == nullptr) {
        engine::Debug::LogError("SpawnEnemyDragShip: no captive-ship template");
        return;
    }
    engine::GameObject* copy = engine::Instantiate(prefab, transform()->position(), engine::Quaternion::identity());
    if (auto* drag = copy->GetComponent<IEnemyDragShip>()) {
        drag->Init(enemyIndex, shipIndex, startPos, endPos, timeMove, overrideMovePos, overrideTimeMove);
    }
}

void GameplayController::SetSteering(bool on) {
    // Changes only the permission flag; the input manager itself stays active.
    if (inputManager) inputManager->CanControlPermission = on;
}

void GameplayController::PlayReadyClip() {
    MusicDatabase* clips = MusicDatabase::Instance();
    if (MusicManager* music = MusicManager::Instance(); music && clips) {
        music->PlayOneShot(clips->Au_ShipStartGameReady(), MusicManager::SourceAudio::Effect);
    }
}

// Lists the fields that are wired from outside, each under a string key that has to stay in step
// with the stored data when a member is renamed. State built at run time, such as Boss,
// wingAnim_sr and weaponLevel, is left out because the code fills it in itself.
void GameplayController::VisitFields(engine::FieldVisitor& v) {
    BaseScene::VisitFields(v);
    v("life", life);
    v("_maxPower_maxTime", _maxPower_maxTime);
    v("LayerMaskPlayer", LayerMaskPlayer);
    v("mapRoot", mapRoot);
    v("SpawnLevel", SpawnLevel);
    v("debugSpawnLevel", debugSpawnLevel);
    v("SpawnNextLevel", SpawnNextLevel);
    v("levelIndex", levelIndex);
    v("zoneIndexDebug", zoneIndexDebug);
    v("itemGameManager", itemGameManager);
    v("gameScene", gameScene);
    v("inputManager", inputManager);
    v("musicDatabase", musicDatabase);
    v("BulletPrefab", BulletPrefab);
    v("secondShipPrefab", secondShipPrefab);
    v("enemyDragShipPrefab", enemyDragShipPrefab);
    v("warningSignPrefab", warningSignPrefab);
    v("enemiesNormalDB", enemiesNormalDB);
    v("enemiesZoneDB", enemiesZoneDB);
    v("enemyBase", enemyBase);
    v("coinPrefab", coinPrefab);
    v("wingAnim", wingAnim);
    v("wingAnim_default", wingAnim_default);
    v("bombData", bombData);
    v("bombObject", bombObject);
    v("bomb_UI_num", bomb_UI_num);
    v("bomb_UI_Button", bomb_UI_Button);
    v("bomb_respawnEffect", bomb_respawnEffect);
    v("Text_FPS", Text_FPS);
    v("UI_text_currentWeaponPower", UI_text_currentWeaponPower);
    v("UI_text_life", UI_text_life);
    v("UI_text_WaveInfor", UI_text_WaveInfor);
    v("UI_text_maxPower", UI_text_maxPower);
    v("UI_text_hearth2Replay", UI_text_hearth2Replay);
    v("UI_text_score", UI_text_score);
    v("UI_text_scoreTitle", UI_text_scoreTitle);
    v("UI_text_levelName", UI_text_levelName);
    v("Text_CountDownTime", Text_CountDownTime);
}
