/*
 * Checks sign-in, score reports and the leaderboard of the platform's game services. Requests
 * return at once and their answers arrive from a later Platform::Pump, so each test makes a
 * request, pumps, then looks at what its callback noted. Platform::Configure sets how answers turn
 * out.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "engine/base/log.h"
#include "engine/platform/platform.h"

namespace {

namespace GameServices = engine::GameServices;
namespace Platform = engine::Platform;

TEST(GameServices, SignInIsAnsweredInALaterPump) {
    Platform::Configure({.serviceAnswerPumps = 2});
    // Optional, so that "no answer yet" differs from "answered no".
    std::optional<bool> answer;
    GameServices::SignIn([&](bool ok) { answer = ok; });
    EXPECT_FALSE(answer);
    EXPECT_FALSE(GameServices::IsSignedIn());
    Platform::Pump();
    EXPECT_FALSE(answer);
    Platform::Pump();
    EXPECT_EQ(answer, true);
    EXPECT_TRUE(GameServices::IsSignedIn());
}

TEST(GameServices, SignInCanFail) {
    Platform::Configure({.signInSucceeds = false});
    std::optional<bool> answer;
    GameServices::SignIn([&](bool ok) { answer = ok; });
    Platform::Pump();
    EXPECT_EQ(answer, false);
    EXPECT_FALSE(GameServices::IsSignedIn());
    EXPECT_FALSE(GameServices::ShowLeaderboard());
}

TEST(GameServices, ScoreReportsNeedASignInAndCanFail) {
    std::vector<bool> answers;
    auto record = [&](bool ok) { answers.push_back(ok); };
    // Not signed in yet, so the answer is false, but the call is still recorded below.
    GameServices::ReportScore("leaderboard_top_level", 3, record);
    Platform::Pump();
    GameServices::SignIn();
    Platform::Pump();
    GameServices::ReportScore("leaderboard_top_level", 4, record);
    Platform::Pump();
    // The sign-in outlasts this change, as the leaderboard can still be shown.
    Platform::Configure({.scoreReportsFail = true});
    GameServices::ReportScore("leaderboard_endless_highscore", 90000, record);
    Platform::Pump();
    EXPECT_EQ(answers, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(GameServices::ShowLeaderboard("leaderboard_top_level"));

    const std::vector<engine::PlatformCall> expected = {
        {"ReportScore", {"leaderboard_top_level", "3"}},
        {"SignIn", {}},
        {"ReportScore", {"leaderboard_top_level", "4"}},
        {"ReportScore", {"leaderboard_endless_highscore", "90000"}},
        {"ShowLeaderboard", {"leaderboard_top_level"}},
    };
    EXPECT_EQ(Platform::Calls(), expected);
}

TEST(GameServices, AnswersStartedFromAnAnswerWaitAndThrowingAnswersAreLogged) {
    engine::Console::SetEcho(false);
    int inner = 0;
    GameServices::SignIn([&](bool) {
        // Queued while the first Pump is delivering, so it waits for the second. The exception
        // that follows neither cancels it nor undoes the sign-in; it is caught and logged.
        GameServices::ReportScore("b", 1, [&](bool) { ++inner; });
        throw std::runtime_error("handler broke");
    });
    Platform::Pump();
    EXPECT_EQ(inner, 0);
    EXPECT_TRUE(engine::Console::Contains("Platform answer failed: handler broke"));
    EXPECT_TRUE(GameServices::IsSignedIn());
    Platform::Pump();
    EXPECT_EQ(inner, 1);
}

}  // namespace
