/*
 * Runs the prize wheel from a click to the grant. The spin buttons lead to Spin, the video one
 * only after a finished ad; Spin draws the slot first and then turns the wheel to it, so the
 * animation shows a result already decided. When the turn ends, ShowGift pays the prize from
 * _currentPointer and, if _isFree is set, records the free spin. UpdateUI runs on every fixed step
 * and chooses between the free and the video button from the stored counters and lastUpgrade.
 * GeneratePrize has to run before the first draw, because pictures, draw and grant share its
 * shuffled coin list.
 */
#include "frontend/wheel_panel.h"

#include <cmath>

#include "core/context.h"
#include "core/dialog_boxes.h"
#include "core/game_utils.h"
#include "core/horvane.h"
#include "core/kivo.h"
#include "core/messages.h"
#include "core/music_manager.h"
#include "data/progress_store.h"
#include "engine/prefs/prefs.h"
#include "engine/time/time.h"
#include "frontend/not_enough_coins.h"
#include "frontend/quest.h"
#include "services/store.h"
#include "store/iron_src_reward.h"

namespace {

// Accepts null, so callers can pass an unset reference's pointer without a test of their own.
void SetShown(engine::Component* component, bool shown) {
    if (component != nullptr) component->gameObject()->SetActive(shown);
}

void RaiseQuest(Quest::QuestEnum kind) { GameUtils::RaiseQuestProgress(static_cast<int>(kind), 1); }

std::string WeightKey(const WheelItemPrize& prize) {
    // The key depends on the item's kind alone: prizes of the same kind share one stored value,
    // and those without an item share "Current_Weight_None".
    return "Current_Weight_" + (prize.additionItem ? engine::EnumToString(prize.additionItem->itemType) : "None");
}

}  // namespace

// ---- WheelItemPrize

int32_t WheelItemPrize::CurrentWeight() const { return engine::Prefs::GetInt(WeightKey(*this), 1); }

void WheelItemPrize::SetCurrentWeight(int32_t value) { engine::Prefs::SetInt(WeightKey(*this), value); }

// ---- WheelPanel

void WheelPanel::VisitFields(engine::FieldVisitor& v) {
    BaseSubPanel::VisitFields(v);
    v("_database", _database);
    v("wheel", wheel);
    v("curves", curves);
    v("rotateTime", rotateTime);
    v("spinButton", spinButton);
    v("watchVideoButton", watchVideoButton);
    v("homeButton", homeButton);
    v("freeSpinButton", freeSpinButton);
    v("inAppButton", inAppButton);
    v("inAppLiveButton", inAppLiveButton);
    v("medalButton", medalButton);
    v("select", select);
    v("itemReward", itemReward);
    v("descriptionText", descriptionText);
    v("costText", costText);
    v("coinVFX", coinVFX);
    v("rewardSound", rewardSound);
    v("wheelSound", wheelSound);
    v("failSound", failSound);
    v("goldPrizeSlotList", goldPrizeSlotList);
    v("itemPrizeSlotList", itemPrizeSlotList);
    v("wheelAnimator", wheelAnimator);
}

void WheelPanel::Awake() { GeneratePrize(); }

void WheelPanel::GeneratePrize() {
    if (!_database) return;
    if (costText) costText->SetText(std::to_string(_database->costPerSpin));
    // A copy is shuffled, so the asset keeps its order. Draw and grant index this same copy;
    // shuffling it again during a turn would pay a coin prize other than the one pictured.
    _goldPrizeList = _database->goldSlotList;
    Kivo::Shuffle(_goldPrizeList);
    // Stops at the shorter list, so a missing image or prize at the end is left out rather than
    // read out of range.
    for (std::size_t i = 0; i < goldPrizeSlotList.size() && i < _goldPrizeList.size(); ++i) {
        if (!goldPrizeSlotList[i]) continue;
        goldPrizeSlotList[i]->SetSprite(_goldPrizeList[i].icon.get());
        goldPrizeSlotList[i]->SetNativeSize();
    }
    // Items are not shuffled: item i always belongs to slot 2 * i.
    for (std::size_t i = 0; i < itemPrizeSlotList.size() && i < _database->itemSlotList.size(); ++i) {
        if (!itemPrizeSlotList[i]) continue;
        itemPrizeSlotList[i]->SetSprite(_database->itemSlotList[i].icon.get());
        itemPrizeSlotList[i]->SetNativeSize();
    }
}

