#pragma once
// The battle HUD: counters, the centre text, the boss bar, the fade shadow, floating texts,
// the pause panel and the battle's background music. It holds no battle rules; the battle
// controller calls it.
#include <string>
#include <vector>

#include "battle/character.h"
#include "battle/text_show_up.h"
#include "core/kivo.h"
#include "core/messages.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"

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

    int score = 0;
};
