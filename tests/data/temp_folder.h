/*
 * Gives each test a folder named after its suite and test, so tests do not touch each other's
 * files, and clears it before the run too in case an earlier run stopped before cleaning up.
 */
#pragma once
// A fresh data folder per test, removed afterwards, and an in-memory preference store.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/log.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Console::SetEcho(false);
        engine::Console::ClearLines();
        engine::Prefs::Install(nullptr);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        base_ = std::filesystem::path(::testing::TempDir()) /
                (std::string("kelvarin-data-") + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(base_);
        root_ = base_ / "data";
        std::filesystem::create_directories(root_);
        engine::DataFolder::SetRoot(root_);
    }
    void TearDown() override {
        engine::DataFolder::SetWriteFailureForTests(false);
        // With an error code, a folder that cannot be removed does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }

    std::filesystem::path base_;
    std::filesystem::path root_;
};
