#pragma once
// The HUD's three counter buttons: the stored coins, hearts and medals. A click opens the
// store panel on the matching tab (by raising HomeMessages::InappMessage); with `canClickIAP`
// off the counter only displays. The coin and heart counters count up to a new value in real
// time, so they move while a panel holds the time scale at 0. Their message handlers stay
// until the next scene resets the router.
#include "data/ship_catalogue.h"
#include "core/messages.h"
#include "engine/object/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

// Shared by the three: the click or, without it, no badge and no button.
class CounterButtonBase : public engine::Behaviour {
    ENGINE_BEHAVIOUR(CounterButtonBase, engine::Behaviour)
public:
    engine::Ref<engine::Image> image_plus;
    bool canClickIAP = true;

    void Awake() override;
    virtual void OnClick() = 0;

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    // Counts `_valueCache` to `value` over 1 s (out-expo, real time) into `text` while the
    // object is active in the hierarchy; otherwise writes it at once.
    void CountTo(const engine::Ref<engine::Text>& text, int value);

    int _valueCache = 0;
    engine::tween::Tween countUp_;
};

class CoinButtonGUI : public CounterButtonBase {
    ENGINE_BEHAVIOUR(CoinButtonGUI, CounterButtonBase)
public:
    engine::Ref<engine::Text> coinText;

    void Start() override;
    void OnEnable() override { UpdateGold(); }
    void UpdateGold();
    void OnClick() override;

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<CoinButtonGUI>& m) { m("OnClick", &CoinButtonGUI::OnClick); }

private:
    void OnPurchase(GameEvent::OnIAPSucsses*) { UpdateGold(); }
    void OnGold(HomeMessages::GoldMessage*) { UpdateGold(); }
};

class HearthButtonGUI : public CounterButtonBase {
    ENGINE_BEHAVIOUR(HearthButtonGUI, CounterButtonBase)
public:
    engine::Ref<engine::Text> hearthText;
    engine::AssetRef<SelectItemType> hearthItem;

    void Start() override;
    void OnEnable() override { UpdateHeart(); }
    void UpdateHeart();
    void OnClick() override;

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<HearthButtonGUI>& m) { m("OnClick", &HearthButtonGUI::OnClick); }

private:
    void OnPurchase(GameEvent::OnIAPSucsses*) { UpdateHeart(); }
};

// Hidden when created: it waits until something shows it.
class MedalButtonGUI : public CounterButtonBase {
    ENGINE_BEHAVIOUR(MedalButtonGUI, CounterButtonBase)
public:
    engine::Ref<engine::Text> amountText;

    void Awake() override;
    void Start() override;
    void OnEnable() override { ShowMedals(); }
    void OnClick() override;

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<MedalButtonGUI>& m) { m("OnClick", &MedalButtonGUI::OnClick); }

private:
    void ShowMedals();
    void OnPurchase(GameEvent::OnIAPSucsses*) { ShowMedals(); }
};
