/*
 * Runs the shop's purchases and price texts. Awake builds the product catalogue once, and AutoInit
 * keeps offering it to the purchase service until initialization succeeds. OnInitialized then
 * stores the controller through which the price queries and buy calls find their products, and
 * applies an ad removal that is already owned. Short ids from the shop become store ids through
 * FullID, GetSaleID adds the sale suffix, and the Buy methods meet in BuyProductID.
 */
#include "store/inapp_controller.h"

#include <cmath>
#include <exception>

#include "core/context.h"
#include "core/dialog_boxes.h"
#include "core/waiting_box.h"
#include "core/yielders.h"
#include "store/billing_log.h"

namespace Debug = engine::Debug;
namespace Purchasing = engine::Purchasing;

namespace {

constexpr float kRetrySeconds = 5.0f;

// The price text with every digit, "." and "," removed: what remains is the currency.
std::string CurrencyText(std::string_view priceText) {
    std::string out;
    for (char c : priceText) {
        // Only ASCII bytes are dropped, so a multi-byte UTF-8 symbol stays whole. "$4.99" leaves
        // "$"; a space in the text is kept.
        if ((c >= '0' && c <= '9') || c == '.' || c == ',') continue;
        out += c;
    }
    return out;
}

// Expects a short id: "combo1" becomes the prefix, a dot and "combo1". An id that is already full
// would get the prefix twice and match no product.
std::string FullID(std::string_view shortId) { return std::string(kProductPrefix) + "." + std::string(shortId); }

void HideWaiting() { Context::Waiting()->HideWaiting(); }

}  // namespace

void InappController::Awake() {
    Instance = this;
    Vantorel::ServiceFactory::Instance().RegisterSingleton<IStoreFront>(this);
    // The builder is still empty here. AutoInit touches it only after its first wait, by which
    // time Awake has filled it.
    StartRoutine(AutoInit());
    if (InappPurchaseDatabase* db = inAppdatabase.get()) {
        // Catalogue problems are logged but do not stop the setup.
        for (const std::string& problem : db->Problems(shipDB.get())) Debug::LogError("Product catalogue: " + problem);
    }
    if (ShopData* ships = shipDB.get()) ships->LoadShopData();

    Purchasing::StandardPurchasingModule module{.useFakeStoreUIMode = Purchasing::FakeStoreUIMode::StandardUser};
    // Kept in a member, not a local, because AutoInit uses the same catalogue again for each
    // retry.
    builder_.emplace(module);
    // An item with a sale becomes two store products of the same type, the normal one and one with
    // the sale suffix. The suffix comes from GetSaleID, as in BuySaleProduct, so catalogue and
    // purchase agree on the id.
    auto add = [this](const InappItemObject& item, Purchasing::ProductType type) {
        auto addOne = [&](const std::string& id) {
            builder_->AddProduct(id, type, {{"AppleAppStore", id}, {"GooglePlay", id}});
        };
        addOne(item.ID());
        if (item.haveSale) addOne(GetSaleID(item.ID()));
    };
    if (InappPurchaseDatabase* db = inAppdatabase.get()) {
        // Ships, ad removal and ship combos are owned for good, so they are non-consumable. Coins
        // and item packs are used up and can be bought repeatedly.
        for (const ShipInappItem& ship : db->shipInappList) add(ship, Purchasing::ProductType::NonConsumable);
        const std::string removeAds = FullID(InappPurchaseDatabase::REMOVE_ADS_ID);
        builder_->AddProduct(removeAds, Purchasing::ProductType::NonConsumable,
                             {{"AppleAppStore", removeAds}, {"GooglePlay", removeAds}});
        for (const ComboShipInappItem& combo : db->comboShipInappList) add(combo, Purchasing::ProductType::NonConsumable);
        for (const CoinInappItem& coin : db->coinInappList) add(coin, Purchasing::ProductType::Consumable);
        for (const ComboItemPackInappItem& pack : db->comboItemPackInappList) {
            add(pack, Purchasing::ProductType::Consumable);
        }
    }
    Purchasing::Initialize(this, *builder_);
}

void InappController::OnDestroy() { Purchasing::Forget(this); }

