#pragma once
// The battle HUD: counters, the centre text, the boss bar, the fade shadow, floating texts,
// the pause panel and the battle's background music (game_scene.cpp); the lose panel with its
// continue countdown and continue buttons, the result panel with its count-ups, records and
// double-coin video, the new-ship popup, the try-ship switch and the ways out of the battle
// (game_scene_panels.cpp). It holds no battle rules: the battle controller owns lives, prices,
// rewards and the banking of a win, and calls it; it answers with the retry message.
//
// Everything that must go on behind a panel that holds the time scale at 0 waits or tweens
// in real time: the countdown, the double-coin reward and every coin count-up.
#include <string>
#include <vector>

#include "battle/character.h"
#include "battle/particale_animator.h"
#include "battle/text_show_up.h"
#include "core/dialog_boxes.h"
#include "core/kivo.h"
#include "core/messages.h"
#include "data/ship_catalogue.h"
#include "engine/audio/audio.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"
#include "services/store.h"

// The in-battle store panel, as the HUD opens it (the store implements it).
class IStorePanel {
public:
    virtual ~IStorePanel() = default;
    virtual void SetTabToOpen(HomeMessages::InappMessage::InappTab tab) = 0;
};

class GameScene : public engine::Behaviour {
    ENGINE_BEHAVIOUR(GameScene, engine::Behaviour)
public:
    static inline engine::Ref<GameScene> Instance;

    int coin2Relay = 0;
    engine::Ref<engine::GameObject> Panel_BossInfor;
    engine::Ref<engine::Image> Image_BossHP;
    engine::Ref<engine::Image> Panel_Shadown;
    engine::Ref<engine::GameObject> Panel_Top;
    engine::Ref<engine::GameObject> Panel_Pause;
    engine::Ref<engine::GameObject> Panel_Win;
    engine::Ref<engine::GameObject> Panel_Lose;
    // The new-ship popup: an object carrying the front end's INewShipPanel.
    engine::Ref<engine::GameObject> Panel_newShip;
    engine::Ref<engine::GameObject> Win_Text, Lose_Text;
    std::vector<engine::Ref<engine::GameObject>> Final_Win_Object, Final_Lose_Object;
    std::vector<engine::Ref<engine::Text>> textsScore, textsHighScore, textsCoin;
    engine::AssetRef<engine::GameObject> HighScoreEffect;
    std::vector<engine::Ref<engine::Image>> textPremiumBonus;
    std::vector<engine::Ref<engine::GameObject>> textsScoreObject, textsNewRecord;
    std::vector<engine::Ref<engine::Button>> buttonsDoubleCoin;
    engine::Ref<engine::Button> buttonReplay_video;
    engine::Ref<engine::Button> buttonReplay_Hearth;
    engine::Ref<engine::GameObject> Panel_Free;
    engine::Ref<engine::Text> buttonReplay_coin_text;
    engine::Ref<engine::Text> continueText;
    engine::Ref<ParticaleAnimator> coinVFX;
    engine::AudioClipRef rewardSound;
    engine::Ref<engine::GameObject> Panel_tryship_Normal, Panel_tryship_Buy;
    engine::AssetRef<SelectItemType> hearthItemData;
    // The game-services leaderboard that endless records go to.
    std::string endlessLeaderboardId = "endless_best_score";
    engine::Ref<TextShowUpController> Text_mainInfor;
    engine::Ref<engine::Transform> textsShowupParent;
    engine::AssetRef<engine::GameObject> textsShowupPrefab;
    engine::Ref<engine::GameObject> textsShowup1;
    engine::Ref<engine::GameObject> textsShowup2;
    engine::Ref<engine::GameObject> textShow_weapon;
    engine::Ref<engine::GameObject> textShow_fireRate;
    engine::Ref<engine::GameObject> textShow_BigScore;
    engine::Ref<engine::GameObject> textShow_waveClear;
    engine::Ref<engine::Text> goldText;
    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::GameObject> UI_Panel_IAP;
    engine::AssetRef<ScoreMerit> scoreMerit;
    int scoreMeritStep = 0;
    ScoreMeritObject currentScoreMerit;
    float _tempShowTextTime = Kivo::StopValue;
    bool _isPlayVideoAds = false;
    bool _isRetryByCoin = false;
    float _continueCountDownTemp = Kivo::StopValue;
    engine::Ref<ConfirmBox> boxAsk;
    engine::RoutineHandle IEEndCC;
    // False while a dialog or the store panel opened by a continue button holds the countdown.
    bool _canCountdown = true;
    engine::Ref<engine::Button> buttonObject;

