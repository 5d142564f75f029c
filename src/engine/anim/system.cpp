#include "engine/anim/system.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/anim/anim.h"

namespace engine::anim {

namespace {

struct Installation {
    Engine* engine = nullptr;
    std::weak_ptr<int>
        token;  // expires with the hook, so a new engine at the same address installs again
};

Installation& installation() {
    static Installation i;
    return i;
}

std::vector<Animator*>& Animators() {
    static std::vector<Animator*> list;
    return list;
}
std::vector<SkeletonAnimation*>& Skeletons() {
    static std::vector<SkeletonAnimation*> list;
    return list;
}

template <class T>
void Add(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void Remove(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
template <class T>
bool Contains(const std::vector<T*>& list, T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

void UpdateAll() {
    // Components switched off or on by an update (events, active keys) are honoured at once;
    // the ones switched on start with the next frame.
    const std::vector<Animator*> animators = Animators();
    for (Animator* a : animators) {
        if (!Contains(Animators(), a) || !a->isActiveAndEnabled()) continue;
        a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime()
                                                                     : Time::deltaTime());
    }
    const std::vector<SkeletonAnimation*> skeletons = Skeletons();
    for (SkeletonAnimation* s : skeletons) {
        if (!Contains(Skeletons(), s) || !s->isActiveAndEnabled()) continue;
        if (auto* follower = dynamic_cast<SkeletonAnimator*>(s)) follower->FollowAnimator();
        s->Advance(Time::deltaTime());
    }
}

}  // namespace

void Install(Engine& engine) {
    Installation& i = installation();
    if (i.engine == &engine && !i.token.expired()) return;
    auto token = std::make_shared<int>(0);
    engine.AddPhaseHook(Phase::Animation, [token](Engine&) { UpdateAll(); });
    i.engine = &engine;
    i.token = token;
}

void EnsureInstalled() {
    if (Engine* engine = Engine::Current()) Install(*engine);
}

void RegisterComponents() {
    RegisterComponent<Animator>();
    RegisterComponent<SkeletonAnimation>();
    RegisterComponent<SkeletonAnimator>();
    RegisterDataAsset<SkeletonDataAsset>();
}

namespace detail {
void Register(Animator* animator) {
    Add(Animators(), animator);
}
void Unregister(Animator* animator) {
    Remove(Animators(), animator);
}
void Register(SkeletonAnimation* skeleton) {
    Add(Skeletons(), skeleton);
}
void Unregister(SkeletonAnimation* skeleton) {
    Remove(Skeletons(), skeleton);
}
}  // namespace detail

}  // namespace engine::anim
