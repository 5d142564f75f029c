/*
 * Casts a ray along a beam each frame, fits the line, texture and collider to the length found,
 * and deals damage in ticks. BaseLazerBehaviour::Update fixes the order and calls hooks that the
 * beam types override. `_currentTip` carries the length into the next frame, which makes a beam
 * grow. The base beam hurts through trigger contacts: Update raises `isTickDamage` and HitCheck
 * uses it before the next Update lowers it. FlickLightning turns its collider off and hurts
 * whatever the ray meets.
 */
#include "combat/lazers.h"

#include <cmath>

#include "battle/containers.h"
#include "core/context.h"
#include "core/game_utils.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"
#include "engine/time/time.h"

namespace {

IHeath* HealthOf(engine::Component* c) { return c ? c->GetComponent<IHeath>() : nullptr; }

// The mask holds one bit per layer: layer 8 is tested against 256.
bool OnLayers(int mask, const engine::GameObject* object) { return (mask & (1 << object->layer())) != 0; }

void SetWidth(engine::LineRenderer* line, float size) {
    line->SetStartWidth(size);
    line->SetEndWidth(size);
}

// Registered while the program starts, before any material names it.
const engine::Shader* const kFlickBeam = RegisterFlickBeamShader();

}  // namespace

// Draws one frame of a texture whose frames lie side by side, repeated along the beam.
const engine::Shader* RegisterFlickBeamShader() {
    return engine::Shader::Register(
        kFlickBeamShader,
        [](const engine::FragmentInput& in) {
            const engine::Texture* texture = in.GetTexture("_MainTex");
            if (texture == nullptr) return engine::Color::clear();
            const float frames = static_cast<float>(FlickLightning::kFrames);
            const float frame = std::clamp(std::floor(in.GetFloat("_XPos", 0.0f)), 0.0f, frames - 1.0f);
            const float along = in.uv.x * in.GetFloat("_XTiling", 1.0f);
            // Keeping just the fraction of `along` repeats the picture inside its own frame; a
            // plain repeat would run on into the neighbours. In a strip of 4, frame 2 at 3.25
            // repeats samples (2 + 0.25) / 4 = 0.5625.
            const float u = (frame + (along - std::floor(along))) / frames;
            engine::Color c = texture->Sample(u, in.uv.y, engine::TextureWrapMode::Clamp) * in.color;
            c.a *= std::clamp(in.GetFloat("_Alpha", 1.0f), 0.0f, 1.0f);
            return c;
        },
        true);
}

// ---- the base beam

void BaseLazerBehaviour::Start() {
    _collider = GetComponent<engine::BoxCollider2D>();
    // Resize may have found the line already.
    if (!line) line = GetComponent<engine::LineRenderer>();
    if (line) line->SetPositionCount(2);
    offsetVector = engine::Vector2(0.0f, offsetRange);
    // The top of the view is taken once, here; MaxRange does not follow a camera that moves later.
    if (engine::Camera* camera = engine::Camera::main()) {
        const engine::Vector2 corner = GameUtils::VIEW_PORT_RIGHT_TOP;
        const engine::Vector3 world = camera->ViewportToWorldPoint(engine::Vector3(corner.x, corner.y, 0.0f));
        _max = engine::Vector2(world.x, world.y);
    }
    _currentTip = 0.0f;
    _timeSinceLastShoot = engine::Time::time();
}

// Distance along the beam to the top of the view: the height left divided by the cosine of the
// tilt. From y = -3 to a top of 5 at 60 degrees that is 8 / 0.5 = 16. A beam already above the top
// gets 0.
float BaseLazerBehaviour::MaxRange() const {
    const float cosA = engine::Vector3::Dot(engine::Vector3::up(), transform()->up());
    const float reach = (_max.y - transform()->position().y) / cosA;
    // Turned 90 degrees or more the division gives a negative or infinite reach (at 90 the
    // rounded cosine is a few 1e-8, which reads as sideways too).
    constexpr float kSideways = 1e-6f;
    if (cosA <= kSideways || !std::isfinite(reach) || reach < 0.0f) return 0.0f;
    return reach;
}

float BaseLazerBehaviour::Range() const { return std::min(MaxRange(), _currentTip); }

