// The 3D force modes' names, as content and logs write them.
#include <gtest/gtest.h>

#include "engine/base/base.h"
#include "engine/physics/physics.h"

namespace {

using engine::ForceMode;

// Spells the names out as literals, so a changed spelling fails here even when both conversions
// still agree with each other.
TEST(ForceModeText, NamesRoundTrip) {
    // A mode is checked only if it has a row here.
    const std::pair<ForceMode, const char*> cases[] = {{ForceMode::Force, "Force"},
                                                       {ForceMode::Impulse, "Impulse"},
                                                       {ForceMode::VelocityChange, "VelocityChange"},
                                                       {ForceMode::Acceleration, "Acceleration"}};
    // EXPECT_EQ does not end the test, so one mismatched row still lets the later ones run.
    for (const auto& [mode, name] : cases) {
        EXPECT_EQ(engine::EnumToString(mode), name);
        EXPECT_EQ(engine::EnumTryParse<ForceMode>(name), mode);
    }
}

}  // namespace
