#pragma once
// The message classes of the bus. A class is the message's identity (handlers match the exact
// class); its fields are the payload. Shared classes derive from SingletonClass<T>: a raiser
// fills the fields it names on Instance() and raises that object, so fields it does not fill
// keep the values of the previous filling. The others are made new for each raise.
//
// Fields that refer to scene objects are weak handles: an object destroyed since the filling
// reads as none.
#include <memory>
#include <optional>
#include <string>

#include "core/singleton.h"
#include "engine/base/base.h"
#include "engine/object/object.h"

class MainCharacterController;
class BaseEnemy;
class ItemGameInterface;
class Skill;
struct InfinityItemData;
class InappItemObject;

class GameEvent {
public:
    class OnPlayerDead : public SingletonClass<OnPlayerDead> {
    public:
        engine::Ref<MainCharacterController> mainChar;
    };
    class OnAEnemySpawn : public SingletonClass<OnAEnemySpawn> {
    public:
        engine::Ref<BaseEnemy> enemy;
    };
    class OnAEnemyDead : public SingletonClass<OnAEnemyDead> {
    public:
        engine::Ref<BaseEnemy> enemy;
        int ID = 0;
        int score = 0;
        engine::Vector3 pos;
    };
    class OnAMainWaveStart : public SingletonClass<OnAMainWaveStart> {
    public:
        int currentWave = 0;
        int totalWave = 0;
    };
    class OnAWaveClear : public SingletonClass<OnAWaveClear> {
    public:
        engine::Vector3 pos;
    };
    class OnItemEat : public SingletonClass<OnItemEat> {
    public:
        engine::Ref<ItemGameInterface> item;
    };
    class OnSkillChange : public SingletonClass<OnSkillChange> {
    public:
        std::shared_ptr<Skill> skill;
    };
    class PlayerGunActive : public SingletonClass<PlayerGunActive> {
    public:
        bool isActive = false;
    };
    class BossHPChange : public SingletonClass<BossHPChange> {
    public:
        float BossHP = 0.0f;  // health fraction, 0 to 1
    };
    class GameTextMessage : public SingletonClass<GameTextMessage> {
    public:
        bool Show = false;
        std::string mess;
        float hideTime = 0.0f;  // seconds
    };
    // `item` points into a ship catalogue asset, which lives for the whole process.
    class OnItemShopSelectEvent : public SingletonClass<OnItemShopSelectEvent> {
    public:
        InfinityItemData* item = nullptr;
    };
    // `IAPObject` is owned by the store's catalogue.
    class OnIAPSucsses : public SingletonClass<OnIAPSucsses> {
    public:
        std::string googleItemID;
        InappItemObject* IAPObject = nullptr;
    };
    class OnIAPShipSucsses : public SingletonClass<OnIAPShipSucsses> {
    public:
        std::string ID;
    };
    class SpawnItem : public SingletonClass<SpawnItem> {
    public:
        int type = 0;
        engine::Vector3 pos;
    };
    class TimeGamePlay : public SingletonClass<TimeGamePlay> {
    public:
        bool canCountTime = false;
    };
    class InGameBigScore : public SingletonClass<InGameBigScore> {
    public:
        // No text (as opposed to an empty one) means "show nothing".
        std::optional<std::string> text;
        engine::Vector3 pos;
        int showType = 0;
    };
};

class HomeMessages {
public:
    class HomeMessage {};
    class SettingsMessage {};
    class ShopMessage {};
    class ReadyPlayGameMessage {};
    class MissionMessage {};
    class MapMessage {};
    class UpgradeMessage {};
    class CapsuleMessage {};
    class InappMessage {
    public:
        enum class InappTab : int { COIN = 0, PACK = 1, ITEM = 2, NONE = 3 };
        InappTab tab = InappTab::NONE;
    };
    class WheelMessage {};
    class DailyLoginMessage {};
    class QuestMessage {};
    class FacebookMessage {};
    // Raised both as the shared object and as new objects.
    class GoldMessage : public SingletonClass<GoldMessage> {};
    class ScoreMessage : public SingletonClass<ScoreMessage> {
    public:
        int score = 0;
        engine::Vector3 pos;
    };
    class OnPlayerHandUpMessage : public SingletonClass<OnPlayerHandUpMessage> {
    public:
        engine::Vector3 pos;
    };
    class OnRetryMessage : public SingletonClass<OnRetryMessage> {};
    class GetRewardMission {};
    class IAPJumpPopup {};
    class IAPJumpPopupFromIAP {};
};
