#pragma once
// The leaderboard report of the game services. Board 0 is the normal mode's frontier,
// board 1 the hard mode's.
#include <cstdint>

#include "data/services.h"
#include "engine/object/object.h"

class GoogleService : public engine::Behaviour, public ILeaderboards {
    ENGINE_BEHAVIOUR(GoogleService, engine::Behaviour)
    static inline engine::Ref<GoogleService> Ins;

    void Awake() override;
    void OnDestroy() override;

    // Reads the sign-in flag ("IsLoginLb" = 1); nothing is sent and no caller relies on a
    // result.
    void SubmitScore(int indexNumberLeaderboards, int64_t score) override;
    bool IsLoggedIn() const;
};
