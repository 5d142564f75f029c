/*
 * Hands out one login prize per calendar day, first from a list of day tiles and, once the list is
 * used up, from a gift box. TodayReward derives the day's index from the saved index and
 * timestamp, and comparing it with ListSize picks the mode in Awake, OnEnable and UpdateUI. In
 * list mode OnClickReward grants and records in one step; in box mode it only taps the box, and
 * the record follows when the box calls OnGetRewardDone. Index, claimed flag and timestamp have to
 * be written together, since the next TodayReward depends on them.
 */
#include "frontend/daily_gift_panel.h"

#include "core/context.h"
#include "core/dialog_boxes.h"
#include "core/game_utils.h"
#include "core/horvane.h"
#include "core/messages.h"
#include "core/music_manager.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "frontend/box_panel2.h"
#include "services/store.h"

namespace {

using LoginType = DailyLogin::DailyLoginType;

void SetShown(engine::Component* component, bool shown) {
    if (component != nullptr) component->gameObject()->SetActive(shown);
}

void SetShown(engine::GameObject* object, bool shown) {
    if (object != nullptr) object->SetActive(shown);
}

void SetLabel(engine::Text* text, std::string value) {
    if (text != nullptr) text->SetText(std::move(value));
}

void Tint(engine::Graphic* graphic, engine::Color color) {
    if (graphic != nullptr) graphic->SetColor(color);
}

void Tell(const std::string& message) { Context::Confirm()->AddMessageYes("Info", message, nullptr, {}, "Yes"); }

// The event ship at `position` of the catalogue; null (logged) when the catalogue has none.
InfinityItemData* EventShip(ShopData* ships, int position) {
    if (ships != nullptr && position < static_cast<int>(ships->itemDatas.size())) return &ships->itemDatas[position];
    engine::Debug::LogError("DailyGiftPanel: the ship catalogue has no position " + std::to_string(position));
    return nullptr;
}

}  // namespace

// ---- DailyItem

void DailyItem::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("itemNumText", itemNumText);
    v("questText", questText);
    v("dayCountText", dayCountText);
    v("itemImage", itemImage);
    v("tickImage", tickImage);
    v("highlightImage", highlightImage);
    v("quest_image", quest_image);
    v("Panel_normalThing", Panel_normalThing);
    v("Panel_QuestThing", Panel_QuestThing);
    v("color_dis", color_dis);
}

engine::Button* DailyItem::MyButton() {
    if (!_button) _button = GetComponent<engine::Button>();
    return _button.get();
}

// The tile keeps a pointer to the record, so the prize list must not be resized or freed while the
// tile uses it. General labels are filled first, then the switch sets picture and layout by type.
void DailyItem::Init(const DailyLogin& record, int dayCount, bool, const engine::SpritePtr& coinSprite,
                     ShopData* ships) {
    _dailyLogin = &record;
    const auto eventLayout = [this](bool event) {
        SetShown(Panel_QuestThing.get(), event);
        SetShown(Panel_normalThing.get(), !event);
    };
    // Turns an event tile into a coin tile when the ship is already owned, with the highlight on
    // whatever the record says.
    const auto showCoins = [&](const std::string& amount) {
        if (itemImage) itemImage->SetSprite(coinSprite);
        eventLayout(false);
        SetLabel(itemNumText.get(), amount);
        SetShown(itemNumText.get(), true);
        SetShown(highlightImage.get(), true);
    };

    if (record.dailyLoginType == LoginType::Event) {
        SetLabel(questText.get(), record.eventDesc);
        if (quest_image) quest_image->SetSprite(record.itemSprite.get());
    } else {
        SetLabel(itemNumText.get(), "x " + std::to_string(record.itemNum));
        SetShown(itemNumText.get(), record.itemNum > 0);
    }
    SetShown(highlightImage.get(), record.highLight);
    if (highlightImage && record.effectSprite.get()) highlightImage->SetSprite(record.effectSprite.get());

    switch (record.dailyLoginType) {
        case LoginType::Event: {
            if (itemImage) itemImage->SetSprite(record.itemSprite.get());
            eventLayout(true);
            if (ships == nullptr) break;
            // A position beyond the catalogue counts as not owned, so the tile keeps showing the
            // ship.
            const auto owned = [ships](int position) {
                return position < static_cast<int>(ships->itemDatas.size()) && ships->itemDatas[position].checkBuy();
            };
            // GrantEntry maps the same event ids to the same ships and coin amounts; change both
            // together, or the tile will promise something other than what is paid.
            if (record.eventID == 2 && owned(DailyGiftPanel::kLeviathanPosition)) {
                showCoins("x" + std::to_string(DailyGiftPanel::kLeviathanCoins));
            } else if (record.eventID == 1 && owned(DailyGiftPanel::kTempestPosition)) {
                showCoins("x " + std::to_string(ships->itemDatas[DailyGiftPanel::kTempestPosition].valueCoin));
            }
            break;
        }
        case LoginType::Coin:
            if (itemImage) itemImage->SetSprite(coinSprite);
            eventLayout(false);
            break;
        case LoginType::Item:
            if (itemImage) itemImage->SetSprite(record.additionItem ? record.additionItem->sprite.get() : nullptr);
            eventLayout(false);
            break;
        default:
            if (itemImage) itemImage->SetSprite(record.itemSprite.get());
            break;
    }
    SetLabel(dayCountText.get(), engine::Format("Day {0}", dayCount));
}

