/*
 * Keeps one process-wide state and serves the platform requests from it: Configure replaces the
 * settings, and the request functions log each call and answer from those settings. Answers that
 * must come later are queued as callbacks through platform_detail, and Pump, called once per
 * frame, runs the ones that are due. Pump also collects the opener processes that OpenURL started.
 * Record takes a mutex for the call log; the rest of the state has no lock and must stay on one
 * thread.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>

#include "engine/base/base.h"
#include "engine/net/net.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_state.h"

extern char** environ;

namespace engine {
namespace {

// Runs only when both conditions hold: the pump count is used up and the ad clock has reached
// dueOnAdClock. The default of 0 is already reached on a clock that starts at 0, so the count
// alone decides there.
struct DeferredAnswer {
    int pumpsLeft;
    std::function<void()> run;
    double dueOnAdClock = 0;
};

struct State {
    PlatformSettings settings;
    std::mutex callsLock;  // guards calls
    std::vector<PlatformCall> calls;
    std::vector<std::string> openedUrls;
    std::vector<DeferredAnswer> deferred;
    std::vector<pid_t> openers;  // xdg-open children not yet reaped
};

// Built on first use, so a call made during another file's static initialisation still finds it
// ready.
State& state() {
    static State s;
    return s;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(text[i]) != prefix[i]) return false;
    }
    return true;
}

// Why an address may not be opened, or empty when it may.
std::string RefusalReason(std::string_view url) {
    const bool web = StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
    const bool mail = StartsWithNoCase(url, "mailto:");
    if (!web && !mail) return "only http, https and mailto addresses are opened";
    // Read as unsigned: where char is signed, a UTF-8 byte such as 0xC3 would be negative, fall
    // below 0x20 and be refused.
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) return "the address holds a control character";
    }
    return {};
}

// The opener gets the address as its single argument: no shell ever sees it, and the
// accepted schemes guarantee it cannot be read as an option.
bool Launch(const std::string& url) {
    char program[] = "xdg-open";
    // The argument array takes non-const pointers, so it needs a writable copy that lives until
    // the spawn call returns.
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    // Returns the error number itself rather than setting errno. Zero means the process started,
    // not that a page opened.
    const int error = ::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (error != 0) {
        Debug::LogWarning(std::string("Could not start xdg-open: ") + std::strerror(error));
        return false;
    }
    state().openers.push_back(pid);
    return true;
}

void ReapOpeners() {
    auto& openers = state().openers;
    // With WNOHANG, waitpid returns 0 while the child still runs, and that entry stays for the
    // next pump. An error also drops the entry, since there is no child left to wait for.
    std::erase_if(openers, [](pid_t pid) {
        int status = 0;
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        return got == pid || got < 0;
    });
}

}  // namespace

namespace platform_detail {

void Record(std::string name, std::vector<std::string> args) {
    std::lock_guard guard(state().callsLock);
    state().calls.push_back({std::move(name), std::move(args)});
}

// The pump count is read now, so a later Configure does not move answers already queued.
void Defer(std::function<void()> answer) { DeferBy(state().settings.serviceAnswerPumps, std::move(answer)); }

// Pump counts down before it tests, so 1 means the next pump and 3 the third; zero or less is
// treated as 1.
void DeferBy(int pumps, std::function<void()> answer) {
    state().deferred.push_back({std::max(1, pumps), std::move(answer)});
}

// With a due time of 5.0, a pump at 4.9 leaves the answer queued while its count goes to 0 and
// below; the first pump at 5.0 or later runs it.
void DeferUntil(double adClockSeconds, std::function<void()> answer) {
    state().deferred.push_back({1, std::move(answer), adClockSeconds});
}

}  // namespace platform_detail

namespace Platform {

const PlatformSettings& Settings() {
    return state().settings;
}
void Configure(PlatformSettings settings) {
    state().settings = std::move(settings);
}
const AppIdentity& Identity() {
    return state().settings.identity;
}

NetworkReachability Reachability() {
    if (Http::IsOffline()) return NetworkReachability::NotReachable;
    return state().settings.reachability;
}

bool IsInternetReachable() {
    return Reachability() != NetworkReachability::NotReachable;
}

bool OpenURL(std::string_view url) {
    const std::string reason = RefusalReason(url);
    if (!reason.empty()) {
        Debug::LogWarning("Refused to open \"" + std::string(url) + "\": " + reason);
        return false;
    }
    std::string address(url);
    platform_detail::Record("OpenURL", {address});
    // Kept apart from the call log, so ClearCalls leaves it alone. An address stays listed even
    // when the launch below fails.
    state().openedUrls.push_back(address);
    if (!state().settings.launchUrls) return true;
    return Launch(address);
}

const std::vector<std::string>& OpenedURLs() {
    return state().openedUrls;
}

bool Share(std::string_view text, std::string_view subject) {
    platform_detail::Record("Share", {std::string(text), std::string(subject)});
    return !state().settings.intentsFail;
}

bool Mail(std::string_view to, std::string_view subject, std::string_view body) {
    platform_detail::Record("Mail", {std::string(to), std::string(subject), std::string(body)});
    return !state().settings.intentsFail;
}

bool IsAppInstalled(std::string_view packageName) {
    const auto& apps = state().settings.installedApps;
    // An empty name is never installed, even if the settings list holds one.
    return !packageName.empty() && std::find(apps.begin(), apps.end(), packageName) != apps.end();
}

bool LaunchApp(std::string_view packageName) {
    platform_detail::Record("LaunchApp", {std::string(packageName)});
    return IsAppInstalled(packageName) && !state().settings.intentsFail;
}

const std::vector<PlatformCall>& Calls() {
    return state().calls;
}

std::vector<PlatformCall> CallsNamed(std::string_view name) {
    std::lock_guard guard(state().callsLock);
    std::vector<PlatformCall> named;
    for (const PlatformCall& call : state().calls) {
        if (call.name == name) named.push_back(call);
    }
    return named;
}

void ClearCalls() {
    std::lock_guard guard(state().callsLock);
    state().calls.clear();
}

void Pump() {
    ReapOpeners();
    // Take the due answers out first: an answer that starts another request defers it to a
    // later pump instead of running it now.
    std::vector<std::function<void()>> due;
    auto& deferred = state().deferred;
    // Read once for the whole pump: with a second reading, an answer could fall due between the
    // loop and the erase and be removed without having run.
    const double adClock = AdNetworks::Now();
    auto ready = [adClock](const DeferredAnswer& answer) {
        return answer.pumpsLeft <= 0 && answer.dueOnAdClock <= adClock;
    };
    for (DeferredAnswer& answer : deferred) {
        --answer.pumpsLeft;
        // Only the callback is moved out; the count and due time stay intact, so the erase below
        // picks exactly the same entries.
        if (ready(answer)) due.push_back(std::move(answer.run));
    }
    std::erase_if(deferred, ready);
    for (auto& run : due) {
        // Each answer has its own try, because all of them have already left the queue and one
        // that throws would otherwise lose those after it.
        try {
            run();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("Platform answer failed: ") + e.what());
        } catch (...) {
            Debug::LogError("Platform answer failed");
        }
    }
}

}  // namespace Platform
}  // namespace engine
