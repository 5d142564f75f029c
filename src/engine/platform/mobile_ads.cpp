/*
 * Simulates an ad network inside the process: calls change a table of ad objects and post timed
 * tasks, and one worker thread runs those tasks and calls the subscribers. Load posts a result;
 * Show posts the opening event and a later End, which reports how the show went. Times come from
 * AdNetworks::Now, so a driven clock moves the events with it. Shared state sits in one Network
 * under `lock`, while `delivery` is held around each task. Code that needs both takes `delivery`
 * first, and `lock` must be released before calling Post or Deliver, which take it themselves.
 */
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <queue>
#include <thread>

#include "engine/base/base.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_state.h"

namespace engine::MobileAds {
namespace {

enum class Kind { Interstitial, Rewarded, Banner };

struct Ad {
    std::string unit;
    Kind kind = Kind::Interstitial;
    Events events;
    bool loading = false;
    bool loaded = false;
    float height = 0;  // a banner's, once loaded
};

struct Queued {
    ShowOutcome outcome;
    // Matters only for a finished rewarded ad: true reports closed before the reward, false the
    // reward first.
    bool closedFirst;
};

// The full-screen ad on screen.
struct OnScreen {
    // Tells shows apart, so an End posted for an earlier show cannot end a later one.
    std::uint64_t serial = 0;
    AdId ad = 0;
    std::string unit;
    bool rewarded = false;
    double end = 0;  // on the ad clock
    Queued how{};
};

struct Pending {
    double due;  // on the ad clock
    std::uint64_t seq;
    std::function<void()> run;
    // Used with std::greater, this puts the earliest task on top of the queue. Equal times go by
    // seq: of two tasks due at 5.0 with seq 7 and 8, number 7 runs first.
    bool operator>(const Pending& other) const {
        return due != other.due ? due > other.due : seq > other.seq;
    }
};

class Network {
public:
    // The flag is set under the lock so the worker cannot miss it between testing stop and
    // starting to wait. A task already running is finished; those still queued are dropped.
    ~Network() {
        {
            std::lock_guard guard(lock);
            stop = true;
        }
        wake.notify_all();
        if (worker.joinable()) worker.join();
    }

    // Runs `run` on the worker thread `delay` seconds from now, after everything posted
    // before it for the same moment.
    void Post(double delay, std::function<void()> run) {
        // A negative delay counts as zero.
        const double due = AdNetworks::Now() + std::max(0.0, delay);
        std::lock_guard guard(lock);
        queue.push({due, nextSeq++, std::move(run)});
        // Still under the lock, so two threads posting at once cannot both start a worker.
        if (!worker.joinable()) worker = std::thread([this] { Loop(); });
        wake.notify_all();
    }

    // Calls one subscriber of `ad` on the worker, after `change` (run under the lock) updated
    // the object; nothing when the object or that subscriber is gone by then.
    template <class Change, class Call>
    void Deliver(AdId ad, Change change, Call call) {
        // The subscriber is copied out and called after the lock is released, because it may call
        // Load, Show or Destroy, which take the lock again. The change is kept even when no
        // subscriber is set.
        std::function<void()> bound;
        {
            std::lock_guard guard(lock);
            auto it = ads.find(ad);
            if (it == ads.end()) return;
            change(it->second);
            bound = call(it->second.events);
        }
        if (bound) bound();
    }

    void Wake() {
        // With the lock held the worker cannot be between reading the clock and starting its wait,
        // so the notice is not lost in that gap.
        std::lock_guard guard(lock);
        wake.notify_all();
    }

    void WaitIdle() {
        // The moment is fixed on entry: tasks due later are not waited for, but ones that running
        // tasks post for this same moment are. Do not call this from a subscriber, since `running`
        // stays true until that subscriber returns.
        const double now = AdNetworks::Now();
        std::unique_lock guard(lock);
        idle.wait(guard, [&] { return !running && (queue.empty() || queue.top().due > now); });
    }