bool WheelPanel::PeriodOver() const {
    // The exact end of the period already counts as over. With 23.5 hours, a free spin recorded at
    // 08:00 makes the next one available from 07:30 on the following day.
    return Horvane::Instance()->Now() >= lastUpgrade.AddHours(BrackleDataManager::REWARD_TIME);
}

void WheelPanel::OnEnable() {
    // The stored time must be loaded first, as PeriodOver works from lastUpgrade.
    lastUpgrade = BrackleDataManager::GetLastRewardGift();
    isComplete = PeriodOver();
    if (isComplete) {
        // Both counters start at 1, not 0: a spin count below 2 means the free spin is unused, and
        // a video count below 6 leaves room for five videos.
        BrackleDataManager::SetSpinCount(1);
        BrackleDataManager::SetWatchVideoSpinCount(1);
    }
    if (MusicManager* music = MusicManager::Instance()) {
        if (music->shotSource) {
            music->shotSource->SetLoop(false);
            music->shotSource->SetMute(false);
        }
    }
}

void WheelPanel::UpdateUI() {
    isComplete = PeriodOver();
    // The second test keeps the free spin available while it is unused. After ShowGift raises the
    // count from 1 to 2 and renews lastUpgrade, both tests fail and the video button takes over.
    const bool free = isComplete || BrackleDataManager::SpinCount() < 2;
    if (free) {
        if (descriptionText) descriptionText->SetText("");
        BrackleDataManager::SetSpinCount(1);
        // Repeated on each step while the free spin is available, so the five videos are counted
        // afresh from the moment it is used.
        BrackleDataManager::SetWatchVideoSpinCount(1);
    } else if (descriptionText) {
        // Reached only while the period still runs, so there is time left to count down. The
        // format has no place for days; a full period of 23.5 hours shows as 23:30:00.
        const engine::TimeSpan left = lastUpgrade.AddHours(BrackleDataManager::REWARD_TIME) - Horvane::Instance()->Now();
        descriptionText->SetText(left.ToString("hh\\:mm\\:ss"));
    }
    SetShown(spinButton.get(), free);
    SetShown(watchVideoButton.get(), !free);
}

void WheelPanel::SetButtonsInteractable(bool on) {
    // Spin turns these off and ShowGift turns them on again, which keeps a second spin from these
    // buttons from replacing _currentPointer before the first prize is paid.
    for (engine::Button* button : {watchVideoButton.get(), spinButton.get(), homeButton.get(), medalButton.get(),
                                   inAppLiveButton.get(), inAppButton.get()})
        if (button != nullptr) button->SetInteractable(on);
}

void WheelPanel::OnClickSpinButton() {
    Spin();
    // Read by ShowGift when the turn ends, so that only this button's spin uses up the period's
    // free one.
    _isFree = true;
}

void WheelPanel::OnClickSpinWatchVideoButton() {
    // The counter runs from 1, so values 1 to 5 pass; the fifth finished video raises it to 6 and
    // the warning below appears instead.
    if (BrackleDataManager::WatchVideoSpinCount() < 6) {
        IronSrcReward* reward = IronSrcReward::Instance();
        if (reward->IsReady()) {
            Context::showPause = false;
            // The spin is not started here: HandleShowResult decides when the ad reports back.
            reward->Show(nullptr, [this](AdShowResult result) { HandleShowResult(result); });
        } else {
            Context::Confirm()->AddMessageYes("No Video", "No video available at the moment!", nullptr, {}, "OK");
        }
        _isFree = false;
        return;
    }
    Context::Confirm()->AddMessageYes("Warning", "Maximum videos today!", nullptr, {}, "OK");
}

void WheelPanel::HandleShowResult(AdShowResult result) {
    switch (result) {
        case AdShowResult::Failed:
            Context::Confirm()->AddMessageYes("Error", "The ad failed to be shown.", nullptr, {}, "Yes");
            return;
        case AdShowResult::Skipped:
            engine::Debug::Log("The ad was skipped before reaching the end.");
            return;
        case AdShowResult::Finished:
            engine::Debug::Log("The ad was successfully shown.");
            // Only a finished ad is counted and rewarded; a failed or skipped one leaves the
            // counter as it was, so the player can try again.
            BrackleDataManager::SetWatchVideoSpinCount(BrackleDataManager::WatchVideoSpinCount() + 1);
            RaiseQuest(Quest::QuestEnum::WatchVideo);
            Spin();
            Analytics::LogVideoSpin();
            return;
    }
}