void DailyItem::ShowTick(bool shown) { SetShown(tickImage.get(), shown); }

void DailyItem::UIRewared() {
    ShowTick(true);
    setColor(color_dis);
    gameObject()->SetName("UIRewared");
}

void DailyItem::UIRewaredToday() {
    ShowTick(true);
    setColor(color_dis);
    gameObject()->SetName("UIRewarToday");
}

void DailyItem::UIWaittingReward() {
    ShowTick(false);
    gameObject()->SetName("UIwaitReward");
}

void DailyItem::UICantReward() {
    ShowTick(false);
    gameObject()->SetName("UIcantReward");
}

void DailyItem::PlayRewardEffect() {
    if (!tickImage) return;
    ShowTick(true);
    engine::Transform* tick = tickImage->transform();
    // The original scale is read before doubling and is the tween's target, so a tick at scale 1
    // jumps to 2 and settles back to 1 within a second. The UpdateUI call that follows a claim
    // shows the tick again but leaves its scale alone.
    const engine::Vector3 scale = tick->localScale();
    tick->SetLocalScale({scale.x * 2.0f, scale.y * 2.0f, scale.z * 2.0f});
    engine::tween::Scale(tick, scale, 1.0f).SetEase(engine::tween::Ease::InOutBack);
}

// The tick is left out, so it keeps its own colour on a dimmed tile.
void DailyItem::setColor(engine::Color color) {
    Tint(GetComponent<engine::Image>(), color);
    Tint(highlightImage.get(), color);
    Tint(itemImage.get(), color);
    Tint(quest_image.get(), color);
    Tint(questText.get(), color);
    Tint(itemNumText.get(), color);
    Tint(dayCountText.get(), color);
}

// ---- DailyGiftPanel

void DailyGiftPanel::VisitFields(engine::FieldVisitor& v) {
    BaseSubPanel::VisitFields(v);
    v("database", database);
    v("boxGilf", boxGilf);
    v("dailyItemPrefab", dailyItemPrefab);
    v("itemContainer", itemContainer);
    v("scrollRect", scrollRect);
    v("buttonGet", buttonGet);
    v("textGet", textGet);
    v("color_dis", color_dis);
    v("color_ac", color_ac);
    v("closeButton", closeButton);
    v("rewardSound", rewardSound);
    v("_spriteCoin", _spriteCoin);
    v("shopDB_ships", shopDB_ships);
    v("cooldownUpdate", cooldownUpdate);
}

