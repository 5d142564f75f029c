/*
 * Waits delaySeconds in a routine, then asks Context for nextScene.
 */
#include "app/placeholder_scene.h"

#include "core/context.h"

engine::Routine PlaceholderScene::LoadNext() {
    co_await engine::WaitForSeconds(delaySeconds);
    Context::LoadLevelAsyn(nextScene, false, false);
}
