#pragma once
// Run aids for the local purchase service: how it starts and answers (--iap-service,
// --iap-answer), a purchase made once the store front has started (--iap-buy), an exit right
// after a purchase is stored or answered complete (--iap-exit-at, for crash tests), and the
// input script's "<frame> iap complete|cancel|fail|defer" lines, which answer the oldest
// waiting purchase.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/time/time.h"

namespace kelvarin {

// The exit status of --iap-exit-at.
inline constexpr int kPurchaseExitStatus = 75;

struct PurchaseOptions {
    std::optional<engine::Purchasing::StartMode> service;
    std::optional<engine::Purchasing::Answer> answer;
    std::string buy;     // a short id; empty: none
    std::string exitAt;  // "receipt", "complete" or empty
};

struct ScriptedAnswer {
    int frame = 0;
    engine::Purchasing::Answer answer = engine::Purchasing::Answer::Complete;
};

// Takes the "iap" lines out of script text (leaving blank lines, so the other lines keep
// their numbers). False with `error` = "<name>:<line>: ..." for an "iap" line it cannot read.
bool TakePurchaseLines(std::string& text, std::string_view name, std::vector<ScriptedAnswer>& out,
                       std::string* error);

// The shipped price table, then "purchase_service.json" of the data folder, then the options.
// Without the file, answers come 20 frames after a purchase.
void SetUpPurchaseService(const PurchaseOptions& options);

// The purchase sheet, kept across scene loads.
void AddPurchaseSheet();

// Each frame: the --iap-buy purchase once the store front has started, and the scripted
// answers of that frame.
void AddPurchaseHook(engine::Engine& engine, const PurchaseOptions& options, std::vector<ScriptedAnswer> answers);

}  // namespace kelvarin
