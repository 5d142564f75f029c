/*
 * Keeps the notification schedule as a JSON file in the data folder. Each operation loads the
 * whole file into a table keyed by id, and those that change the schedule write the whole table
 * back through Save. Calls that change it are also passed to Record with their arguments. Nothing
 * stays in memory between calls, so the file is the only state they share.
 */
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

#include "engine/base/base.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_state.h"

namespace engine::Notifications {
namespace {

using nlohmann::json;

// The file is read on every call instead of cached: it is tiny, and the data folder's root
// can change between calls (tests, --data-dir).
// Format: {"notifications": [{"id": 0, "title": "...", ...}, ...]}, ordered by id.

json ToJson(const NotificationDef& n) {
    // FromJson reads these same keys, so a key renamed here must be renamed there too.
    return {{"id", n.id},
            {"title", n.title},
            {"body", n.body},
            {"fireTimeUnixMs", n.fireTimeUnixMs},
            {"repeatIntervalMs", n.repeatIntervalMs},
            {"channel", n.channel},
            {"colorRgba", n.colorRgba},
            {"sound", n.sound},
            {"vibrate", n.vibrate},
            {"lights", n.lights},
            {"bigIcon", n.bigIcon},
            {"soundName", n.soundName}};
}

// A stored entry, or none when it is not a well-formed one.
std::optional<NotificationDef> FromJson(const json& entry) {
    if (!entry.is_object()) return std::nullopt;
    NotificationDef n;
    try {
        // at throws when a key is missing, so these five fields are required. The value calls
        // below fall back to the defaults of NotificationDef, but a wrong type still throws and
        // rejects the entry.
        n.id = entry.at("id").get<int>();
        n.title = entry.at("title").get<std::string>();
        n.body = entry.at("body").get<std::string>();
        n.fireTimeUnixMs = entry.at("fireTimeUnixMs").get<std::int64_t>();
        n.repeatIntervalMs = entry.at("repeatIntervalMs").get<std::int64_t>();
        n.channel = entry.value("channel", n.channel);
        n.colorRgba = entry.value("colorRgba", n.colorRgba);
        n.sound = entry.value("sound", n.sound);
        n.vibrate = entry.value("vibrate", n.vibrate);
        n.lights = entry.value("lights", n.lights);
        n.bigIcon = entry.value("bigIcon", n.bigIcon);
        n.soundName = entry.value("soundName", n.soundName);
    } catch (const json::exception&) {
        return std::nullopt;
    }
    if (n.repeatIntervalMs < 0) return std::nullopt;
    return n;
}

using Table = std::map<int, NotificationDef>;

// A file that cannot be read as a schedule is moved aside (kept for inspection, never
// overwritten) and the schedule starts empty.
Table Load() {
    Table schedule;
    // A missing file is the normal empty schedule and gives no warning.
    if (!DataFolder::Exists(kFileName)) return schedule;
    std::string error;
    std::optional<std::string> text = DataFolder::ReadText(kFileName, &error);
    if (!text) {
        Debug::LogWarning("Cannot read the notification schedule: " + error);
        return schedule;
    }
    // With exceptions off, bad text gives a discarded value. That is not an object, so it takes
    // the same path as a file of the wrong shape.
    json root = json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!root.is_object() || !root.contains("notifications") || !root["notifications"].is_array()) {
        std::optional<std::string> aside = DataFolder::MoveAside(kFileName, &error);
        Debug::LogWarning(
            "The notification schedule " + std::string(kFileName) + " is damaged; " +
            (aside ? "moved aside to " + *aside : "could not move it aside: " + error) +
            "; starting empty");
        return schedule;
    }
    for (const json& entry : root["notifications"]) {
        if (std::optional<NotificationDef> n = FromJson(entry)) {
            // If an id occurs twice in the file, the later entry wins.
            schedule[n->id] = std::move(*n);
        } else {
            // One bad entry does not cost the others. It is gone from the file after the next
            // Save, which writes only the table.
            Debug::LogWarning("Skipped a damaged entry of the notification schedule: " +
                              entry.dump());
        }
    }
    return schedule;
}

bool Save(const Table& schedule) {
    json list = json::array();
    for (const auto& [id, n] : schedule) list.push_back(ToJson(n));
    const json root = {{"notifications", std::move(list)}};
    // WriteText replaces the file in one step, so a failed save leaves the previous schedule in
    // place.
    FileStatus status = DataFolder::WriteText(kFileName, root.dump(2) + "\n");
    if (!status) Debug::LogWarning("Cannot store the notification schedule: " + status.error);
    return status.ok;
}

}  // namespace

bool Schedule(const NotificationDef& notification) {
    // Recorded before the check, so refused calls show up as well.
    platform_detail::Record("ScheduleNotification",
                            {std::to_string(notification.id), notification.title, notification.body,
                             std::to_string(notification.fireTimeUnixMs),
                             std::to_string(notification.repeatIntervalMs), notification.channel});
    // FromJson rejects a negative interval too, so a stored one would be dropped at the next Load.
    if (notification.repeatIntervalMs < 0) {
        Debug::LogWarning("Refused notification " + std::to_string(notification.id) +
                          ": negative repeat interval");
        return false;
    }
    Table schedule = Load();
    // An entry with the same id is replaced, so scheduling it again updates it.
    schedule[notification.id] = notification;
    return Save(schedule);
}

bool Cancel(int id) {
    platform_detail::Record("CancelNotification", {std::to_string(id)});
    Table schedule = Load();
    // An unknown id counts as cancelled, and the file is not rewritten.
    if (schedule.erase(id) == 0) return true;
    return Save(schedule);
}

bool CancelAll() {
    platform_detail::Record("CancelAllNotifications", {});
    Table schedule = Load();
    // An empty table alone is not enough: a file holding nothing but damaged entries also loads as
    // empty, and it is then overwritten with an empty list.
    if (schedule.empty() && !DataFolder::Exists(kFileName)) return true;
    return Save({});
}

std::vector<NotificationDef> Pending() {
    std::vector<NotificationDef> list;
    // The temporary table lives until the loop ends, so its entries can be moved out. The list is
    // in order of id, not of fire time, and includes entries whose time has passed.
    for (auto& [id, n] : Load()) list.push_back(std::move(n));
    return list;
}

}  // namespace engine::Notifications
