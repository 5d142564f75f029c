#pragma once
// The older skill-upgrade view: one row (InfoItem) per skill of a ship, ten level marks, and a
// timed upgrade per level that coins start and coins can finish at once. A row's state is the
// weapon's stored upgrade record (level, running flag, start time; see FunctionExtension),
// timed on the device's local clock.
//
// A row whose skill tables have no entry for the level it stands at (tables shorter than ten)
// reads as fully upgraded ("Max"), with a warning, instead of reading past them.
#include <memory>
#include <optional>
#include <vector>

#include "combat/weapon.h"
#include "core/base_scene.h"
#include "data/ship_catalogue.h"
#include "engine/audio/audio.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

class UpgradePanel;
class HomeScene;

class InfoItem : public engine::Behaviour {
    ENGINE_BEHAVIOUR(InfoItem, engine::Behaviour)
public:
    static constexpr int kLevels = 10;
    static constexpr float kRunningAlpha = 0.7f;

    engine::Ref<engine::Image> InfoIcon;
    engine::Ref<engine::Text> skillName;
    engine::Ref<engine::Text> tipText;
    engine::Ref<engine::Text> descriptionText;
    engine::Ref<engine::Text> priceUpgrade;
    engine::Ref<engine::Text> priceQuickUpgrade;
    engine::SpriteRef complete;
    engine::SpriteRef upgrading;
    std::vector<engine::Ref<engine::Image>> listLevel;  // one mark per level
    int shipID = 0;
    engine::Ref<engine::Button> buttonBuy;
    engine::Ref<engine::Button> completeNowButton;
    engine::Ref<engine::Button> maxButton;
    engine::Ref<engine::Text> completeNowText;
    engine::AssetRef<Skill> skill;
    std::shared_ptr<IWeapon> weaponDatabase;
    engine::Color colorGreen = engine::Color::green();
    engine::Color colorYellow = engine::Color::yellow();
    engine::Color colorComplete = engine::Color::white();
    engine::DateTime lastUpgrade;
    bool isComplete = false;
    float timeUpgrade = 0.0f;  // s, of the level being upgraded
    engine::Ref<engine::CanvasGroup> canvasGroup;
    engine::Ref<UpgradePanel> upgradePanel;
    engine::Ref<engine::ParticleSystem> upgradeVFX;
    engine::AudioClipRef upgradeSound;

    void SetupInfo(int shipID, const engine::AssetRef<Skill>& skill, std::shared_ptr<IWeapon> weaponDatabase);
    void SetupUpgrade(bool isDisable);
    // Starts the level's timed upgrade, or finishes a running one at once, when the coins
    // cover it; then redraws the row.
    void OnClickUpgrade();
    void Upgrading() {}
    // Redraws the row from the weapon's stored record.
    void UpdateState();

    void OnEnable() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<InfoItem>& m) {
        m("OnClickUpgrade", &InfoItem::OnClickUpgrade);
    }

private:
    // The level's price, quick price and duration; none (logged) when a table lacks the entry.
    struct Step {
        int price;
        int quick;
        float seconds;
    };
    std::optional<Step> StepAt(int level) const;
    void ShowMax();
    void CheckRunningUpgrade();
    void Pay(int coins);

    bool running_ = false;  // the last redraw showed a running timed upgrade
};

// A home sub-panel the home scene never shows; its lists are not filled by code.
class UpgradePanel : public BaseSubPanel {
    ENGINE_BEHAVIOUR(UpgradePanel, BaseSubPanel)
public:
    std::vector<engine::Ref<InfoItem>> listInfo;
    engine::Ref<HomeScene> homeScene;

    void OnClickHome();
    void OnClickShop();
    void UpdateUI() {}
    bool OnPressEscape() override { return true; }

    static void DeclareMethods(engine::MethodRegistrar<UpgradePanel>& m) {
        m("OnClickHome", &UpgradePanel::OnClickHome);
        m("OnClickShop", &UpgradePanel::OnClickShop);
    }
};