// Tries again every 5 s and ends once the service is initialized. This is why OnInitializeFailed
// needs to do no more than log.
engine::Routine InappController::AutoInit() {
    while (true) {
        if (IsInitialized()) co_return;
        co_await Yielders::Get(kRetrySeconds);
        Purchasing::Initialize(this, *builder_);
    }
}

void InappController::OnInitialized(Purchasing::StoreController* controller, Purchasing::AppleExtensions* extensions) {
    // Stored before anything else, so that the onInitSuccess handler can already query products
    // and prices.
    m_StoreController = controller;
    m_AppleExtensions = extensions;
    m_AppleExtensions->RegisterPurchaseDeferredListener(
        [](const Product& product) { Debug::Log("Purchase deferred: " + product.id); });
    for (const Product& product : m_StoreController->all()) {
        // A receipt means ad removal was bought earlier, so it is applied again at each
        // initialization. The id is matched as a substring, so the full id with its prefix is
        // recognised by the short constant.
        if (product.hasReceipt && product.id.find(InappPurchaseDatabase::REMOVE_ADS_ID) != std::string::npos) {
            RemoveAds();
            break;
        }
    }
    if (onInitSuccess) onInitSuccess();
    // Owning this combo removes ads as well, even when ad removal was never bought on its own.
    if (CheckProductAvailable(FullID("combo1")) == InAppStatus::Owned) RemoveAds();
}

void InappController::OnInitializeFailed(Purchasing::InitializationFailureReason error) {
    LogBillingInitializeFailure(error);
}

void InappController::OnPurchaseFailed(const Product& product, Purchasing::PurchaseFailureReason reason) {
    Debug::Log("Purchase failed: " + product.id);
    Debug::Log(engine::EnumToString(reason));
}

void InappController::BuyCoin(std::string_view productId) { BuyProductID(FullID(productId)); }
void InappController::BuyShip(std::string_view productId) { BuyProductID(FullID(productId)); }
// The prefix goes in front and the sale suffix at the very end, the form under which Awake
// registered the sale product.
void InappController::BuySaleProduct(std::string_view productId) { BuyProductID(GetSaleID(FullID(productId))); }

