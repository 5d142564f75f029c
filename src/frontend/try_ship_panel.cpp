/*
 * Two ends of one trial, linked by ID_ShipInTry. On the map, InitData draws a ship and Show opens
 * the offer; a click on try plays the video, and HandleVideoReward records the ID and starts the
 * level. After the battle, TryShipBuy::InitData receives the ship and OnBuyItemClickEvent sells it
 * by its buy type. InitData has to run before the other steps in both classes.
 */
#include "frontend/try_ship_panel.h"

#include "battle/game_scene.h"
#include "core/context.h"
#include "core/dialog_boxes.h"
#include "core/game_utils.h"
#include "data/progress_store.h"
#include "engine/base/base.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "frontend/infinity_scroll.h"
#include "frontend/not_enough_coins.h"
#include "frontend/select_item_box.h"
#include "services/service_factory.h"
#include "store/inapp_controller.h"

// ---- TryShipPanel

void TryShipPanel::VisitFields(engine::FieldVisitor& v) {
    BaseSubPanel::VisitFields(v);
    v("UI_shipViewer", UI_shipViewer);
    v("shipDB", shipDB);
}

// Shared by the empty offer, a finished video and cancel. The boosters are confirmed before the
// scene load begins; without a box that step is skipped.
void TryShipPanel::StartLevel() {
    if (SelectItemBox* box = SelectItemBox::Setup()) box->ConfirmBuy();
    Context::LoadLevelAsyn(GameUtils::SceneName::PLAY_SCENE, true, true);
}

void TryShipPanel::InitData() {
    // Cleared on each new draw, so that just a video finished after it can send a trial ship into
    // the level.
    ID_ShipInTry = -1;
    items2Show.clear();
    if (ShopData* ships = shipDB.get()) {
        ships->LoadShopData();
        // Unbought COIN, MONEY and ONPACK ships become candidates. The list holds pointers into
        // itemDatas, so that vector must not be resized while the panel uses them.
        for (InfinityItemData& ship : ships->itemDatas)
            if (!ship.checkBuy() && ship.buyType != InfinityItemData::BuyType::LEVEL) items2Show.push_back(&ship);
    }
    if (!items2Show.empty()) {
        // The upper bound has to be exclusive: with 3 candidates the index is 0, 1 or 2.
        item2Show = items2Show[engine::Random::Range(0, static_cast<int>(items2Show.size()))];
        if (UI_shipViewer) UI_shipViewer->FillData(item2Show, true);
    }
    gameObject()->SetActive(false);
}

void TryShipPanel::Show() {
    if (items2Show.empty()) {
        StartLevel();
        return;
    }
    gameObject()->SetActive(true);
}

void TryShipPanel::OnClickTry() {
    auto* video = Vantorel::ServiceFactory::Instance().Resolve<IRewardedVideo>(true);
    if (video != nullptr && video->IsReady()) {
        Context::showPause = false;
        // The result can arrive after the panel is destroyed, so the callback holds a Ref and
        // tests it; without a panel the result is dropped.
        video->Show(nullptr, [self = engine::Ref<TryShipPanel>(this)](AdShowResult result) {
            if (self) self->HandleVideoReward(result);
        });
        return;
    }
    // Without a video the offer closes and the level is not started, so the player stays on the
    // map.
    Context::Confirm()->AddMessageYes("No Video", "No video available at the moment!", nullptr, {}, "Yes");
    gameObject()->SetActive(false);
}

// Finished is the one result that starts the level, and the ID is written before the load. After
// Skipped or Failed the panel stays open with the ID still -1, so the player can try again or
// cancel.
void TryShipPanel::HandleVideoReward(AdShowResult result) {
    switch (result) {
        case AdShowResult::Finished:
            engine::Debug::Log("<color=yellow>The ad was successfully shown.</color>");
            if (item2Show != nullptr) {
                ID_ShipInTry = item2Show->ID;
                Analytics::LogVideoTryShip(std::to_string(item2Show->ID));
            }
            StartLevel();
            break;
        case AdShowResult::Skipped: engine::Debug::Log("The ad was skipped before reaching the end."); break;
        case AdShowResult::Failed:
            engine::Debug::LogError("The ad failed to be shown.");
            Context::Confirm()->AddMessageYes("Error", "The ad failed to be shown!", nullptr, {}, "Yes");
            break;
    }
}

// Plays the level without the trial ship, whereas Escape in Update closes the offer and loads
// nothing.
void TryShipPanel::OnClickCancel() { StartLevel(); }

