#pragma once
// Writes a run's data folder before the run starts, through the same preference store the
// program opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "data/account_store.h"
#include "engine/base/base.h"
#include "engine/prefs/prefs.h"

namespace kelvarin::testing {

// Today's daily gift already taken (a fresh install would open on the gift's panel), then
// whatever `fill` sets.
template <class Fill>
void SeedData(const std::filesystem::path& data, Fill fill) {
    std::filesystem::create_directories(data);
    engine::Prefs::Install(std::make_unique<engine::SqlitePrefStore>((data / "prefs.db").string()));
    LWDataManager::SetLastDayRewardIndex(0);
    LWDataManager::SetGetRewarded(0, true);
    LWDataManager::WriteTimestamp(engine::DateTime::Now());
    fill();
    ASSERT_TRUE(engine::Prefs::Save());
    engine::Prefs::Install(nullptr);
}

}  // namespace kelvarin::testing