// The first call builds the panel from the template and later calls show the same one again. The
// result is null when the template cannot be loaded, so callers have to check it.
DailyGiftPanel* DailyGiftPanel::Setup() {
    if (!instance) {
        auto* prefab = engine::Resources::Load<engine::GameObject>(kTemplatePath);
        if (prefab == nullptr || prefab->GetComponent<DailyGiftPanel>() == nullptr) {
            engine::Debug::LogError("DailyGiftPanel: the template \"" + std::string(kTemplatePath) +
                                    "\" cannot be loaded");
            return nullptr;
        }
        instance = engine::Instantiate(prefab)->GetComponent<DailyGiftPanel>();
    }
    instance->gameObject()->SetActive(true);
    return instance.get();
}

// A missing database counts as an empty list, which leads to box mode.
int DailyGiftPanel::ListSize() const { return database ? static_cast<int>(database->prizeList.size()) : 0; }

bool DailyGiftPanel::IsNewDay() {
    const engine::DateTime now = Horvane::Instance()->Now();
    const engine::DateTime last = LWDataManager::ReadTimestamp(now.AddDays(-1));
    // Whole dates are compared, not elapsed hours: a claim at 23:59 makes 00:01 a new day, while a
    // clock set back gives a negative difference and no new day.
    return (now.Date() - last.Date()).Days() > 0;
}

// A new day moves the index on by one however long the gap: after claiming index 2, the result
// stays 2 for the rest of that day and is 3 on the next visit, be it one day or ten days later.
int DailyGiftPanel::TodayReward() { return LWDataManager::GetLastDayRewardIndex() + (IsNewDay() ? 1 : 0); }

bool DailyGiftPanel::IsNewReward() { return !LWDataManager::IsGetRewarded(TodayReward()); }

int DailyGiftPanel::LastDayRewardIndex() { return LWDataManager::GetLastDayRewardIndex(); }

bool DailyGiftPanel::IsGetRewarded(int dayIndex) { return LWDataManager::IsGetRewarded(dayIndex); }

void DailyGiftPanel::ResetDay() {
    engine::Prefs::SaveBatch reset;
    for (int i = 0; i < ListSize(); ++i) LWDataManager::SetGetRewarded(i, false);
    // Index -1 with a timestamp of yesterday makes TodayReward return -1 + 1 = 0, the first day.
    LWDataManager::SetLastDayRewardIndex(-1);
    LWDataManager::WriteTimestamp(Horvane::Instance()->Now().AddDays(-1));
}

void DailyGiftPanel::SetGetEnabled(bool enabled) {
    if (buttonGet) buttonGet->SetInteractable(enabled);
    Tint(textGet.get(), enabled ? color_ac : color_dis);
}

// Needs a box. Init also clears the box's taken and countdown flags, so a caller that wants the
// countdown sets it afterwards.
void DailyGiftPanel::BindBox() {
    boxGilf->Init([this] { OnGetRewardDone(); }, [this] { OnReadyOpenAction(); });
}

void DailyGiftPanel::Awake() {
    if (TodayReward() >= ListSize()) {
        SetShown(itemContainer.get(), false);
        if (boxGilf) {
            boxGilf->gameObject()->SetActive(true);
            BindBox();
        }
        return;
    }
    SetShown(boxGilf.get(), false);
    SetShown(itemContainer.get(), true);
    // Ownership has to be loaded before the tiles are built, because DailyItem::Init asks the
    // catalogue which ships are bought.
    if (shopDB_ships) shopDB_ships->LoadShopData();
    if (!dailyItemPrefab || !itemContainer) return;
    const std::vector<DailyLogin>& list = database->prizeList;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        DailyItem* tile = engine::Instantiate(dailyItemPrefab.get(), itemContainer.get());
        tile->gameObject()->SetActive(true);
        tile->Init(list[i], i + 1, i + 1 == static_cast<int>(list.size()), _spriteCoin.get(), shopDB_ships.get());
        _dailyItems.emplace_back(tile);
    }
}

