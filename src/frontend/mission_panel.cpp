/*
 * Draws the stored daily mission in two views and pays out its reward. Both views take the same
 * path: CurrentMission resolves the stored id to a table entry, UpdateUI paints it and caches its
 * expiry, and Update compares that cached time with the clock, calling ChangeMission once it has
 * passed. Progress, expiry and the rewarded flag live in BrackleDataManager, so a view shows a
 * change made elsewhere only when it repaints.
 */
#include "frontend/mission_panel.h"

#include "core/context.h"
#include "core/game_utils.h"
#include "core/messages.h"
#include "data/progress_store.h"
#include "engine/prefs/prefs.h"
#include "engine/time/time.h"

namespace {

void SetLabel(engine::Text* text, std::string value) {
    if (text != nullptr) text->SetText(std::move(value));
}

// The stored mission's entry. A stored id the table lacks is replaced by a new mission first;
// none (logged) only when the table has no entry to draw.
const Mission* CurrentMission(const engine::AssetRef<MissionDatabase>& database, std::string_view view) {
    if (!database) {
        engine::Debug::LogError(std::string(view) + ": no mission table");
        return nullptr;
    }
    // This has to run before the id is read, since it may store a different mission.
    BrackleDataManager::ValidateNewMission(*database);
    const std::string id = BrackleDataManager::MissionID();
    // The result points into the table's own list, so callers use it within one call and look it
    // up again next time.
    for (const Mission& mission : database->listMission)
        if (mission.ID == id) return &mission;
    engine::Debug::LogError(std::string(view) + ": the mission table has no mission \"" + id + "\"");
    return nullptr;
}

// Progress over the total; a total of 0 reads full.
float Fill(const Mission& mission) {
    if (mission.total <= 0) return 1.0f;
    // Casting both sides keeps the fraction: 3 of 4 gives 0.75. Nothing caps the result here, so 6
    // of 4 gives 1.5.
    return static_cast<float>(BrackleDataManager::MissionProgress()) / static_cast<float>(mission.total);
}

void ShowIcon(engine::Ref<engine::GameObject>& icon, const Mission& mission, engine::Transform* parent) {
    // The old icon goes before the early return, so repaints do not stack icons and a mission
    // without a prefab leaves the panel empty.
    if (icon) engine::Destroy(icon.get());
    icon = engine::Ref<engine::GameObject>();
    if (!mission.iconPrefab || parent == nullptr) return;
    icon = engine::Instantiate(mission.iconPrefab.get(), parent);
    icon->transform()->SetLocalPosition({0.0f, 0.0f, 0.0f});
}

bool Claimable(const MissionDatabase& database) {
    // Completion alone is not enough, because a paid mission can stay stored until it expires.
    return BrackleDataManager::IsMissionComplete(database) && !BrackleDataManager::IsDailyMissionRewarded();
}

// Coins and the reward's record in one save, so a kill between them cannot pay twice.
void PayReward(const Mission& mission) {
    engine::Prefs::SaveBatch claim;
    BrackleDataManager::SetCoin(BrackleDataManager::Coin() + mission.reward);
    BrackleDataManager::SetIsDailyMissionRewarded(true);
    // The batch ends before the message goes out, so a listener reads the coin total after the
    // claim is written.
    claim.End();
    GameUtils::RaiseMessage(HomeMessages::GoldMessage::Instance());
}

// Written as a time of day: 29 hours left read "05:00:00".
std::string Countdown(engine::TimeSpan left) {
    // The span is read as a moment counted from tick 0, so 90 seconds gives "00:01:30". A negative
    // span is held at 0.
    const std::optional<engine::DateTime> asTime = engine::DateTime::FromTicks(left.Ticks() < 0 ? 0 : left.Ticks());
    return asTime ? asTime->ToString("HH:mm:ss") : "00:00:00";
}

}  // namespace

// ---- MissionPanel

void MissionPanel::VisitFields(engine::FieldVisitor& v) {
    // MissionExpire, missionIcon, isExpired and cooldown are not visited, as UpdateUI and Update
    // produce them at run time.
    BaseSubPanel::VisitFields(v);
    v("missionNameText", missionNameText);
    v("missionExpireText", missionExpireText);
    v("rewardText", rewardText);
    v("missionProgressText", missionProgressText);
    v("getRewardButton", getRewardButton);
    v("progressSlider", progressSlider);
    v("missionDatabase", missionDatabase);
    v("imagePanel", imagePanel);
    v("coinVFX", coinVFX);
}

void MissionPanel::OnEnable() { UpdateUI(); }

