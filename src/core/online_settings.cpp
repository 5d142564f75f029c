/*
 * Holds the one settings object, created on first use, and tests whether text is a web address.
 */
#include "core/online_settings.h"

#include "engine/base/base.h"

OnlineSettings& OnlineSettings::Current() {
    static OnlineSettings settings;
    return settings;
}

void OnlineSettings::UseHost(std::string_view host) {
    sheetHost = graphBase = flagBase = std::string(host);
}

bool IsWebAddress(std::string_view url) {
    const std::string lower = engine::ToLowerInvariant(url.substr(0, 8));
    if (lower.starts_with("https://")) return url.size() > 8;
    return lower.starts_with("http://") && url.size() > 7;
}