void DailyGiftPanel::OnEnable() {
    if (shopDB_ships) shopDB_ships->LoadShopData();
    const int today = TodayReward();
    engine::Debug::Log("time " + engine::DateTime::Now().ToString() + " dayreward = " + std::to_string(today));
    if (today < ListSize()) {
        UpdateUI();
        StartRoutine(JumpView());
        return;
    }
    SetShown(itemContainer.get(), false);
    if (!boxGilf) return;
    // Read before the box is switched on, since afterwards it would be true in either case.
    const bool wasShown = boxGilf->gameObject()->activeSelf();
    boxGilf->gameObject()->SetActive(true);
    // Bound at creation in box mode; a panel made while days remained binds them now.
    if (!wasShown) BindBox();
    if (!IsGetRewarded(today)) {
        engine::Debug::Log("<color=red>chua get</color> " + std::to_string(today));
        boxGilf->showTimeCount = false;
        // The caption is set after the box is activated, because its OnEnable blanks the text.
        boxGilf->SetText("READY TO OPEN");
    } else {
        engine::Debug::Log("da get " + std::to_string(today));
        boxGilf->showTimeCount = true;
        SetGetEnabled(false);
        SetShown(closeButton.get(), true);
    }
}

void DailyGiftPanel::Update() {
    cooldownUpdate -= engine::Time::deltaTime();
    if (cooldownUpdate > 0.0f) return;
    // The day stays new until a claim writes the timestamp, so an unclaimed prize refreshes the
    // tiles about once a second.
    if (IsNewDay()) UpdateUI();
    cooldownUpdate = 1.0f;
}

// Returns true when the press was used, for a claim or for a tap on the box, and false when there
// was nothing to take. OnPressEscape relies on this answer.
bool DailyGiftPanel::OnClickReward() {
    const int today = TodayReward();
    todayIndex = today;
    // A claimed day pays once, also when a clock set back lets the box's countdown end again.
    if (IsGetRewarded(today)) return false;
    // Nothing is recorded here: the box still has to shake and reveal, and OnGetRewardDone then
    // saves the claim under the todayIndex stored above.
    if (boxGilf && boxGilf->gameObject()->activeInHierarchy()) {
        if (boxGilf->IsGet()) return false;
        boxGilf->OnClickOpenButton();
        SetGetEnabled(false);
        return true;
    }
    if (today >= ListSize()) return false;
    Analytics::LogDailyLogin(today + 1);
    const DailyLogin& entry = database->prizeList[today];
    {
        // The prize and its record reach the disk together.
        engine::Prefs::SaveBatch claim;
        GrantEntry(entry);
        // With the index at today and the timestamp at now, TodayReward still returns today, so
        // UpdateUI below finds it claimed. Without the new timestamp the day would still look new
        // and the index would run one ahead.
        LWDataManager::SetLastDayRewardIndex(today);
        LWDataManager::SetGetRewarded(today, true);
        LWDataManager::WriteTimestamp(Horvane::Instance()->Now());
    }
    if (today < static_cast<int>(_dailyItems.size()) && _dailyItems[today]) _dailyItems[today]->PlayRewardEffect();
    UpdateUI();
    if (MusicManager* music = MusicManager::Instance())
        music->PlayOneShot(rewardSound.ptr(), MusicManager::SourceAudio::Effect);
    HomeMessages::GoldMessage gold;
    GameUtils::RaiseMessage(gold);
    GameUtils::RaiseMessage(GameEvent::OnIAPSucsses::Instance());
    return true;
}

void DailyGiftPanel::GrantEntry(const DailyLogin& entry) {
    switch (entry.dailyLoginType) {
        case LoginType::Event: {
            engine::Debug::Log("get daylogin gilf event " + std::to_string(entry.eventID));
            if (entry.eventID != 1 && entry.eventID != 2) return;
            const bool leviathan = entry.eventID == 2;
            InfinityItemData* ship = EventShip(shopDB_ships.get(), leviathan ? kLeviathanPosition : kTempestPosition);
            if (ship == nullptr) return;
            // A ship not yet owned is unlocked; one already owned is paid out in coins instead, so
            // the day still gives something.
            if (!ship->checkBuy()) {
                ship->SaveData(true);
                Tell("You have received ship " + ship->itemDesc);
                return;
            }
            const int coins = leviathan ? kLeviathanCoins : ship->valueCoin;
            BrackleDataManager::SetCoin(BrackleDataManager::Coin() + coins);
            Tell(engine::Format("You have received {0} coins", coins));
            return;
        }
        case LoginType::Coin:
            BrackleDataManager::SetCoin(BrackleDataManager::Coin() + entry.itemNum);
            Tell(engine::Format("You have received {0} coins", entry.itemNum));
            return;
        case LoginType::Item:
            if (!entry.additionItem) return;
            entry.additionItem->SetAmount(entry.additionItem->Amount() + entry.itemNum);
            Tell(engine::Format("You have received {0} {1}", entry.itemNum, entry.additionItem->decription));
            return;
    }
}

