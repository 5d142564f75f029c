// A busy frame of the battle's pickups: 200 falling pickups (ring turning, lifetime timers,
// some blinking), 100 thrown coins on their dynamic bodies, 20 floating texts, 50 score
// messages into the HUD and the HUD's coin and heart counters always counting (a new stored
// value each second), against as many objects with an empty per-frame step and as many raises
// to empty handlers, in an engine of the same systems.
//
// Copies that leave play (coins after 3 s, pickups blinked out or fallen away, texts after
// their second) are replaced between frames, outside the timed step, so every timed frame
// carries the full load the way a shower of drops does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "battle/coin_controller.h"
#include "battle/counter_buttons.h"
#include "battle/game_scene.h"
#include "battle/item_game_interface.h"
#include "battle/item_game_manager.h"
#include "core/game_utils.h"
#include "core/messages.h"
#include "core/simple_pool.h"
#include "data/progress_store.h"
#include "engine/base/log.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/systems/systems.h"
#include "engine/time/time.h"
#include "engine/ui/ui.h"

namespace {

constexpr int kPickups = 200;
constexpr int kCoins = 100;
constexpr int kTexts = 20;
constexpr int kScoreMessages = 50;
constexpr int kCounters = 2;
constexpr int kFramesPerCount = 60;  // the counters' count-up lasts 1 s
constexpr int kFrames = 600;
constexpr double kFrame = 1.0 / 60.0;

class EmptyStep : public engine::Behaviour {
    ENGINE_BEHAVIOUR(EmptyStep, engine::Behaviour)
public:
    void Update() override {}
};

void EmptyHandler(HomeMessages::ScoreMessage*) {}
void EmptyGoldHandler(HomeMessages::GoldMessage*) {}
void EmptyPurchaseHandler(GameEvent::OnIAPSucsses*) {}

// On one frame in kFramesPerCount both counters are told their stored value changed.
void RaiseCounterMessages(int frame) {
    if (frame % kFramesPerCount != 0) return;
    GameUtils::RaiseMessage(HomeMessages::GoldMessage::Instance());
    GameUtils::RaiseMessage(GameEvent::OnIAPSucsses::Instance());
}

double Percentile(std::vector<double> v, double fraction) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(v.size())))];
}

// One engine with the battle's systems, a camera and a null screen.
struct World {
    engine::Engine engine;
    std::unique_ptr<engine::RenderSystem> render;

    World() {
        engine::Console::SetEcho(false);
        engine::Resources::SetContentRoot(KELVARIN_CONTENT_DIR);
        engine::AddEngineSystems(engine);
        render = std::make_unique<engine::RenderSystem>(engine, engine::MakeNullBackend(540, 960));
        engine::GameObject* camera = engine::GameObject::Create("Main Camera");
        camera->SetTag("MainCamera");
        camera->transform()->SetPosition({0, 0, -10});
        camera->AddComponent<engine::Camera>()->SetOrthographicSize(4.8f);
        GameUtils::EventHandlerIni();
    }
    ~World() { render.reset(); }
};

struct Pickups {
    engine::GameObject* pickup = engine::Resources::Load<engine::GameObject>("Pindle/Prefabs/Items/Upgrade");
    engine::GameObject* coin = engine::Resources::Load<engine::GameObject>("Pindle/Prefabs/Items/Coin");
    GameScene* hud = nullptr;
    SelectItemType* heartItem = nullptr;
    std::vector<engine::Ref<engine::GameObject>> pickups, coins, texts;
    int made = 0;
    int frame = 0;

    Pickups() {
        engine::GameObject::Create("Drops")->AddComponent<ItemGameManager>();
        // The HUD is wired while switched off, so its creation step sees its fields.
        engine::GameObject* canvas = engine::GameObject::Create("HUD");
        canvas->SetActive(false);
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject* score = engine::GameObject::Create("Score", canvas->transform());
        score->AddComponent<engine::RectTransform>();
        auto* scoreText = score->AddComponent<engine::Text>();
        hud = canvas->AddComponent<GameScene>();
        hud->scoreText = scoreText;
        auto counterText = [&](const char* name) {
            engine::GameObject* go = engine::GameObject::Create(name, canvas->transform());
            go->AddComponent<engine::RectTransform>();
            return go->AddComponent<engine::Text>();
        };
        auto* coinCounter = engine::GameObject::Create("CoinCounter", canvas->transform())->AddComponent<CoinButtonGUI>();
        coinCounter->coinText = counterText("CoinValue");
        auto* hearts = engine::GameObject::Create("HeartCounter", canvas->transform())->AddComponent<HearthButtonGUI>();
        hearts->hearthText = counterText("HeartValue");
        hearts->hearthItem.SetPath("Data/Items/Heart");
        heartItem = hearts->hearthItem.get();
        hud->textsShowupPrefab.SetPath("Pindle/Prefabs/Texts/TextShowUp");
        canvas->SetActive(true);
        pickups.resize(kPickups);
        coins.resize(kCoins);
        texts.resize(kTexts);
        TopUp();
    }
    ~Pickups() { SimplePool::ClearPool(); }

