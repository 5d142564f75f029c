// The store's components as the layers below see them: each registers itself in the locator
// under its seam interface, and the data layer's calls reach it there.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "data/account_store.h"
#include "data/ship_catalogue.h"
#include "engine/prefs/prefs.h"
#include "services/service_factory.h"
#include "store/advertisements.h"
#include "store/google_service.h"
#include "store/inapp_controller.h"
#include "support/engine_fixture.h"

using engine::Prefs;
using Vantorel::ServiceFactory;

namespace {

class CountingPrefStore final : public engine::MemoryPrefStore {
public:
    bool Save() override {
        ++saves;
        return engine::MemoryPrefStore::Save();
    }
    int saves = 0;
};

class StoreServicesTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto store = std::make_unique<CountingPrefStore>();
        prefs_ = store.get();
        Prefs::Install(std::move(store));
    }
    CountingPrefStore* prefs_ = nullptr;
};

// Each service resolves while its object lives, outlives the locator's reset at a scene's
// bus start, and reads as none (and is not made) once its object is gone.
TEST_F(StoreServicesTest, EachServiceRegistersItselfAndLastsAsLongAsItsObject) {
    struct Case {
        const char* name;
        std::function<engine::Component*()> make;
        std::function<void*()> resolve;
    };
    auto& factory = ServiceFactory::Instance();
    const Case cases[] = {
        {"store front",
         [this] { return MakeWith<InappController>("Store"); },
         [&] { return static_cast<void*>(factory.Resolve<IStoreFront>(true)); }},
        {"leaderboards",
         [this] { return MakeWith<GoogleService>("Services"); },
         [&] { return static_cast<void*>(factory.Resolve<ILeaderboards>(true)); }},
        {"ads front",
         [this] { return MakeWith<MyAPI::Advertisements>("Ads"); },
         [&] { return static_cast<void*>(factory.Resolve<IAdsFront>(true)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.resolve(), nullptr);
        engine::Component* service = c.make();
        ASSERT_NE(c.resolve(), nullptr);
        factory.Reset();
        EXPECT_NE(c.resolve(), nullptr);
        engine::Object::DestroyImmediate(service->gameObject());
        EXPECT_EQ(c.resolve(), nullptr);
    }
    EXPECT_EQ(engine::FindObjectsOfType<InappController>().size(), 0u);
}

// A paid ad removal reaches the ads front through the locator and is saved at once.
TEST_F(StoreServicesTest, AdRemovalReachesTheAdsFront) {
    auto* ads = MakeWith<MyAPI::Advertisements>("Ads");
    EXPECT_EQ(MyAPI::Advertisements::Ins.get(), ads);
    EXPECT_FALSE(ads->AdsRemoved());
    DataManager::SetRemoveAds(true);
    EXPECT_TRUE(ads->AdsRemoved());
    EXPECT_TRUE(DataManager::ISRemoveAds());
    EXPECT_GE(prefs_->saves, 1);
}

// Ships sold for money show the store controller's prices once it has started.
TEST_F(StoreServicesTest, CatalogueShowsTheStoreControllersPrices) {
    auto* store = MakeWith<InappController>("Store");
    InfinityItemData item;
    item.itemName = "Seraph";
    item.buyType = InfinityItemData::BuyType::MONEY;
    item.IDIAP = "ship8";
    item.valueMoney_salePercent = 50;
    item.LoadData("Ships");
    EXPECT_EQ(item.valueMoney, "?");
    EXPECT_EQ(item.valueMoneySale, "?");

    store->OnInitialized(
        {{"com.tamsel.kelvarin.ship8", *engine::Decimal::FromDouble(0.99), "$0.99"}});
    item.LoadData("Ships");
    EXPECT_EQ(item.valueMoney, "0.99 $");
    EXPECT_EQ(item.valueMoneySale, "1.98 $");
}

TEST_F(StoreServicesTest, StorePriceTexts) {
    auto* store = MakeWith<InappController>("Store");
    EXPECT_EQ(InappController::Instance.get(), store);
    EXPECT_EQ(store->GetPrice("ship1"), "?");
    const auto dec = [](double v) { return *engine::Decimal::FromDouble(v); };
    store->OnInitialized({{"com.tamsel.kelvarin.ship1", dec(0.99), "$0.99"},
                          {"com.tamsel.kelvarin.ship2", dec(12000), "12.000,00 \xE2\x82\xAB"},
                          {"com.tamsel.kelvarin.ship3", dec(149), "149 kr"}});
    EXPECT_EQ(store->GetPrice("ship1"), "0.99 $");
    EXPECT_EQ(store->GetPrice("ship2"), "12000  \xE2\x82\xAB");
    EXPECT_EQ(store->GetPrice("ship9"), "?");
    struct Case {
        const char* id;
        int percent;
        const char* text;
    };
    const Case cases[] = {
        {"ship1", 50, "1.98 $"},               // below 100: two decimals
        {"ship3", 50, "300  kr"},              // 298 to the nearest hundred
        {"ship2", 40, "20000  \xE2\x82\xAB"},  // above 1000: the nearest thousand
        {"ship9", 50, "?"},
    };
    for (const Case& c : cases) EXPECT_EQ(store->GetFakePrice(c.id, c.percent), c.text) << c.id;
}

}  // namespace
