/*
 * Sells the configured packs through the purchase service. Awake registers them, OnInitialized or
 * OnInitializeFailed fills the buttons, a click goes through Purchase, and the service answers in
 * ProcessPurchase or OnPurchaseFailed. The waiting box goes up when the box is enabled before the
 * service is ready and when a purchase begins; the service's answers take it down. The controller
 * pointers stay null until OnInitialized, which is what IsInitialized tests.
 */
#include "store/inapp_box.h"

#include <exception>

#include "core/config.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "store/billing_log.h"

namespace Debug = engine::Debug;
namespace Purchasing = engine::Purchasing;

namespace {

constexpr float kLoadingSeconds = 20.0f;

}  // namespace

// Looks the button up on first need and keeps it, so SetInfo works even if it runs before Start.
// The result is null when the object has no button, hence the test in SetInfo.
engine::Button* InappItem::OwnButton() {
    if (!button_) button_ = GetComponent<engine::Button>();
    return button_.get();
}

void InappItem::Start() { OwnButton(); }

void InappItem::SetInfo(std::string_view sku, float goldAmount, std::string_view price, bool isEnable) {
    SKU = std::string(sku);
    gold = goldAmount;
    if (goldText) goldText->SetText("+" + engine::ToString(gold));
    if (priceText) priceText->SetText(std::string(price));
    if (engine::Button* button = OwnButton()) button->SetInteractable(isEnable);
}

void InappItem::OnItemClick() {
    if (InappBox* box = inappBox.get()) box->Purchase(SKU);
}

void InappBox::Awake() {
    Purchasing::ConfigurationBuilder builder(
        Purchasing::StandardPurchasingModule{.useFakeStoreUIMode = Purchasing::FakeStoreUIMode::Default});
    builder.useMockBillingSystem = true;
    for (const Inapp& pack : Config::listInapp()) {
        // Consumable, so the same pack can be bought again. Both stores use the pack's own id.
        builder.AddProduct(pack.id, Purchasing::ProductType::Consumable, {{"AppleAppStore", pack.id}, {"GooglePlay", pack.id}});
    }
    // Comes after the loop, because the service is given the catalogue the builder holds at this
    // point.
    Purchasing::Initialize(this, builder);
}

void InappBox::OnEnable() {
    BaseBox::OnEnable();
    if (!IsInitialized()) ShowLoading();
}

void InappBox::OnDestroy() { Purchasing::Forget(this); }

void InappBox::ShowLoading() {
    if (WaitingBox* box = loading.get()) box->ShowWaiting(kLoadingSeconds, [](WaitingBox::Table&) {});
}

void InappBox::HideLoading() {
    if (WaitingBox* box = loading.get()) box->HideWaiting();
}

void InappBox::OnInitialized(Purchasing::StoreController* controller, Purchasing::AppleExtensions* extensions) {
    m_StoreController = controller;
    m_AppleExtensions = extensions;
    m_StoreExtensionProvider = extensions;
    const std::vector<Product>& products = m_StoreController->all();
    const std::vector<Inapp>& packs = Config::listInapp();
    // By position: the service's i-th product with the i-th pack, on as many buttons as both
    // lists reach.
    for (std::size_t i = 0; i < listItem.size(); ++i) {
        InappItem* item = listItem[i].get();
        if (item == nullptr) continue;
        // With four buttons, four packs and three products, the fourth button is switched off. The
        // id and price come from the service, the gold from the configuration, so both lists must
        // keep the same order.
        if (i < products.size() && i < packs.size()) {
            item->SetInfo(products[i].id, static_cast<float>(packs[i].gold), products[i].metadata.localizedPriceString,
                          true);
        } else {
            item->gameObject()->SetActive(false);
        }
    }
    // A deferred purchase is only logged; gold is granted when it completes and reaches
    // ProcessPurchase.
    m_AppleExtensions->RegisterPurchaseDeferredListener(
        [](const Product& product) { Debug::Log("Purchase deferred: " + product.id); });
    HideLoading();
}

void InappBox::OnInitializeFailed(Purchasing::InitializationFailureReason error) {
    const std::vector<Inapp>& packs = Config::listInapp();
    // Falls back to the configured ids and prices, as the service has delivered none. Buttons
    // beyond the pack list are left as they are.
    for (std::size_t i = 0; i < listItem.size() && i < packs.size(); ++i) {
        if (InappItem* item = listItem[i].get()) item->SetInfo(packs[i].id, static_cast<float>(packs[i].gold), packs[i].price, true);
    }
    LogBillingInitializeFailure(error);
    HideLoading();
}

void InappBox::Purchase(std::string_view productId) {
    ShowLoading();
    try {
        if (IsInitialized()) {
            const Product* product = m_StoreController->WithID(productId);
            // WithID gives null for an unknown id, so that is tested before the product is read.
            if (product != nullptr && product->availableToPurchase) {
                Debug::Log("Purchasing product asychronously: '" + product->id + "'");
                m_StoreController->InitiatePurchase(*product);
            } else {
                Debug::Log(
                    "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
            }
        } else {
            Debug::Log("BuyProductID FAIL. Not initialized.");
        }
    } catch (const std::exception& e) {
        Debug::Log(std::string("BuyProductID: FAIL. Exception during purchase. ") + e.what());
        HideLoading();
    }
}

Purchasing::PurchaseProcessingResult InappBox::ProcessPurchase(const Product& purchase) {
    ProcessPurchase(purchase.id);
    // Complete tells the service that the purchase is dealt with, so the grant has to be done
    // before this return.
    return Purchasing::PurchaseProcessingResult::Complete;
}

void InappBox::ProcessPurchase(std::string_view id) {
    Debug::Log("Purchase OK: " + std::string(id));
    for (const Inapp& pack : Config::listInapp()) {
        // Ids are compared in full and the first match grants its gold once. Ad removal stands
        // after the loop because it does not depend on which pack was bought.
        if (pack.id == id) {
            BrackleDataManager::SetCoin(BrackleDataManager::Coin() + pack.gold);
            break;
        }
    }
    DataManager::SetRemoveAds(true);
    HideLoading();
}

void InappBox::OnPurchaseFailed(const Product& product, Purchasing::PurchaseFailureReason reason) {
    Debug::Log("Purchase failed: " + product.id);
    Debug::Log(engine::EnumToString(reason));
    HideLoading();
}

void InappBox::OnTransactionsRestored() { Debug::Log("Transactions restored."); }

const std::map<std::string, std::string, std::less<>>& CurrencyCodeMapper::SymbolsByCode() {
    // The lambda runs once, on the first call; later calls return the same map. The transparent
    // std::less<> lets GetSymbol search with a string_view without building a string.
    static const std::map<std::string, std::string, std::less<>> symbols = [] {
        std::map<std::string, std::string, std::less<>> map;
        for (const engine::CultureInfo* culture : engine::CultureInfo::SpecificCultures()) {
            // Several cultures can share a code; emplace leaves an existing entry alone, so the
            // order of the culture list decides the symbol.
            if (!culture->isoCurrencySymbol.empty()) map.emplace(culture->isoCurrencySymbol, culture->currencySymbol);
        }
        return map;
    }();
    return symbols;
}

std::string CurrencyCodeMapper::GetSymbol(std::string_view code) {
    const auto& symbols = SymbolsByCode();
    auto it = symbols.find(code);
    return it == symbols.end() ? std::string() : it->second;
}
