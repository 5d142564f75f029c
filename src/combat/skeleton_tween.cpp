/*
 * Builds one endless colour tween on the skeleton and leaves it paused, so playing and restarting
 * only drive that tween. Start has to run first, as it creates both the skeleton pointer and the
 * tween. The tween's callbacks hold the skeleton weakly and so do not keep it alive.
 */
#include "combat/skeleton_tween.h"

void SkeletonTween::Start() {
    if (engine::SkeletonAnimation* body = skeAnimtor.get()) {
        body->Initialize(false);
        ske = body->skeleton();
    }
    if (ske) ske->SetColor(engine::Color::white());
    // A body whose data makes no skeleton blinks nothing, but the tween still runs, so the
    // calls on `t` behave the same.
    const std::weak_ptr<engine::Skeleton> skeleton = ske;
    t = engine::tween::LinkTo(engine::tween::To(
                                  [skeleton] {
                                      const auto s = skeleton.lock();
                                      return s ? s->color() : engine::Color::white();
                                  },
                                  [skeleton](engine::Color c) {
                                      if (const auto s = skeleton.lock()) s->SetColor(c);
                                  },
                                  myColor, 0.2f)
                                  .SetLoops(-1, engine::tween::LoopType::Yoyo),
                              this);
    Pause();
}

void SkeletonTween::Play() { t.Play(); }

void SkeletonTween::Pause() {
    t.Pause();
    // Pausing freezes the last written colour, so a body caught halfway to red would stay at (1,
    // 0.5, 0.5) without this.
    if (ske) ske->SetColor(engine::Color::white());
}

void SkeletonTween::Restart() { t.Restart(true); }

void SkeletonTween::OnDestroy() { t.Kill(); }

void SkeletonTween::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("myColor", myColor);
    v("skeAnimtor", skeAnimtor);
}
