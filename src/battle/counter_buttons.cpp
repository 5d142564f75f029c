/*
 * Drives the HUD counters. Each counter refreshes when it is enabled and again when a purchase
 * message arrives; coins also follow GoldMessage. The coin and heart refreshes go through CountTo,
 * which animates from the number last shown, while medals are written directly. Clicks travel the
 * other way: OnClick raises a message naming the store tab.
 */
#include "battle/counter_buttons.h"

#include <string>

#include "core/game_utils.h"
#include "data/progress_store.h"

namespace {

void OpenStore(HomeMessages::InappMessage::InappTab tab) {
    HomeMessages::InappMessage message;
    message.tab = tab;
    GameUtils::RaiseMessage(message);
}

}  // namespace

void CounterButtonBase::Awake() {
    engine::Button* button = GetComponent<engine::Button>();
    if (canClickIAP) {
        if (button) {
            // The handle is tested at the click, so a click that arrives after this object is
            // destroyed does nothing.
            button->onClick.AddListener([self = engine::Ref<CounterButtonBase>(this)] {
                if (self) self->OnClick();
            });
        }
        return;
    }
    if (image_plus) image_plus->gameObject()->SetActive(false);
    // Only the button component goes; the object and its text stay and keep counting.
    if (button) engine::Destroy(button);
}

void CounterButtonBase::CountTo(const engine::Ref<engine::Text>& text, int value) {
    // The running count must end first, or two tweens would write `_valueCache` and the text in
    // turn.
    countUp_.Kill();
    if (!gameObject()->activeInHierarchy()) {
        // The cache is moved too, so a later count starts from the number on display.
        _valueCache = value;
        if (text) text->SetText(std::to_string(value));
        return;
    }
    const engine::Ref<CounterButtonBase> self(this);
    // Each step is written back to the cache, so an interrupted count goes on from where it stood:
    // from 100 to 200, stopped at 150 by a new value of 300, the next count runs from 150 to 300.
    countUp_ = engine::tween::To([self] { return self ? self->_valueCache : 0; },
                                 [self, text](int v) {
                                     if (!self) return;
                                     self->_valueCache = v;
                                     if (text) text->SetText(std::to_string(v));
                                 },
                                 value, 1.0f)
                   .SetEase(engine::tween::Ease::OutExpo)
                   .SetUpdate(true);
    engine::tween::LinkTo(countUp_, this);
}

void CounterButtonBase::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("image_plus", image_plus);
    v("canClickIAP", canClickIAP);
}

// ---- coins

void CoinButtonGUI::Start() {
    GameUtils::AddHandler<GameEvent::OnIAPSucsses>(this, &CoinButtonGUI::OnPurchase);
    GameUtils::AddHandler<HomeMessages::GoldMessage>(this, &CoinButtonGUI::OnGold);
}

void CoinButtonGUI::UpdateGold() { CountTo(coinText, BrackleDataManager::Coin()); }

void CoinButtonGUI::OnClick() { OpenStore(HomeMessages::InappMessage::InappTab::COIN); }

void CoinButtonGUI::VisitFields(engine::FieldVisitor& v) {
    CounterButtonBase::VisitFields(v);
    v("coinText", coinText);
}

// ---- hearts

void HearthButtonGUI::Start() { GameUtils::AddHandler<GameEvent::OnIAPSucsses>(this, &HearthButtonGUI::OnPurchase); }

// Without an item asset the counter shows 0.
void HearthButtonGUI::UpdateHeart() { CountTo(hearthText, hearthItem ? hearthItem->Amount() : 0); }

void HearthButtonGUI::OnClick() { OpenStore(HomeMessages::InappMessage::InappTab::ITEM); }

void HearthButtonGUI::VisitFields(engine::FieldVisitor& v) {
    CounterButtonBase::VisitFields(v);
    v("hearthText", hearthText);
    v("hearthItem", hearthItem);
}

// ---- medals

void MedalButtonGUI::Awake() {
    // Switching the object off does not leave this function, so the click set-up below still runs
    // while it is hidden.
    gameObject()->SetActive(false);
    CounterButtonBase::Awake();
}

void MedalButtonGUI::Start() { GameUtils::AddHandler<GameEvent::OnIAPSucsses>(this, &MedalButtonGUI::OnPurchase); }

void MedalButtonGUI::ShowMedals() {
    if (amountText) amountText->SetText(std::to_string(BrackleDataManager::Medal()));
}

void MedalButtonGUI::OnClick() { OpenStore(HomeMessages::InappMessage::InappTab::ITEM); }

void MedalButtonGUI::VisitFields(engine::FieldVisitor& v) {
    CounterButtonBase::VisitFields(v);
    v("amountText", amountText);
}
