/*
 * Accepts only a bare web origin, then applies it to both the online settings and the offline
 * allowance.
 */
#include "app/online_aids.h"

#include <string>

#include "core/online_settings.h"
#include "engine/net/net.h"

namespace kelvarin {

bool IsOnlineHost(std::string_view host) {
    if (!IsWebAddress(host)) return false;
    const std::string_view rest = host.substr(host.find("://") + 3);
    // Even a lone trailing slash is refused.
    return !rest.empty() && rest.find_first_of("/?#") == std::string_view::npos;
}

void UseOnlineHost(std::string_view host) {
    OnlineSettings::Current().UseHost(host);
    engine::Http::AllowWhileOffline(host);
}

}  // namespace kelvarin
