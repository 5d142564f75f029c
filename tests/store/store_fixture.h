/*
 * Runs the store front against a purchase service that answers only as the test runs frames. SetUp
 * builds the engine first, then points it at an empty folder and loads the prices. A test usually
 * takes a front from StartedFront, which waits until the front reports itself initialized, and
 * then calls Buy. Both advance through Frame.
 */
#pragma once
// The store front on the local purchase service: a temporary data folder, the shipped price
// table, the shipped store-front template, and frames that pump the platform's answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/game_utils.h"
#include "core/messages.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "store/inapp_controller.h"
#include "support/engine_fixture.h"

namespace store_testing {

inline std::string Full(std::string_view shortId) { return "com.tamsel.kelvarin." + std::string(shortId); }

class StoreFixture : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name make the folder unique, so tests running side by side do not share
        // files.
        root_ = std::filesystem::path(::testing::TempDir()) /
                (std::string("kelvarin-store-") + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        engine::DataFolder::SetRoot(root_);
        engine::Purchasing::SetPriceTable(
            engine::Purchasing::ReadPriceTable(engine::Resources::FilePath("Store/PriceTable", ".json")));
        GameUtils::EventHandlerIni();
    }
    void TearDown() override {
        // The engine goes first, so nothing in it still uses the folder when it is deleted.
        EngineFixture::TearDown();
        std::filesystem::remove_all(root_);
    }

    InappController* MakeFront() {
        engine::GameObject* prototype = LoadTemplate("Store/Prefabs/InappController");
        if (prototype == nullptr) return nullptr;
        return engine::Instantiate(prototype)->GetComponent<InappController>();
    }
    // Answers are pumped after the step, so components see their effect in the next frame's step.
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Step();
            engine::Platform::Pump();
        }
    }
    // Checks before each frame, so a condition that already holds costs no frame, and once more
    // after the last.
    bool FrameUntil(const std::function<bool()>& done, int maxFrames = 900) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    InappController* StartedFront() {
        InappController* front = MakeFront();
        EXPECT_TRUE(FrameUntil([&] { return front->IsInitialized(); }));
        return front;
    }
    // Buys through the store front and lets the service answer.
    void Buy(InappController* front, std::string_view shortId) {
        front->BuyCoin(shortId);
        Frame(3);
    }

    std::filesystem::path root_;
};

}  // namespace store_testing
