#pragma once
// The battle scene's controller: it starts the scene's message bus, fills the pools, builds
// the player's ships, flies the ship in and places the level template (a mission level, or
// the endless steps of an endless run), preloads the zone's boss for the wave script, runs
// max power and the bomb, and turns kills and wave starts into score, progress and coins.
// It owns the rules of the run's end (gameplay_flow.cpp): lives, continue prices, the end of a
// level with its reward and unlocks, the banking of the run's coins, and what leaving the
// scene stores.
//
// It must be the first object the "Level" scene creates: starting the bus drops every handler
// registered before it. Its creation step reaches the HUD, the steering and the clip
// database through its wired fields, before their own creation steps have run.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/character.h"
#include "battle/combat_seam.h"
#include "battle/game_scene.h"
#include "battle/input_manager.h"
#include "battle/item_game_manager.h"
#include "battle/player.h"
#include "core/base_scene.h"
#include "core/game_mode.h"
#include "core/kivo.h"
#include "core/messages.h"
#include "data/content_database.h"
#include "engine/anim/anim.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"

class GameplayController : public BaseScene {
    ENGINE_BEHAVIOUR(GameplayController, BaseScene)
public:
    using GameMode = GameplayGameMode;
    enum class GamePhase : int { PLAY = 0, END = 1 };
    static constexpr int INITNUMBER = 15;

    static inline engine::Ref<GameplayController> Instance;
    static inline std::shared_ptr<EnemyDatabase> currentEnemiesZoneDB;
    // The number of ordinary enemy records (enemiesNormalDB), set when the controller is created.
    static inline int EnemyNumber = 0;

    GameMode gameMode = GameMode::MISSION;
    GamePhase GameplayPhase = GamePhase::PLAY;
    int coin2replay = 1000;
    int hearth2replay = 1;
    int replayTime = 1;
    int coin = 0;
    int bonusCoin = 0;
    int hardValue = 0;
    int life = 1;
    int weaponLevel = 0;
    bool _canSpawnChangeShip = false;
    float _maxPower_maxTime = 5.0f;
    int LayerMaskPlayer = 0;
    engine::Ref<engine::Transform> mapRoot;
    bool playerCanTakeDamage = true;
    bool SpawnLevel = true;
    bool debugSpawnLevel = false;
    bool SpawnNextLevel = true;
    int levelIndex = 0;
    int zoneIndexDebug = 1;
    engine::Ref<ItemGameManager> itemGameManager;
    engine::Ref<GameScene> gameScene;
    engine::Ref<InputManager> inputManager;
    engine::Ref<MusicDatabase> musicDatabase;
    // The zone's loaded boss, inactive until its wave starts it.
    engine::Ref<BaseCharacter> Boss;
    engine::AssetRef<engine::GameObject> BulletPrefab;
    engine::AssetRef<engine::GameObject> secondShipPrefab;
    engine::Ref<IEnemyDragShip> enemyDragShipPrefab;
    engine::AssetRef<engine::GameObject> warningSignPrefab;
    std::vector<engine::AssetRef<EnemyDatabase>> enemiesNormalDB;
    std::vector<engine::AssetRef<EnemyDatabase>> enemiesZoneDB;
    // The pooled base enemy.
    engine::AssetRef<engine::GameObject> enemyBase;
    engine::AssetRef<engine::GameObject> coinPrefab;
    engine::Ref<engine::Animator> wingAnim;
    engine::Ref<engine::SpriteRenderer> wingAnim_sr;
    engine::SpriteRef wingAnim_default;
    engine::AssetRef<SelectItemType> bombData;
    engine::Ref<engine::GameObject> bombObject;
    engine::Ref<engine::Text> bomb_UI_num;
    engine::Ref<engine::Button> bomb_UI_Button;
    engine::Ref<engine::GameObject> bomb_respawnEffect;
    engine::Ref<engine::TextMesh> Text_FPS;
    engine::Ref<engine::Text> UI_text_currentWeaponPower, UI_text_life, UI_text_WaveInfor,
        UI_text_maxPower, UI_text_hearth2Replay, UI_text_score, UI_text_scoreTitle, UI_text_levelName;
    engine::Ref<engine::TextMesh> Text_CountDownTime;
    int _timePlayThisLevel = 0;
    engine::Vector2 sceneSize;
    bool _maxPower_bool = false;
    float _maxPower_temp_count = Kivo::StopValue;
    int _endless_totalWave = 0;
    int _endless_totalLevel = 0;
    engine::Ref<engine::GameObject> levelTemp;
    // The level's record; none when no record was found.
    std::optional<Level> currentLevelData;
    bool isFinalEnd = false;
    float _temp_bomdEFCD = Kivo::StopValue;
    float _timeCountDown = 0.0f;
    bool _isTimeCountDown = false;
    bool _canCountDown = false;
    bool _isTimeCountDownEnding = false;
    // What EndGame recorded: the battle ended for good, and as a win.
    bool endedForGood = false;
    bool endedAsWin = false;
    // The last main wave started (endless: counted over the run).
    int lastMainWave = 0;
    // Enemy-dead messages received this battle: the enemies killed by damage.
    int killCount = 0;

