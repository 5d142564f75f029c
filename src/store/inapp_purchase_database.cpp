/*
 * Backs the product catalogue with field visiting, lookups, sale draws and a consistency check.
 * Full ids are not stored but composed from the short ids when asked for. The iterator joins the
 * four lists into one sequence, and allIAP collects the pointers it yields. Records are handed out
 * as pointers into the database's own vectors, so growing a list can leave earlier pointers
 * dangling. Problems reads the lists directly instead, because its messages name the kind and
 * index of a record.
 */
#include "store/inapp_purchase_database.h"

#include <set>

// Not virtual: the derived versions hide this one and call it first, so a call through an
// InappItemObject pointer visits just these five fields.
void InappItemObject::VisitFields(engine::FieldVisitor& v) {
    v("InappItemID", InappItemID);
    v("haveSale", haveSale);
    v("sprite_main", sprite_main);
    v("sprite_back", sprite_back);
    v("productType", productType);
}

std::string InappItemObject::FullID(std::string_view shortId) {
    return engine::Format("{0}.{1}", kProductPrefix, shortId);
}

void CoinInappItem::VisitFields(engine::FieldVisitor& v) {
    InappItemObject::VisitFields(v);
    v("coinId", coinId);
    v("coinValue", coinValue);
}

void ShipInappItem::VisitFields(engine::FieldVisitor& v) {
    InappItemObject::VisitFields(v);
    v("shipId", shipId);
}

void ComboShipInappItem::VisitFields(engine::FieldVisitor& v) {
    InappItemObject::VisitFields(v);
    v("comboId", comboId);
    v("shipIds", shipIds);
    v("items", items);
    v("coinValue", coinValue);
    // The visitor receives the name as spelled here, so correcting the spelling would change the
    // field's key.
    v("decription", decription);
    v("isRemoveAds", isRemoveAds);
    v("isPremium", isPremium);
}

void ComboItemPackInappItem::VisitFields(engine::FieldVisitor& v) {
    InappItemObject::VisitFields(v);
    v("comboId", comboId);
    v("items", items);
    v("decription", decription);
}

void ComboItemPackItem::BuyComboSuccess() {
    // A booster that does not resolve grants nothing. Otherwise the amount is added to the stored
    // count: 3 held and a pack of 5 give 8.
    if (SelectItemType* booster = items.get()) booster->SetAmount(booster->Amount() + amount);
}

InappPurchaseDatabase::AllInApp::iterator::iterator(InappPurchaseDatabase* db, int list, std::size_t index)
    : db_(db), list_(list), index_(index) {
    // Moves off an empty first list at once, so begin() of an empty database already equals end().
    SkipEmpty();
}

namespace {

std::size_t ListSize(const InappPurchaseDatabase& db, int list) {
    switch (list) {
        case 0: return db.coinInappList.size();
        case 1: return db.shipInappList.size();
        case 2: return db.comboShipInappList.size();
        case 3: return db.comboItemPackInappList.size();
        default: return 0;
    }
}

}  // namespace

void InappPurchaseDatabase::AllInApp::iterator::SkipEmpty() {
    // Keeps the position either on a real record or at (4, 0), which is end(). With no coin packs
    // and two ships, (0, 0) becomes (1, 0); after the second ship, (1, 2) runs through the empty
    // lists to (4, 0). Resetting the index matters for both the next list and the comparison with
    // end().
    while (list_ < 4 && index_ >= ListSize(*db_, list_)) {
        ++list_;
        index_ = 0;
    }
}

InappItemObject* InappPurchaseDatabase::AllInApp::iterator::operator*() const {
    switch (list_) {
        case 0: return &db_->coinInappList[index_];
        case 1: return &db_->shipInappList[index_];
        case 2: return &db_->comboShipInappList[index_];
        // Stands for list 3. The end position also lands here, with no record behind it, so end()
        // must not be dereferenced.
        default: return &db_->comboItemPackInappList[index_];
    }
}

