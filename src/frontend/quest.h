#pragma once
// Quests: repeatable goals with tiers. Each quest counts one kind of event, raised by kind
// through GameUtils::RaiseQuestProgress; its requirement and its coin reward are formulas of
// the number of claims made so far, so every tier asks more and may pay more.
//
// A formula is arithmetic over named parameters, every one of which stands for the claim
// count. It is parsed on first use and kept with the asset (parsed again when its text
// changes). A tier whose formulas do not parse, or whose value is not finite, not within int
// after rounding (half to even) or below 0, is bad: one error line names the kind, the
// formula and the count; the quest is never complete there and pays nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/base.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"

// One parsed formula; defined with the parser it wraps.
struct QuestExpression;

class Quest : public engine::DataAsset {
    ENGINE_DATA_ASSET(Quest, engine::DataAsset)
public:
    // The kinds counted. Raisers report their events by kind to the quest service.
    enum class QuestEnum : int {
        KillEnemy = 0,
        KillBoss = 1,
        KillMiniBoss = 2,
        CompleteZone = 3,
        UpgradeShipMax = 4,
        BuyUpgradeItem = 5,
        BuyMaxItem = 6,
        BuyLifeItem = 7,
        SpinTime = 8,
        WatchVideo = 9,
        InviteFriend = 10,
        UseItemPlusFive = 11,
    };

    Quest();
    ~Quest() override;

    QuestEnum id = QuestEnum::KillEnemy;
    std::string description;
    std::string rewardEqation;
    std::string requirementEqation;
    engine::SpriteRef icon;
    bool haveIntruction = false;  // the row offers a go-to button while incomplete

    std::unique_ptr<QuestExpression> _rewardEqationExpression;
    std::unique_ptr<QuestExpression> _requirementEqationExpression;

    // "QUEST_ID_" + the kind's name: the stem of the stored keys, shared by quests of a kind.
    std::string QuestId() const;
    // Stored without a flush: "_PROGRESS" (progress) and "_INDEX" (claims made).
    int32_t QuestProgress() const;
    void SetQuestProgress(int32_t value);
    int32_t QuestIndex() const;
    void SetQuestIndex(int32_t value);

    // The formulas at the current claim count; none when the tier is bad (logged).
    std::optional<int32_t> CalculateRequirementEquation();
    std::optional<int32_t> CalculateRewardEquation();
    // Progress has reached a good requirement and the reward is good.
    bool IsQuestComplete();
    void PrintRewardEquation();
    void PrintRequirementEquation();

    void VisitFields(engine::FieldVisitor& v) override;

private:
    std::optional<int32_t> Evaluate(std::unique_ptr<QuestExpression>& expression, const std::string& formula,
                                    std::string_view which);

    // The value every parameter of both formulas reads; set to the claim count before each
    // evaluation.
    double _parameter = 0.0;
};

template <>
struct engine::EnumText<Quest::QuestEnum> {
    using E = Quest::QuestEnum;
    static constexpr engine::EnumEntry<E> entries[] = {
        {E::KillEnemy, "KillEnemy"},           {E::KillBoss, "KillBoss"},
        {E::KillMiniBoss, "KillMiniBoss"},     {E::CompleteZone, "CompleteZone"},
        {E::UpgradeShipMax, "UpgradeShipMax"}, {E::BuyUpgradeItem, "BuyUpgradeItem"},
        {E::BuyMaxItem, "BuyMaxItem"},         {E::BuyLifeItem, "BuyLifeItem"},
        {E::SpinTime, "SpinTime"},             {E::WatchVideo, "WatchVideo"},
        {E::InviteFriend, "InviteFriend"},     {E::UseItemPlusFive, "UseItemPlusFive"}};
};

class QuestDatabase : public engine::DataAsset {
    ENGINE_DATA_ASSET(QuestDatabase, engine::DataAsset)
public:
    std::vector<engine::AssetRef<Quest>> questList;

    void VisitFields(engine::FieldVisitor& v) override { v("questList", questList); }
};
