#include "engine/scene/resource_cache.h"

namespace engine::content {

void ClearObjectCaches() {}

}  // namespace engine::content