    std::mutex lock;  // everything below
    // Held while a subscriber runs, so Destroy and Subscribe on another thread wait for it;
    // recursive because a subscriber may destroy or load its own object.
    std::recursive_mutex delivery;
    std::map<AdId, Ad> ads;
    // Ids start at 1 and are not reused, so a task that carries the id of a destroyed object finds
    // nothing.
    AdId nextAd = 1;
    std::map<std::string, UnitSettings, std::less<>> units;
    // Loads of a unit that are still to fail. A missing entry means the next Load starts from the
    // unit's failuresFirst.
    std::map<std::string, int, std::less<>> failuresLeft;
    UnitSettings defaults;
    std::deque<Queued> outcomes;
    std::optional<OnScreen> showing;
    std::uint64_t nextShow = 1;

private:
    void Loop() {
        std::unique_lock guard(lock);
        while (!stop) {
            if (queue.empty()) {
                wake.wait(guard);
                continue;
            }
            // On a driven clock the wait ends early when the driver moves it.
            if (const double wait = queue.top().due - AdNetworks::Now(); wait > 0) {
                // The loop looks at the queue again after each wait, as an earlier task may have
                // been posted or the clock may have moved.
                wake.wait_for(guard, std::chrono::duration<double>(wait));
                continue;
            }
            // Copied before pop, which destroys the element that top refers to.
            Pending next = queue.top();
            queue.pop();
            // Set before the lock is released, or WaitIdle could see an empty queue and return
            // while the task is still to run.
            running = true;
            guard.unlock();
            {
                // Taken only after `lock` is free. Subscribe and Destroy take `delivery` and then
                // `lock`, and the opposite order here could deadlock with them.
                std::lock_guard busy(delivery);
                // An exception leaving the thread function would end the whole process, so it is
                // logged and the worker goes on.
                try {
                    next.run();
                } catch (const std::exception& e) {
                    Debug::LogError(std::string("Mobile ads event failed: ") + e.what());
                } catch (...) {
                    Debug::LogError("Mobile ads event failed");
                }
            }
            guard.lock();
            running = false;
            idle.notify_all();
        }
    }

    std::priority_queue<Pending, std::vector<Pending>, std::greater<>> queue;
    std::uint64_t nextSeq = 0;
    bool running = false;
    bool stop = false;
    std::condition_variable wake, idle;
    std::thread worker;  // started by the first post
};

Network& network() {
    static Network n;
    return n;
}

// The caller must hold the lock. The result is a copy, so it can be used after the lock is
// released.
UnitSettings SettingsOf(Network& n, std::string_view unit) {
    auto it = n.units.find(unit);
    return it != n.units.end() ? it->second : n.defaults;
}

AdId Create(const std::string& unitId, Kind kind, const char* call) {
    platform_detail::Record(call, {unitId});
    Network& n = network();
    std::lock_guard guard(n.lock);
    const AdId id = n.nextAd++;
    n.ads[id] = Ad{.unit = unitId, .kind = kind};
    return id;
}

float HeightOf(BannerSize size) {
    switch (size) {
        case BannerSize::Banner: return 150.0f;
        case BannerSize::SmartBanner: return 150.0f;
        case BannerSize::AnchoredAdaptive: return 180.0f;
    }
    return 150.0f;
}

// Ends show `serial` by `how`, unless another show or nothing is on screen by then.
void End(std::uint64_t serial) {
    Network& n = network();
    AdId ad;
    Queued how;
    bool rewarded;
    {
        std::lock_guard guard(n.lock);
        // A show can have two Ends posted, one for its full length and one from EndShownAd. If
        // show 3 is cut short and show 4 has begun, the timed End(3) finds serial 4 and does
        // nothing.
        if (!n.showing || n.showing->serial != serial) return;
        ad = n.showing->ad;
        how = n.showing->how;
        rewarded = n.showing->rewarded;
        // Cleared before the events go out, so a subscriber to closed can show the next ad
        // straight away.
        n.showing.reset();
    }
    auto keep = [](Ad&) {};
    auto closed = [&] { n.Deliver(ad, keep, [](Events& e) { return e.closed; }); };
    auto earned = [&] { n.Deliver(ad, keep, [](Events& e) { return e.earnedReward; }); };
    switch (how.outcome) {
        case ShowOutcome::NoReport:
            // The screen is free again, but the subscriber hears nothing, neither closed nor a
            // failure.
            return;
        case ShowOutcome::Fail:
            n.Deliver(ad, keep, [](Events& e) {
                return e.failedToShow ? std::function<void()>([f = e.failedToShow] { f("Show failed"); })
                                      : std::function<void()>();
            });
            return;
        case ShowOutcome::Skip:
            closed();
            return;
        case ShowOutcome::Finish:
            if (!rewarded) {
                closed();
            } else if (how.closedFirst) {
                closed();
                earned();
            } else {
                earned();
                closed();
            }
            return;
    }
}

}  // namespace

}  // namespace engine::MobileAds

