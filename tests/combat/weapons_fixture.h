#pragma once
// Shared by the weapon tests: a portrait view of 10 units' height (y from -5 to 5, x within
// about 2.8) drawn on the null backend so projectiles know whether they are seen, the music
// manager on the null audio backend, the bullet and effect containers, and the test ship
// (content Test/Weapons/Ship), whose only weapon set "Test/Weapons/Set" a test fills before it
// makes the ship: the ship arms it when created.
#include <memory>
#include <string>
#include <vector>

#include "battle/containers.h"
#include "battle/player.h"
#include "combat/enemies.h"
#include "combat/lazer_weapons.h"
#include "combat/projectile_weapons.h"
#include "combat/weapon_sets.h"
#include "core/context.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "support/engine_fixture.h"

namespace weapons_testing {

// A damage target that records every hit.
class Target : public engine::Behaviour, public IHeath {
    ENGINE_BEHAVIOUR(Target, engine::Behaviour)
public:
    std::vector<float> hits;
    void TakeDamage(float dame, bool directDam) override { hits.push_back(dame); }
};

class WeaponsFixture : public engine::testing::EngineFixture {
protected:
    static constexpr int kEnemyLayer = 8;
    static constexpr int kProjectileLayer = 10;

    void SetUp() override {
        EngineFixture::SetUp();
        engine::Resources::SetContentRoot(KELVARIN_CONTENT_DIR);
        Context::firerate = Context::FIRERATE_NORMAL;
        engine::Physics2D::IgnoreLayerCollision(kEnemyLayer, kProjectileLayer, false);
        render_ = std::make_unique<engine::RenderSystem>(engine(), engine::MakeNullBackend(540, 960));
        audio_ = std::make_unique<engine::AudioSystem>(engine());
        engine::GameObject* camera = MakeObject("Main Camera");
        camera->SetTag("MainCamera");
        camera->transform()->SetPosition({0, 0, -10});
        camera->AddComponent<engine::Camera>()->SetOrthographicSize(5.0f);
        if (engine::GameObject* music = LoadTemplate("Core/MusicManager")) engine::Instantiate(music);
        bullets = MakeWith<BulletContainer>("Bullets");
        effects = MakeWith<EffectContainer>("Effects");
    }
    void TearDown() override {
        audio_.reset();
        render_.reset();
        EngineFixture::TearDown();
    }

    static WeaponsInstance* TestSet() { return engine::Resources::Load<WeaponsInstance>("Test/Weapons/Set").get(); }

    // The test ship at `at`, armed with `weapons` and shooting.
    MainCharacterController* Arm(std::vector<std::shared_ptr<IWeapon>> weapons, engine::Vector3 at = {}) {
        TestSet()->weaponArray = std::move(weapons);
        engine::GameObject* prefab = LoadTemplate("Test/Weapons/Ship");
        if (prefab == nullptr) return nullptr;
        engine::GameObject* ship = engine::Instantiate(prefab, at, engine::Quaternion::identity());
        auto* controller = ship->GetComponent<MainCharacterController>();
        controller->canShoot = true;
        // New copies from here on, so the container lists projectiles in spawn order.
        SimplePool::ClearPool();
        return controller;
    }

    // The projectiles in flight, in spawn order (see Arm).
    std::vector<BaseProjectileBehaviour*> Flying() const {
        std::vector<BaseProjectileBehaviour*> out;
        engine::Transform* t = bullets->transform();
        for (int i = 0; i < t->childCount(); ++i) {
            engine::GameObject* child = t->GetChild(i)->gameObject();
            if (!child->activeInHierarchy()) continue;
            if (auto* p = child->GetComponent<BaseProjectileBehaviour>()) out.push_back(p);
        }
        return out;
    }

    // A plain enemy: tagged "Enemy" on the enemy layer, a trigger box, a recording target.
    Target* Enemy(engine::Vector3 at, engine::Vector2 size = {0.6f, 0.6f}, std::string name = "enemy") {
        engine::GameObject* e = MakeObject(std::move(name));
        e->SetTag("Enemy");
        e->SetLayer(kEnemyLayer);
        e->transform()->SetPosition(at);
        auto* box = e->AddComponent<engine::BoxCollider2D>();
        box->SetIsTrigger(true);
        box->SetSize(size);
        return e->AddComponent<Target>();
    }

    // A strategy object made by its class name, as content makes it.
    template <class T>
    static std::shared_ptr<T> Make() { return std::make_shared<T>(); }

    // Clips started on the shot and effect sources, by clip name.
    int Played(std::string_view clip) const {
        int n = 0;
        for (const engine::AudioPlayRecord& r : audio_->played()) n += r.clip == clip;
        return n;
    }

    engine::AudioSystem& audio() { return *audio_; }

    BulletContainer* bullets = nullptr;
    EffectContainer* effects = nullptr;

private:
    std::unique_ptr<engine::RenderSystem> render_;
    std::unique_ptr<engine::AudioSystem> audio_;
};

}  // namespace weapons_testing