void TryShipPanel::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) gameObject()->SetActive(false);
}

// ---- TryShipBuy

void TryShipBuy::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("UI_shipViewer", UI_shipViewer);
    v("UI_Button_Buy", UI_Button_Buy);
    v("UI_Button_cancelBuy", UI_Button_cancelBuy);
    v("UI_Text_UserCoins_TextTween", UI_Text_UserCoins_TextTween);
    v("inappController", inappController);
}

void TryShipBuy::Start() {
    if (UI_Button_Buy) UI_Button_Buy->onClick.AddListener([this] { OnBuyItemClickEvent(); });
    if (UI_Button_cancelBuy) UI_Button_cancelBuy->onClick.AddListener([this] { OnCanelBuyClickEvent(); });
    GameUtils::AddHandler<GameEvent::OnIAPShipSucsses>(this, &TryShipBuy::OnIAPShipDoneHandler);
}

// Pairs with AddHandler in Start; without it the message bus would keep a handler to a destroyed
// object.
void TryShipBuy::OnDestroy() { GameUtils::RemoveHandler<GameEvent::OnIAPShipSucsses>(this, &TryShipBuy::OnIAPShipDoneHandler); }

void TryShipBuy::InitData(InfinityItemData& data) {
    // Keeps the address of the caller's item, which must outlive this offer.
    _data = &data;
    if (UI_shipViewer) UI_shipViewer->FillData(_data, false);
    // The viewer is filled at once and again when the store reports success, after the ship data
    // has been reloaded.
    if (InappController* store = inappController.get())
        store->onInitSuccess = [self = engine::Ref<TryShipBuy>(this)] {
            if (!self) return;
            engine::Debug::Log("<color=yellow> adu</color>");
            if (self->inappController)
                if (ShopData* ships = self->inappController->shipDB.get()) ships->LoadShopData();
            if (self->UI_shipViewer) self->UI_shipViewer->FillData(self->_data, true);
        };
}

void TryShipBuy::ShowBuyTryShip(bool active) {
    if (GameScene* scene = GameScene::Instance.get()) scene->ActiveBuyTryShip(active);
}

// Just the COIN case completes the sale here. MONEY hands over to the store and ends in
// OnIAPShipDoneHandler, ONPACK asks for the pack tab by message, and LEVEL does nothing.
void TryShipBuy::OnBuyItemClickEvent() {
    InfinityItemData* ship = _data;
    if (ship == nullptr) return;
    using BuyType = InfinityItemData::BuyType;
    switch (ship->buyType) {
        case BuyType::ONPACK: {
            HomeMessages::InappMessage message;
            message.tab = HomeMessages::InappMessage::InappTab::PACK;
            GameUtils::RaiseMessage(message);
            break;
        }
        case BuyType::MONEY:
            if (InappController* store = inappController.get()) store->BuyShip(ship->IDIAP);
            break;
        case BuyType::COIN: {
            const int balance = BrackleDataManager::Coin();
            if (balance < ship->valueCoin) {
                ShowNotEnoughCoins();
                return;
            }
            if (UI_Text_UserCoins_TextTween) {
                // Runs from the balance read before the debit: 5000 coins and a price of 3000
                // count from 5000 to 2000, the same value that is stored below.
                UI_Text_UserCoins_TextTween->Init(balance, balance - ship->valueCoin, 1.0f);
                UI_Text_UserCoins_TextTween->PlayTween(0.0f);
            }
            {
                // The debit and the owned flag reach the disk together.
                engine::Prefs::SaveBatch buy;
                BrackleDataManager::SetCoin(balance - ship->valueCoin);
                Analytics::LogBuyShip(std::to_string(ship->ID));
                ship->SaveData(true);
            }
            Context::Confirm()->AddMessageYes("Info", "Ship was unlocked", nullptr, {}, "OK");
            ShowBuyTryShip(false);
            break;
        }
        case BuyType::LEVEL: break;
    }
}

// Ends the store purchase on screen: it shows the message and closes the offer, but writes no
// coins or owned flag itself.
void TryShipBuy::OnIAPShipDoneHandler(GameEvent::OnIAPShipSucsses* message) {
    Context::Confirm()->AddMessageYes("Info", "Ship was unlocked", nullptr, {}, "OK");
    ShowBuyTryShip(false);
}

void TryShipBuy::OnCanelBuyClickEvent() { ShowBuyTryShip(false); }
