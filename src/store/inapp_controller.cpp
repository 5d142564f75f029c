#include "store/inapp_controller.h"

#include <cmath>

namespace {

// The price text with every digit, "." and "," removed: what remains is the currency.
std::string CurrencyText(std::string_view priceText) {
    std::string out;
    for (char c : priceText) {
        if ((c >= '0' && c <= '9') || c == '.' || c == ',') continue;
        out += c;
    }
    return out;
}

}  // namespace

void InappController::Awake() {
    Instance = this;
    Vantorel::ServiceFactory::Instance().RegisterSingleton<IStoreFront>(this);
}

void InappController::OnInitialized(std::vector<StoreProduct> products) {
    products_ = std::move(products);
    initialized_ = true;
}

const StoreProduct* InappController::Find(std::string_view id) const {
    if (!initialized_) return nullptr;
    const std::string full = std::string(kProductPrefix) + std::string(id);
    for (const StoreProduct& p : products_) {
        if (p.productId == full) return &p;
    }
    return nullptr;
}

std::string InappController::GetPrice(std::string_view id) {
    const StoreProduct* p = Find(id);
    if (p == nullptr) return "?";
    return engine::ToString(p->localizedPrice) + " " + CurrencyText(p->localizedPriceString);
}

std::string InappController::GetFakePrice(std::string_view id, int salePercent) {
    const StoreProduct* p = Find(id);
    if (p == nullptr) return "?";
    // Single precision throughout, each rounding done in double with halves to even, as
    // the store's own price screens compute it.
    const float price = static_cast<float>(static_cast<double>(p->localizedPrice));
    const float a = price / ((100.0f - static_cast<float>(salePercent)) / 100.0f);
    float result;
    if (a > 1000.0f) {
        const float whole = static_cast<float>(engine::Math::Round(static_cast<double>(a)));
        result =
            static_cast<float>(engine::Math::Round(static_cast<double>(whole / 1000.0f))) * 1000.0f;
    } else if (a < 100.0f) {
        result = static_cast<float>(engine::Math::Round(static_cast<double>(a), 2));
    } else {
        const float whole = static_cast<float>(engine::Math::Round(static_cast<double>(a)));
        result =
            static_cast<float>(engine::Math::Round(static_cast<double>(whole / 100.0f))) * 100.0f;
    }
    return engine::ToString(result) + " " + CurrencyText(p->localizedPriceString);
}
