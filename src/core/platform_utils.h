#pragma once
// Store-page, rate, share and support-mail actions, the store-page version check, a
// server-adjusted clock, and small text, file and math helpers.
//
// Every address is opened through the engine's URL opener, which accepts http, https and
// mailto only and never runs a shell. The phone's own store scheme ("market://details?id=")
// cannot be opened on this platform, so it is turned into the store's https page of the
// settings (CoreSettings).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"

struct DeviceOS {
    static constexpr int ANDROID = 0;
    static constexpr int IOS = 1;
    static constexpr int WEB_PLAYER = 2;
    static constexpr int EXE = 3;
    static constexpr int WINDOW_PHONE = 4;
    static constexpr int EDITOR = 5;
    static constexpr int HTML5 = 6;
};

class APIUtils {
public:
    // The store link of this app in the phone's scheme: "market://details?id=<app id>".
    static std::string MarketLink();
    // The store's web page of this app: <host>/store/apps/details?id=<app id>.
    static std::string StorePageLink();
    // A store link in the phone's scheme becomes the store's web page; others are unchanged.
    static std::string ToOpenableLink(std::string_view url);

    static bool RateApp();
    // "mailto:<address>?subject=<escaped product name>&body=<escaped empty text>".
    static bool SendMail(std::string_view mailSupport);
    static std::string MailLink(std::string_view mailSupport);
    // Shares the store page link as plain text (only on the phone's platform).
    static bool ShareApp();
    static bool MoreGame(std::string_view url);
    // Form URL encoding with "%20" for every "+".
    static std::string MyEscapeURL(std::string_view text);

    // Runs the version check as a routine on `script`: fetches the store page (only with
    // internet access) and calls `callback` when its "Current Version" differs from the app's
    // in the first two parts; deletes "SHOW_UPDATEPOPUP_TIME" when they match.
    static void CheckVesion(engine::Behaviour* script, std::function<void()> callback);
    static engine::Routine GoogleVersionCheck(std::function<void()> callback);
    // The page-text step of the check: the version text after "Current Version", or none.
    static std::optional<std::string> VersionFromPage(std::string_view page);
    // The first two "."-separated parts joined by "."; none with fewer than two parts.
    static std::optional<std::string> MajorMinor(std::string_view version);
};

class DateUtils {
public:
    static const engine::DateTime& Epoch();
    static inline std::int64_t DELTA_TIME = 0;  // ms
    // Milliseconds since Epoch of the device's universal time, plus DELTA_TIME.
    static std::int64_t CurrentTime();
    static void SetDeltaTime(std::int64_t serverCurrentTime);
};

class StringUtils {
public:
    static bool CheckNullOrEmpty(const std::optional<std::string>& str);
    static bool CheckNullOrEmpty(std::string_view str) { return str.empty(); }
    // One entry per character; "," "." ":" "!" join the entry before them (dropped when none).
    static std::vector<std::string> SplitString(std::string_view text);
    static std::string RemoveEnter(std::string_view text);
    // The UTF-16 units in reverse order; a surrogate pair stays one character.
    static std::optional<std::string> Reverse(const std::optional<std::string>& text);
};

// Text files in the player's data folder. Names are relative to it; a name that would leave
// it is refused like a missing file.
class FileIOUtils {
public:
    static std::optional<std::string> ReadTextFile(std::string_view sFileName);
    static bool WriteTextFile(std::string_view sFilePathAndName, std::string_view sTextContents);
};

class Quillon2XUtils {
public:
    // 1.5K, 2M, 1.23M: millions truncated to two decimals, thousands as the number prints.
    static std::string FormatChip(double chip);
};

class MathUtils {
public:
    // The largest value, never below 0.
    static float Max(const std::vector<float>& values);
    static engine::Vector3 Angle(engine::Vector3 from, engine::Vector3 to, float offset);
    template <class T>
    static void ShiftElement(std::vector<T>& array, int oldIndex, int newIndex) {
        if (oldIndex == newIndex) return;
        T moved = array[oldIndex];
        if (newIndex < oldIndex) {
            for (int i = oldIndex; i > newIndex; --i) array[i] = array[i - 1];
        } else {
            for (int i = oldIndex; i < newIndex; ++i) array[i] = array[i + 1];
        }
        array[newIndex] = moved;
    }
    static std::string PasswordGenerator(int passwordLength, bool strongPassword);
    // SHA-256 of the text's UTF-16 little-endian bytes, lower-case hex.
    static std::string getHashSha256(std::string_view text);
};

inline bool GetActive(const engine::GameObject* target) { return target && target->activeInHierarchy(); }

struct ScriptableObjectExtension {
    template <class T>
    static void Duplicate(T&) {}
};