void WheelPanel::OnClickSpinPayButton() {
    const int cost = _database ? _database->costPerSpin : 0;
    if (BrackleDataManager::Coin() > cost) {
        // The price is taken before the draw, while the prize is added only when the wheel stops.
        BrackleDataManager::SetCoin(BrackleDataManager::Coin() - cost);
        HomeMessages::GoldMessage gold;
        // Raised after the coins are written, so a receiver that reads the balance finds the
        // reduced one.
        GameUtils::RaiseMessage(gold);
        Spin();
        _isFree = false;
        return;
    }
    ShowNotEnoughCoins();
}

void WheelPanel::OnClickFreeSpinButton() {
    Spin();
    // This spin leaves the period's free spin untouched: lastUpgrade and the spin count do not
    // change. The button hides itself afterwards.
    _isFree = false;
    SetShown(freeSpinButton.get(), false);
}

// Has to add up the same two lists that GetPrizeIndex walks; otherwise part of the range would
// match no slot or some slots could not be reached.
float WheelPanel::TotalWeight() const {
    float total = 0.0f;
    if (_database)
        for (const WheelItemPrize& item : _database->itemSlotList) total += item.maxWeight;
    for (const WheelGoldPrize& gold : _goldPrizeList) total += gold.weight;
    return total;
}

int WheelPanel::GetPrizeIndex(float r) const {
    float s = 0.0f;
    if (_database) {
        const auto& items = _database->itemSlotList;
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            // Each slot owns a stretch as long as its weight. With item weights 10 and 20 and a
            // first coin weight of 5, a draw of 12 passes the first item (12 < 10 fails) and
            // matches the second (12 < 30), giving slot 2; a draw of 32 falls in the coins' 30 to
            // 35 and gives slot 1. A weight of 0 matches nothing.
            if (r < s + items[i].maxWeight) return 2 * i;
            s += items[i].maxWeight;
        }
    }
    // The sum carries on from the items, so the coins' stretches follow directly after theirs.
    for (int k = 0; k < static_cast<int>(_goldPrizeList.size()); ++k) {
        if (r < s + _goldPrizeList[k].weight) return 2 * k + 1;
        s += _goldPrizeList[k].weight;
    }
    return 0;
}

int WheelPanel::GetPrizeIndex() { return GetPrizeIndex(engine::Random::Range(0.0f, TotalWeight())); }

void WheelPanel::Spin() {
    SetButtonsInteractable(false);
    SetShown(select.get(), false);
    // Ends the highlight's fade from the previous win. It loops without end, so it would otherwise
    // go on running beside the next one.
    if (select) engine::tween::Kill(select.get());
    const int p = GetPrizeIndex();
    // Counts the start as a tick, so the first sound comes a little over a quarter of a second
    // into the turn.
    _timeToPlay = engine::Time::time();
    if (wheel) {
        // The turn starts from the angle read back in [0, 360), so it is always two to four
        // whole turns the same way, whatever the previous spins left.
        float start = std::fmod(wheel->localEulerAngles().z, 360.0f);
        // std::fmod keeps the sign of its argument: -90 stays -90 and becomes 270 here.
        if (start < 0.0f) start += 360.0f;
        wheel->SetLocalEulerAngles({0.0f, 0.0f, start});
        // Slot 3 gives 36 * 3 - 1080 = -972 degrees, which comes to rest at 108, its place on the
        // wheel. The mode allows a turn beyond 360 degrees, without which the whole turns would be
        // lost.
        _rotateTween = engine::tween::RotateLocal(wheel.get(), {0.0f, 0.0f, CalculateAngle(p)}, rotateTime,
                                                  engine::tween::RotateMode::FastBeyond360)
                           .OnUpdate([this] { PlayWheelSound(); })
                           .OnComplete([this] { ShowGift(); });
        // A random curve varies how the wheel speeds up and slows down. The empty test avoids
        // picking an index from an empty list.
        if (!curves.empty()) _rotateTween.SetEase(curves[engine::Random::Range(0, static_cast<int>(curves.size()))]);
    }
    if (wheelAnimator) wheelAnimator->SetBool("IsSpin", true);
    // Carries the drawn slot over to ShowGift, which runs when the turn completes.
    _currentPointer = p;
    RaiseQuest(Quest::QuestEnum::SpinTime);
}

