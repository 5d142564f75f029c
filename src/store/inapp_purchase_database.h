#pragma once
// The product catalogue: everything sold for real money, as four lists of records. Products
// are known to the store by their full id, "com.tamsel.kelvarin." + short id; a product with
// `haveSale` is sold also as its sale twin, the full id + "_sale", granting the same.
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "data/ship_catalogue.h"
#include "engine/base/base.h"
#include "engine/platform/platform.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"

inline constexpr std::string_view kProductPrefix = "com.tamsel.kelvarin";

// The base of the four product records; it travels as the payload of GameEvent::OnIAPSucsses.
class InappItemObject {
public:
    virtual ~InappItemObject() = default;
    // The full id: "com.tamsel.kelvarin." + the record's short id.
    virtual std::string ID() const = 0;

    std::string InappItemID;  // the product's name in sale lists
    bool haveSale = false;
    engine::SpriteRef sprite_main;
    engine::SpriteRef sprite_back;
    engine::Purchasing::ProductType productType = engine::Purchasing::ProductType::Consumable;

    void VisitFields(engine::FieldVisitor& v);

protected:
    static std::string FullID(std::string_view shortId);
};

class CoinInappItem : public InappItemObject {
public:
    std::string ID() const override { return FullID(coinId); }

    std::string coinId;
    int32_t coinValue = 0;

    void VisitFields(engine::FieldVisitor& v);
};

class ShipInappItem : public InappItemObject {
public:
    std::string ID() const override { return FullID(shipId); }

    std::string shipId;  // the ship's IDIAP in the ship catalogue

    void VisitFields(engine::FieldVisitor& v);
};

// One booster of a pack and how many of it.
class ComboItemPackItem {
public:
    engine::AssetRef<SelectItemType> items;  // one booster, despite the name
    int32_t amount = 0;

    // Adds `amount` to the booster's stored count.
    void BuyComboSuccess();

    void VisitFields(engine::FieldVisitor& v) {
        v("items", items);
        v("amount", amount);
    }
};

class ComboShipInappItem : public InappItemObject {
public:
    std::string ID() const override { return FullID(comboId); }

    std::string comboId;
    std::vector<std::string> shipIds;
    std::vector<ComboItemPackItem> items;
    int32_t coinValue = 0;
    std::string decription;  // shown after the purchase
    bool isRemoveAds = false;
    bool isPremium = false;

    void VisitFields(engine::FieldVisitor& v);
};

class ComboItemPackInappItem : public InappItemObject {
public:
    std::string ID() const override { return FullID(comboId); }

    std::string comboId;
    std::vector<ComboItemPackItem> items;
    std::string decription;

    void VisitFields(engine::FieldVisitor& v);
};

class InappPurchaseDatabase : public engine::DataAsset {
    ENGINE_DATA_ASSET(InappPurchaseDatabase, engine::DataAsset)
    static constexpr std::string_view REMOVE_ADS_ID = "remove_ads";

    std::vector<CoinInappItem> coinInappList;
    std::vector<ShipInappItem> shipInappList;
    std::vector<ComboShipInappItem> comboShipInappList;
    std::vector<ComboItemPackInappItem> comboItemPackInappList;

    // Every record, coin packs, ships, combo packs, item packs, each in list order. The view
    // reads the lists as it is walked, so it sees edits made after it was taken.
    class AllInApp {
    public:
        class iterator {
        public:
            using value_type = InappItemObject*;
            using difference_type = std::ptrdiff_t;
            iterator() = default;
            iterator(InappPurchaseDatabase* db, int list, std::size_t index);
            InappItemObject* operator*() const;
            iterator& operator++();
            iterator operator++(int) {
                iterator before = *this;
                ++*this;
                return before;
            }
            bool operator==(const iterator&) const = default;

        private:
            void SkipEmpty();
            InappPurchaseDatabase* db_ = nullptr;
            int list_ = 4;
            std::size_t index_ = 0;
        };
        explicit AllInApp(InappPurchaseDatabase* db) : db_(db) {}
        iterator begin() const { return {db_, 0, 0}; }
        iterator end() const { return {db_, 4, 0}; }

    private:
        InappPurchaseDatabase* db_;
    };
    AllInApp allInApp() { return AllInApp(this); }
    // The same records, copied at the call.
    std::vector<InappItemObject*> allIAP();

    // The first coin pack whose full id or sale twin is `id`; null when none.
    CoinInappItem* GetCoinInappByID(std::string_view id);
    // A coin pack (combo pack) with `haveSale`, uniform on the shared random source; null
    // when none has it.
    CoinInappItem* GetRandomCanSaleCoin();
    ComboShipInappItem* GetRandomCanSaleComboShip();

    // Empty or duplicate ids, boosters that do not resolve: one line each, naming the
    // record. Empty when the catalogue is sound.
    std::vector<std::string> Problems(const ShopData* ships) const;

    void VisitFields(engine::FieldVisitor& v) override {
        v("coinInappList", coinInappList);
        v("shipInappList", shipInappList);
        v("comboShipInappList", comboShipInappList);
        v("comboItemPackInappList", comboItemPackInappList);
    }
};

static_assert(std::forward_iterator<InappPurchaseDatabase::AllInApp::iterator>);
