#include "store/google_service.h"

#include "engine/base/base.h"
#include "engine/prefs/prefs.h"

void GoogleService::Awake() {
    if (!Ins) {
        Ins = this;
        engine::DontDestroyOnLoad(gameObject());
        Vantorel::ServiceFactory::Instance().RegisterSingleton<ILeaderboards>(this);
    } else if (Ins.get() != this) {
        engine::Destroy(gameObject());
    }
}

void GoogleService::OnDestroy() {
    if (Ins.get() == this) Ins = {};
}

void GoogleService::Start() {
    allLeaderboards = {LeaderboardNames::leaderboard_endless_highscore, LeaderboardNames::leaderboard_top_level};
    (void)IsLogin();
}

bool GoogleService::IsLogin() const { return engine::Prefs::GetInt("IsLoginLb", 0) == 1; }

void GoogleService::SetIsLogin(bool value) { engine::Prefs::SetInt("IsLoginLb", value ? 1 : 0); }

void GoogleService::SubmitScore(int, int64_t) { (void)IsLogin(); }

void GoogleService::LoginResult(bool success) {
    SetIsLogin(success);
    engine::Debug::Log(std::string("Login success: ") + (success ? "True" : "False"));
}

void GoogleService::ScoreSubmitted(bool success, const std::string& message) {
    if (!success) engine::Debug::LogError("Score failed to submit: " + message);
    engine::Debug::Log(std::string("Submit score result: ") + (success ? "True" : "False") + " message:" + message);
}

void GoogleService::AchievementSUbmitted(bool success, const std::string& message) {
    if (!success) engine::Debug::LogError("Achivement failed to submit: " + message);
    engine::Debug::Log(std::string("Submit achievement result: ") + (success ? "True" : "False") + " message:" + message);
}
