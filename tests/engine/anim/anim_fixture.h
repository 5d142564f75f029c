#pragma once
// A frame loop with the anim module's classes registered and the fixture content folder
// (tests/engine/anim/fixtures/content) as the content root.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/scene/scene.h"
#include "support/engine_fixture.h"

namespace engine::testing {

class AnimFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Resources::SetContentRoot(std::string(ANIM_FIXTURES_DIR) + "/content");
    }
    void TearDown() override {
        EngineFixture::TearDown();
        Resources::SetContentRoot(KELVARIN_CONTENT_DIR);
    }

    static AnimatorControllerPtr Controller(std::string_view json) {
        std::string error;
        AnimatorControllerPtr c = AnimatorControllers::Parse(json, "test.json", &error);
        EXPECT_TRUE(c) << error;
        return c;
    }
    // An animator running `json` on a new object (or on `object`).
    Animator* MakeAnimator(std::string_view json, GameObject* object = nullptr) {
        if (object == nullptr) object = MakeObject("animated");
        auto* a = object->AddComponent<Animator>();
        a->SetRuntimeAnimatorController(Controller(json));
        return a;
    }
    static std::string StateOf(const Animator* a, int layer = 0) {
        return a->GetCurrentAnimatorStateInfo(layer).name;
    }
};

// Records the calls animation events make, with the frame they came in.
class EventProbe : public Behaviour {
    ENGINE_BEHAVIOUR(EventProbe, Behaviour)

public:
    static void DeclareMethods(MethodRegistrar<EventProbe>& m) {
        m("OnStep", &EventProbe::OnStep);
        m("OnValue", &EventProbe::OnValue);
        m("OnText", &EventProbe::OnText);
    }
    void OnStep() { calls.emplace_back("OnStep", Time::frameCount()); }
    void OnValue(int v) { calls.emplace_back("OnValue " + std::to_string(v), Time::frameCount()); }
    void OnText(std::string s) { calls.emplace_back("OnText " + s, Time::frameCount()); }

    std::vector<std::pair<std::string, int>> calls;
};

}  // namespace engine::testing
