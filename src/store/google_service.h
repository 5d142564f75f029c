#pragma once
// The leaderboard report of the game services. Board 0 is the normal mode's frontier,
// board 1 the hard mode's. It registers itself in the locator as the ILeaderboards when it
// is created and survives the locator's resets while its object lives.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object/object.h"
#include "services/service_factory.h"
#include "services/store.h"

enum class LeaderboardNames { leaderboard_endless_highscore = 0, leaderboard_top_level = 1 };

class GoogleService : public engine::Behaviour,
                      public ILeaderboards,
                      public Vantorel::IMultiSceneSingleton {
    ENGINE_BEHAVIOUR(GoogleService, engine::Behaviour)
public:
    static inline engine::Ref<GoogleService> Ins;
    std::vector<LeaderboardNames> allLeaderboards;
    int nr = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Reads the sign-in flag ("IsLoginLb" = 1); nothing is sent and no caller relies on a
    // result.
    void SubmitScore(int indexNumberLeaderboards, int64_t score) override;
    bool IsLogin() const;
    void SetIsLogin(bool value);
    void Login() {}
    void ShowLeaderBoardUI() {}
    void LoginResult(bool success);
    void ScoreSubmitted(bool success, const std::string& message);
    void AchievementSUbmitted(bool success, const std::string& message);

    engine::Routine HandleNewSceneLoaded() override { co_return; }
};
