#pragma once
// Tests of the data layer: an engine on a manual clock, a fresh in-memory preference store
// that counts its saves, and the shipped content.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "services/frontend.h"
#include "services/service_factory.h"
#include "services/store.h"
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

// Stand-ins for the services the layers above data register in the locator.
class FakeAdsFront : public engine::Behaviour, public IAdsFront {
    ENGINE_BEHAVIOUR(FakeAdsFront, engine::Behaviour)
    void Awake() override { Vantorel::ServiceFactory::Instance().RegisterSingleton<IAdsFront>(this); }
    // As the store's ads front: the flag is stored and saved at once.
    void RemoveAds() override {
        ++removals;
        engine::Prefs::SetInt("RemoveAds", 1);
        engine::Prefs::Save();
    }
    void ShowInterstitial(std::function<void()>) override {}  // data never asks for one
    int removals = 0;
};

// Prices "<amount> $" for the products listed, "?" for the rest.
class FakeStoreFront : public engine::Behaviour, public IStoreFront {
    ENGINE_BEHAVIOUR(FakeStoreFront, engine::Behaviour)
    void Awake() override { Vantorel::ServiceFactory::Instance().RegisterSingleton<IStoreFront>(this); }
    std::string GetPrice(std::string_view id) override {
        auto it = prices.find(std::string(id));
        return it == prices.end() ? "?" : it->second + " $";
    }
    std::string GetFakePrice(std::string_view id, float salePercent) override {
        auto it = prices.find(std::string(id));
        return it == prices.end() ? "?" : it->second + " -" + engine::ToString(salePercent) + "% $";
    }
    ShopData* ShipCatalogue() override { return ships; }
    std::map<std::string, std::string> prices;
    ShopData* ships = nullptr;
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
        FrontendShared::shipInTry = -1;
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
