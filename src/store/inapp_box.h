#pragma once
// The older gold-pack box: its own listener of the purchase service, selling the four fixed
// packs of Config::listInapp, one InappItem button per pack. Every completed pack adds its
// gold and switches ads off. CurrencyCodeMapper is the currency-symbol table beside it.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/base_box.h"
#include "core/waiting_box.h"
#include "engine/object/object.h"
#include "engine/platform/platform.h"
#include "engine/ui/ui.h"

class InappBox;

class InappItem : public engine::Behaviour {
    ENGINE_BEHAVIOUR(InappItem, engine::Behaviour)
public:
    engine::Ref<InappBox> inappBox;
    engine::Ref<engine::Text> priceText;
    engine::Ref<engine::Text> goldText;
    std::string SKU;
    float gold = 0.0f;

    void Start() override;
    void SetInfo(std::string_view sku, float goldAmount, std::string_view price, bool isEnable);
    void OnItemClick();

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("inappBox", inappBox);
        v("priceText", priceText);
        v("goldText", goldText);
    }
    static void DeclareMethods(engine::MethodRegistrar<InappItem>& m) { m("OnItemClick", &InappItem::OnItemClick); }

private:
    engine::Button* OwnButton();
    engine::Ref<engine::Button> button_;
};

class InappBox : public BaseBox, public engine::Purchasing::StoreListener {
    ENGINE_BEHAVIOUR(InappBox, BaseBox)
public:
    using Product = engine::Purchasing::Product;

    std::vector<engine::Ref<InappItem>> listItem;  // at most four, in pack order
    engine::Ref<WaitingBox> loading;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    bool IsInitialized() const { return m_StoreController != nullptr && m_AppleExtensions != nullptr; }

    void Purchase(std::string_view productId);
    // The grant of a completed purchase, by full id.
    void ProcessPurchase(std::string_view id);
    void OnTransactionsRestored();

    void OnInitializeFailed(engine::Purchasing::InitializationFailureReason error) override;
    engine::Purchasing::PurchaseProcessingResult ProcessPurchase(const Product& purchase) override;
    void OnPurchaseFailed(const Product& product, engine::Purchasing::PurchaseFailureReason reason) override;
    void OnInitialized(engine::Purchasing::StoreController* controller,
                       engine::Purchasing::AppleExtensions* extensions) override;

    void VisitFields(engine::FieldVisitor& v) override {
        BaseBox::VisitFields(v);
        v("listItem", listItem);
        v("loading", loading);
    }

private:
    void ShowLoading();
    void HideLoading();

    engine::Purchasing::StoreController* m_StoreController = nullptr;
    engine::Purchasing::AppleExtensions* m_AppleExtensions = nullptr;
    engine::Purchasing::AppleExtensions* m_StoreExtensionProvider = nullptr;
};

// ISO currency code -> currency symbol of the engine's specific cultures, the first culture
// of a code winning; built on first use.
class CurrencyCodeMapper {
public:
    static const std::map<std::string, std::string, std::less<>>& SymbolsByCode();
    // The symbol of `code`; "" for a code no culture has.
    static std::string GetSymbol(std::string_view code);
};
