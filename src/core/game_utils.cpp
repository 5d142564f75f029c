/*
 * Backs the static helpers that components call: restarting the message bus, reaching the quest
 * service, keeping the difficulty, finding a parent canvas and handling land saves. The router and
 * the quest service are both looked up in the service factory. Creating, loading and saving a land
 * save pass the name through SaveKey, so one name reaches the same stored entry in all three.
 */
#include "core/game_utils.h"

#include "data/save_game.h"
#include "data/save_game_system.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/prefs/prefs.h"

void GameUtils::EventHandlerIni() {
    if (_isEventHandlerInit) engine::Debug::LogError("WARNING: Event Handler maybe init twice");
    engine::Debug::Log("***Event Handler Init***");
    auto& factory = Vantorel::ServiceFactory::Instance();
    // Must come before the registration: a reset drops the registered router, so the other order
    // would lose the new one.
    factory.Reset();
    factory.RegisterSingleton<Vantorel::MessageRouter>();
    _isEventHandlerInit = true;
}

void GameUtils::EventHandlerReset() {
    Vantorel::ServiceFactory::Instance().Reset();
    _isEventHandlerInit = false;
}

void GameUtils::RaiseQuestProgress(int questId, int progressValue) {
    // Looked up on each call, because the pointer kept in _iQuestService may date from before a
    // reset.
    _iQuestService = Vantorel::ServiceFactory::Instance().Resolve<IQuestService>();
    if (_iQuestService != nullptr) _iQuestService->RaiseQuestProgress(questId, progressValue);
}

bool GameUtils::CheckQuestComplete() {
    _iQuestService = Vantorel::ServiceFactory::Instance().Resolve<IQuestService>();
    // A missing service and an unfinished quest both give false.
    return _iQuestService != nullptr && _iQuestService->IsCompleteQuest();
}

int GameUtils::Difficult() { return engine::Prefs::GetInt("Current_Difficult", 0); }
void GameUtils::SetDifficult(int value) { engine::Prefs::SetInt("Current_Difficult", value); }

// "Lands/Zone1/Level3" gives "Level3", and a name without a slash is returned whole. Names that
// differ only before the last slash therefore share one save. The result points into the caller's
// text and must not outlive it.
std::string_view GameUtils::SaveKey(std::string_view saveName) {
    const auto slash = saveName.rfind('/');
    return slash == std::string_view::npos ? saveName : saveName.substr(slash + 1);
}

std::unique_ptr<LevelSaveGame> GameUtils::CreateNewSave(std::string_view saveName) {
    auto save = std::make_unique<LevelSaveGame>();
    SaveGameSystem::SaveGame(*save, SaveKey(saveName));
    return save;
}

std::unique_ptr<LevelSaveGame> GameUtils::Load(std::string_view saveName) {
    const std::string_view key = SaveKey(saveName);
    auto failure = SaveGameSystem::LoadFailure::Missing;
    std::unique_ptr<SaveGame> loaded = SaveGameSystem::LoadGame(key, &failure);
    if (auto* level = dynamic_cast<LevelSaveGame*>(loaded.get())) {
        // Ownership moves only once the cast has succeeded; until then `loaded` still deletes the
        // object on every path.
        loaded.release();
        return std::unique_ptr<LevelSaveGame>(level);
    }
    // A save that does not parse is kept beside the fresh one. One that could not be read, or
    // not be set aside, is never overwritten: the game plays on with an empty save in memory.
    if (failure == SaveGameSystem::LoadFailure::Missing ||
        (failure == SaveGameSystem::LoadFailure::Corrupt &&
         SaveGameSystem::MoveAsideSaveGame(key))) {
        return CreateNewSave(saveName);
    }
    engine::Debug::LogError("land save " + std::string(key) +
                            " is left as it is; playing on with an empty save");
    return std::make_unique<LevelSaveGame>();
}

bool GameUtils::Save(const LevelSaveGame& save, std::string_view saveName) {
    return SaveGameSystem::SaveGame(save, SaveKey(saveName));
}

engine::Component* GameUtils::GetParentCanvas(engine::Transform* transform) {
    if (transform == nullptr) return nullptr;
    for (engine::Transform* t = transform->parent(); t != nullptr; t = t->parent()) {
        if (engine::Component* canvas = t->gameObject()->GetComponent("Canvas")) return canvas;
    }
    return nullptr;
}
