/*
 * Drives the level map: it sets up the nodes, draws the path through them, scrolls to the current
 * one and restyles everything when the mode changes. Start and SwitchMode share the same steps:
 * LayOutNodes works out the current index and feeds both lines, JumpToWarpIndex scrolls to that
 * index, and ApplyMode handles buttons, background and colour effects. The mode itself lives in
 * BrackleDataManager, so it has to be stored there before a layout runs. The reopening statics are
 * used up in Start and reset in OnDestroy.
 */
#include "frontend/level_panel.h"

#include <algorithm>

#include "core/config.h"
#include "core/context.h"
#include "core/core_settings.h"
#include "core/dialog_boxes.h"
#include "core/game_utils.h"
#include "core/messages.h"
#include "core/waiting_box.h"
#include "data/account_store.h"
#include "data/content_database.h"
#include "data/progress_store.h"
#include "engine/base/base.h"
#include "engine/platform/platform.h"
#include "engine/tween/tween.h"
#include "frontend/warp.h"
#include "services/store.h"

namespace {

constexpr float kModeMoveSeconds = 0.2f;
// Elite mode opens once the fifteenth normal level (3-3, index 14) is finished.
constexpr int kEliteUnlockIndex = 15;

// Reads the stored mode afresh on each call: 0 is normal, 1 is elite. The same number indexes
// UI_button_modes and Background_mals.
int Mode() { return BrackleDataManager::HardValue(); }

}  // namespace

// m_points and m_points2 are left out because LayOutNodes refills them on each layout.
void LevelPanel::VisitFields(engine::FieldVisitor& v) {
    BaseSubPanel::VisitFields(v);
    v("Image_UI_Background", Image_UI_Background);
    v("Background_mals", Background_mals);
    v("scrollContent", scrollContent);
    v("decorContent", decorContent);
    v("quadBG", quadBG);
    v("selectObject", selectObject);
    v("warpList", warpList);
    v("levelDatabase", levelDatabase);
    v("lineAvailable", lineAvailable);
    v("lineUnavailable", lineUnavailable);
    v("UI_button_hardMode", UI_button_hardMode);
    v("UI_button_modes", UI_button_modes);
    v("UnlockedSprite", UnlockedSprite);
    v("LockSprite", LockSprite);
    v("CurrentSprite", CurrentSprite);
    v("UnlockedBossSprite", UnlockedBossSprite);
    v("bossIconSprite", bossIconSprite);
    v("CurrentSelectEffect", CurrentSelectEffect);
    v("Hsvs", Hsvs);
    v("UI_bossChanges", UI_bossChanges);
}

void LevelPanel::OnEnable() {
    if (WaitingBox::instance) WaitingBox::instance->GetComponent<WaitingBox>()->HideWaiting();
}

void LevelPanel::Start() {
    if (UI_button_hardMode) UI_button_hardMode->SetInteractable(true);

    // The flag makes the notice appear once: it is cleared while elite is still locked and set
    // when the notice is shown.
    if (BrackleDataManager::GetLevelUnlocked(0) < kEliteUnlockIndex) {
        BrackleDataManager::SetIsHardModeWarning(false);
    } else if (!BrackleDataManager::isHardModeWarning()) {
        Context::Confirm()->AddMessageYes("", "Elite Mode is unlocked", nullptr, {}, "OK");
        BrackleDataManager::SetIsHardModeWarning(true);
        // Must come before the reopening check below, so that no level opens by itself on top of
        // the notice.
        LevelSwitchMode = LevelSwitchModeType::MANUAL;
    }

    const int index = LayOutNodes(true);
    JumpToWarpIndex(index);

    // After playing index 4, AUTONEXT moves on to 5 and clicks that node, while AUTOREPLAY clicks
    // 4 again. Past the last node the bounds check fails and the map simply stays open.
    if (LevelSwitchMode == LevelSwitchModeType::AUTONEXT) ++LevelSwitchClickIndex;
    if ((LevelSwitchMode == LevelSwitchModeType::AUTONEXT || LevelSwitchMode == LevelSwitchModeType::AUTOREPLAY) &&
        LevelSwitchClickIndex >= 0 && LevelSwitchClickIndex < static_cast<int>(warpList.size()))
        if (Warp* node = warpList[LevelSwitchClickIndex].get()) node->OnClickWarp();

    // Without the effect the buttons jump into place, and the active one refreshes the nodes
    // before this call returns.
    ApplyMode(Mode(), false);
    OpenRateBox();
}

