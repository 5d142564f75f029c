#pragma once
// The daily sale on the level map: one product of a fixed list a day at its sale price, sold
// as its "_sale" twin. Each new calendar day (by the game clock, at scene start only) the next
// slot becomes the sale, skipping combo packs already owned; the sale lasts a twelve-hour
// window shown as a countdown, and its popup opens by itself at every second start counted
// after the home scene. `SaleObject` is the "SALE" badge on product views.
#include <string>
#include <vector>

#include "core/messages.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/ui/ui.h"
#include "store/inapp_purchase_database.h"

class InappController;

class InappDailySale : public engine::Behaviour {
    ENGINE_BEHAVIOUR(InappDailySale, engine::Behaviour)
public:
    static constexpr int kFirstSaleLevel = 6;  // the unlocked-level index from which a sale runs
    static constexpr double kWindowHours = 12.0;

    engine::Ref<InappController> inappController;
    std::vector<std::string> SaleIDs;
    std::vector<InappItemObject*> allIAPCanSale;  // one slot per id; null: no product with a sale twin
    int dailySale_currentIndex = 0;
    InappItemObject* _currentSale = nullptr;
    std::string _currentIAPID;
    bool _isLoadedPrice = false;
    engine::Ref<engine::GameObject> Object_DailySaleView;
    engine::Ref<engine::Text> UI_text_countdownTime;
    engine::Ref<engine::Text> ui_text_salePrice;
    engine::Ref<engine::Text> ui_text_realPrice;
    engine::Ref<engine::GameObject> object_pack;
    engine::Ref<engine::Image> ui_image_packMain;
    engine::Ref<engine::Image> ui_image_packBack;
    engine::Ref<engine::Text> ui_text_packName;
    engine::Ref<engine::GameObject> object_item;
    engine::Ref<engine::Image> ui_image_itemMain;
    engine::Ref<engine::Text> ui_text_itemName;

    // Popup buttons.
    void ShowDailySale();
    void HideDailySale();
    void BuyCurrentSale();

    // The calendar date of now (game clock) is after that of the stored window start.
    static bool IsNewDay();
    // The whole hours left until the next midnight by the game clock: 0 to 23 (0 at midnight
    // itself, when 24 hours are left).
    static int TimeToMidNight();
    // Runs the new-sale rule now, then what the start-up does after its choice.
    void TestNewSale();

    void OnIAPSucssesEvent(GameEvent::OnIAPSucsses& message);

    void Start() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<InappDailySale>& m) {
        m("ShowDailySale", &InappDailySale::ShowDailySale);
        m("HideDailySale", &InappDailySale::HideDailySale);
        m("BuyCurrentSale", &InappDailySale::BuyCurrentSale);
    }

private:
    InappController* Front() const;
    // Stores the next showable slot as a new sale; false (nothing stored) when one turn of the
    // slots finds none.
    bool GetNewSale();
    static bool checkProductBought(const InappItemObject* product);
    void LoadSaleView(int index);
    void FillPrices();
    // Fill, purchase handler and popup rule; false when the current sale cannot be shown.
    bool ShowCurrentSale();
    void Hide();

    // The stored window's end (start + 12 h), read when the start-up or a new sale sets it:
    // nothing else writes the start, and the countdown runs every frame.
    engine::DateTime windowEnd_;
};

class SaleObject : public engine::Behaviour {
    ENGINE_BEHAVIOUR(SaleObject, engine::Behaviour)
public:
    bool haveText = false;
    std::string customText;
    engine::Ref<engine::Text> UI_text;

    void Awake() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Image* BadgeImage() const;
};
