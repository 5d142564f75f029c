#pragma once
// The stage the combat benchmarks share: an engine with its systems, the null render backend
// at the battle's 540x960 (visibility computed, nothing drawn) and the battle's main camera.
#include <memory>

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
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

// The battle's sound as every battle has it: the audio system on the null backend, the music
// manager and the clip database. Without the last two, each kill or shot sound would search
// the whole scene for them, which no battle does.
inline std::unique_ptr<engine::AudioSystem> AddBattleSound(engine::Engine& engine) {
    auto audio = std::make_unique<engine::AudioSystem>(engine, engine::AudioSettings{.backend = engine::AudioBackendKind::Null});
    engine::Instantiate(engine::Resources::Load<engine::GameObject>("Core/MusicManager"));
    engine::Instantiate(engine::Resources::Load<engine::GameObject>("Pindle/Prefabs/Databases/MusicDatabase"));
    return audio;
}

}  // namespace combat_bench