namespace engine::platform_detail {
// Lets code outside MobileAds rouse the worker so that it compares the queue with the ad clock
// again.
void WakeMobileAds() { MobileAds::network().Wake(); }
}  // namespace engine::platform_detail

namespace engine::MobileAds {

void Start(std::function<void()> onComplete) {
    platform_detail::Record("MobileAdsStart", {});
    // The completion runs on the worker thread, not inside the call to Start.
    network().Post(0, [done = std::move(onComplete)] {
        if (done) done();
    });
}

void SetPauseAppDuringFullScreenAds(bool pause) {
    platform_detail::Record("MobileAdsPauseApp", {pause ? "on" : "off"});
}

AdId CreateInterstitial(const std::string& unitId) {
    return Create(unitId, Kind::Interstitial, "MobileAdsCreateInterstitial");
}
AdId CreateRewarded(const std::string& unitId) {
    return Create(unitId, Kind::Rewarded, "MobileAdsCreateRewarded");
}
AdId CreateBanner(const std::string& unitId, BannerSize size, BannerPlace place) {
    // Indexed by the value of BannerSize, so the names must stay in the order of that enum.
    static constexpr const char* kSizes[] = {"Banner", "SmartBanner", "AnchoredAdaptive"};
    platform_detail::Record("MobileAdsCreateBanner",
                            {unitId, kSizes[static_cast<int>(size)],
                             place == BannerPlace::Top ? "Top" : "Bottom"});
    Network& n = network();
    std::lock_guard guard(n.lock);
    const AdId id = n.nextAd++;
    n.ads[id] = Ad{.unit = unitId, .kind = Kind::Banner, .height = HeightOf(size)};
    return id;
}

void Subscribe(AdId ad, Events events) {
    Network& n = network();
    // Waits for a subscriber running on the worker. Once this returns on another thread, the old
    // events are no longer called, and what they refer to may be freed.
    std::lock_guard busy(n.delivery);
    std::lock_guard guard(n.lock);
    if (auto it = n.ads.find(ad); it != n.ads.end()) it->second.events = std::move(events);
}

void Unsubscribe(AdId ad) {
    Subscribe(ad, {});
}

void Load(AdId ad) {
    Network& n = network();
    std::string unit;
    UnitSettings settings;
    bool fills;
    {
        std::lock_guard guard(n.lock);
        auto it = n.ads.find(ad);
        if (it == n.ads.end()) return;
        unit = it->second.unit;
        it->second.loading = true;
        settings = SettingsOf(n, unit);
        // try_emplace keeps a count already begun. With failuresFirst 2 the first two loads fail,
        // taking the count to 1 and then 0, and the third fills.
        auto [left, fresh] = n.failuresLeft.try_emplace(unit, settings.failuresFirst);
        fills = left->second == 0;
        if (left->second > 0) --left->second;
        // The run mode overrides the result after the count has been lowered, so forced loads use
        // up failures too.
        if (const auto mode = platform_detail::AdRunMode(); mode == AdNetworks::RunMode::Fill) fills = true;
        else if (mode == AdNetworks::RunMode::NoFill) fills = false;
    }
    platform_detail::Record("MobileAdsLoad", {unit});
    // The task carries the id instead of a pointer, since the object may be destroyed during the
    // delay.
    n.Post(settings.loadDelaySeconds, [ad, fills] {
        Network& net = network();
        if (fills) {
            net.Deliver(ad, [](Ad& a) { a.loading = false, a.loaded = true; },
                        [](Events& e) { return e.loaded; });
        } else {
            net.Deliver(ad, [](Ad& a) { a.loading = false, a.loaded = false; },
                        [](Events& e) {
                            return e.failedToLoad ? std::function<void()>([f = e.failedToLoad] { f("No fill"); })
                                                  : std::function<void()>();
                        });
        }
    });
}

bool IsLoaded(AdId ad) {
    Network& n = network();
    std::lock_guard guard(n.lock);
    auto it = n.ads.find(ad);
    return it != n.ads.end() && it->second.loaded;
}

void Show(AdId ad) {
    Network& n = network();
    std::unique_lock guard(n.lock);
    auto it = n.ads.find(ad);
    if (it == n.ads.end()) return;
    Ad& shown = it->second;
    platform_detail::Record("MobileAdsShow", {shown.unit});
    if (shown.kind == Kind::Banner) return;
    Queued how{ShowOutcome::Finish, false};
    // Each call for a full-screen ad uses up one queued outcome, even when the ad then fails
    // because it is not loaded.
    if (!n.outcomes.empty()) {
        how = n.outcomes.front();
        n.outcomes.pop_front();
    }
    if (platform_detail::AdRunMode() == AdNetworks::RunMode::Fail) how.outcome = ShowOutcome::Fail;
    auto failToShow = [](const char* why) {
        return [why](Events& e) {
            return e.failedToShow ? std::function<void()>([f = e.failedToShow, why] { f(why); })
                                  : std::function<void()>();
        };
    };
    // One full-screen ad at a time: a second one fails to show.
    if (!shown.loaded || how.outcome == ShowOutcome::Fail || n.showing) {
        // Worked out before loaded is cleared below, or each failure would read "Ad not loaded".
        const char* why = !shown.loaded ? "Ad not loaded" : n.showing ? "Another ad is showing" : "Show failed";
        shown.loaded = false;
        guard.unlock();
        n.Post(0, [ad, failToShow, why] { network().Deliver(ad, [](Ad&) {}, failToShow(why)); });
        return;
    }
    // One load serves one show. A failed show uses it up as well, so Load is needed before the
    // next try.
    shown.loaded = false;
    // Read before the lock is released: `shown` refers into the table, and another thread may
    // destroy the object after that.
    const double seconds = SettingsOf(n, shown.unit).adSeconds;
    const std::uint64_t serial = n.nextShow++;
    n.showing = OnScreen{.serial = serial,
                                .ad = ad,
                                .unit = shown.unit,
                                .rewarded = shown.kind == Kind::Rewarded,
                                .end = AdNetworks::Now() + seconds,
                                .how = how};
    guard.unlock();
    // Posted ahead of the End, so even with adSeconds 0 the opening event comes first.
    n.Post(0, [ad] { network().Deliver(ad, [](Ad&) {}, [](Events& e) { return e.opening; }); });
    n.Post(seconds, [serial] { End(serial); });
}

void Hide(AdId ad) {
    Network& n = network();
    std::lock_guard guard(n.lock);
    if (auto it = n.ads.find(ad); it != n.ads.end()) platform_detail::Record("MobileAdsHide", {it->second.unit});
}

void Destroy(AdId ad) {
    Network& n = network();
    // As in Subscribe, this waits for a running subscriber. The mutex is recursive, so a
    // subscriber can destroy its own object without blocking itself.
    std::lock_guard busy(n.delivery);
    std::lock_guard guard(n.lock);
    auto it = n.ads.find(ad);
    if (it == n.ads.end()) return;
    platform_detail::Record("MobileAdsDestroy", {it->second.unit});
    n.ads.erase(it);
}

float BannerHeightInPixels(AdId ad) {
    Network& n = network();
    std::lock_guard guard(n.lock);
    auto it = n.ads.find(ad);
    return it != n.ads.end() && it->second.loaded ? it->second.height : 0.0f;
}

std::optional<ShownAd> Showing() {
    Network& n = network();
    std::lock_guard guard(n.lock);
    if (!n.showing) return std::nullopt;
    // The end may have passed while its task still waits for the worker, so the remaining time is
    // held at zero or more.
    const double left = n.showing->end - AdNetworks::Now();
    return ShownAd{n.showing->unit, n.showing->rewarded, std::max(0.0, left)};
}

// Replaces the outcome but keeps closedFirst from the queued one. The events still come from the
// worker, and the timed End left in the queue later finds its show gone.
void EndShownAd(ShowOutcome outcome) {
    Network& n = network();
    std::uint64_t serial;
    {
        std::lock_guard guard(n.lock);
        if (!n.showing) return;
        n.showing->how.outcome = outcome;
        serial = n.showing->serial;
    }
    n.Post(0, [serial] { End(serial); });
}

void Configure(const std::string& unitId, UnitSettings settings) {
    Network& n = network();
    std::lock_guard guard(n.lock);
    n.units[unitId] = settings;
    // Dropping the count makes the next Load begin with the new failuresFirst instead of the rest
    // of the old one.
    n.failuresLeft.erase(unitId);
}

void ConfigureDefaults(UnitSettings defaults) {
    Network& n = network();
    std::lock_guard guard(n.lock);
    n.defaults = defaults;
    // Restarts the failure counts of all units, including those with settings of their own.
    n.failuresLeft.clear();
}

void QueueShowOutcome(ShowOutcome outcome, bool closedFirst) {
    Network& n = network();
    std::lock_guard guard(n.lock);
    n.outcomes.push_back({outcome, closedFirst});
}

void WaitIdle() {
    network().WaitIdle();
}

}  // namespace engine::MobileAds
