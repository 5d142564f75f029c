// The store's components as the layers below see them: each registers itself in the locator
// under its seam interface, and the data layer's calls reach it there.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "data/account_store.h"
#include "data/ship_catalogue.h"
#include "engine/platform/platform.h"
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

// Ships sold for money show the store front's prices once the purchase service has started.
TEST_F(StoreServicesTest, CatalogueShowsTheStoreControllersPrices) {
    engine::Purchasing::SetPriceTable({{"com.tamsel.kelvarin.ship8", {"0.99", "$0.99", "USD"}}});
    auto* store = engine::Instantiate(LoadTemplate("Store/Prefabs/InappController"))->GetComponent<InappController>();
    InfinityItemData item;
    item.itemName = "Seraph";
    item.buyType = InfinityItemData::BuyType::MONEY;
    item.IDIAP = "ship8";
    item.valueMoney_salePercent = 50;
    item.LoadData("Ships");
    EXPECT_EQ(item.valueMoney, "?");
    EXPECT_EQ(item.valueMoneySale, "?");

    for (int i = 0; i < 5 && !store->IsInitialized(); ++i) {
        Step();
        engine::Platform::Pump();
    }
    ASSERT_TRUE(store->IsInitialized());
    item.LoadData("Ships");
    EXPECT_EQ(item.valueMoney, "0.99 $");
    EXPECT_EQ(item.valueMoneySale, "1.98 $");
}

}  // namespace
