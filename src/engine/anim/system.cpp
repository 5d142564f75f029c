#include "engine/anim/system.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/anim/anim.h"

namespace engine::anim {

namespace {

// Live components in the order they were switched on. Removal leaves a hole that the next
// update closes, so switching many pooled objects on and off stays linear.
template <class T>
class LiveList {
public:
    void Add(T* item) {
        if (!index_.emplace(item, items_.size()).second) return;
        items_.push_back(item);
    }
    void Remove(T* item) {
        const auto it = index_.find(item);
        if (it == index_.end()) return;
        items_[it->second] = nullptr;
        index_.erase(it);
        if (!iterating_ && items_.size() > 32 && index_.size() < items_.size() / 2) Compact();
    }

    // Calls `step` for every item listed when the pass starts and still listed when its turn
    // comes; items added during the pass wait for the next one.
    template <class Step>
    void ForEach(Step step) {
        Compact();
        iterating_ = true;
        const std::size_t count = items_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (T* item = items_[i]) step(item);
        }
        iterating_ = false;
    }

private:
    void Compact() {
        if (index_.size() == items_.size()) return;
        std::size_t kept = 0;
        for (T* item : items_) {
            if (item == nullptr) continue;
            index_[item] = kept;
            items_[kept++] = item;
        }
        items_.resize(kept);
    }

    std::vector<T*> items_;
    std::unordered_map<T*, std::size_t> index_;
    bool iterating_ = false;
};

}  // namespace
}  // namespace engine::anim

namespace engine {

struct AnimationSystem::Lists {
    anim::LiveList<Animator> animators;
    anim::LiveList<SkeletonAnimation> skeletons;
};

AnimationSystem::AnimationSystem() : lists_(std::make_unique<Lists>()) {}
AnimationSystem::~AnimationSystem() = default;

void AnimationSystem::Update() {
    // Components switched off by an update (events, active keys) are skipped at once; the
    // ones switched on start with the next frame.
    lists_->animators.ForEach([](Animator* a) {
        if (!a->isActiveAndEnabled()) return;
        a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime()
                                                                     : Time::deltaTime());
    });
    lists_->skeletons.ForEach([](SkeletonAnimation* s) {
        if (!s->isActiveAndEnabled()) return;
        if (auto* follower = dynamic_cast<SkeletonAnimator*>(s)) follower->FollowAnimator();
        s->Advance(Time::deltaTime());
    });
}

}  // namespace engine

namespace engine::anim {

namespace detail {
namespace {
AnimationSystem::Lists* CurrentLists() {
    AnimationSystem* system = Engine::CurrentSystem<AnimationSystem>();
    return system ? &system->lists() : nullptr;
}
}  // namespace

void Register(Animator* animator) {
    if (auto* lists = CurrentLists()) lists->animators.Add(animator);
}
void Unregister(Animator* animator) {
    if (auto* lists = CurrentLists()) lists->animators.Remove(animator);
}
void Register(SkeletonAnimation* skeleton) {
    if (auto* lists = CurrentLists()) lists->skeletons.Add(skeleton);
}
void Unregister(SkeletonAnimation* skeleton) {
    if (auto* lists = CurrentLists()) lists->skeletons.Remove(skeleton);
}
}  // namespace detail

}  // namespace engine::anim
