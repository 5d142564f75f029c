#include <algorithm>
#include <deque>
#include <map>

#include "engine/platform/platform.h"
#include "engine/platform/platform_state.h"

namespace engine::VideoAds {
namespace {

struct State {
    std::vector<Listener*> live;  // listeners that have not forgotten themselves
    std::map<std::string, int> loadFailures;
    std::map<std::string, bool> loaded;
    std::deque<ShowOutcome> outcomes;
};

State& state() {
    static State s;
    return s;
}

// Runs `call` in a later pump unless the listener is gone by then.
void Answer(Listener* listener, std::function<void(Listener&)> call) {
    if (std::ranges::find(state().live, listener) == state().live.end()) state().live.push_back(listener);
    platform_detail::Defer([listener, call = std::move(call)] {
        if (std::ranges::find(state().live, listener) != state().live.end()) call(*listener);
    });
}

}  // namespace

void Initialize(const std::string& appId, bool testMode, Listener* listener) {
    platform_detail::Record("VideoAdsInitialize", {appId, testMode ? "test" : "live"});
    if (appId.empty()) {
        Answer(listener, [](Listener& l) { l.OnInitializationFailed(1, "no app id"); });
        return;
    }
    Answer(listener, [](Listener& l) { l.OnInitializationComplete(); });
}

void Load(const std::string& placementId, Listener* listener) {
    platform_detail::Record("VideoAdsLoad", {placementId});
    int& failures = state().loadFailures[placementId];
    if (failures != 0) {
        if (failures > 0) --failures;
        state().loaded[placementId] = false;
        Answer(listener, [placementId](Listener& l) { l.OnFailedToLoad(placementId, 2, "no fill"); });
        return;
    }
    Answer(listener, [placementId](Listener& l) {
        state().loaded[placementId] = true;
        l.OnAdLoaded(placementId);
    });
}

void Show(const std::string& placementId, Listener* listener) {
    platform_detail::Record("VideoAdsShow", {placementId});
    ShowOutcome outcome = ShowOutcome::Finish;
    if (!state().outcomes.empty()) {
        outcome = state().outcomes.front();
        state().outcomes.pop_front();
    }
    if (!state().loaded[placementId] || outcome == ShowOutcome::Fail) {
        Answer(listener, [placementId](Listener& l) { l.OnShowFailure(placementId, 3, "show failed"); });
        return;
    }
    state().loaded[placementId] = false;
    Answer(listener, [placementId, outcome](Listener& l) {
        l.OnShowStart(placementId);
        if (outcome == ShowOutcome::NoReport) return;
        const int completion = outcome == ShowOutcome::Finish ? 1 : 0;
        Answer(&l, [placementId, completion](Listener& again) { again.OnShowComplete(placementId, completion); });
    });
}

void HideBanner(bool destroy) { platform_detail::Record("VideoAdsHideBanner", {destroy ? "destroy" : "keep"}); }

void Forget(Listener* listener) { std::erase(state().live, listener); }

void SetLoadFailures(const std::string& placementId, int failures) { state().loadFailures[placementId] = failures; }

void QueueShowOutcome(ShowOutcome outcome) { state().outcomes.push_back(outcome); }

}  // namespace engine::VideoAds
