#pragma once
// Shared by the bullet-pattern tests: the scene's bullet container, the shipped small pattern
// bullet, shots made on objects of their own, and the bullets they fire read back in firing
// order (each test runs in a fresh process, so every bullet is a new copy appended to the
// container).
#include <cmath>
#include <string>
#include <vector>

#include "combat/bullet_container.h"
#include "combat/zep_shots.h"
#include "core/simple_pool.h"
#include "support/engine_fixture.h"

namespace pattern_testing {

// In [0, 360).
inline float Wrap360(float angle) {
    const float a = std::fmod(angle, 360.0f);
    return a < 0.0f ? a + 360.0f : a;
}

class PatternFixture : public engine::testing::EngineFixture {
protected:
    static constexpr const char* kBullet = "Pindle/Prefabs/Bullets/Pattern_Small";

    void SetUp() override {
        EngineFixture::SetUp();
        container = MakeWith<BulletContainer>("Bullets");
        bulletTemplate = LoadTemplate(kBullet);
        ZepTimer::Instance();
        Step();  // the clock has a frame behind it, so a shot between frames moves at once
    }

    // A shot of type T at `at` on an object of its own, firing the small pattern bullet.
    template <class T>
    T* MakeShot(engine::Vector3 at = {}, std::string name = "shot") {
        engine::GameObject* o = MakeObject(std::move(name));
        o->transform()->SetPosition(at);
        T* shot = o->AddComponent<T>();
        shot->BulletPrefab = bulletTemplate;
        return shot;
    }

    // The bullets now switched on, in firing order.
    std::vector<ZepBullet*> Live() const {
        std::vector<ZepBullet*> live;
        for (int i = 0; i < container->transform()->childCount(); ++i) {
            engine::GameObject* child = container->transform()->GetChild(i)->gameObject();
            if (!child->activeSelf()) continue;
            if (auto* bullet = child->GetComponent<ZepBullet>()) live.push_back(bullet);
        }
        return live;
    }
    // Their headings in [0, 360).
    std::vector<float> Headings() const {
        std::vector<float> out;
        for (ZepBullet* b : Live()) out.push_back(Wrap360(b->transform()->eulerAngles().z));
        return out;
    }

    BulletContainer* container = nullptr;
    engine::GameObject* bulletTemplate = nullptr;
};

// Angles compared in [0, 360) to within 1e-3 degrees.
inline ::testing::AssertionResult SameAngles(const std::vector<float>& actual, const std::vector<float>& expected) {
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i) {
        float d = std::fabs(Wrap360(actual[i]) - Wrap360(expected[i]));
        same = std::min(d, 360.0f - d) < 1e-3f;
    }
    if (same) return ::testing::AssertionSuccess();
    std::string text = "got";
    for (float a : actual) text += " " + std::to_string(a);
    text += ", expected";
    for (float e : expected) text += " " + std::to_string(Wrap360(e));
    return ::testing::AssertionFailure() << text;
}

}  // namespace pattern_testing
