/*
 * Lets a run show, time and end full-screen ads from local ad networks, following a script. Script
 * lines become a list of frame and outcome pairs, which a hook in each frame's EarlyUpdate plays
 * back while it moves the networks' clock. The hook and the on-screen plate both read
 * AdNetworks::Showing, so neither needs to know of the other. The hook also turns an ad's
 * appearance and disappearance into the application's focus and pause notices.
 */
#include "app/ad_aids.h"

#include <memory>
#include <utility>

#include "app/script_lines.h"
#include "engine/base/base.h"
#include "engine/input/input.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"

namespace kelvarin {

namespace AdNetworks = engine::AdNetworks;

namespace {

// The local networks' stand-in for a full-screen ad: while one shows it covers the game
// (taking the pointer, as the ad would) with its network, kind and the seconds it has left.
class AdPlate : public engine::Behaviour {
    ENGINE_BEHAVIOUR(AdPlate, engine::Behaviour)
public:
    static constexpr std::string_view kTemplatePath = "Store/Prefabs/AdPlate";

    engine::Ref<engine::GameObject> plate;
    engine::Ref<engine::Text> networkText;
    engine::Ref<engine::Text> kindText;
    engine::Ref<engine::Text> secondsText;

    // Polls the networks each frame instead of waiting for an event. The texts are left as they
    // were when no ad shows, since the plate is hidden then.
    void Update() override {
        const std::optional<AdNetworks::ShownAd> shown = AdNetworks::Showing();
        if (plate) plate->SetActive(shown.has_value());
        if (!shown) return;
        if (networkText) networkText->SetText(shown->network);
        if (kindText) kindText->SetText(shown->kind + " - " + shown->unitId);
        // Rounded to one decimal: 2.34 seconds left reads "2.3 s left".
        if (secondsText) secondsText->SetText(engine::Format("{0:0.0} s left", shown->secondsLeft));
    }

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("plate", plate);
        v("networkText", networkText);
        v("kindText", kindText);
        v("secondsText", secondsText);
    }
};

}  // namespace

// Accepts a line only if its word is in the table: "skip" on frame 120 appends {120,
// Outcome::Skip}, while an unknown word makes the callback return false and appends nothing.
bool TakeAdLines(std::string& text, std::string_view name, std::vector<ScriptedAdEnd>& out, std::string* error) {
    using Outcome = AdNetworks::ShowOutcome;
    static constexpr std::pair<std::string_view, Outcome> kWords[] = {
        {"finish", Outcome::Finish}, {"skip", Outcome::Skip}, {"fail", Outcome::Fail}};
    return TakeScriptLines(text, name, "ad", "finish, skip or fail",
                           [&out](int frame, const std::string& word) {
                               for (const auto& [known, outcome] : kWords) {
                                   if (word != known) continue;
                                   out.push_back({frame, outcome});
                                   return true;
                               }
                               return false;
                           },
                           error);
}

// With the manual clock, ad time moves only through Advance, which the hook from AddAdHook calls
// once a frame.
void SetUpAdNetworks(std::optional<AdNetworks::RunMode> mode) {
    AdNetworks::UseManualClock(true);
    AdNetworks::LoadSettings();
    AdNetworks::SetRunMode(mode);
}

void AddAdPlate() {
    // Without the prefab no plate is made, and ads still run unseen.
    if (engine::GameObject* prototype = engine::Resources::Load<engine::GameObject>(AdPlate::kTemplatePath)) {
        // Kept across scene loads, so an ad shown during a scene change stays covered.
        engine::Object::DontDestroyOnLoad(engine::Instantiate(prototype));
    }
}

void AddAdHook(engine::Engine& engine, std::vector<ScriptedAdEnd> ends) {
    // Holds the state last reported. It sits behind a pointer because the hook's lambda is not
    // mutable and could not change a bool captured by value.
    auto onScreen = std::make_shared<bool>(false);
    // Before the runtime's own EarlyUpdate hook, which delivers the platform's answers.
    engine.AddPhaseHook(
        engine::Phase::EarlyUpdate,
        [onScreen, ends = std::move(ends)](engine::Engine&) {
            AdNetworks::Advance(engine::Time::unscaledDeltaTime());
            // The list is scanned whole each frame, so its entries need not be in frame order.
            for (const ScriptedAdEnd& end : ends) {
                if (end.frame == engine::Time::frameCount()) AdNetworks::EndShownAd(end.outcome);
            }
            engine::MobileAds::WaitIdle();
            // Read after the clock and the scripted ends, so an ad ended in this frame already
            // counts as gone. Notices go out only on a change: an ad lasting 300 frames gives one
            // pause and one resume.
            const bool showing = AdNetworks::Showing().has_value();
            if (showing == *onScreen) return;
            *onScreen = showing;
            // As a phone does: focus goes before the pause, and comes back after it.
            if (showing) {
                engine::Application::NotifyFocus(false);
                engine::Application::NotifyPause(true);
            } else {
                engine::Application::NotifyPause(false);
                engine::Application::NotifyFocus(true);
            }
        },
        -1);
}

}  // namespace kelvarin
