#pragma once
// Private to the anim module: the current engine's lists of live animators and skeletons.
namespace engine {
class Animator;
class SkeletonAnimation;
}  // namespace engine

namespace engine::anim::detail {
// Live (enabled and active) components, in the order they were switched on, in the current
// engine's AnimationSystem (none: nothing).
void Register(Animator* animator);
void Unregister(Animator* animator);
void Register(SkeletonAnimation* skeleton);
void Unregister(SkeletonAnimation* skeleton);
}  // namespace engine::anim::detail
