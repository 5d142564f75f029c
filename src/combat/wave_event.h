#pragma once
// A wave of the script that is an event: it starts the level's boss, switches an object on,
// or hands over to a shower or the golden bird. The event is over when its object is
// destroyed; the sequencer above starts the next wave in the frame after.
#include "combat/enemies.h"
#include "combat/showers.h"
#include "engine/object/object.h"

class KelvarinBossController;

class WaveEvent : public engine::Behaviour {
    ENGINE_BEHAVIOUR(WaveEvent, engine::Behaviour)
public:
    enum class WaveEventType : int {
        CALLBOSSSTART = 0,
        CALLENEMYDRAGSHIP = 1,
        CALLOBJECT = 2,
        CALLROCKATTACK = 3,
        CALLGIFTATTACK = 4,
        CALLGOLDBRACKLE = 5,
    };
    enum class BossType : int { MINIBOSS = 0, BIGBOSS = 1 };

    // Seconds between the event's end and the destruction of its object.
    float timeToNextAction = 0.0f;
    BossType bossType = BossType::MINIBOSS;
    // Found at start when empty: the battle's loaded boss, else one in the scene.
    engine::Ref<KelvarinBossController> boss;
    bool overrideBossInfor = false;
    float BossHP = 100.0f;
    float delayShow = 0.0f;  // seconds before the boss is shown
    engine::Ref<engine::GameObject> object2Call;
    // Carried by templates; nothing reads them.
    int shipDragIndex = 0;
    int enemyDragIndex = 5;
    bool overPoints = false;
    bool overTime = false;
    engine::Vector3 startPos;
    engine::Vector3 endPos;
    float timeMove = 5.0f;
    bool overrideRockAttackData = false;
    RockAttackData rockAttackData;
    bool overrideGiftAttackData = false;
    GiftAttackData giftAttackData;
    int PercentCanShowBonus = 100;  // chance of the golden bird, percent
    int ShowBonus_maxCoin = 100;
    int ShowBonus_maxTime = 10;        // seconds
    float ShowBonus_SpeedMove = 2.0f;  // units per second
    WaveEventType waveEvent = WaveEventType::CALLBOSSSTART;

    void Start() override;
    // Ends the event: its object goes after `timeToNextAction` seconds.
    void ManualKill();

    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine DoShowBoss();
    void CallShowers();
    void CallGoldenBird();
};

template <>
struct engine::EnumText<WaveEvent::WaveEventType> {
    using T = WaveEvent::WaveEventType;
    static constexpr engine::EnumEntry<T> entries[] = {
        {T::CALLBOSSSTART, "CALLBOSSSTART"},   {T::CALLENEMYDRAGSHIP, "CALLENEMYDRAGSHIP"},
        {T::CALLOBJECT, "CALLOBJECT"},         {T::CALLROCKATTACK, "CALLROCKATTACK"},
        {T::CALLGIFTATTACK, "CALLGIFTATTACK"}, {T::CALLGOLDBRACKLE, "CALLGOLDBRACKLE"}};
};

template <>
struct engine::EnumText<WaveEvent::BossType> {
    static constexpr engine::EnumEntry<WaveEvent::BossType> entries[] = {
        {WaveEvent::BossType::MINIBOSS, "MINIBOSS"}, {WaveEvent::BossType::BIGBOSS, "BIGBOSS"}};
};