void BaseLazerBehaviour::Update() {
    const float d = Range();
    const engine::Vector3 origin = transform()->position();
    const engine::Vector3 up = transform()->up();
    const engine::RaycastHit2D hit =
        engine::Physics2D::Raycast({origin.x, origin.y}, {up.x, up.y}, d, layermask);
    float length = 0.0f;
    engine::Vector3 end;
    // A piercing beam is drawn to its full range even when the ray hit something; the hit is still
    // passed to InteractHitObject.
    if (!hit || isPiercing) {
        length = d + offsetRange;
        end = origin + up * length;
        if (head) head->gameObject()->SetActive(false);
    } else {
        end = engine::Vector3(hit.point.x + offsetVector.x, hit.point.y + offsetVector.y, 0.0f);
        length = hit.point.y + offsetRange - origin.y;
        if (head) {
            head->gameObject()->SetActive(true);
            head->SetPosition(end);
        }
    }
    if (line) {
        line->SetPosition(0, origin);
        line->SetPosition(1, end);
    }
    // Stored before the hooks run, since UpdateObjectTexture works out its tiling from it.
    _cacheRange = length;
    InteractHitObject(hit);
    UpdateObjectTexture(length);
    UpdateObjectBoxCollider(length);
    isTickDamage = false;
    // Growth is per frame, not per second. With speed 0.5 and no offset the tip goes 0, 0.5, 1 and
    // so on up to MaxRange; a blocked beam falls back to the obstacle and grows again from there.
    // A length that is not finite is not carried over.
    if (std::isfinite(length)) _currentTip = length + speed;
    const float now = engine::Time::time();
    // A smaller `firerate` means faster ticks: 0.3 x 0.5 is one every 0.15 s.
    if (now > _timeSinceLastShoot + tickRate * Context::firerate) {
        isTickDamage = true;
        _timeSinceLastShoot = now;
    }
}

void BaseLazerBehaviour::UpdateObjectBoxCollider(float range) {
    if (!_collider) return;
    _size = engine::Vector2(_collider->size().x, range);
    // The box is centred on its offset, so half the range makes it begin at the beam's origin:
    // range 6 gives an offset of 3.
    _offset = engine::Vector2(_collider->offset().x, range / 2.0f);
    _collider->SetSize(_size);
    _collider->SetOffset(_offset);
}

void BaseLazerBehaviour::OnTriggerStay2D(engine::Collider2D* other) {
    if (other->gameObject()->activeInHierarchy()) HitCheck(other->transform());
}

// Targets without health are passed over before the tick is spent. A beam that does not pierce
// lowers the flag after one target, while a piercing one leaves it up for the others it touches in
// that tick.
void BaseLazerBehaviour::HitCheck(engine::Transform* other) {
    if (!isTickDamage || !OnLayers(layermask, other->gameObject())) return;
    if (HealthOf(other) == nullptr) return;
    DealDamage(other);
    if (head) SpawnHitParticle(head->gameObject()->activeSelf() ? head->position() : other->position());
    if (!isPiercing) isTickDamage = false;
}

void BaseLazerBehaviour::DealDamage(engine::Transform* target) {
    if (IHeath* health = HealthOf(target)) health->TakeDamage(damage, false);
}

void BaseLazerBehaviour::SpawnHitParticle(engine::Vector3 at) const {
    engine::ParticleSystem* effect = SimplePool::Spawn(hitParticle.get(), at, engine::Quaternion::identity());
    // Moved under the effect container so that the particle stays put when the beam moves on.
    if (effect && EffectContainer::Instance) effect->transform()->SetParent(EffectContainer::Instance->transform());
}

// Falls back to 1 because callers divide by it.
float BaseLazerBehaviour::TextureHeight() const {
    if (!line) return 1.0f;
    const engine::TexturePtr texture = line->sharedMaterial()->mainTexture();
    return texture ? static_cast<float>(texture->height()) : 1.0f;
}

void BaseLazerBehaviour::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("offsetRange", offsetRange);
    v("PixelPerUnit", PixelPerUnit);
    v("layermask", layermask);
    v("speed", speed);
    v("damage", damage);
    v("isPiercing", isPiercing);
    v("tickRate", tickRate);
    v("head", head);
    v("hitParticle", hitParticle);
    v("line", line);
}

