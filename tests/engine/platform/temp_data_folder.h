#pragma once
// Points the data folder at a fresh, empty folder named after the running test, and
// removes it afterwards.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/log.h"
#include "engine/platform/platform.h"

class TempDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Console::SetEcho(false);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        base_ = std::filesystem::path(::testing::TempDir()) /
                (std::string("kelvarin-") + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(base_);
        root_ = base_ / "data";
        std::filesystem::create_directories(root_);
        engine::DataFolder::SetRoot(root_);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }

    std::filesystem::path base_;  // holds root_, so escapes from the root land here
    std::filesystem::path root_;
};