// The static outlives the panel; without the reset, the next visit to the map would reopen a level
// again.
void LevelPanel::OnDestroy() { LevelSwitchMode = LevelSwitchModeType::MANUAL; }

bool LevelPanel::OnPressEscape() {
    Context::LoadLevelAsyn(GameUtils::SceneName::HOME_SCENE, true, true);
    return true;
}

int LevelPanel::LayOutNodes(bool withFriends) {
    const int count = static_cast<int>(warpList.size());
    // The elite index of a player with no normal level finished reads -1: the first node.
    const int index = std::clamp(BrackleDataManager::GetLevelUnlocked(Mode()), 0, std::max(count - 1, 0));
    // Both lists include the current node, so the two lines meet there. With 5 nodes and index 2,
    // the first holds nodes 0 to 2 and the second nodes 2 to 4.
    m_points.assign(index + 1, engine::Vector2());
    m_points2.assign(std::max(count - index, 0), engine::Vector2());
    for (int i = 0; i < count; ++i) {
        Warp* node = warpList[i].get();
        if (node == nullptr) continue;
        if (withFriends)
            node->InitWarpLevel(i, levelDatabase.get(), this, FriendData{}, FriendData{});
        else
            node->InitWarpLevel(i, levelDatabase.get(), this);
        const engine::Vector2 p = node->AnchorPos();
        if (i <= index) m_points[i] = p;
        if (i >= index) m_points2[i - index] = p;
    }
    if (lineAvailable) lineAvailable->SetPoints(m_points);
    if (lineUnavailable) lineUnavailable->SetPoints(m_points2);
    return index;
}

void LevelPanel::JumpToWarpIndex(int index) {
    // LayOutNodes answers 0 even for an empty list, so the range check is needed here.
    if (index < 0 || index >= static_cast<int>(warpList.size()) || !warpList[index]) return;
    Warp* node = warpList[index].get();
    if (selectObject) {
        // The selection marker is shown in normal mode only.
        selectObject->gameObject()->SetActive(Mode() == 0);
        selectObject->SetPosition(node->transform()->position());
    }
    if (!scrollContent) return;
    const float h = scrollContent->sizeDelta().y;
    const float y = node->AnchorPosY();
    // A higher node pulls the content further down. With content 2000 tall and a node at 820, the
    // content goes to 2000 + 320 - 820 = 1500, and the fraction below is (820 - 320) / 2000 =
    // 0.25.
    scrollContent->SetAnchoredPosition({scrollContent->anchoredPosition().x, h + kCurrentNodeHeight - y});
    const float position = h != 0.0f ? (y - kCurrentNodeHeight) / h : 0.0f;
    // Decor and background take the same fraction, which keeps them in step with the nodes.
    if (decorContent) decorContent->SetVerticalNormalizedPosition(position);
    if (quadBG) quadBG->UpdateEvent({1.0f, position});
}