// ---- the flashing beam

void FlickLightning::OnEnable() {
    // A beam coming back from the pool starts at full brightness but waits a whole tick before it
    // hurts.
    _timeSinceLastShoot = engine::Time::time();
    alphaValue = kFlashAlpha;
}

void FlickLightning::Start() {
    BaseLazerBehaviour::Start();
    _block = engine::MaterialPropertyBlock();
}

void FlickLightning::Update() {
    BaseLazerBehaviour::Update();
    // Overrides the growth of the base, so this beam reaches its full range at once on the next
    // frame. It must follow the base call, which writes the tip too.
    _currentTip = MaxRange();
}

void FlickLightning::UpdateObjectBoxCollider(float range) {
    // With no collider there are no trigger contacts, so a target is not hurt a second time by
    // HitCheck.
    if (_collider) _collider->SetEnabled(false);
}

void FlickLightning::InteractHitObject(const engine::RaycastHit2D& hit) {
    const float now = engine::Time::time();
    // Shares its time stamp with the tick test in the base Update, which runs later in the same
    // frame and therefore finds the stamp already renewed.
    if (!(now > _timeSinceLastShoot + tickRate * Context::firerate)) return;
    alphaValue = kFlashAlpha;
    xPosValue = static_cast<float>(engine::Random::Range(0, kFrames));
    _timeSinceLastShoot = now;
    // The flash and the sound come on each tick, with or without a target.
    if (hit) {
        if (IHeath* health = HealthOf(hit.collider)) {
            health->TakeDamage(damage, false);
            SpawnHitParticle(engine::Vector3(hit.point.x, hit.point.y, 0.0f));
        }
    }
    if (shotsound) {
        if (MusicManager* music = MusicManager::Instance()) music->PlaySingleOnShotSource(shotsound);
    }
}

void FlickLightning::UpdateObjectTexture(float range) {
    if (!line) return;
    _block.Clear();
    // Repeats that keep the picture's proportions: length 10 at 100 pixels per unit over a height
    // of 200 gives 5.
    _block.SetFloat("_XTiling", _cacheRange * PixelPerUnit / TextureHeight());
    // Fades by frame, down to zero at the lowest. The curve is read from 1 at a fresh flash to 0
    // when it has died away.
    alphaValue = std::max(0.0f, alphaValue - kFadePerFrame);
    _block.SetFloat("_Alpha", curve.Evaluate(alphaValue / kFlashAlpha));
    _block.SetFloat("_XPos", xPosValue);
    line->SetPropertyBlock(_block);
}

void FlickLightning::Resize(float size) {
    // SpawnBeam resizes right after spawning, when Start may not have run yet, so the line is
    // looked up here as well.
    if (!line) line = GetComponent<engine::LineRenderer>();
    if (line) SetWidth(line.get(), size);
}

void FlickLightning::VisitFields(engine::FieldVisitor& v) {
    BaseLazerBehaviour::VisitFields(v);
    v("curve", curve);
    v("shotsound", shotsound);
    v("alphaValue", alphaValue);
    v("xPosValue", xPosValue);
}

// ---- the steady beam

void Lightning::Start() {
    BaseLazerBehaviour::Start();
    _block = engine::MaterialPropertyBlock();
}

void Lightning::UpdateObjectTexture(float range) {
    if (!line) return;
    // Only the tiling changes with the length; this beam has no fade and no frames.
    _block.SetFloat("_XTiling", _cacheRange * PixelPerUnit / TextureHeight());
    line->SetPropertyBlock(_block);
}

void Lightning::Resize(float size) {
    if (!line) line = GetComponent<engine::LineRenderer>();
    if (line) SetWidth(line.get(), size);
}

// ---- sorting of a line

void LineRenderMaster::Awake() {
    _line = GetComponent<engine::LineRenderer>();
    if (!_line) {
        // Without a line there is nothing to sort, so the component removes itself and must not go
        // on to use `_line`.
        gameObject()->RemoveComponent(this);
        return;
    }
    _line->SetSortingLayerName(layerName);
    _line->SetSortingOrder(layerIndex);
}
