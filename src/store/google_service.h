#pragma once
// The leaderboard report of the game services. Board 0 is the normal mode's frontier,
// board 1 the hard mode's. It registers itself in the locator as the ILeaderboards when it
// is created and survives the locator's resets while its object lives.
#include <cstdint>

#include "engine/object/object.h"
#include "services/service_factory.h"
#include "services/store.h"

class GoogleService : public engine::Behaviour,
                      public ILeaderboards,
                      public Vantorel::IMultiSceneSingleton {
    ENGINE_BEHAVIOUR(GoogleService, engine::Behaviour)
    static inline engine::Ref<GoogleService> Ins;

    void Awake() override;

    // Reads the sign-in flag ("IsLoginLb" = 1); nothing is sent and no caller relies on a
    // result.
    void SubmitScore(int indexNumberLeaderboards, int64_t score) override;
    bool IsLoggedIn() const;

    engine::Routine HandleNewSceneLoaded() override { co_return; }
};