void MissionPanel::UpdateUI() {
    const Mission* mission = CurrentMission(missionDatabase, "MissionPanel");
    // Set before the null return, so a missing mission leaves the button disabled. A non-null
    // mission also proves that the table reference can be dereferenced.
    if (getRewardButton) getRewardButton->SetInteractable(mission != nullptr && Claimable(*missionDatabase));
    if (mission == nullptr) return;
    // Read after CurrentMission, which may have replaced the mission and with it the expiry.
    MissionExpire = BrackleDataManager::MissionExpire();
    SetLabel(rewardText.get(), std::to_string(mission->reward));
    SetLabel(missionProgressText.get(),
             std::to_string(BrackleDataManager::MissionProgress()) + " of " + std::to_string(mission->total));
    SetLabel(missionNameText.get(), mission->missionName);
    if (progressSlider) progressSlider->SetValue(Fill(*mission));
    ShowIcon(missionIcon, *mission, imagePanel.get());
}

void MissionPanel::Update() {
    if (!missionDatabase) return;
    // One clock reading serves both the expiry test and the countdown, so the span passed to
    // Countdown is above zero.
    const engine::DateTime now = engine::DateTime::Now();
    isExpired = now >= MissionExpire;
    cooldown -= engine::Time::deltaTime();
    if (isExpired) {
        ChangeMission();
        return;
    }
    // The label is rewritten about once a second instead of on each frame.
    if (cooldown <= 0.0f) {
        SetLabel(missionExpireText.get(), Countdown(MissionExpire - now));
        cooldown = 1.0f;
    }
}

void MissionPanel::ChangeMission() {
    // The new mission is stored before the repaint, which reads its id, progress and expiry back
    // from the store.
    if (missionDatabase) BrackleDataManager::CreateNewMission(*missionDatabase);
    UpdateUI();
    // The next Update then writes the new mission's countdown without waiting out the old second.
    cooldown = 0.0f;
}

void MissionPanel::OnClickGetReward() {
    const Mission* mission = CurrentMission(missionDatabase, "MissionPanel");
    // The claim is tested again here, not inferred from the button's state. After PayReward sets
    // the flag, a second click stops at this line.
    if (mission == nullptr || !Claimable(*missionDatabase)) return;
    if (coinVFX) coinVFX->Play();
    PayReward(*mission);
    // The paid mission stays on show until it expires, so only the button needs to change.
    if (getRewardButton) getRewardButton->SetInteractable(false);
    HomeMessages::GetRewardMission message;
    GameUtils::RaiseMessage(message);
}

void MissionPanel::OnClickHome() {
    HomeMessages::HomeMessage message;
    GameUtils::RaiseMessage(message);
}

void MissionPanel::OnClickAchievement() { Context::ShowLeaderBoard(); }

void MissionPanel::OnClickInappButton() {
    HomeMessages::InappMessage message;
    GameUtils::RaiseMessage(message);
}

// ---- MissionPause

void MissionPause::VisitFields(engine::FieldVisitor& v) {
    engine::Behaviour::VisitFields(v);
    v("missionProgressText", missionProgressText);
    v("percentText", percentText);
    v("progressSlider", progressSlider);
    v("missionDatabase", missionDatabase);
    v("imagePanel", imagePanel);
}

void MissionPause::OnEnable() { UpdateUI(); }

void MissionPause::UpdateUI() {
    const Mission* mission = CurrentMission(missionDatabase, "MissionPause");
    if (mission == nullptr) return;
    MissionExpire = BrackleDataManager::MissionExpire();
    SetLabel(missionProgressText.get(),
             std::to_string(BrackleDataManager::MissionProgress()) + " of " + std::to_string(mission->total));
    float fill = Fill(*mission);
    if (progressSlider) {
        progressSlider->SetValue(fill);
        // The slider's value is read back so that the text agrees with the bar. A slider limited
        // to 1 turns a fill of 1.5 into 100%; without a slider the text reads 150%.
        fill = progressSlider->value();
    }
    SetLabel(percentText.get(), std::to_string(engine::Mathf::RoundToInt(fill * 100.0f)) + "%");
    ShowIcon(missionIcon, *mission, imagePanel.get());
}

void MissionPause::Update() {
    if (!missionDatabase) return;
    isExpired = engine::DateTime::Now() >= MissionExpire;
    cooldown -= engine::Time::deltaTime();
    if (isExpired) {
        ChangeMission();
        return;
    }
    if (cooldown <= 0.0f) cooldown = 1.0f;
}

void MissionPause::ChangeMission() {
    if (missionDatabase) BrackleDataManager::CreateNewMission(*missionDatabase);
    UpdateUI();
}

void MissionPause::OnClickGetReward() {
    const Mission* mission = CurrentMission(missionDatabase, "MissionPause");
    if (mission == nullptr || !Claimable(*missionDatabase)) return;
    engine::Debug::LogError("Effect Nhan tien ");
    // Payment comes first, because the reward and the claim test belong to the mission that
    // ChangeMission is about to replace.
    PayReward(*mission);
    ChangeMission();
}

void MissionPause::OnClickHome() {
    HomeMessages::HomeMessage message;
    GameUtils::RaiseMessage(message);
}

void MissionPause::OnClickAchievement() { engine::Debug::LogError("OnClickAchievement: not implemented"); }
