/*
 * Looks up a friend's score by level and writes the whole record as JSON to the preferences under
 * the friend's id.
 */
#include "engine/base/base.h"
#include "engine/scene/scene.h"
#include "engine/prefs/prefs.h"
#include "services/frontend.h"

int32_t FriendData::GetLevelScore(std::string_view levelName) const {
    for (const LevelScore& score : levelScore) {
        if (score.LevelName == levelName) return score.Score;
    }
    engine::Debug::LogWarning("friend " + facebookID + " has no score for level " + std::string(levelName));
    // A recorded score of 0 returns the same value, so only the warning tells the cases apart.
    return 0;
}

std::string FriendData::ToString() const {
    return engine::ToJson(*this);
}

void FriendData::Save() const {
    engine::Prefs::SetString(std::string(kKeyPrefix) + facebookID, ToString());
}