// Takes a full id. Each path that starts no purchase, including a thrown exception, hides the
// waiting box, so a caller may put it up before the call.
void InappController::BuyProductID(const std::string& productId) {
    try {
        if (IsInitialized()) {
            const Product* product = m_StoreController->WithID(productId);
            if (product != nullptr && product->availableToPurchase) {
                m_StoreController->InitiatePurchase(*product);
                return;
            }
            Debug::Log(
                "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
            HideWaiting();
            return;
        }
        Debug::Log("BuyProductID FAIL. Not initialized.");
        Context::Confirm()->AddMessageYes("Please check your internet connection then try again later!", "", nullptr,
                                          {}, "Yes");
        HideWaiting();
    } catch (const std::exception& e) {
        Debug::Log(std::string("BuyProductID: FAIL. Exception during purchase. ") + e.what());
        HideWaiting();
    }
}

// Takes a full store id, unlike GetPrice and GetFakePrice, which add the prefix themselves.
bool InappController::IsAvaiable(std::string_view productID) {
    if (!IsInitialized()) return false;
    const Product* product = m_StoreController->WithID(productID);
    return product != nullptr && product->availableToPurchase;
}

// Null means either not initialized or unknown id; the price methods answer "?" to both.
const InappController::Product* InappController::Find(std::string_view id) const {
    if (!IsInitialized()) return nullptr;
    return m_StoreController->WithID(FullID(id));
}

std::string InappController::GetPrice(std::string_view id) {
    const Product* p = Find(id);
    if (p == nullptr) return "?";
    // The number goes first and the currency after it: a price of 4.99 shown by the store as
    // "$4.99" becomes "4.99 $".
    return engine::ToString(p->metadata.localizedPrice) + " " + CurrencyText(p->metadata.localizedPriceString);
}

// The suffix is added before GetPrice adds the prefix. The id is the same as in BuySaleProduct,
// since one goes behind and the other in front.
std::string InappController::GetSalePrice(std::string_view id) { return GetPrice(GetSaleID(id)); }

std::string InappController::GetFakePrice(std::string_view id, float salePercent) {
    const Product* p = Find(id);
    if (p == nullptr) return "?";
    // Single precision throughout, each rounding done in double with halves to even, as the
    // store's own price screens compute it.
    const float price = static_cast<float>(static_cast<double>(p->metadata.localizedPrice));
    // Works back from the sale price to the price before the discount: 4.99 at 50 % gives 4.99 /
    // 0.5 = 9.98. At 100 % the divisor is 0 and the quotient infinite, or NaN for a price of 0;
    // the isfinite test below catches both.
    const float a = price / ((100.0f - salePercent) / 100.0f);
    float result;
    if (a > 1000.0f) {
        // Above 1000 the price is rounded to whole thousands: 45000 at 30 % gives about 64285.7,
        // then 64286, 64.286, 64 and finally 64000.
        const float whole = static_cast<float>(engine::Math::Round(static_cast<double>(a)));
        result = static_cast<float>(engine::Math::Round(static_cast<double>(whole / 1000.0f))) * 1000.0f;
    } else if (a < 100.0f) {
        result = static_cast<float>(engine::Math::Round(static_cast<double>(a), 2));
    } else {
        // From 100 to 1000 inclusive it is rounded to whole hundreds: 299 at 50 % gives 598, then
        // 5.98, 6 and 600. Halves go to the even neighbour, so 250 becomes 2.5, 2 and 200.
        const float whole = static_cast<float>(engine::Math::Round(static_cast<double>(a)));
        result = static_cast<float>(engine::Math::Round(static_cast<double>(whole / 100.0f))) * 100.0f;
    }
    // A sale of 100 % or more has no list price.
    if (!std::isfinite(result)) return "?";
    return engine::ToString(result) + " " + CurrencyText(p->metadata.localizedPriceString);
}

// Reads only the product database, so it works before the service is initialized. An unknown id or
// a missing database gives an empty text.
std::string InappController::GetReceive(std::string_view id) {
    InappPurchaseDatabase* db = inAppdatabase.get();
    const CoinInappItem* coin = db != nullptr ? db->GetCoinInappByID(FullID(id)) : nullptr;
    return coin != nullptr ? engine::ToString(coin->coinValue) : "";
}

std::string InappController::GetSaleID(std::string_view id) { return std::string(id) + std::string(SALE_ID); }

void InappController::RestorePurchases() {
    if (!IsInitialized()) {
        Debug::Log("RestorePurchases FAIL. Not initialized.");
        return;
    }
    const std::string& platform = engine::Platform::Identity().platformName;
    // Restoring goes through the Apple extensions, so any other platform stops here with a log
    // line.
    if (platform != "iPhone" && platform != "macOS") {
        Debug::Log("RestorePurchases FAIL. Not supported on this platform. Current = " + platform);
        return;
    }
    Debug::Log("RestorePurchases started ...");
    // The answer may arrive after this method has returned; the callback captures nothing and so
    // does not rely on this object.
    m_AppleExtensions->RestoreTransactions([](bool result) {
        Debug::Log(std::string("RestorePurchases continuing: ") + (result ? "True" : "False") +
                   ". If no further messages, no purchases available to restore.");
        if (result) {
            Context::Confirm()->AddMessageYes("Restore", "Restoration success.", nullptr, {}, "OK");
        } else {
            Context::Confirm()->AddOkMessage("Restore", "Restoration failed.", nullptr, {}, "OK");
        }
    });
}

void InappController::InitFailed() {
    // Only informs the user; trying again is left to AutoInit.
    Context::Confirm()->AddMessageYes("Please check your network connection !", "", nullptr, {}, "Yes");
}

void InappController::OnPurchaseCoinFailed(const Product& product) {
    Debug::Log("aaa" + product.metadata.localizedPriceString);
}

void InappController::OnPurchaseShipFailed(const Product& product) {
    Debug::Log("aaa" + product.metadata.localizedPriceString);
}

void InappController::OnTransactionsRestored() { Debug::Log("Transactions restored."); }
