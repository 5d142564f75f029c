#include "engine/platform/platform.h"
#include "engine/platform/platform_state.h"

namespace engine::GameServices {
namespace {

bool& signedIn() {
    static bool value = false;
    return value;
}

// Outcomes are decided when the call is made, from the settings of that moment, and
// delivered later, as a remote service would.
void Deliver(const Answer& onDone, bool ok, bool signIn) {
    platform_detail::Defer([onDone, ok, signIn] {
        if (signIn && ok) signedIn() = true;
        if (onDone) onDone(ok);
    });
}

}  // namespace

void SignIn(Answer onDone) {
    platform_detail::Record("SignIn", {});
    const bool ok = signedIn() || Platform::Settings().signInSucceeds;
    Deliver(onDone, ok, /*signIn=*/true);
}

bool IsSignedIn() {
    return signedIn();
}

void SignOut() {
    signedIn() = false;
}

void ReportScore(std::string_view board, std::int64_t score, Answer onDone) {
    platform_detail::Record("ReportScore", {std::string(board), std::to_string(score)});
    const bool ok = signedIn() && !Platform::Settings().scoreReportsFail;
    Deliver(onDone, ok, /*signIn=*/false);
}

bool ShowLeaderboard(std::string_view board) {
    platform_detail::Record("ShowLeaderboard", {std::string(board)});
    return signedIn();
}

}  // namespace engine::GameServices
