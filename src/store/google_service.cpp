#include "store/google_service.h"

#include "engine/prefs/prefs.h"

void GoogleService::Awake() {
    Ins = this;
    DataServices::leaderboards = static_cast<ILeaderboards*>(this);
}

void GoogleService::OnDestroy() {
    if (DataServices::leaderboards.get() == static_cast<ILeaderboards*>(this)) {
        DataServices::leaderboards = nullptr;
    }
}

bool GoogleService::IsLoggedIn() const {
    return engine::Prefs::GetInt("IsLoginLb", 0) == 1;
}

void GoogleService::SubmitScore(int, int64_t) {
    (void)IsLoggedIn();
}
