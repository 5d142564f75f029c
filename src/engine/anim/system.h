#pragma once
// Private to the anim module: the list of live animators and skeletons and the Animation
// phase hook that advances them.
namespace engine {
class Animator;
class SkeletonAnimation;
}  // namespace engine

namespace engine::anim {
void EnsureInstalled();
}

namespace engine::anim::detail {
// Live (enabled and active) components, in the order they were switched on.
void Register(Animator* animator);
void Unregister(Animator* animator);
void Register(SkeletonAnimation* skeleton);
void Unregister(SkeletonAnimation* skeleton);
}  // namespace engine::anim::detail
