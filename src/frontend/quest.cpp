/*
 * Evaluates a quest's two text formulas with muParser at the current claim count, and keeps
 * progress and claim count in the prefs under keys made from the quest's kind. Both calculations
 * go through Evaluate, which turns a bad result into none and an error line. Completeness is not
 * stored: IsQuestComplete works it out from the stored progress and fresh formula values.
 */
#include "frontend/quest.h"

#include <muParser.h>

#include <cmath>
#include <limits>

#include "engine/prefs/prefs.h"

struct QuestExpression {
    std::string source;  // the formula text parsed
    mu::Parser parser;
    bool broken = false;  // the text was refused before parsing
    // Starts at -1 so that a failure at claim count 0 is logged too.
    int loggedAt = -1;  // the claim count of the last error line, so each bad tier logs once
};

namespace {

// Every name the parser does not know is a parameter, and all of them read the quest's one
// claim-count value.
double* BindParameter(const char* /*name*/, void* parameter) { return static_cast<double*>(parameter); }

// Rounded half to even, and within the non-negative ints; none otherwise.
std::optional<int32_t> WholeValue(double value) {
    // NaN compares false with both bounds below, so it would reach the cast, which is undefined
    // for it.
    if (!std::isfinite(value)) return std::nullopt;
    const double rounded = std::nearbyint(value);  // the default rounding mode: half to even
    // 2.5 rounds to 2 and 3.5 to 4. -0.4 rounds to negative zero, which is not below 0 and so
    // gives 0.
    if (rounded < 0.0 || rounded > static_cast<double>(std::numeric_limits<int32_t>::max())) return std::nullopt;
    return static_cast<int32_t>(rounded);
}

}  // namespace

// Defined here, where QuestExpression is a complete type, because the unique_ptr members need that
// to delete it.
Quest::Quest() = default;
Quest::~Quest() = default;

void Quest::VisitFields(engine::FieldVisitor& v) {
    v("id", id);
    v("description", description);
    v("rewardEqation", rewardEqation);
    v("requirementEqation", requirementEqation);
    v("icon", icon);
    v("haveIntruction", haveIntruction);
}

std::string Quest::QuestId() const { return "QUEST_ID_" + engine::EnumToString(id); }

int32_t Quest::QuestProgress() const { return engine::Prefs::GetInt(QuestId() + "_PROGRESS", 0); }
void Quest::SetQuestProgress(int32_t value) { engine::Prefs::SetInt(QuestId() + "_PROGRESS", value); }
int32_t Quest::QuestIndex() const { return engine::Prefs::GetInt(QuestId() + "_INDEX", 0); }
void Quest::SetQuestIndex(int32_t value) { engine::Prefs::SetInt(QuestId() + "_INDEX", value); }

std::optional<int32_t> Quest::Evaluate(std::unique_ptr<QuestExpression>& expression, const std::string& formula,
                                       std::string_view which) {
    // A changed text gets a whole new object, which also clears the broken mark and the logged
    // count.
    if (!expression || expression->source != formula) {
        expression = std::make_unique<QuestExpression>();
        expression->source = formula;
        try {
            // The parser keeps the address of _parameter, so a parsed formula follows the claim
            // count without being parsed again: "10 * (n + 1)" gives 10 at count 0 and 30 at count
            // 2.
            expression->parser.SetVarFactory(&BindParameter, &_parameter);
            expression->parser.SetExpr(formula);
        } catch (const mu::Parser::exception_type&) {
            expression->broken = true;
        }
    }
    const int count = QuestIndex();
    _parameter = count;
    std::optional<int32_t> value;
    if (!expression->broken) {
        try {
            // A syntax error shows up here, not in SetExpr, so broken stays false and every call
            // tries again; loggedAt holds the log to one line per count.
            value = WholeValue(expression->parser.Eval());  // the first evaluation parses
        } catch (const mu::Parser::exception_type&) {
            value = std::nullopt;
        }
    }
    if (!value && expression->loggedAt != count) {
        expression->loggedAt = count;
        engine::Debug::LogError("Quest " + engine::EnumToString(id) + ": the " + std::string(which) + " formula \"" +
                                formula + "\" gives no whole number from 0 to 2147483647 at claim count " +
                                std::to_string(count));
    }
    return value;
}

std::optional<int32_t> Quest::CalculateRequirementEquation() {
    return Evaluate(_requirementEqationExpression, requirementEqation, "requirement");
}

std::optional<int32_t> Quest::CalculateRewardEquation() {
    return Evaluate(_rewardEqationExpression, rewardEqation, "reward");
}

bool Quest::IsQuestComplete() {
    // Both formulas are evaluated before the test, so a bad reward is logged even when the
    // requirement is bad too.
    const std::optional<int32_t> requirement = CalculateRequirementEquation();
    const std::optional<int32_t> reward = CalculateRewardEquation();
    return requirement && reward && QuestProgress() >= *requirement;
}

void Quest::PrintRewardEquation() {
    const std::optional<int32_t> reward = CalculateRewardEquation();
    engine::Debug::Log("Reward: " + (reward ? std::to_string(*reward) : std::string("none")));
}

void Quest::PrintRequirementEquation() {
    const std::optional<int32_t> requirement = CalculateRequirementEquation();
    engine::Debug::Log("Requirement: " + (requirement ? std::to_string(*requirement) : std::string("none")));
}