    int DeadTime() const { return _deadTime; }
    void SetDeadTime(int value) { _deadTime = value; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnPause() override {}
    void OnResume() override {}
    void OnPressEscape() override;
    void OnApplicationPause(bool isPause) override;
    void OnDestroy() override;

    void CallSpawnLevel(int levelIndex);
    void CallEndLevel();
    void LoadBoss(int bossType);
    void OnWaveSpawnEvent(engine::Vector3 posSpawnWave, bool isHouse);
    void PlayerUpgrade();
    void PlayerChangeWeapon(int nextShip);
    void PlayerActiveMaxPowerBuff() { ActiveMaxPower(true); }
    bool ActiveBombButton(bool active);
    void OnBombActive();
    // Phase END, pause panel closed; 2 s later the lose panel (isEnd false) or the result
    // panel, banking the run's coins only when the battle ends for good.
    void EndGame(bool isEnd, bool isFinalWin);
    // After a paid heart continue: the next one costs more (capped at 20).
    void IncreaseBuybackByHeartCount();
    // Flies the ship away and spawns the following level in this scene (no caller in code).
    void CallNextLevel();
    // The stored coin total grows by the run's coin, twice that for a premium user.
    void BankRunCoins() const;
    void SpawnEnemyDragShip(int enemyIndex, int shipIndex, engine::Vector3 startPos,
                            engine::Vector3 endPos, float timeMove, bool overrideMovePos,
                            bool overrideTimeMove);

    static void DeclareMethods(engine::MethodRegistrar<GameplayController>& m) {
        m("OnBombActive", &GameplayController::OnBombActive);
        m("CallNextLevel", &GameplayController::CallNextLevel);
    }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void OnEnemyDead(GameEvent::OnAEnemyDead* msg);
    void OnRetry(HomeMessages::OnRetryMessage* msg);
    void OnSkillChange(GameEvent::OnSkillChange* msg) {}
    void OnItemEat(GameEvent::OnItemEat* msg);
    void OnMainWaveHandle(GameEvent::OnAMainWaveStart* msg);
    void OnPlayerDeadth(GameEvent::OnPlayerDead* msg);
    void OnIAPSucssesEvent(GameEvent::OnIAPSucsses* msg);
    void OnTimeGamePlayEvent(GameEvent::TimeGamePlay* msg) { _canCountDown = msg->canCountTime; }

    void CallSpawnEndless();
    engine::Routine DoSpawnLevel(int levelIndex);
    engine::Routine DoSpawnStartShipSelect();
    engine::Routine DoSpawnLevelEndless();
    engine::Routine DoShowEndGame(bool isEnd, bool isFinalWin);
    engine::Routine DoEndLevel();
    engine::Routine DoEndLevel_TimeOut();
    engine::Routine DoCallNextLevel();
    // Steering off, pickups, effects (and enemy bullets) away, the ship harmless.
    void StopPlay(bool withBullets);
    void SetShipCanPlay(bool canPlay);
    void PlayClip(const engine::AudioClipPtr& clip);
    int MissionHeartPrice() const;
    int TIME_SHOWENDWITHRETRY() const { return gameMode == GameMode::ONLINE ? 1 : -1; }
    void InitCharaters();
    void LoadEnemiesZone();
    void LoadBackground();
    void ActiveMaxPower(bool isActive);
    void UpdateTimeLimit();
    void RefreshBomb();
    void ResetShipWeapon();
    void ShowWeaponPower(int level);
    void SetSteering(bool on);
    void PlayReadyClip();
    void SetWingSprite();
    void HideBoss();
    PlayerContainer* Player() const { return PlayerContainer::Instance.get(); }

    int _deadTime = 0;
};

template <>
struct engine::EnumText<GameplayController::GamePhase> {
    static constexpr engine::EnumEntry<GameplayController::GamePhase> entries[] = {
        {GameplayController::GamePhase::PLAY, "PLAY"}, {GameplayController::GamePhase::END, "END"}};
};