InappPurchaseDatabase::AllInApp::iterator& InappPurchaseDatabase::AllInApp::iterator::operator++() {
    ++index_;
    SkipEmpty();
    return *this;
}

std::vector<InappItemObject*> InappPurchaseDatabase::allIAP() {
    std::vector<InappItemObject*> all;
    for (InappItemObject* item : allInApp()) all.push_back(item);
    return all;
}

CoinInappItem* InappPurchaseDatabase::GetCoinInappByID(std::string_view id) {
    for (CoinInappItem& coin : coinInappList) {
        const std::string full = coin.ID();
        // Both forms lead to the same record, and haveSale is not consulted: for a pack with full
        // id X, "X" and "X_sale" match.
        if (full == id || full + "_sale" == id) return &coin;
    }
    return nullptr;
}

namespace {

template <class Item>
Item* RandomWithSale(std::vector<Item>& list) {
    std::vector<Item*> canSale;
    for (Item& item : list) {
        if (item.haveSale) canSale.push_back(&item);
    }
    if (canSale.empty()) return nullptr;
    // Relies on Range leaving out its upper bound: three candidates need an index of 0, 1 or 2.
    // The empty case has returned above, so there is at least one to draw.
    return canSale[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(canSale.size())))];
}

}  // namespace

CoinInappItem* InappPurchaseDatabase::GetRandomCanSaleCoin() { return RandomWithSale(coinInappList); }

ComboShipInappItem* InappPurchaseDatabase::GetRandomCanSaleComboShip() { return RandomWithSale(comboShipInappList); }

std::vector<std::string> InappPurchaseDatabase::Problems(const ShopData* ships) const {
    std::vector<std::string> problems;
    // Shared by the four loops below, so an id used by both a coin pack and a ship is caught as
    // well.
    std::set<std::string> seen;
    // Returns the label that the later checks put before their own messages, such as: ship 2
    // ("abc").
    auto checkId = [&](std::string_view kind, std::size_t index, const std::string& shortId, const std::string& full) {
        const std::string name = std::string(kind) + " " + std::to_string(index) + " (\"" + shortId + "\")";
        if (shortId.empty()) problems.push_back(name + ": empty short id");
        if (!seen.insert(full).second) problems.push_back(name + ": duplicate id " + full);
        return name;
    };
    auto checkBoosters = [&](const std::string& name, const std::vector<ComboItemPackItem>& items) {
        for (const ComboItemPackItem& entry : items) {
            if (entry.items.get() == nullptr) problems.push_back(name + ": a booster that does not resolve");
        }
    };
    auto checkShip = [&](const std::string& name, const std::string& shipId) {
        // Without a ship catalogue the ship references go unchecked, while the id and booster
        // checks still run.
        if (ships == nullptr) return;
        for (const InfinityItemData& ship : ships->itemDatas) {
            if (ship.IDIAP == shipId) return;
        }
        problems.push_back(name + ": no ship sold as \"" + shipId + "\"");
    };
    for (std::size_t i = 0; i < coinInappList.size(); ++i) {
        checkId("coin pack", i, coinInappList[i].coinId, coinInappList[i].ID());
    }
    for (std::size_t i = 0; i < shipInappList.size(); ++i) {
        const std::string name = checkId("ship", i, shipInappList[i].shipId, shipInappList[i].ID());
        checkShip(name, shipInappList[i].shipId);
    }
    for (std::size_t i = 0; i < comboShipInappList.size(); ++i) {
        const ComboShipInappItem& combo = comboShipInappList[i];
        const std::string name = checkId("combo pack", i, combo.comboId, combo.ID());
        for (const std::string& shipId : combo.shipIds) checkShip(name, shipId);
        checkBoosters(name, combo.items);
    }
    for (std::size_t i = 0; i < comboItemPackInappList.size(); ++i) {
        const ComboItemPackInappItem& pack = comboItemPackInappList[i];
        // checkId runs first, as an argument, so a pack's id problems are listed before its
        // booster problems.
        checkBoosters(checkId("item pack", i, pack.comboId, pack.ID()), pack.items);
    }
    return problems;
}