    int Score() const { return score; }
    void SetScore(int value) { score = value; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void ResetUI();
    void ShowMainText(const std::string& text, float timeHide);
    void ShowMainText(bool show, const std::string& text, float timeHide);
    void ShowShadown(engine::Color colorTarget, float time);
    void PlayBackMusic_Normal();
    void PlayBackMusic_Boss();
    void PlayBackMusic_Menu();
    // Does nothing while the result or lose panel is up; opening stops time and the shot
    // sound, closing starts them again.
    void ActivePausePanel(bool isActive);
    void OnResumeButtonClick() { ActivePausePanel(false); }
    bool IsPlause() const;
    void ResetSkill();

    // The lose panel and its continue countdown (none in ONLINE); time scale 0 while shown.
    void ActiveLosePanel(bool p);
    void RetryWithHearth();
    void RetryWithCoin();
    void RetryWithVideo();
    // The result panel of a win or a final loss; time scale 0 and an interstitial on opening.
    void ActiveWinPanel(bool p, bool win);
    void OnClickDoubleCoinVideo(engine::Button* pressed);
    void ActiveBuyTryShip(bool active);
    // Nothing without a ship; else fills and shows the new-ship popup.
    void ActiveNewShipPanel(InfinityItemData* shipData);
    bool isNewShipPanelShow() const;

    // The ways out of the battle, each through the loading scene.
    void ChangeScene(const std::string& sceneName);
    void BackFromGame();
    void NextLevel();
    void RestartLevel();
    void Replay();
    void OnUpgradePlayerButtonEvent();
    void OnClickLeaderBoard();
    void OnClickShareFB() {}

    // A floating text in upper case at (target.x, target.y, -5): a pooled one when
    // `textObject` is null, else that object. Only pooled texts take `size`.
    engine::GameObject* SpawnTextShowUp(const std::string& text, engine::Vector3 target,
                                        engine::Vector2 size, float delTime,
                                        engine::GameObject* textObject);
    engine::GameObject* SpawnText_BigScore(const std::string& text);
    engine::GameObject* SpawnText_WaveClear(engine::Vector3 pos);
    engine::GameObject* SpawnText_Upgrade(engine::Vector3 pos);
    engine::GameObject* SpawnText_Weapon(const std::string& skillname);
    engine::GameObject* SpawnCustomText(const std::string& message, engine::Vector3 position);

    static void DeclareMethods(engine::MethodRegistrar<GameScene>& m) {
        m("OnResumeButtonClick", &GameScene::OnResumeButtonClick);
        m("RetryWithHearth", &GameScene::RetryWithHearth);
        m("RetryWithCoin", &GameScene::RetryWithCoin);
        m("RetryWithVideo", &GameScene::RetryWithVideo);
        m("OnClickDoubleCoinVideo", &GameScene::OnClickDoubleCoinVideo);
        m("ChangeScene", &GameScene::ChangeScene);
        m("BackFromGame", &GameScene::BackFromGame);
        m("NextLevel", &GameScene::NextLevel);
        m("RestartLevel", &GameScene::RestartLevel);
        m("Replay", &GameScene::Replay);
        m("OnUpgradePlayerButtonEvent", &GameScene::OnUpgradePlayerButtonEvent);
        m("OnClickLeaderBoard", &GameScene::OnClickLeaderBoard);
        m("OnClickShareFB", &GameScene::OnClickShareFB);
    }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void OnIAPShowHandler(HomeMessages::InappMessage* msg);
    void HandleGoldMessage(HomeMessages::GoldMessage* msg);
    void HandleScoreMessage(HomeMessages::ScoreMessage* msg);
    void OnPlayerHandUpMessage(HomeMessages::OnPlayerHandUpMessage* msg);
    void HandleBossHPMessage(GameEvent::BossHPChange* msg);
    void HandleGameTextMessageShow(GameEvent::GameTextMessage* msg);
    void HandleHomeMessage(HomeMessages::HomeMessage* msg);
    void HandleBigGameMessage(GameEvent::InGameBigScore* msg);
    void ShowIAP(bool active);

    engine::Routine DoContinueCountdown();
    void DoRetry();
    void HandleShowResult(AdShowResult result);
    void HandleDoubleCoin(AdShowResult result);
    engine::Routine DoDoubleCoinReward();
    void UpdateAllUIValue(bool playAnim, bool showEffect);
    void CountUpCoins(engine::Text* text);
    // Holds the countdown and keeps the box, whose closing lets it run again.
    void AskWithBox(ConfirmBox* box);
    // The interstitial while Context::change_scene is set, then the scene through the loading scene.
    void LeaveTo(std::string_view scene, bool interstitial);

    int score = 0;
};