void WheelPanel::PlayWheelSound() {
    const float now = engine::Time::time();
    // Called on every update of the turn, so this limits the sound: after a tick at 10.00 s, 10.25
    // is still silent and 10.26 plays.
    if (now <= _timeToPlay + 0.25f) return;
    if (MusicManager* music = MusicManager::Instance()) music->PlaySingleOnShotSource(wheelSound.ptr());
    _timeToPlay = now;
}

void WheelPanel::ShowGift() {
    SetButtonsInteractable(true);
    if (MusicManager* music = MusicManager::Instance())
        music->PlayOneShot(rewardSound.ptr(), MusicManager::SourceAudio::Effect);
    if (wheelAnimator) wheelAnimator->SetBool("IsSpin", false);
    if (select) {
        SetShown(select.get(), true);
        engine::Color shown = select->color();
        // Starts the highlight invisible, so the endless fade below swings between clear and full,
        // one second each way.
        shown.a = 0.0f;
        select->SetColor(shown);
        engine::tween::Fade(select.get(), 1.0f, 1.0f)
            .SetLoops(-1, engine::tween::LoopType::Yoyo)
            .SetEase(engine::tween::Ease::InOutSine);
    }
    {
        // The prize and the free spin's record reach the disk together, also an item, whose
        // amount is written without a save of its own.
        engine::Prefs::SaveBatch grant;
        const int p = _currentPointer;
        // Undoes the numbering of GetPrizeIndex: slot 6 is item 3 and slot 7 is coin prize 3. The
        // checks below make a slot without a matching entry grant nothing.
        const int k = p / 2;
        if (p < kSlots && p % 2 == 0 && _database && k < static_cast<int>(_database->itemSlotList.size())) {
            SelectItemType* item = _database->itemSlotList[k].additionItem.get();
            // An item slot with no item assigned pays nothing, but a free spin is still recorded
            // below.
            if (item != nullptr) {
                item->SetAmount(item->Amount() + 1);
                ShowItemReward(item);
            }
        } else if (p < kSlots && p % 2 == 1 && k < static_cast<int>(_goldPrizeList.size())) {
            BrackleDataManager::SetCoin(BrackleDataManager::Coin() + _goldPrizeList[k].goldValue);
            if (coinVFX) coinVFX->Play();
        }
        if (_isFree) {
            // The new period starts when the wheel stops, not at the click.
            lastUpgrade = Horvane::Instance()->Now();
            BrackleDataManager::SetLastRewardGift(lastUpgrade);
            BrackleDataManager::SetSpinCount(BrackleDataManager::SpinCount() + 1);
        }
        engine::Prefs::Save();
    }
    // Raised after the block has closed the batch, so receivers that read the progress find the
    // prize already granted.
    GameUtils::RaiseMessage(GameEvent::OnIAPSucsses::Instance());
}

void WheelPanel::ShowItemReward(SelectItemType* item) {
    if (!itemReward) return;
    itemReward->SetSprite(item->sprite.get());
    SetShown(itemReward.get(), true);
    for (engine::tween::TweenAnimation* animation : itemReward->GetComponents<engine::tween::TweenAnimation>()) {
        // Rewinding first makes the animation play from its start on a repeated win, when the
        // picture is already visible.
        animation->Rewind();
        animation->Play();
    }
}

// IsActive is asked first, so a wheel that has not turned yet, or whose turn has ended, does not
// block leaving.
bool WheelPanel::OnPressEscape() { return !(_rotateTween.IsActive() && _rotateTween.IsPlaying()); }

void WheelPanel::OnClickHomeButton() {
    // Follows the same rule as the back key: leaving waits for the turn to end, since the prize is
    // granted only then.
    if (!OnPressEscape()) return;
    HomeMessages::HomeMessage message;
    GameUtils::RaiseMessage(message);
}
