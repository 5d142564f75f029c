/*
 * Plays the part of a video ad network in memory: each request is recorded, and listeners hear
 * back through deferred calls rather than from inside the request. Load picks success or failure
 * at once, but the placement counts as loaded only when the answer runs. Show uses up that loaded
 * flag, fills the single on-screen slot and leads to a deferred End, which reports the outcome.
 * The remaining functions set up failures, timings and outcomes, or end the shown ad early.
 */
#include <algorithm>
#include <deque>
#include <map>
#include <optional>

#include "engine/platform/platform.h"
#include "engine/platform/platform_state.h"

namespace engine::VideoAds {
namespace {

// The ad on screen.
struct OnScreen {
    std::uint64_t serial = 0;
    std::string placement;
    Listener* listener = nullptr;
    double end = 0;  // on the ad clock
    ShowOutcome outcome = ShowOutcome::Finish;
};

struct State {
    std::vector<Listener*> live;  // listeners that have not forgotten themselves
    // Failures left per placement: positive counts down, zero loads, negative fails every load.
    // The first Load fills an entry from the placement's settings.
    std::map<std::string, int> loadFailures;
    std::map<std::string, bool> loaded;
    std::deque<ShowOutcome> outcomes;
    std::map<std::string, UnitSettings, std::less<>> placements;
    UnitSettings defaults{.loadDelaySeconds = 0, .failuresFirst = 0, .adSeconds = 0};
    std::optional<OnScreen> showing;
    std::uint64_t nextShow = 1;
};

State& state() {
    static State s;
    return s;
}

const UnitSettings& SettingsOf(std::string_view placement) {
    auto it = state().placements.find(placement);
    return it != state().placements.end() ? it->second : state().defaults;
}

// Runs `call` in a later pump, once the ad clock reaches `due`, unless the listener is gone by
// then.
void Answer(Listener* listener, std::function<void(Listener&)> call, double due = 0) {
    if (std::ranges::find(state().live, listener) == state().live.end()) state().live.push_back(listener);
    platform_detail::DeferUntil(due, [listener, call = std::move(call)] {
        if (std::ranges::find(state().live, listener) != state().live.end()) call(*listener);
    });
}

// Ends show `serial` by its outcome, unless it has ended already.
void End(std::uint64_t serial) {
    State& s = state();
    if (!s.showing || s.showing->serial != serial) return;
    // Empties the slot before the callback, so a Show made from inside it is not refused because
    // of the ad that just ended.
    const OnScreen shown = *std::exchange(s.showing, std::nullopt);
    if (shown.outcome == ShowOutcome::NoReport ||
        std::ranges::find(s.live, shown.listener) == s.live.end()) {
        return;
    }
    if (shown.outcome == ShowOutcome::Fail) {
        shown.listener->OnShowFailure(shown.placement, 3, "show failed");
        return;
    }
    shown.listener->OnShowComplete(shown.placement, shown.outcome == ShowOutcome::Finish ? 1 : 0);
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
    // Seeds the count only when the placement has none. With failuresFirst at 2, the first two
    // loads fail and take it to 1 and then 0, and the third succeeds.
    auto [entry, fresh] = state().loadFailures.try_emplace(placementId, SettingsOf(placementId).failuresFirst);
    int& failures = entry->second;
    bool fails = failures != 0;
    // The run mode overrules the count. A forced fill leaves the count alone, while a forced
    // failure still uses up one of a positive count.
    if (const auto mode = platform_detail::AdRunMode(); mode == AdNetworks::RunMode::Fill) fails = false;
    else if (mode == AdNetworks::RunMode::NoFill) fails = true;
    const double due = AdNetworks::Now() + SettingsOf(placementId).loadDelaySeconds;
    if (fails) {
        if (failures > 0) --failures;
        state().loaded[placementId] = false;
        Answer(listener, [placementId](Listener& l) { l.OnFailedToLoad(placementId, 2, "no fill"); }, due);
        return;
    }
    Answer(listener, [placementId](Listener& l) {
        // Set here rather than in Load, so a Show before this answer fails, and a listener
        // forgotten by then leaves the flag as it was.
        state().loaded[placementId] = true;
        l.OnAdLoaded(placementId);
    }, due);
}

void Show(const std::string& placementId, Listener* listener) {
    platform_detail::Record("VideoAdsShow", {placementId});
    ShowOutcome outcome = ShowOutcome::Finish;
    // Taken before the checks below, so a refused show uses up a queued outcome too.
    if (!state().outcomes.empty()) {
        outcome = state().outcomes.front();
        state().outcomes.pop_front();
    }
    if (platform_detail::AdRunMode() == AdNetworks::RunMode::Fail) outcome = ShowOutcome::Fail;
    // One ad at a time: a second one fails to show.
    if (!state().loaded[placementId] || outcome == ShowOutcome::Fail || state().showing) {
        Answer(listener, [placementId](Listener& l) { l.OnShowFailure(placementId, 3, "show failed"); });
        return;
    }
    state().loaded[placementId] = false;
    const double seconds = SettingsOf(placementId).adSeconds;
    const std::uint64_t serial = state().nextShow++;
    // The slot is taken before OnShowStart runs, so a second Show in between is already refused.
    state().showing = OnScreen{.serial = serial,
                               .placement = placementId,
                               .listener = listener,
                               .end = AdNetworks::Now() + seconds,
                               .outcome = outcome};
    Answer(listener, [placementId, serial, seconds](Listener& l) {
        l.OnShowStart(placementId);
        // The end comes at least a pump after the start.
        platform_detail::DeferUntil(AdNetworks::Now() + seconds, [serial] { End(serial); });
    });
}

void HideBanner(bool destroy) { platform_detail::Record("VideoAdsHideBanner", {destroy ? "destroy" : "keep"}); }

void Forget(Listener* listener) {
    std::erase(state().live, listener);
    // Frees the slot without a report. The End already queued for this show then finds no matching
    // serial and does nothing.
    if (state().showing && state().showing->listener == listener) state().showing.reset();
}

void Configure(const std::string& placementId, UnitSettings settings) {
    state().placements[placementId] = settings;
    // Dropping the count makes the next Load start again from the new failuresFirst.
    state().loadFailures.erase(placementId);
}

void ConfigureDefaults(UnitSettings defaults) {
    state().defaults = defaults;
    state().loadFailures.clear();
}

std::optional<std::pair<std::string, double>> Showing() {
    const auto& shown = state().showing;
    if (!shown) return std::nullopt;
    // The real end is timed from the start callback, later than `end`. With 30-second ads, a Show
    // at 100 sets `end` to 130; if the start runs at 101, the ad closes at 131 or later, and the
    // clamp gives 0 meanwhile.
    return std::pair{shown->placement, std::max(0.0, shown->end - AdNetworks::Now())};
}

void EndShownAd(ShowOutcome outcome) {
    if (!state().showing) return;
    state().showing->outcome = outcome;
    // The timed End stays queued. Whichever runs first reports the new outcome, and the other
    // finds the serial gone.
    platform_detail::DeferBy(1, [serial = state().showing->serial] { End(serial); });
}

void SetLoadFailures(const std::string& placementId, int failures) { state().loadFailures[placementId] = failures; }

void QueueShowOutcome(ShowOutcome outcome) { state().outcomes.push_back(outcome); }

}  // namespace engine::VideoAds
