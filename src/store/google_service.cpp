/*
 * Publishes itself as the ILeaderboards service and reads sign-in from a stored flag, where a
 * missing entry means signed out.
 */
#include "store/google_service.h"

#include "engine/prefs/prefs.h"

void GoogleService::Awake() {
    Ins = this;
    Vantorel::ServiceFactory::Instance().RegisterSingleton<ILeaderboards>(this);
}

bool GoogleService::IsLoggedIn() const {
    return engine::Prefs::GetInt("IsLoginLb", 0) == 1;
}

void GoogleService::SubmitScore(int, int64_t) {
    (void)IsLoggedIn();
}
