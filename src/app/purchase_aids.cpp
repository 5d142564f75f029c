/*
 * Sets up the local purchase service and feeds it purchases and answers. Script lines become frame
 * and answer pairs, which a hook on the update phase replays when their frame comes; the sheet
 * gives the same kind of answer from its two buttons. Both routes end in AnswerOldest, so a click
 * and a scripted answer act on whichever purchase has waited longest. The service settings are
 * built in layers, each later one overriding the earlier.
 */
#include "app/purchase_aids.h"

#include <cstdlib>
#include <memory>

#include "app/script_lines.h"
#include "core/game_utils.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"
#include "store/inapp_controller.h"

namespace kelvarin {

namespace Purchasing = engine::Purchasing;

namespace {

constexpr int kDefaultAnswerFrames = 20;

// Starts the scene's message bus and resets it when the scene goes, for scenes that have no scene controller to do it (the
// store's test scene).
class MessageBusStart : public engine::Behaviour {
    ENGINE_BEHAVIOUR(MessageBusStart, engine::Behaviour)
public:
    void Awake() override { GameUtils::EventHandlerIni(); }
    void OnDestroy() override { GameUtils::EventHandlerReset(); }
};

// The local store's purchase sheet: while a purchase waits for its answer it covers the game
// (taking the pointer) with the product and two buttons that answer it.
class PurchaseSheet : public engine::Behaviour {
    ENGINE_BEHAVIOUR(PurchaseSheet, engine::Behaviour)
public:
    static constexpr std::string_view kTemplatePath = "Store/Prefabs/PurchaseSheet";

    engine::Ref<engine::GameObject> sheet;
    engine::Ref<engine::Text> productText;
    engine::Ref<engine::Text> priceText;

    // Asks for the oldest waiting purchase on every update instead of being told of changes. When
    // one is answered while another waits, the sheet stays up and its texts move on to the next;
    // with none waiting it is hidden and the texts are left alone.
    void Update() override {
        const std::optional<Purchasing::WaitingPurchase> waiting = Purchasing::OldestWaiting();
        if (sheet) sheet->SetActive(waiting.has_value());
        if (!waiting) return;
        if (productText) productText->SetText(waiting->product.id);
        if (priceText) priceText->SetText(waiting->product.metadata.localizedPriceString);
    }
    void OnClickBuy() { Purchasing::AnswerOldest(Purchasing::Answer::Complete); }
    void OnClickCancel() { Purchasing::AnswerOldest(Purchasing::Answer::Cancel); }

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("sheet", sheet);
        v("productText", productText);
        v("priceText", priceText);
    }
    // Registers the two handlers by name, so that a button's click can be bound to them in
    // content.
    static void DeclareMethods(engine::MethodRegistrar<PurchaseSheet>& m) {
        m("OnClickBuy", &PurchaseSheet::OnClickBuy);
        m("OnClickCancel", &PurchaseSheet::OnClickCancel);
    }
};

}  // namespace

bool TakePurchaseLines(std::string& text, std::string_view name, std::vector<ScriptedAnswer>& out,
                       std::string* error) {
    return TakeScriptLines(text, name, "iap", "complete, cancel, fail or defer",
                           [&out](int frame, const std::string& word) {
                               const auto answer = engine::EnumTryParse<Purchasing::Answer>(word);
                               // Wait is a valid Answer but answers nothing, so it is refused like
                               // an unknown word, and TakeScriptLines then reports the line.
                               if (!answer || *answer == Purchasing::Answer::Wait) return false;
                               // Entries are added as lines are read, so after a false return
                               // `out` still holds those from the lines before the bad one.
                               out.push_back({frame, *answer});
                               return true;
                           },
                           error);
}

void SetUpPurchaseService(const PurchaseOptions& options) {
    Purchasing::SetPriceTable(Purchasing::ReadPriceTable(engine::Resources::FilePath("Store/PriceTable", ".json")));
    // This delay holds only when there is no settings file; a file replaces the whole struct,
    // delay included.
    Purchasing::ServiceSettings settings{.delayPumps = kDefaultAnswerFrames};
    if (engine::DataFolder::Exists(Purchasing::kSettingsFile)) {
        Purchasing::LoadSettings();
        settings = Purchasing::Settings();
    }
    // An option that was not given leaves the value from the file or the defaults in place.
    if (options.service) settings.start = *options.service;
    if (options.answer) settings.answer = *options.answer;
    Purchasing::SetSettings(std::move(settings));
    if (!options.exitAt.empty()) {
        // Any non-empty value other than "receipt" selects the exit after the complete answer.
        const bool atReceipt = options.exitAt == "receipt";
        Purchasing::SetHooks({.afterStored = [atReceipt](const Purchasing::Transaction&) {
                                  // _Exit ends the process at once, with no destructors, atexit
                                  // handlers or stream flushing, which is what makes it stand for
                                  // a crash.
                                  if (atReceipt) std::_Exit(kPurchaseExitStatus);
                              },
                              .afterCompleteAnswered = [atReceipt](const Purchasing::Transaction&) {
                                  if (!atReceipt) std::_Exit(kPurchaseExitStatus);
                              }});
    }
}

void AddPurchaseSheet() {
    if (engine::GameObject* prototype = engine::Resources::Load<engine::GameObject>(PurchaseSheet::kTemplatePath)) {
        engine::Object::DontDestroyOnLoad(engine::Instantiate(prototype));
    }
}

void AddPurchaseHook(engine::Engine& engine, const PurchaseOptions& options, std::vector<ScriptedAnswer> answers) {
    // Shared, because a non-mutable lambda could not clear a string captured by value; copies of
    // the hook also see the same string, so the purchase is not repeated.
    auto pendingBuy = std::make_shared<std::string>(options.buy);
    engine.AddPhaseHook(engine::Phase::Update, [pendingBuy, answers = std::move(answers)](engine::Engine&) {
        InappController* front = InappController::Instance.get();
        // Retries each frame until the store front exists and is initialized; clearing the id
        // afterwards makes the purchase happen once.
        if (!pendingBuy->empty() && front != nullptr && front->IsInitialized()) {
            front->BuyCoin(*pendingBuy);
            pendingBuy->clear();
        }
        for (const ScriptedAnswer& scripted : answers) {
            // The frame must match exactly, so an answer is not retried later. Two entries for one
            // frame give two answers, in script order.
            if (scripted.frame == engine::Time::frameCount()) Purchasing::AnswerOldest(scripted.answer);
        }
    });
}

}  // namespace kelvarin