    // Replaces what left play since the last frame, spread over the upper view, and before
    // a counting frame stores the values the counters count to.
    void TopUp() {
        if ((frame + 1) % kFramesPerCount == 0) {
            const int round = (frame + 1) / kFramesPerCount;
            BrackleDataManager::SetCoin(1000 + 250 * (round % 8));
            if (heartItem) heartItem->SetAmount(3 + round % 5);
        }
        for (auto& p : pickups) {
            if (p && p->activeSelf()) continue;
            p = SimplePool::Spawn(pickup);
            p->GetComponent<ItemGameInterface>()->Init(Place(made++));
        }
        for (auto& c : coins) {
            if (c && c->activeSelf()) continue;
            c = SimplePool::Spawn(coin, Place(made++), engine::Quaternion::identity());
        }
        for (auto& t : texts) {
            if (t && t->activeSelf()) continue;
            t = hud->SpawnTextShowUp("+50 score", Place(made++), {0.05f, 0.05f}, 1.0f, nullptr);
        }
    }
    void Frame() {
        auto* msg = HomeMessages::ScoreMessage::Instance();
        msg->score = 2;
        for (int i = 0; i < kScoreMessages; ++i) GameUtils::RaiseMessage(msg);
        RaiseCounterMessages(frame++);
    }
    static engine::Vector3 Place(int i) {
        return {static_cast<float>(i % 25) * 0.2f - 2.5f, 4.0f - static_cast<float>(i % 40) * 0.1f, 0};
    }
};

struct Empties {
    Empties() {
        for (int i = 0; i < kPickups + kCoins + kTexts + kCounters; ++i) {
            engine::GameObject::Create("empty")->AddComponent<EmptyStep>();
        }
        GameUtils::AddHandler<HomeMessages::ScoreMessage>(&EmptyHandler);
        GameUtils::AddHandler<HomeMessages::GoldMessage>(&EmptyGoldHandler);
        GameUtils::AddHandler<GameEvent::OnIAPSucsses>(&EmptyPurchaseHandler);
    }
    void TopUp() {}
    void Frame() {
        auto* msg = HomeMessages::ScoreMessage::Instance();
        for (int i = 0; i < kScoreMessages; ++i) GameUtils::RaiseMessage(msg);
        RaiseCounterMessages(frame++);
    }
    int frame = 0;
};

// Seconds per frame spent in each phase of the latest run of FrameTimes.
std::array<double, static_cast<std::size_t>(engine::Phase::Count)> phaseSeconds{};

// kFrames timed frames of the scene `S` in a fresh world, after a second of warm-up.
template <class S>
std::vector<double> FrameTimes() {
    World world;
    S scene;
    for (int i = 0; i < 60; ++i) {
        scene.Frame();
        world.engine.Step(kFrame);
        scene.TopUp();
    }
    std::vector<double> times;
    times.reserve(kFrames);
    phaseSeconds.fill(0.0);
    for (int i = 0; i < kFrames; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        scene.Frame();
        world.engine.Step(kFrame);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        const auto& phases = world.engine.profile().seconds;
        for (std::size_t p = 0; p < phases.size(); ++p) phaseSeconds[p] += phases[p] / kFrames;
        scene.TopUp();
    }
    return times;
}

void BM_PickupsFrameAgainstEmpty(benchmark::State& state) {
    std::vector<double> items, empty;
    for (auto _ : state) {
        items = FrameTimes<Pickups>();
        for (std::size_t p = 0; p < phaseSeconds.size(); ++p) {
            if (phaseSeconds[p] * 1e3 >= 0.01) {
                state.counters["items_" + std::string(engine::PhaseName(static_cast<engine::Phase>(p))) + "_ms"] =
                    phaseSeconds[p] * 1e3;
            }
        }
        empty = FrameTimes<Empties>();
        double total = 0;
        for (double t : items) total += t;
        for (double t : empty) total += t;
        state.SetIterationTime(total);
    }
    const double im = Percentile(items, 0.5), ip = Percentile(items, 0.9);
    const double em = Percentile(empty, 0.5), ep = Percentile(empty, 0.9);
    state.counters["items_median_ms"] = im * 1e3;
    state.counters["items_p90_ms"] = ip * 1e3;
    state.counters["empty_median_ms"] = em * 1e3;
    state.counters["empty_p90_ms"] = ep * 1e3;
    state.counters["ratio_median"] = em > 0 ? im / em : 0;
    state.counters["ratio_p90"] = ep > 0 ? ip / ep : 0;
}
BENCHMARK(BM_PickupsFrameAgainstEmpty)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
