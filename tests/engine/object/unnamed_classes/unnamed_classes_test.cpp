// Classes of a linked library that no code of the program names are known by name, as the
// classes that only content names must be.
#include <gtest/gtest.h>

#include "engine/object/object.h"
#include "engine/scene/scene.h"
#include "support/engine_fixture.h"

namespace {

using UnnamedClasses = engine::testing::EngineFixture;

TEST_F(UnnamedClasses, AClassDeclaredOnlyInASourceFileIsCreatedByName) {
    engine::GameObject* go = MakeObject("Go");
    engine::Component* made = go->AddComponent("DeclaredInSource");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->TypeName(), "DeclaredInSource");
    EXPECT_EQ(go->name(), "awoken") << "the class made is the declared one, steps and all";
}

TEST_F(UnnamedClasses, AClassDeclaredInAHeaderNoSourceIncludesIsCreatedByName) {
    std::shared_ptr<engine::DataAsset> made = engine::DataAssetRegistry::Create("DeclaredInHeader");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->TypeName(), "DeclaredInHeader");
}

}  // namespace
