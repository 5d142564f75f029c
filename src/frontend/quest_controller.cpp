/*
 * Passes raised events on to the matching quests and tells whether a quest is ready to claim. It
 * holds no counts itself: progress is read and written through Quest.
 */
#include "frontend/quest_controller.h"

#include "engine/time/time.h"

void QuestController::VisitFields(engine::FieldVisitor& v) {
    QuestControllerBase::VisitFields(v);
    v("questDatabase", questDatabase);
}

void QuestController::OnAwake() { Vantorel::ServiceFactory::Instance().RegisterSingleton<IQuestService>(this); }

void QuestController::RaiseQuestProgress(int questId, int progressValue) {
    if (!questDatabase) return;
    for (const engine::AssetRef<Quest>& quest : questDatabase->questList) {
        // Progress is not capped at the requirement; a claim subtracts only the requirement, so
        // the excess counts toward the next tier.
        if (quest && static_cast<int>(quest->id) == questId) quest->SetQuestProgress(quest->QuestProgress() + progressValue);
    }
}

bool QuestController::IsCompleteQuest() {
    if (!questDatabase) return false;
    for (const engine::AssetRef<Quest>& quest : questDatabase->questList) {
        if (quest && quest->IsQuestComplete()) return true;
    }
    return false;
}

engine::Routine QuestController::HandleNewSceneLoaded() { co_await engine::NextFrame{}; }
