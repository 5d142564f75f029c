#pragma once
// Tests of the data layer: an engine on a manual clock, a fresh in-memory preference store
// that counts its saves, and the shipped content.
#include <gtest/gtest.h>

#include <memory>

#include "data/services.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "support/engine_fixture.h"

// A memory store that counts Save() calls, so tests can tell flushing setters from the rest.
class CountingPrefStore final : public engine::MemoryPrefStore {
public:
    bool Save() override {
        ++saves;
        return engine::MemoryPrefStore::Save();
    }
    int saves = 0;
};

class DataTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto store = std::make_unique<CountingPrefStore>();
        store_ = store.get();
        engine::Prefs::Install(std::move(store));
        engine::Random::InitState(kSeed);
    }
    void TearDown() override {
        DataServices::storeFront = nullptr;
        DataServices::leaderboards = nullptr;
        DataServices::adsFront = nullptr;
        DataServices::shipInTry = -1;
        EngineFixture::TearDown();
    }

    int Saves() const { return store_->saves; }
    // Warnings and errors logged so far (a shipped asset that names a missing file shows here).
    size_t Problems() const {
        return engine::Console::Count(engine::LogLevel::Warning) +
               engine::Console::Count(engine::LogLevel::Error);
    }

    CountingPrefStore* store_ = nullptr;
};