void LevelPanel::ActiveButtonMode(engine::RectTransform* button, bool isActive, bool useEffect) {
    if (button == nullptr) return;
    // Stops a slide still running from an earlier switch, which would otherwise compete with the
    // new one for the button's position.
    engine::tween::Kill(button);
    // The active button rests at x 0; the others are shifted by half their height, so one 120 high
    // goes to 60.
    const float x = isActive ? 0.0f : button->sizeDelta().y / 2.0f;
    const engine::Vector2 target{x, button->anchoredPosition().y};
    if (useEffect) {
        auto move = engine::tween::MoveAnchored(button, target, kModeMoveSeconds);
        if (isActive) {
            // The slide may finish after the panel is gone, so the callback tests the reference
            // before using it.
            engine::Ref<LevelPanel> self(this);
            move.OnComplete([self] {
                if (self) self->UpdateUIMode();
            });
        }
        return;
    }
    button->SetAnchoredPosition(target);
    // Only the active button refreshes the nodes, so one mode change causes one refresh rather
    // than one per button.
    if (isActive) UpdateUIMode();
}

void LevelPanel::ApplyMode(int mode, bool useEffect) {
    for (int i = 0; i < static_cast<int>(UI_button_modes.size()); ++i)
        ActiveButtonMode(UI_button_modes[i].get(), i == mode, useEffect);
    // A mode without a material keeps the background that is already set.
    if (Image_UI_Background && mode >= 0 && mode < static_cast<int>(Background_mals.size()))
        Image_UI_Background->SetMaterial(Background_mals[mode].get());
    for (const auto& effect : Hsvs)
        if (effect) effect->SetEnabled(mode == 1);
}

void LevelPanel::SwitchMode(int buttonID) {
    if (buttonID == Mode()) return;
    // Normal mode is open at any time. The other needs an unlocked index of at least 15, the same
    // threshold Start uses for the notice.
    if (buttonID == 0 || BrackleDataManager::GetLevelUnlocked(0) > kEliteUnlockIndex - 1) {
        // Stored first because UpdateWarp reaches LayOutNodes and JumpToWarpIndex, which read the
        // mode through Mode() and not from an argument.
        BrackleDataManager::SetHardValue(buttonID);
        ApplyMode(buttonID, true);
        UpdateWarp();
        return;
    }
    Context::Confirm()->AddMessageYes("", "Complete level 3-3 to unlock", nullptr, {}, "OK");
}

void LevelPanel::UpdateWarp() {
    JumpToWarpIndex(LayOutNodes(false));
    for (const auto& boss : UI_bossChanges)
        if (boss) boss->Change();
}

void LevelPanel::UpdateUIMode() {
    for (const auto& node : warpList)
        if (node) node->UpdateUI();
}

void LevelPanel::OnClickHome() {
    HomeMessages::HomeMessage message;
    GameUtils::RaiseMessage(message);
}

void LevelPanel::OnClickLevel() {
    HomeMessages::MapMessage message;
    GameUtils::RaiseMessage(message);
}

void LevelPanel::OnClickInapp() {
    HomeMessages::InappMessage message;
    GameUtils::RaiseMessage(message);
}

void LevelPanel::OnClickJumpToShop() {
    DataManager::Cache_ChooseTab = 0;
    Context::LoadLevelAsyn(GameUtils::SceneName::SHOP_SCENE, true, false);
}

void LevelPanel::HandleCapsuleMessage() { engine::Debug::LogError("not support"); }

void LevelPanel::OpenRateBox() {
    // The earliest prompt comes with a count of 4 and an unlocked index of 11 in the current mode.
    if (!BrackleDataManager::CanShowRate() || BrackleDataManager::CountTillShowRate() <= 3 ||
        BrackleDataManager::GetLevelUnlocked(Mode()) <= 10)
        return;
    // The first two answers switch the prompt off through CanShowRate. The third only resets the
    // count, so the prompt can return once the count passes 3 again.
    RateBox::Setup()->AddMessage(
        "Rate Us", "Do you like the game?",
        [] {
            BrackleDataManager::SetCanShowRate(false);
            engine::Platform::OpenURL(Config::OPEN_LINK_RATE() + CoreSettings::AppId());
            Analytics::LogRate();
        },
        [] { BrackleDataManager::SetCanShowRate(false); }, [] { BrackleDataManager::SetCountTillShowRate(0); });
}
