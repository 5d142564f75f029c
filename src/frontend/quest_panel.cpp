/*
 * Builds the quest rows, paints them and handles their buttons. QuestPanel::Start orders the
 * quests and makes the rows; RefreshUI reads a row's quest, paints it and records progress,
 * requirement and completeness. The claim button and CheckComplete rely on those recorded values,
 * so they are as fresh as the last paint. A claim pays, moves the quest to its next tier and
 * repaints its own row.
 */
#include "frontend/quest_panel.h"

#include <algorithm>

#include "core/context.h"
#include "core/game_utils.h"
#include "core/messages.h"
#include "data/progress_store.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"

namespace {

void SetShown(engine::Component* component, bool shown) {
    if (component != nullptr) component->gameObject()->SetActive(shown);
}

void SetLabel(engine::Text* text, std::string value) {
    if (text != nullptr) text->SetText(std::move(value));
}

}  // namespace

// ---- QuestItem

void QuestItem::VisitFields(engine::FieldVisitor& v) {
    engine::Behaviour::VisitFields(v);
    v("icon", icon);
    v("decriptionText", decriptionText);
    v("progressText", progressText);
    v("rewardText", rewardText);
    v("progressSlider", progressSlider);
    v("claimButton", claimButton);
    v("goToButton", goToButton);
    v("coinSFX", coinSFX);
}

void QuestItem::InitQuestItem(Quest* quest) {
    _quest = quest;
    RefreshUI();
}

void QuestItem::RefreshUI() {
    if (_quest == nullptr) return;
    SetLabel(decriptionText.get(), _quest->description);
    if (icon) icon->SetSprite(_quest->icon.get());
    const std::optional<int32_t> reward = _quest->CalculateRewardEquation();
    SetLabel(rewardText.get(), std::to_string(reward.value_or(0)));
    _questProgress = _quest->QuestProgress();
    const std::optional<int32_t> requirement = _quest->CalculateRequirementEquation();
    // A bad requirement also becomes 0 here, so the lines below test the optional itself to tell
    // it from a real 0.
    _questRequirement = requirement.value_or(0);
    _isComplete = requirement && reward && _questProgress >= _questRequirement;
    // A requirement of 0 reads full.
    const float fill = _questRequirement > 0
                           ? std::min(static_cast<float>(_questProgress) / static_cast<float>(_questRequirement), 1.0f)
                           : 1.0f;
    // Progress 3 of 4 fills 0.75 and 7 of 5 is held to 1. A bad requirement shows an empty bar,
    // although the fill worked out above is 1.
    if (progressSlider) progressSlider->SetValue(requirement ? fill : 0.0f);
    SetShown(claimButton.get(), _isComplete);
    SetShown(goToButton.get(), !_isComplete && _quest->haveIntruction);
    // Progress 7 of 5 reads "5/5"; the extra 2 stay in the store.
    SetLabel(progressText.get(), std::to_string(std::min(_questProgress, _questRequirement)) + "/" +
                                     std::to_string(_questRequirement));
}

void QuestItem::OnClickClaimButton() {
    // _isComplete comes from the last paint, and the repaint at the end of a claim renews it, so a
    // second press pays only if the next tier is complete as well.
    if (_quest == nullptr || !_isComplete) return;
    // Must be worked out before the claim count goes up, or the next tier's reward would be paid.
    const std::optional<int32_t> reward = _quest->CalculateRewardEquation();
    if (!reward) return;
    {
        // The coin write flushes; the quest's keys do not. One save, so a kill between them
        // cannot leave the tier to be paid again.
        engine::Prefs::SaveBatch claim;
        BrackleDataManager::SetCoin(BrackleDataManager::Coin() + *reward);
        // Subtracts the requirement instead of resetting to 0: with 7 of 5, 2 carry over to the
        // next tier.
        _quest->SetQuestProgress(_quest->QuestProgress() - _questRequirement);
        _quest->SetQuestIndex(_quest->QuestIndex() + 1);
    }
    // Raised after the scope above has closed, so listeners find the coins and the quest's keys
    // already updated.
    GameUtils::RaiseMessage(HomeMessages::GoldMessage::Instance());
    if (coinSFX) coinSFX->Play();
    // Paints the tier at the new claim count. The row stays claimable if the carried progress
    // already meets its requirement.
    RefreshUI();
}

void QuestItem::OnClickGotoButton() {
    if (_quest == nullptr) return;
    switch (_quest->id) {
        case Quest::QuestEnum::UpgradeShipMax:
            Context::LoadLevelAsyn(GameUtils::SceneName::SHOP_SCENE, true, true);
            return;
        case Quest::QuestEnum::SpinTime: {
            HomeMessages::WheelMessage message;
            GameUtils::RaiseMessage(message);
            return;
        }
        case Quest::QuestEnum::WatchVideo: {
            HomeMessages::InappMessage message;
            message.tab = HomeMessages::InappMessage::InappTab::COIN;
            GameUtils::RaiseMessage(message);
            return;
        }
        case Quest::QuestEnum::InviteFriend: {
            HomeMessages::FacebookMessage message;
            GameUtils::RaiseMessage(message);
            return;
        }
        // Every kind without a case of its own leads to the choose scene.
        default: Context::LoadLevelAsyn(GameUtils::SceneName::CHOOSE_SCENE, true, true);
    }
}

// ---- QuestPanel

void QuestPanel::VisitFields(engine::FieldVisitor& v) {
    BaseSubPanel::VisitFields(v);
    v("questItemPrefab", questItemPrefab);
    v("questDatabase", questDatabase);
    v("content", content);
    v("scroll", scroll);
    v("arrow", arrow);
}

void QuestPanel::Start() {
    if (!questDatabase) return;
    std::vector<Quest*> order;
    for (const engine::AssetRef<Quest>& quest : questDatabase->questList) {
        if (!quest) continue;
        // Inserting at the front reverses the complete quests, while the others keep their order:
        // A done, B, C done, D becomes C, A, B, D.
        if (quest->IsQuestComplete())
            order.insert(order.begin(), quest.get());
        else
            order.push_back(quest.get());
    }
    if (questItemPrefab && content) {
        for (Quest* quest : order) {
            QuestItem* row = engine::Instantiate(questItemPrefab.get(), content.get());
            // Switched on explicitly, so a row template kept inactive still gives visible rows.
            row->gameObject()->SetActive(true);
            row->_quest = quest;
            row->RefreshUI();
            itemList.emplace_back(row);
        }
    }
    if (scroll) scroll->onValueChanged.AddListener([this](engine::Vector2 position) { OnScrollValueChanged(position); });
}

void QuestPanel::OnEnable() {
    // The list is empty until Start has filled it, so an earlier switch-on repaints nothing; Start
    // paints the new rows itself.
    for (const engine::Ref<QuestItem>& row : itemList)
        if (row) row->RefreshUI();
}

void QuestPanel::OnScrollValueChanged(engine::Vector2 position) {
    if (!arrow || itemList.empty()) return;
    // With 10 rows the arrow shows while position.y is above 0.1. The empty list has returned
    // already, which keeps the division valid.
    arrow->SetActive(1.0f / static_cast<float>(itemList.size()) < position.y);
}

bool QuestPanel::CheckComplete() const {
    return std::any_of(itemList.begin(), itemList.end(),
                       [](const engine::Ref<QuestItem>& row) { return row && row->IsComplete(); });
}

void QuestPanel::OnClickHomeButton() {
    HomeMessages::HomeMessage message;
    GameUtils::RaiseMessage(message);
}
