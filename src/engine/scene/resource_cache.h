#pragma once
// Private to the scene module: the process-wide caches of loaded templates and data assets.

namespace engine::content {

// Drops every cached template and data asset (the text cache lives in resources.cpp).
void ClearObjectCaches();

}  // namespace engine::content
