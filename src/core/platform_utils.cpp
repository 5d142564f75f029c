/*
 * Static helpers for store links and update checks, a server-adjusted clock, text, data-folder
 * files and numbers. The update check runs as a routine: it fetches the store page, pulls the
 * version out of its text, and compares major and minor parts with the app's own. Text that may
 * hold any character is handled as UTF-16 units, with surrogate pairs kept together where it is
 * split or reversed. Failures mostly come back as an empty optional or false, or end the routine
 * without a callback.
 */
#include "core/platform_utils.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/core_settings.h"
#include "engine/base/base.h"
#include "engine/net/net.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"

namespace {
constexpr std::string_view kMarketPrefix = "market://details?id=";
}

// ---- store and sharing

std::string APIUtils::MarketLink() { return std::string(kMarketPrefix) + CoreSettings::AppId(); }

std::string APIUtils::StorePageLink() {
    return CoreSettings::Current().storeWebHost + "/store/apps/details?id=" + CoreSettings::AppId();
}

std::string APIUtils::ToOpenableLink(std::string_view url) {
    if (url.substr(0, kMarketPrefix.size()) == kMarketPrefix) {
        return CoreSettings::Current().storeWebHost + "/store/apps/details?id=" +
               std::string(url.substr(kMarketPrefix.size()));
    }
    return std::string(url);
}

bool APIUtils::RateApp() { return engine::Platform::OpenURL(ToOpenableLink(MarketLink())); }

