#pragma once
// The quest service: a scene object kept across scene loads and registered in the locator as
// IQuestService when its first instance is created, so GameUtils::RaiseQuestProgress reaches
// it from every later scene. Until a scene that holds it has been loaded, raises are dropped.
#include "core/singleton.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"
#include "frontend/quest.h"
#include "services/frontend.h"
#include "services/service_factory.h"

class QuestController;
using QuestControllerBase = Singleton<QuestController>;

class QuestController : public QuestControllerBase, public IQuestService, public Vantorel::IMultiSceneSingleton {
    ENGINE_BEHAVIOUR(QuestController, QuestControllerBase)
public:
    engine::AssetRef<QuestDatabase> questDatabase;

    // Adds `progressValue` to every quest of kind `questId`; a kind listed twice gets it twice,
    // since both share one key.
    void RaiseQuestProgress(int questId, int progressValue) override;
    // One quest has reached its requirement.
    bool IsCompleteQuest() override;
    engine::Routine HandleNewSceneLoaded() override;

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnAwake() override;
};
