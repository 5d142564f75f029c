/*
 * Simulates two remote configuration services that read the same file in the data folder. The
 * first answers FetchConfigs inside a later pump; the second runs its checks and fetches on worker
 * threads and calls back from there. For the second, a fetch fills a staging set, Activate makes
 * it current, and the getters look there before the defaults. One mutex guards this shared state
 * and is released before callbacks run, so they may call back into most of these functions.
 */
#include <chrono>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/base/base.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_state.h"

namespace engine::RemoteConfig {
namespace {

struct State {
    std::mutex lock;  // guards everything below; the second service's workers read it
    TestControls controls;
    Values defaults;
    Values fetched;
    Values active;
    bool fetchedOk = false;
    std::vector<std::thread> workers;
    ~State() {
        // Destroying a thread that is still joinable ends the program. The lock is not taken here
        // because the workers need it to finish.
        for (std::thread& worker : workers) worker.join();
    }
};

State& state() {
    static State s;
    return s;
}

// The file's values, or none when it is absent or does not parse (logged once per read).
std::optional<Values> ReadFile() {
    if (!DataFolder::Exists(kFileName)) return std::nullopt;
    const std::optional<std::string> text = DataFolder::ReadText(kFileName);
    const std::string path = DataFolder::Path(kFileName).value_or(std::string(kFileName)).string();
    nlohmann::json root = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!root.is_object()) {
        Debug::LogError(path + ": remote configuration does not parse as one JSON object");
        return std::nullopt;
    }
    Values values;
    for (const auto& [key, value] : root.items()) {
        // Strings are kept as they are and other values as JSON text, so true becomes "true" and 5
        // becomes "5", which GetBool and GetLong can read.
        values[key] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    return values;
}

// Must not be called with the lock held, as it takes it itself. The delay is fixed here, while the
// work reads its other controls after the delay.
void StartWorker(std::function<void()> work) {
    State& s = state();
    std::lock_guard guard(s.lock);
    const int delayMs = s.controls.secondDelayMs;
    s.workers.emplace_back([delayMs, work = std::move(work)] {
        if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        work();
    });
}

std::string Lookup(std::string_view key) {
    State& s = state();
    std::lock_guard guard(s.lock);
    // An active value wins even if it is empty; the default applies only when the key is absent.
    if (auto it = s.active.find(key); it != s.active.end()) return it->second;
    if (auto it = s.defaults.find(key); it != s.defaults.end()) return it->second;
    return {};
}

}  // namespace

void FetchConfigs(std::function<void(const Values&)> onFetched) {
    platform_detail::Record("RemoteConfigFetch", {});
    TestControls controls;
    {
        std::lock_guard guard(state().lock);
        controls = state().controls;
    }
    if (controls.firstSilent) return;
    // The file is read when the answer arrives, as a server would answer then.
    std::function<void()> answer = [onFetched = std::move(onFetched)] {
        const Values values = ReadFile().value_or(Values{});
        if (onFetched) onFetched(values);
    };
    // Each round wraps the answer in one more deferral: firstAnswerPumps 3 gives three Defer steps
    // in a row, and 1 or less gives a single one.
    for (int i = 1; i < controls.firstAnswerPumps; ++i) {
        answer = [answer] { platform_detail::Defer(answer); };
    }
    platform_detail::Defer(answer);
}

void CheckDependencies(std::function<void(bool available)> onDone) {
    platform_detail::Record("RemoteConfigCheckDependencies", {});
    StartWorker([onDone = std::move(onDone)] {
        bool fail;
        {
            std::lock_guard guard(state().lock);
            if (state().controls.secondSilent) return;
            fail = state().controls.dependenciesFail;
        }
        if (onDone) onDone(!fail);
    });
}

void SetDefault(std::string key, std::string value) {
    std::lock_guard guard(state().lock);
    state().defaults[std::move(key)] = std::move(value);
}

// The cache age is recorded but does not affect the read. A failed read keeps the earlier fetched
// values, though Activate ignores them until a fetch succeeds.
void Fetch(int cacheAgeSeconds, std::function<void(bool success)> onDone) {
    platform_detail::Record("RemoteConfigFetchSecond", {std::to_string(cacheAgeSeconds)});
    StartWorker([onDone = std::move(onDone)] {
        {
            std::lock_guard guard(state().lock);
            if (state().controls.secondSilent) return;
        }
        std::optional<Values> values = ReadFile();
        {
            std::lock_guard guard(state().lock);
            state().fetchedOk = values.has_value();
            if (values) state().fetched = std::move(*values);
        }
        // Moving the values out leaves the optional engaged, so this still reports whether the
        // read succeeded.
        if (onDone) onDone(values.has_value());
    });
}

void Activate() {
    std::lock_guard guard(state().lock);
    // Replaces the whole active set, so a key absent from the new values falls back to its
    // default.
    if (state().fetchedOk) state().active = state().fetched;
}

std::string GetString(std::string_view key) { return Lookup(key); }

std::int64_t GetLong(std::string_view key) {
    const std::string text = Lookup(key);
    try {
        // Leading digits are enough, so "12abc" gives 12; text without a number or out of range
        // throws and gives 0.
        return text.empty() ? 0 : std::stoll(text);
    } catch (const std::exception&) {
        return 0;
    }
}

bool GetBool(std::string_view key) {
    const std::string text = Lookup(key);
    return text == "true" || text == "1";
}

// Must not be called from a worker's callback, which would wait for its own thread. Workers
// started during the wait are not included.
void JoinWorkers() {
    std::vector<std::thread> workers;
    {
        std::lock_guard guard(state().lock);
        // Taken out under the lock but joined without it, since a worker that needs the lock could
        // otherwise never finish.
        workers.swap(state().workers);
    }
    for (std::thread& worker : workers) worker.join();
}

void SetTestControls(TestControls controls) {
    std::lock_guard guard(state().lock);
    state().controls = controls;
}

}  // namespace engine::RemoteConfig
