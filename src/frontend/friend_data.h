#pragma once
// A friend's score record. It is stored as JSON text through
// BrackleDataManager::SetPlayScore and read back with BrackleDataManager::GetPlayScore.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object/fields.h"

struct FriendData {
    std::string facebookID;
    std::string Avatar;
    std::string Name;
    std::vector<int32_t> levelScore;

    void VisitFields(engine::FieldVisitor& v) {
        v("facebookID", facebookID);
        v("Avatar", Avatar);
        v("Name", Name);
        v("levelScore", levelScore);
    }
};
