#pragma once
// The stage the combat benchmarks share: an engine with its systems, the null render backend
// at the battle's 540x960 (visibility computed, nothing drawn) and the battle's main camera.
#include <memory>

#include "engine/base/log.h"
#include "engine/render/render.h"
#include "engine/systems/systems.h"

namespace combat_bench {

inline std::unique_ptr<engine::RenderSystem> MakeBattleView(engine::Engine& engine) {
    engine::Console::SetEcho(false);
    engine::AddEngineSystems(engine);
    auto render = std::make_unique<engine::RenderSystem>(engine, engine::MakeNullBackend(540, 960));
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0.0f, 0.0f, -10.0f});
    cam->AddComponent<engine::Camera>()->SetOrthographicSize(4.8f);
    return render;
}

}  // namespace combat_bench
