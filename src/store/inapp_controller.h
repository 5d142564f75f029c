#pragma once
// The store front: the one component that talks to the app store's purchase service for the
// catalogue. When it is created it registers every product, starts the service and asks
// again every 5 s of game time until the service is up; screens buy through it by short id,
// read price texts from it and hear through one slot (`onInitSuccess`) when it started.
//
// The grant half (inapp_grants.cpp) turns a finished purchase, or a full id handed over
// without a transaction, into coins, ships, boosters and the ad-free and premium statuses,
// and keeps the ownership record of combo packs. A grant run is one grouped save: a store
// purchase is answered complete only once its goods and its transaction mark
// ("IAPTransaction:" + transaction id) are on disk together, and a redelivered transaction
// that is already marked grants nothing.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "data/ship_catalogue.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/platform/platform.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "services/service_factory.h"
#include "services/store.h"
#include "store/inapp_purchase_database.h"

// A product's ownership status.
enum class InAppStatus : int { NotAvailable = 0, Owned = 1, NotOwned = 2 };

class InappController : public engine::Behaviour,
                        public engine::Purchasing::StoreListener,
                        public IStoreFront,
                        public Vantorel::IMultiSceneSingleton {
    ENGINE_BEHAVIOUR(InappController, engine::Behaviour)
    using Product = engine::Purchasing::Product;
    using checkItemDelegate = std::function<void()>;
    using InitSuccess = std::function<void()>;

    static constexpr std::string_view SALE_ID = "_sale";
    static constexpr std::string_view kTransactionKey = "IAPTransaction:";
    static constexpr std::string_view kRecordKey = "ProductID:";
    static constexpr std::string_view kRecordListKey = "SaveProductIDCache";

    checkItemDelegate onBuySuccess;  // after every grant
    InitSuccess onInitSuccess;       // one slot: each screen that shows prices assigns it
    engine::AssetRef<InappPurchaseDatabase> inAppdatabase;
    engine::Ref<engine::GameObject> removeAdsButton;
    engine::AssetRef<ShopData> shipDB;

    // The newest store front; never cleared.
    static inline engine::Ref<InappController> Instance;

    void Awake() override;
    void OnDestroy() override;

    // Both handles of a started service are present.
    bool IsInitialized() const { return m_StoreController != nullptr && m_AppleExtensions != nullptr; }

    // ---- for screens (short ids unless said otherwise)
    void BuyCoin(std::string_view productId);
    void BuyShip(std::string_view productId);
    void BuySaleProduct(std::string_view productId);
    bool IsAvaiable(std::string_view productID);  // full id
    std::string GetPrice(std::string_view id) override;
    std::string GetSalePrice(std::string_view id);
    std::string GetFakePrice(std::string_view id, float salePercent) override;
    std::string GetReceive(std::string_view id);
    static std::string GetSaleID(std::string_view id);
    void RestorePurchases();
    ShopData* ShipCatalogue() override { return shipDB.get(); }

    // ---- the purchase service's listener
    void OnInitializeFailed(engine::Purchasing::InitializationFailureReason error) override;
    engine::Purchasing::PurchaseProcessingResult ProcessPurchase(const Product& purchase) override;
    void OnPurchaseFailed(const Product& product, engine::Purchasing::PurchaseFailureReason reason) override;
    void OnInitialized(engine::Purchasing::StoreController* controller,
                       engine::Purchasing::AppleExtensions* extensions) override;

    // ---- grants and the ownership record (full ids)
    // Grants the product without a store transaction (gift codes).
    void PurchaseSuccess(std::string_view id);
    void OnPurchaseCoinSuccess(const Product* product, CoinInappItem* item, bool buySale);
    void OnPurchaseShipSuccess(const Product* product, ShipInappItem* ship);
    void OnPurchaseComboShipSuccess(const Product* product, ComboShipInappItem* item, bool isSale);
    void OnPurchaseComboItemSuccess(const Product* product, ComboItemPackInappItem* item);
    void SaveProductIDCache(std::string productId, bool isSale);
    static bool HaveProductIDCache(std::string_view productId);
    InAppStatus CheckProductAvailable(std::string_view productId);
    void RemoveAds();

    // ---- operations nothing calls
    void InitFailed();
    void OnPurchaseCoinFailed(const Product& product);
    void OnPurchaseShipFailed(const Product& product);
    void OnTransactionsRestored();
    // Grants every product of the catalogue once without messages.
    void ProcessEventSuccess();
    void ProcessPurchaseSuccess(const Product& purchase);

    engine::Routine HandleNewSceneLoaded() override { co_return; }

    static void DeclareMethods(engine::MethodRegistrar<InappController>& m) {
        m("BuyCoin", &InappController::BuyCoin);
        m("BuyShip", &InappController::BuyShip);
        m("BuySaleProduct", &InappController::BuySaleProduct);
        m("RestorePurchases", &InappController::RestorePurchases);
    }

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("inAppdatabase", inAppdatabase);
        v("removeAdsButton", removeAdsButton);
        v("shipDB", shipDB);
    }

private:
    engine::Routine AutoInit();
    void BuyProductID(const std::string& productId);
    // The grant run for a store product (with it) or a full id (product null).
    void ProcessEventSuccess(const std::string& id, const Product* product);
    // The service's product by short id, when initialised.
    const Product* Find(std::string_view id) const;

    engine::Purchasing::StoreController* m_StoreController = nullptr;
    engine::Purchasing::AppleExtensions* m_AppleExtensions = nullptr;
    std::optional<engine::Purchasing::ConfigurationBuilder> builder_;
};
