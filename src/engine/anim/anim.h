#pragma once
// Public header of the anim module: animator controllers described in content, the Animator
// component that runs their state machines, and the skeletal-animation stand-in.
//
// Animators and skeletons advance in the frame's Animation phase (after routines and
// invokes, before LateUpdate), on scaled time unless set otherwise, driven by their engine's
// AnimationSystem.
#include "engine/anim/animator.h"    // Animator, AnimatorStateInfo
#include "engine/anim/controller.h"  // AnimatorController, AnimationClip, AnimatorControllers
#include "engine/anim/skeleton.h"    // SkeletonDataAsset, Skeleton, SkeletonAnimation
#include "engine/time/time.h"

#include <memory>

namespace engine {
// The live animators and skeletons of one engine (see engine/systems for its phase slot).
class AnimationSystem : public EngineSystem {
public:
    AnimationSystem();
    ~AnimationSystem() override;
    // Animation slot: advances every live animator, then every live skeleton.
    void Update();

    struct Lists;
    Lists& lists() { return *lists_; }

private:
    std::unique_ptr<Lists> lists_;
};
}  // namespace engine
