#pragma once
// Public header of the anim module: animator controllers described in content, the Animator
// component that runs their state machines, and the skeletal-animation stand-in.
//
// Animators and skeletons advance in the frame's Animation phase (after routines and
// invokes, before LateUpdate), on scaled time unless set otherwise. The module hooks itself
// into the current engine when the first component is switched on; anim::Install does it
// explicitly.
#include "engine/anim/animator.h"    // Animator, AnimatorStateInfo
#include "engine/anim/controller.h"  // AnimatorController, AnimationClip, AnimatorControllers
#include "engine/anim/skeleton.h"    // SkeletonDataAsset, Skeleton, SkeletonAnimation
#include "engine/time/time.h"

namespace engine::anim {
// Adds the Animation phase hook to `engine` (once per engine).
void Install(Engine& engine);
}  // namespace engine::anim
