/*
 * Small scene components that set the drawing order of renderers, time an effect's sound and
 * removal, and play a clip when enabled. parLayer sets its countdowns in OnEnable and runs them
 * down in Update, ending with a return to the pool. Its delayed sound and PlayOnAwake's clip both
 * go through the music manager's effect source.
 */
#include "battle/scene_helpers.h"

#include "core/kivo.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"
#include "engine/base/base.h"

namespace {

void PlayOnEffectSource(const engine::AudioClipPtr& clip, const engine::GameObject& owner) {
    if (!clip) {
        engine::Debug::LogError(owner.name() + ": no sound to play");
        return;
    }
    if (MusicManager* music = MusicManager::Instance()) music->PlayOneShot(clip, MusicManager::SourceAudio::Effect);
}

}  // namespace

parLayer::parLayer() : count_del(Kivo::StopValue), count_Sound(Kivo::StopValue) {}

void parLayer::OnEnable() {
    // A renderer already set skips this block, so the sorting is not applied again when a pooled
    // copy is re-enabled.
    if (changeLayer && !render) {
        render = GetComponent<engine::Renderer>();
        if (render) {
            render->SetSortingLayerName(newLayerName);
            render->SetSortingOrder(newSortingName);
        }
    }
    if (!par) par = GetComponent<engine::ParticleSystem>();
    if (!au) au = GetComponent<engine::AudioSource>();
    if (par && au) {
        const float delay = par->main().startDelay.Evaluate(0.0f);
        if (delay > 0.0f) {
            // The countdown plays the clip after the particle system's start delay, so the source
            // must not also play it at once.
            au->SetPlayOnAwake(false);
            count_Sound = delay;
        }
    }
    if (AutoDel) count_del = delTime;
}

void parLayer::Update() {
    if (Kivo::ManualCoutdown(count_del, 0.0f) == 1) {
        DestroyMySelf();
        // Returning here keeps a delayed sound from starting on an object that has just been
        // despawned.
        return;
    }
    if (Kivo::ManualCoutdown(count_Sound, 0.0f) == 1 && au) PlayOnEffectSource(au->clip(), *gameObject());
}

void parLayer::DestroyMySelf() { SimplePool::Despawn(gameObject()); }

void parLayer::DeclareMethods(engine::MethodRegistrar<parLayer>& m) { m("DestroyMySelf", &parLayer::DestroyMySelf); }

void LayerOrder::Awake() {
    if (!render) render = GetComponent<engine::Renderer>();
    if (!render) return;
    render->SetSortingLayerName(layerName);
    render->SetSortingOrder(layerOrder);
}

void VerticalSpriteOrdering::OnEnable() {
    if (!isStatic) StartRoutine(FollowHeight());
}

void VerticalSpriteOrdering::Start() { Apply(); }

void VerticalSpriteOrdering::Apply() {
    if (!_spriteRenderer) _spriteRenderer = GetComponent<engine::SpriteRenderer>();
    if (_spriteRenderer) _spriteRenderer->SetSortingOrder(OrderAt(transform()->position().y));
}

engine::Routine VerticalSpriteOrdering::FollowHeight() {
    while (!isStatic) {
        // Waiting for the end of the frame lets the order follow the height reached after that
        // frame's movement.
        co_await engine::WaitForEndOfFrame{};
        Apply();
    }
}

// Runs on each enable, so a reused object plays its clip again.
void PlayOnAwake::OnEnable() { PlayOnEffectSource(audioClip.ptr(), *gameObject()); }