// Runs inside the box's own open save batch, after the reveal wait, so the prize granted in
// ShowGift and this record are saved together.
void DailyGiftPanel::OnGetRewardDone() {
    {
        engine::Prefs::SaveBatch record;
        LWDataManager::SetLastDayRewardIndex(todayIndex);
        LWDataManager::SetGetRewarded(todayIndex, true);
        LWDataManager::WriteTimestamp(Horvane::Instance()->Now());
    }
    SetGetEnabled(false);
    SetShown(closeButton.get(), true);
}

void DailyGiftPanel::OnReadyOpenAction() {
    SetShown(buttonGet.get(), true);
    SetGetEnabled(true);
    SetShown(closeButton.get(), false);
}

// Today's tile alone decides the buttons. With today at 2 in a list of seven, tiles 0 and 1 show
// as claimed, 3 to 6 as locked, and tile 2 either offers the get button or, once claimed, the
// close button.
void DailyGiftPanel::UpdateUI() {
    const int today = TodayReward();
    if (today >= ListSize()) {
        SetShown(itemContainer.get(), false);
        return;
    }
    const bool claimed = IsGetRewarded(today);
    for (int i = 0; i < static_cast<int>(_dailyItems.size()); ++i) {
        DailyItem* tile = _dailyItems[i].get();
        if (tile == nullptr) continue;
        if (i < today) {
            tile->UIRewared();
        } else if (i > today) {
            tile->UICantReward();
        } else if (claimed) {
            SetGetEnabled(false);
            SetShown(closeButton.get(), true);
            tile->UIRewaredToday();
        } else {
            tile->UIWaittingReward();
            SetShown(buttonGet.get(), true);
            SetGetEnabled(true);
            SetShown(closeButton.get(), false);
        }
    }
    // When no tile was built for today, the loop has not touched the get button, so it is disabled
    // here.
    if (today >= static_cast<int>(_dailyItems.size())) SetGetEnabled(false);
}

engine::Routine DailyGiftPanel::JumpView() {
    // One frame passes first, so the tiles switched on in this frame can be laid out before the
    // scroll position is set.
    co_await engine::NextFrame{};
    const int n = static_cast<int>(_dailyItems.size());
    if (n == 0 || !scrollRect) co_return;
    int a = TodayReward();
    // Position 1 is the top and 0 the bottom. With seven tiles, days 0 and 1 stay at the top, day
    // 3 gives 1 - 3/7, about 0.57, and days 5 and 6 snap to the bottom. A list of one or two tiles
    // goes to 0.
    if (a < 2) a = 0;
    if (a > n - 3) a = n;
    scrollRect->SetVerticalNormalizedPosition(static_cast<float>(1.0 - static_cast<double>(a) / n));
}

// The back key claims before it closes: the first press takes the prize and returns false, which
// keeps the panel open, and a press after the claim returns true.
bool DailyGiftPanel::OnPressEscape() {
    if (IsGetRewarded(TodayReward())) return true;
    return !OnClickReward();
}

void DailyGiftPanel::OnClickHomeButton() {
    // Shares the back key's rule, so pressing home with a prize waiting claims it and stays; the
    // next press after the claim leaves.
    if (!OnPressEscape()) return;
    HomeMessages::HomeMessage message;
    GameUtils::RaiseMessage(message);
}
