#pragma once
// Readable class names of types ("GameEvent::OnAEnemyDead"), for the locator's registrations
// and the message router's error lines.
#include <string>
#include <typeinfo>

namespace Vantorel::detail {
std::string TypeName(const std::type_info& type);
}  // namespace Vantorel::detail