// Form encoding writes a space as "+" and a real plus as "%2B", so each "+" left in the encoded
// text stands for a space. "a b+c" becomes "a+b%2Bc" and then "a%20b%2Bc".
std::string APIUtils::MyEscapeURL(std::string_view text) {
    std::string out = engine::Url::FormEncode(text);
    std::string escaped;
    escaped.reserve(out.size());
    for (char c : out) {
        if (c == '+') {
            escaped += "%20";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string APIUtils::MailLink(std::string_view mailSupport) {
    return "mailto:" + std::string(mailSupport) + "?subject=" +
           MyEscapeURL(engine::Platform::Identity().productName) + "&body=" + MyEscapeURL("");
}

bool APIUtils::SendMail(std::string_view mailSupport) { return engine::Platform::OpenURL(MailLink(mailSupport)); }

bool APIUtils::ShareApp() {
    if (engine::Platform::Identity().platformName != "Android") return false;
    return engine::Platform::Share(StorePageLink(), "");
}

bool APIUtils::MoreGame(std::string_view url) { return engine::Platform::OpenURL(ToOpenableLink(url)); }

// "1.2.3" and "1.2" both give "1.2", while "7" gives none because it has no dot. The parts stay
// text, so "1.02" and "1.2" do not match.
std::optional<std::string> APIUtils::MajorMinor(std::string_view version) {
    const auto first = version.find('.');
    if (first == std::string_view::npos) return std::nullopt;
    const auto second = version.find('.', first + 1);
    const std::string_view minor =
        version.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
    return std::string(version.substr(0, first)) + "." + std::string(minor);
}

std::optional<std::string> APIUtils::VersionFromPage(std::string_view page) {
    const std::u16string text = engine::Utf8::ToUtf16(page);
    const std::u16string marker = u"Current Version";
    const auto at = text.find(marker);
    // The window is 100 UTF-16 units counted from the start of the marker, and a page with fewer
    // units left gives none. The marker's own letters are dropped by the filter below, so they
    // need no separate removal.
    if (at == std::u16string::npos || text.size() - at < 100) return std::nullopt;
    const std::u16string slice = text.substr(at, 100);
    std::u16string kept;
    bool inTag = false;
    // Tags are removed first ("<" up to the next ">"; an unclosed "<" stays), then every
    // character but Z, ".", digits and Hangul syllables.
    std::u16string untagged;
    for (std::size_t i = 0; i < slice.size(); ++i) {
        // The closing ">" is looked for inside the window only, so a tag cut off by the window's
        // end counts as unclosed.
        if (!inTag && slice[i] == u'<' && slice.find(u'>', i) != std::u16string::npos) {
            inTag = true;
            continue;
        }
        if (inTag) {
            if (slice[i] == u'>') inTag = false;
            continue;
        }
        untagged += slice[i];
    }
    for (char16_t c : untagged) {
        if (c == u'Z' || c == u'.' || (c >= u'0' && c <= u'9') || (c >= 0xAC00 && c <= 0xD7A3)) kept += c;
    }
    // May be an empty string when nothing passes the filter; MajorMinor then finds no dot and the
    // check ends.
    return engine::Utf8::FromUtf16(kept);
}

// The callback is taken by value so that the routine owns it across the wait. Being offline, a
// failed request or an unreadable version on either side ends the routine without calling it and
// without touching the preference.
engine::Routine APIUtils::GoogleVersionCheck(std::function<void()> callback) {
    if (!engine::Platform::IsInternetReachable()) co_return;
    const std::string url = StorePageLink() + "&hl=en";
    engine::HttpRequestHandle request = engine::Http::Get({.url = url});
    co_await engine::WaitUntil([request] { return request->IsDone(); });
    engine::Debug::Log("Store URL : " + url);
    const engine::HttpResult& result = request->Result();
    if (!result.ok) co_return;
    const std::optional<std::string> pageVersion = VersionFromPage(result.Text());
    if (!pageVersion) co_return;
    const auto storeVersion = MajorMinor(*pageVersion);
    const auto ownVersion = MajorMinor(engine::Platform::Identity().version);
    if (!storeVersion || !ownVersion) co_return;
    // Tests for a difference, not for a newer version: store "2.4" against own "2.3" calls back,
    // and so does the reverse. "2.3.1" against "2.3.0" counts as equal and clears the stored popup
    // time.
    if (*storeVersion != *ownVersion) {
        if (callback) callback();
    } else if (engine::Prefs::HasKey("SHOW_UPDATEPOPUP_TIME")) {
        engine::Prefs::DeleteKey("SHOW_UPDATEPOPUP_TIME");
    }
}

void APIUtils::CheckVesion(engine::Behaviour* script, std::function<void()> callback) {
    if (script == nullptr) return;
    script->StartRoutine(GoogleVersionCheck(std::move(callback)));
}

// ---- clock

const engine::DateTime& DateUtils::Epoch() {
    static const engine::DateTime epoch(1970, 1, 1, 0, 0, 0, engine::DateTimeKind::Utc);
    return epoch;
}

namespace {
// A tick is 100 nanoseconds, so 10000 ticks make one millisecond.
std::int64_t DeviceMillis() { return (engine::DateTime::UtcNow().Ticks() - DateUtils::Epoch().Ticks()) / 10000; }
}  // namespace

std::int64_t DateUtils::CurrentTime() { return DeviceMillis() + DELTA_TIME; }
// Stores the server's lead over the device clock. With the device at 1000 and the server at 1500
// the offset is 500, so CurrentTime gives 1700 when the device reaches 1200. Changing the device
// clock afterwards shifts the result until this is called again.
void DateUtils::SetDeltaTime(std::int64_t serverCurrentTime) { DELTA_TIME = serverCurrentTime - DeviceMillis(); }

// ---- text

bool StringUtils::CheckNullOrEmpty(const std::optional<std::string>& str) { return !str || str->empty(); }

// Gives one entry per character, with the four punctuation marks attached to the entry before
// them: "Hi, you" gives "H", "i,", " ", "y", "o", "u". Punctuation at the very start has no entry
// to join and is dropped.
std::vector<std::string> StringUtils::SplitString(std::string_view text) {
    std::vector<std::string> out;
    const std::u16string units = engine::Utf8::ToUtf16(text);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        if (c == u',' || c == u'.' || c == u':' || c == u'!') {
            if (!out.empty()) out.back() += static_cast<char>(c);
            continue;
        }
        std::size_t length = 1;
        // A high surrogate takes the next unit with it, and the index then skips that unit.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size()) length = 2;  // one character
        out.push_back(engine::Utf8::FromUtf16(std::u16string_view(units).substr(i, length)));
        i += length - 1;
    }
    return out;
}

std::string StringUtils::RemoveEnter(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Only the line feed goes; a carriage return stays, so "a\r\nb" becomes "a\rb".
        if (c != '\n') out += c;
    }
    return out;
}

std::optional<std::string> StringUtils::Reverse(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::u16string units = engine::Utf8::ToUtf16(*text);
    std::reverse(units.begin(), units.end());
    // Put reversed surrogate pairs back in order so no character is broken.
    for (std::size_t i = 0; i + 1 < units.size(); ++i) {
        // Reversal leaves a pair as low then high. Swapping restores it, and the extra step keeps
        // the repaired pair from being looked at again.
        if (units[i] >= 0xDC00 && units[i] <= 0xDFFF && units[i + 1] >= 0xD800 && units[i + 1] <= 0xDBFF) {
            std::swap(units[i], units[i + 1]);
            ++i;
        }
    }
    return engine::Utf8::FromUtf16(units);
}

// ---- files

std::optional<std::string> FileIOUtils::ReadTextFile(std::string_view sFileName) {
    std::string name(sFileName);
    // The exact name wins: "notes" opens "notes" when it exists and "notes.txt" only otherwise.
    if (!engine::DataFolder::Exists(name)) name += ".txt";
    if (!engine::DataFolder::Exists(name)) {
        engine::Debug::Log("Could not find file '" + std::string(sFileName) + "'.");
        return std::nullopt;
    }
    std::string error;
    std::optional<std::string> text = engine::DataFolder::ReadText(name, &error);
    if (!text) engine::Debug::LogWarning("Something went wrong with read.  " + error);
    return text;
}

bool FileIOUtils::WriteTextFile(std::string_view sFilePathAndName, std::string_view sTextContents) {
    std::string text(sTextContents);
    // The added line feed is part of the file, so ReadTextFile returns the text with one more "\n"
    // than was passed in. No ".txt" is added to the name here.
    text += '\n';
    const engine::FileStatus status = engine::DataFolder::WriteText(sFilePathAndName, text);
    if (!status) engine::Debug::LogError("Could not write file '" + std::string(sFilePathAndName) + "': " + status.error);
    return status.ok;
}

// ---- numbers

std::string Quillon2XUtils::FormatChip(double chip) {
    // 2000000 gives "2M". 1239999 is 123.9999 hundredths, cut to 123, and gives "1.23M". 1500
    // gives "1.5K". Amounts below 1000, negative ones included, get no suffix.
    if (chip >= 1000000.0) {
        const double millions = chip / 1000000.0;
        if (millions == std::floor(millions)) return engine::ToString(millions, "0") + "M";
        // Truncated to hundredths in decimal: in binary, 4350000 / 1e6 * 100 is just below 435.
        // A number of millions with a fraction is below 2^52, so the hundredths fit 64 bits.
        const engine::Decimal hundredths = engine::Decimal(chip) / engine::Decimal(10000);
        return engine::ToString(static_cast<double>(hundredths.ToInt64().value()) / 100.0) + "M";
    }
    if (chip >= 1000.0) {
        const double thousands = chip / 1000.0;
        if (thousands == std::floor(thousands)) return engine::ToString(thousands, "0") + "K";
        return engine::ToString(static_cast<float>(thousands)) + "K";
    }
    return engine::ToString(static_cast<float>(chip));
}

float MathUtils::Max(const std::vector<float>& values) {
    // Starting from zero means an empty list gives 0 and the result is never negative: {-3, -1}
    // also gives 0.
    float best = 0.0f;
    for (float v : values) best = std::max(best, v);
    return best;
}

engine::Vector3 MathUtils::Angle(engine::Vector3 from, engine::Vector3 to, float offset) {
    const engine::Vector3 d = to - from;
    // Converts radians to degrees around z and ignores any depth difference. From (0, 0) to (0, 2)
    // with offset -90 gives 90 - 90 = 0. Equal points give just the offset, and the sum is not
    // wrapped into a fixed range.
    return {0.0f, 0.0f, offset + std::atan2(d.y, d.x) * 57.29578f};
}

std::string MathUtils::PasswordGenerator(int passwordLength, bool strongPassword) {
    // The draws below use 60 and 25, the lengths of these two strings, so changing either string
    // means changing its bound.
    static constexpr std::string_view kPlain = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNOPQRSTUVWXYZ0123456789";
    static constexpr std::string_view kSymbols = "!#$%&'()*+,-./:;<=>?@[\\]_";
    engine::SystemRandom random(engine::Random::Range(1, 2147483647));
    std::string out;
    for (int i = 0; i < passwordLength; ++i) {
        const int r = engine::Random::Range(3, passwordLength);
        if (!strongPassword || r == 0 || i % r != 0) {
            out += kPlain[static_cast<std::size_t>(random.Next(0, 60))];
        } else {
            out += kSymbols[static_cast<std::size_t>(random.Next(0, 25))];
        }
    }
    return out;
}

std::string MathUtils::getHashSha256(std::string_view text) {
    // Hashes the UTF-16 little-endian bytes, so "ab" goes in as 61 00 62 00. The digest differs
    // from one taken over the UTF-8 text, and whatever it is compared with must use the same
    // encoding.
    const auto bytes = engine::Utf8::ToUtf16LeBytes(text);
    return engine::Sha256::HashHex(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
}
