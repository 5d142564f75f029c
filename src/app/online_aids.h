#pragma once
// The run aid --online-host: every online host (the promotion sheet, the social graph, the
// flag images) points at one address, and that origin stays reachable in a headless run,
// which is otherwise offline.
#include <string_view>

namespace kelvarin {

// True for an http or https address with a host; what --online-host accepts.
bool IsOnlineHost(std::string_view host);
// Points the online settings at `host` and allows its origin while offline.
void UseOnlineHost(std::string_view host);

}  // namespace kelvarin
