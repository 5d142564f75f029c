// Classes register themselves by name during static initialisation, in an order nobody
// chooses, so a name two classes share must not be settled by that order.
#include <gtest/gtest.h>

#include "engine/object/object.h"
#include "support/engine_fixture.h"

namespace first {
class Twin : public engine::Behaviour {
    ENGINE_BEHAVIOUR(Twin, engine::Behaviour)
};
class TwinShot : public engine::Strategy {
    ENGINE_STRATEGY(TwinShot, engine::Strategy)
};
}  // namespace first

namespace second {
class Twin : public engine::Behaviour {
    ENGINE_BEHAVIOUR(Twin, engine::Behaviour)
};
class TwinShot : public engine::Strategy {
    ENGINE_STRATEGY(TwinShot, engine::Strategy)
};
}  // namespace second

namespace {

using ClassRegistry = engine::testing::EngineFixture;

TEST_F(ClassRegistry, ANameTwoClassesShareCreatesNeitherAndSaysWhich) {
    EXPECT_TRUE(engine::ComponentRegistry::Contains("Twin"));
    EXPECT_EQ(MakeObject("Go")->AddComponent("Twin"), nullptr);
    EXPECT_EQ(Lines(engine::LogLevel::Error, "first::Twin").size(), 1u);
    EXPECT_EQ(Lines(engine::LogLevel::Error, "second::Twin").size(), 1u);

    EXPECT_EQ(engine::StrategyRegistry::Create("TwinShot"), nullptr);
    EXPECT_EQ(Lines(engine::LogLevel::Error, "first::TwinShot").size(), 1u);
}

}  // namespace
