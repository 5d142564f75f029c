#pragma once
// A fresh, empty folder for the running test case under the system's temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace kelvarin::testing {

inline std::filesystem::path FreshDir(std::string_view prefix, bool create = true) {
    const ::testing::UnitTest* test = ::testing::UnitTest::GetInstance();
    auto dir = std::filesystem::temp_directory_path() /
               (std::string(prefix) + "-" + std::to_string(test->random_seed()) + "-" +
                test->current_test_info()->name());
    std::filesystem::remove_all(dir);
    if (create) std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace kelvarin::testing
