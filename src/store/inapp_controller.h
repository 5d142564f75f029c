#pragma once
// The store controller, as far as the battle and the data layer use it: the ship catalogue
// the store loaded and the price texts of store products. It registers itself in the locator
// as the IStoreFront when it is created and survives the locator's resets while its object
// lives.
#include <string>
#include <string_view>
#include <vector>

#include "data/ship_catalogue.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "services/service_factory.h"
#include "services/store.h"

// A product as the purchase service lists it once it has started.
struct StoreProduct {
    std::string productId;             // full id: kProductPrefix + short id
    engine::Decimal localizedPrice;    // the price as a number, in the store's currency
    std::string localizedPriceString;  // the store's price text ("$0.99")
};

class InappController : public engine::Behaviour,
                        public IStoreFront,
                        public Vantorel::IMultiSceneSingleton {
    ENGINE_BEHAVIOUR(InappController, engine::Behaviour)
    static constexpr std::string_view kProductPrefix = "com.tamsel.kelvarin.";
    static inline engine::Ref<InappController> Instance;

    engine::AssetRef<ShopData> shipDB;

    void Awake() override;

    // Called when the purchase service has started and listed its products.
    void OnInitialized(std::vector<StoreProduct> products);
    bool IsInitialized() const { return initialized_; }

    // "0.99 $": the amount in its default text form, a blank, and the price text without
    // its digits, "." and ","; "?" while not initialised or for an unknown product.
    std::string GetPrice(std::string_view id) override;
    // The list price a product at `salePercent` percent off would have, rounded to look like
    // one (two decimals below 100, hundreds up to 1000, thousands above); "?" as GetPrice.
    std::string GetFakePrice(std::string_view id, int salePercent) override;
    ShopData* ShipCatalogue() override { return shipDB.get(); }

    engine::Routine HandleNewSceneLoaded() override { co_return; }

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("shipDB", shipDB);
    }

private:
    const StoreProduct* Find(std::string_view id) const;

    std::vector<StoreProduct> products_;
    bool initialized_ = false;
};
