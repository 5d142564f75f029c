/*
 * Reads ad unit settings from one JSON data file, hands them to both MobileAds and VideoAds, and
 * holds the run mode and clock for the ad code. The file is parsed into a complete settings object
 * before either network is configured, so a bad file applies none of its values. Run mode and
 * clock live in atomics. When both networks could report a shown ad, the mobile one comes first.
 */
#include <atomic>
#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/base/base.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_state.h"

namespace engine {
namespace {

struct Clock {
    std::atomic<bool> manual{false};
    std::atomic<double> manualNow{0};
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// Built on the first call, so the real clock counts from the first use of any function that
// reaches it.
Clock& clock() {
    static Clock c;
    return c;
}

// -1 while no run mode is set.
std::atomic<int> runMode{-1};

// Reads one unit entry over the values already in `unit`; false when it is not a unit.
bool ReadUnit(const nlohmann::json& entry, AdNetworks::UnitSettings& unit) {
    if (!entry.is_object()) return false;
    if (auto delay = entry.find("loadDelay"); delay != entry.end()) {
        if (!delay->is_number() || delay->get<double>() < 0) return false;
        unit.loadDelaySeconds = delay->get<double>();
    }
    if (auto length = entry.find("adSeconds"); length != entry.end()) {
        if (!length->is_number() || length->get<double>() < 0) return false;
        unit.adSeconds = length->get<double>();
    }
    // A whole number of 0 or more is stored as it is: 2 gives failuresFirst 2. The number -1 falls
    // through to the string tests and is refused, so only "never" yields -1.
    if (auto fill = entry.find("fill"); fill != entry.end()) {
        if (fill->is_number_integer() && fill->get<int>() >= 0) {
            unit.failuresFirst = fill->get<int>();
        } else if (*fill == "fills") {
            unit.failuresFirst = 0;
        } else if (*fill == "never") {
            unit.failuresFirst = -1;
        } else {
            return false;
        }
    }
    return true;
}

struct FileSettings {
    AdNetworks::UnitSettings defaults;
    std::vector<std::pair<std::string, AdNetworks::UnitSettings>> units;
};

std::optional<FileSettings> ReadFile(std::string& why) {
    const std::optional<std::string> text = DataFolder::ReadText(AdNetworks::kFileName);
    // Parsing with exceptions off returns a discarded value for bad JSON, and unreadable text
    // becomes null. Neither is an object, so the next test catches both.
    const nlohmann::json root = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!root.is_object()) {
        why = "does not parse as one JSON object";
        return std::nullopt;
    }
    FileSettings settings;
    if (auto defaults = root.find("defaults"); defaults != root.end() && !ReadUnit(*defaults, settings.defaults)) {
        why = "\"defaults\" is not a unit";
        return std::nullopt;
    }
    if (auto units = root.find("units"); units != root.end()) {
        if (!units->is_object()) {
            why = "\"units\" is not an object";
            return std::nullopt;
        }
        for (const auto& [id, entry] : units->items()) {
            // Starts from the file's defaults, which must therefore be read first: with a default
            // adSeconds of 5, an entry naming just loadDelay keeps the 5.
            AdNetworks::UnitSettings unit = settings.defaults;
            if (!ReadUnit(entry, unit)) {
                why = "unit \"" + id + "\" is not a unit";
                return std::nullopt;
            }
            settings.units.emplace_back(id, unit);
        }
    }
    return settings;
}

}  // namespace

namespace platform_detail {
std::optional<AdNetworks::RunMode> AdRunMode() {
    const int mode = runMode.load();
    if (mode < 0) return std::nullopt;
    return static_cast<AdNetworks::RunMode>(mode);
}
}  // namespace platform_detail

namespace AdNetworks {

// Without a file, or after an error is logged, the networks still receive default-constructed
// settings and no units.
void LoadSettings() {
    FileSettings settings;
    if (DataFolder::Exists(kFileName)) {
        std::string why;
        if (std::optional<FileSettings> read = ReadFile(why)) {
            settings = std::move(*read);
        } else {
            const std::string path = DataFolder::Path(kFileName).value_or(std::string(kFileName)).string();
            Debug::LogError(path + ": ad network settings " + why);
        }
    }
    // A unit id names one network's unit; telling both networks is harmless.
    MobileAds::ConfigureDefaults(settings.defaults);
    VideoAds::ConfigureDefaults(settings.defaults);
    for (const auto& [id, unit] : settings.units) {
        MobileAds::Configure(id, unit);
        VideoAds::Configure(id, unit);
    }
}

void SetRunMode(std::optional<RunMode> mode) { runMode = mode ? static_cast<int>(*mode) : -1; }

void UseManualClock(bool manual) {
    Clock& c = clock();
    // Manual time restarts at 0 only on the change from real to manual; a repeated true keeps it.
    // The reset precedes the flag, so a reader that sees manual mode doesn't get the previous
    // run's time.
    if (manual && !c.manual) c.manualNow = 0;
    c.manual = manual;
    platform_detail::WakeMobileAds();
}

void Advance(double seconds) {
    Clock& c = clock();
    if (!c.manual) return;
    c.manualNow = c.manualNow.load() + seconds;  // the driver's thread is the only writer
    platform_detail::WakeMobileAds();
}

// Seconds on the clock in use. Switching clocks makes the value jump, for example from 40 real
// seconds to 0 manual ones.
double Now() {
    const Clock& c = clock();
    if (c.manual) return c.manualNow;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - c.start).count();
}

std::optional<ShownAd> Showing() {
    if (std::optional<MobileAds::ShownAd> mobile = MobileAds::Showing()) {
        return ShownAd{"mobile ads", mobile->rewarded ? "rewarded" : "interstitial", mobile->unitId,
                       mobile->secondsLeft};
    }
    if (auto video = VideoAds::Showing()) return ShownAd{"video ads", "video", video->first, video->second};
    return std::nullopt;
}

// Tests mobile first, as Showing() does, so the ad ended is the one reported there.
void EndShownAd(ShowOutcome outcome) {
    if (MobileAds::Showing()) {
        MobileAds::EndShownAd(outcome);
    } else {
        VideoAds::EndShownAd(outcome);
    }
}

}  // namespace AdNetworks
}  // namespace engine
