// The main-thread dispatcher against the least it could be. Four threads post 100,000 actions
// while the main thread runs its frame step in a loop; the same traffic through a plain mutex
// and a vector swapped out per frame is the floor. Then the frame step with nothing queued
// against the Update of an empty behaviour, the cost every frame pays.
#include <benchmark/benchmark.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/object/object.h"
#include "engine/time/time.h"
#include "store/runtime_helper.h"

namespace {

constexpr int kThreads = 4;
constexpr int kActions = 100000;

// A plain queue: posts append under the mutex, the frame swaps the vector out and runs it.
class PlainQueue {
public:
    void Post(std::function<void()> action) {
        std::lock_guard guard(lock_);
        queue_.push_back(std::move(action));
    }
    void Frame() {
        local_.clear();
        {
            std::lock_guard guard(lock_);
            local_.swap(queue_);
        }
        for (auto& action : local_) action();
    }

private:
    std::mutex lock_;
    std::vector<std::function<void()>> queue_;
    std::vector<std::function<void()>> local_;
};

// Per iteration: four posting threads, the main thread running `frame` until every action ran.
template <class Post, class Frame>
void PostFromFourThreads(benchmark::State& state, Post post, Frame frame) {
    for (auto _ : state) {
        int ran = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&post, &ran] {
                for (int i = 0; i < kActions / kThreads; ++i) post([&ran] { ++ran; });
            });
        }
        while (ran < kActions) frame();
        for (std::thread& thread : threads) thread.join();
    }
    // Seconds per action, printed with its SI prefix.
    state.counters["per_action"] = benchmark::Counter(static_cast<double>(state.iterations()) * kActions,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

class EmptyBehaviour : public engine::Behaviour {
    ENGINE_BEHAVIOUR(EmptyBehaviour, engine::Behaviour)
public:
    void Update() override {}
};

// One engine for the process: the dispatcher is made once and lives as long as it.
struct World {
    engine::Engine engine;
    engine::Behaviour* dispatcher = nullptr;
    engine::Behaviour* empty = nullptr;
    World() {
        MyUtils::RuntimeHelper::Init();
        dispatcher = MyUtils::RuntimeHelper::Instance();
        empty = engine::GameObject::Create("Empty")->AddComponent<EmptyBehaviour>();
    }
};

World& world() {
    static World w;
    return w;
}

void BM_DispatcherPostsFromFourThreads(benchmark::State& state) {
    engine::Behaviour* step = world().dispatcher;
    PostFromFourThreads(
        state, [](std::function<void()> action) { MyUtils::RuntimeHelper::RunOnMainThread(std::move(action)); },
        [step] { step->Update(); });
}
BENCHMARK(BM_DispatcherPostsFromFourThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainMutexVectorSwap(benchmark::State& state) {
    PlainQueue queue;
    PostFromFourThreads(
        state, [&queue](std::function<void()> action) { queue.Post(std::move(action)); }, [&queue] { queue.Frame(); });
}
BENCHMARK(BM_PlainMutexVectorSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both through the behaviour's virtual Update, as the frame loop calls them.
void EmptyFrameSteps(benchmark::State& state, engine::Behaviour* behaviour) {
    for (auto _ : state) {
        behaviour->Update();
        benchmark::ClobberMemory();
    }
}

void BM_DispatcherFrameStepNothingQueued(benchmark::State& state) {
    engine::Behaviour* step = world().dispatcher;
    benchmark::DoNotOptimize(step);
    EmptyFrameSteps(state, step);
}
BENCHMARK(BM_DispatcherFrameStepNothingQueued);

void BM_EmptyBehaviourUpdate(benchmark::State& state) {
    engine::Behaviour* step = world().empty;
    benchmark::DoNotOptimize(step);
    EmptyFrameSteps(state, step);
}
BENCHMARK(BM_EmptyBehaviourUpdate);

}  // namespace

int main(int argc, char** argv) {
    engine::Console::SetEcho(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
