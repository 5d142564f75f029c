/*
 * Builds shared skeleton data from a description of skins, slots and named animations, plays the
 * animations on numbered tracks and draws the result as one textured quad. SkeletonDataAsset
 * validates its fields and builds the data once; each component then makes its own Skeleton (skin,
 * tint, slots) and AnimationState (tracks) over it. Time enters through Advance, while bounds and
 * BuildGeometry only read the entry on the lowest occupied track to choose a frame, a bob and a
 * pulse. Initialize has to build the skeleton before a track can play; when the data does not
 * build, a placeholder sprite is drawn.
 */
#include "engine/anim/skeleton.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/anim/system.h"
#include "engine/base/base.h"

namespace engine {

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// A plain white texture for bodies whose skin has no sprite; the skeleton's colour tints it.
const Texture2DPtr& WhiteTexture() {
    // Built on first use and kept for the process, because CurrentQuad hands out its raw pointer.
    // The 16 colours fill the 4 by 4 pixels.
    static const Texture2DPtr texture = [] {
        auto t = std::make_shared<Texture2D>(4, 4);
        t->SetPixels(std::vector<Color>(16, Color::white()));
        t->Apply();
        return t;
    }();
    return texture;
}

// Drawn for a body without valid data. Kept for the process: renderers hand the backend raw
// texture pointers.
const SpritePtr& PlaceholderSprite() {
    static const SpritePtr sprite = Sprites::Placeholder();
    return sprite;
}

// Thrown by the checks below and caught in GetSkeletonData, which logs it. The pointer is the
// place in the description, such as "/fields/skins/2/slot".
struct BuildError {
    std::string pointer;
    std::string what;
};

// The Find methods return the first match, so a repeated name would hide the later entry. The
// error points at the later one: names a, b, a in "skins" give "/fields/skins/2/name".
template <class Entry>
void CheckNames(const std::vector<Entry>& list, const std::string& field) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = "/fields/" + field + "/" + std::to_string(i) + "/name";
        if (list[i].name.empty()) throw BuildError{at, "must not be empty"};
        for (std::size_t j = 0; j < i; ++j) {
            if (list[j].name == list[i].name)
                throw BuildError{at, "repeats the name " + Quoted(list[i].name)};
        }
    }
}

// Only a path that is written but yields no sprite is an error. With an empty path the result may
// be null, and the caller decides: a skin may lack a sprite, a frame may not.
SpritePtr SpriteOf(const SpriteRef& ref, const std::string& pointer) {
    if (ref.GetPath().empty()) return ref.get();
    if (!ref.get()) throw BuildError{pointer, "no sprite " + Quoted(ref.GetPath())};
    return ref.get();
}

}  // namespace

// ---- data

const SkeletonAnimationData* SkeletonData::FindAnimation(std::string_view n) const {
    // The result points into the vector, so it is valid only while this data lives and the list is
    // unchanged.
    for (const auto& a : animations) {
        if (a.name == n) return &a;
    }
    return nullptr;
}

const SkeletonSkin* SkeletonData::FindSkin(std::string_view n) const {
    for (const auto& s : skins) {
        if (s.name == n) return &s;
    }
    return nullptr;
}

std::shared_ptr<SlotData> SkeletonData::FindSlot(std::string_view n) const {
    for (const auto& s : slots) {
        if (s->name == n) return s;
    }
    return nullptr;
}

void SkeletonDataAsset::VisitFields(FieldVisitor& v) {
    DataAsset::VisitFields(v);
    v("size", size);
    v("defaultSkin", defaultSkin);
    v("skins", skins);
    v("slots", slots);
    v("animations", animations);
}

// Lets the next GetSkeletonData build again from the current fields. Skeletons already made keep
// the old data through their own shared pointer.
void SkeletonDataAsset::Clear() {
    data_.reset();
    failed_ = false;
}

// The first call decides the outcome and later calls repeat it, so changed fields count only after
// Clear. A failure is remembered too: later calls return null without another attempt or log line,
// even if the first was quiet. Building goes into a local object, so a throw halfway leaves data_
// null rather than partly filled.
std::shared_ptr<SkeletonData> SkeletonDataAsset::GetSkeletonData(bool quiet) {
    if (data_ || failed_) return data_;
    try {
        auto data = std::make_shared<SkeletonData>();
        data->name = name();
        // Written as a negated test so that NaN, which fails every comparison, is rejected along
        // with zero and negative sizes.
        if (!(size.x > 0 && size.y > 0 && std::isfinite(size.x) && std::isfinite(size.y))) {
            throw BuildError{"/fields/size", "must be positive"};
        }
        data->size = size;
        CheckNames(slots, "slots");
        // Slots come before skins because a skin's slot name is resolved to an index into this
        // list.
        for (const SkeletonSlotEntry& s : slots) {
            data->slots.push_back(std::make_shared<SlotData>(SlotData{s.name, s.color}));
        }
        // A skeleton always has a slot to tint its body.
        if (data->slots.empty())
            data->slots.push_back(std::make_shared<SlotData>(SlotData{"body", Color::white()}));

        if (skins.empty()) throw BuildError{"/fields/skins", "needs at least one skin"};
        CheckNames(skins, "skins");
        for (std::size_t i = 0; i < skins.size(); ++i) {
            const std::string at = "/fields/skins/" + std::to_string(i);
            SkeletonSkin skin;
            skin.name = skins[i].name;
            skin.sprite = SpriteOf(skins[i].sprite, at + "/sprite");
            if (!skins[i].slot.empty()) {
                auto it = std::find_if(data->slots.begin(), data->slots.end(),
                                       [&](const auto& s) { return s->name == skins[i].slot; });
                if (it == data->slots.end())
                    throw BuildError{at + "/slot", "no slot " + Quoted(skins[i].slot)};
                skin.slot = static_cast<int>(it - data->slots.begin());
            }
            data->skins.push_back(std::move(skin));
        }
        if (!defaultSkin.empty()) {
            const SkeletonSkin* s = data->FindSkin(defaultSkin);
            if (s == nullptr)
                throw BuildError{"/fields/defaultSkin", "no skin " + Quoted(defaultSkin)};
            // FindSkin returned a pointer into this vector, so the difference is the index: the
            // third skin gives 2. This has to follow the loop above, since adding skins can move
            // the elements.
            data->defaultSkin = static_cast<int>(s - data->skins.data());
        }

        CheckNames(animations, "animations");
        for (std::size_t i = 0; i < animations.size(); ++i) {
            const std::string at = "/fields/animations/" + std::to_string(i);
            const SkeletonAnimationEntry& e = animations[i];
            if (!(e.duration > 0 && std::isfinite(e.duration)))
                throw BuildError{at + "/duration", "must be above 0"};
            SkeletonAnimationData a;
            a.name = e.name;
            a.duration = e.duration;
            // A bob or pulse that is not finite just counts as none. The duration is checked
            // strictly because playback divides by it.
            a.bob = std::isfinite(e.bob) ? e.bob : 0.0f;
            a.pulse = std::isfinite(e.pulse) ? e.pulse : 0.0f;
            for (std::size_t f = 0; f < e.frames.size(); ++f) {
                SpritePtr sprite = SpriteOf(e.frames[f], at + "/frames/" + std::to_string(f));
                if (!sprite)
                    throw BuildError{at + "/frames/" + std::to_string(f), "must name a sprite"};
                a.frames.push_back(std::move(sprite));
            }
            data->animations.push_back(std::move(a));
        }
        data_ = std::move(data);
    } catch (const BuildError& e) {
        failed_ = true;
        if (!quiet) {
            const std::string file =
                resourcePath().empty() ? std::string("(made in code)") : resourcePath() + ".json";
            Debug::LogError("Skeleton data " + file + ": " + e.pointer + ": " + e.what +
                            "; drawing a placeholder");
        }
    }
    return data_;
}

// ---- skeleton

Skeleton::Skeleton(std::shared_ptr<SkeletonData> data) : data_(std::move(data)) {
    // Each skeleton gets its own Slot objects over the shared SlotData. The data must not be null.
    for (const auto& s : data_->slots) slots_.push_back(std::make_shared<Slot>(s));
    // Points into data_, which this skeleton keeps alive.
    if (!data_->skins.empty()) skin_ = &data_->skins[static_cast<std::size_t>(data_->defaultSkin)];
}

std::shared_ptr<Slot> Skeleton::FindSlot(std::string_view n) const {
    for (const auto& s : slots_) {
        if (s->name() == n) return s;
    }
    return nullptr;
}

// An unknown name logs a warning and leaves the current skin in place.
bool Skeleton::SetSkin(std::string_view n) {
    const SkeletonSkin* s = data_->FindSkin(n);
    if (s == nullptr) {
        Debug::LogWarning("Skeleton " + data_->name + ": no skin " + Quoted(n));
        return false;
    }
    skin_ = s;
    return true;
}

void Skeleton::SetToSetupPose() {
    color_ = Color::white();
    for (const auto& s : slots_) s->SetToSetupPose();
}

// ---- playback

float TrackEntry::animationTime() const {
    // With a duration of 0.5, a time of 1.2 gives 0.2 when looping; without looping it stays at
    // 0.5, which holds the last frame.
    if (loop) return std::fmod(time_, animation_.duration);
    return std::min(time_, animation_.duration);
}

// Replaces whatever the track holds at once, without blending, and starts from a fresh entry with
// its own copy of the animation. Asking for track 2 on an empty state grows the list to three,
// leaving 0 and 1 null. On failure the tracks are unchanged and the result is null.
std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int track, std::string_view n, bool loop) {
    const SkeletonAnimationData* a = data_ ? data_->FindAnimation(n) : nullptr;
    if (a == nullptr || track < 0) {
        Debug::LogError("Skeleton " + (data_ ? data_->name : std::string("(none)")) +
                        ": no animation " + Quoted(n) + (track < 0 ? " on a negative track" : ""));
        return nullptr;
    }
    auto entry = std::make_shared<TrackEntry>();
    entry->animation_ = *a;
    entry->loop = loop;
    if (tracks_.size() <= static_cast<std::size_t>(track))
        tracks_.resize(static_cast<std::size_t>(track) + 1);
    tracks_[static_cast<std::size_t>(track)] = entry;
    return entry;
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int track) const {
    if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<std::size_t>(track)];
}

// Leaves a null hole instead of erasing, so the other tracks keep their numbers.
void AnimationState::ClearTrack(int track) {
    if (track >= 0 && static_cast<std::size_t>(track) < tracks_.size())
        tracks_[static_cast<std::size_t>(track)].reset();
}

void AnimationState::ClearTracks() {
    tracks_.clear();
}

void AnimationState::Update(float deltaTime) {
    const float scaled = deltaTime * timeScale;
    // The negated test also stops NaN; playback never steps backwards.
    if (!(scaled > 0) || !std::isfinite(scaled)) return;
    // A callback may replace tracks; the step still advances the entries it started with.
    // Most steps call none, so the list is copied only before the first callback runs.
    std::vector<std::shared_ptr<TrackEntry>> rest;
    const std::vector<std::shared_ptr<TrackEntry>>* entries = &tracks_;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        TrackEntry* entry = (*entries)[i].get();
        if (!entry) continue;
        entry->time_ += scaled * std::max(0.0f, entry->timeScale);
        // Counts finished passes since the start: at time 1.2 with duration 0.5 it is 2, so an
        // entry that had reported 1 reports again. The cap keeps the conversion to int in range.
        const int passes =
            entry->loop
                ? static_cast<int>(std::min(entry->time_ / entry->animation_.duration, 1e6f))
                : (entry->isComplete() ? 1 : 0);
        // Several loops in one step report one completion: the callback sees the latest.
        if (passes <= entry->completions_) continue;
        // Recorded before the callback and even without one, so a nested Update does not report
        // the same pass twice and a handler attached later does not hear of old ones.
        entry->completions_ = passes;
        if (!entry->Complete) continue;
        // The callback may clear or replace this very track; this reference keeps the entry alive
        // until the call returns.
        const std::shared_ptr<TrackEntry> held = (*entries)[i];
        if (entries == &tracks_) {
            rest = tracks_;
            entries = &rest;
        }
        held->Complete(*held);
    }
}

// ---- the component

SkeletonAnimation::SkeletonAnimation(const SkeletonAnimation& other)
    : Renderer(other),
      loop(other.loop),
      timeScale(other.timeScale),
      initialSkinName(other.initialSkinName),
      dataAsset_(other.dataAsset_),
      startingAnimation_(other.startingAnimation_) {}

// Repeats what OnDisable does, so a component destroyed without being disabled first is
// unregistered too.
SkeletonAnimation::~SkeletonAnimation() {
    anim::detail::Unregister(this);
}

void SkeletonAnimation::VisitFields(FieldVisitor& v) {
    Renderer::VisitFields(v);
    v("skeletonDataAsset", dataAsset_);
    v("initialSkinName", initialSkinName);
    v("AnimationName", startingAnimation_);
    v("loop", loop);
    v("timeScale", timeScale);
}

// Prefers to store the path, and keeps the object itself only when the path does not lead back to
// it. A skeleton already built goes on using the old data until Initialize(true).
void SkeletonAnimation::SetSkeletonDataAsset(SkeletonDataAssetPtr asset) {
    directAsset_.reset();
    if (!asset) {
        dataAsset_.SetPath("");
        return;
    }
    if (!asset->resourcePath().empty()) {
        dataAsset_.SetPath(asset->resourcePath());
        if (dataAsset_.held() == asset) return;
    }
    // Made in code, or not the cached instance of its path: keep this very object.
    dataAsset_.SetPath("");
    directAsset_ = std::move(asset);
    return;
}

const SkeletonDataAssetPtr& SkeletonAnimation::skeletonDataAsset() const {
    return directAsset_ ? directAsset_ : dataAsset_.held();
}

// Without overwrite this does nothing once a skeleton exists, but tries again if an earlier
// attempt built none. Overwriting discards all tracks and the chosen skin. The state is created
// even when there is no data, so state_ may be set while skeleton_ is null.
void SkeletonAnimation::Initialize(bool overwrite) {
    if (skeleton_ && !overwrite) return;
    skeleton_.reset();
    state_ = std::make_unique<AnimationState>();
    const SkeletonDataAssetPtr& asset = skeletonDataAsset();
    std::shared_ptr<SkeletonData> data = asset ? asset->GetSkeletonData() : nullptr;
    if (!data) return;
    skeleton_ = std::make_shared<Skeleton>(data);
    if (!initialSkinName.empty()) skeleton_->SetSkin(initialSkinName);
    // Has to precede SetAnimation, which looks the name up in this data.
    state_->data_ = data;
    if (!startingAnimation_.empty()) state_->SetAnimation(0, startingAnimation_, loop);
}

void SkeletonAnimation::ClearState() {
    if (state_) state_->ClearTracks();
}

std::string SkeletonAnimation::AnimationName() const {
    if (!state_) return startingAnimation_;
    auto entry = state_->GetCurrent(0);
    return entry ? entry->animationName() : std::string();
}

// The name is remembered even when it cannot play yet, and Initialize starts it later. An empty
// name stops track 0. A finished animation of the same name still counts as current and is not
// restarted.
void SkeletonAnimation::SetAnimationName(std::string_view n) {
    startingAnimation_ = std::string(n);
    if (!state_ || !skeleton_) return;  // played once the skeleton is built
    if (n.empty()) {
        state_->ClearTrack(0);
        return;
    }
    auto entry = state_->GetCurrent(0);
    if (entry && entry->animationName() == n) return;  // already playing: not restarted
    state_->SetAnimation(0, n, loop);
}

// The copy constructor takes only settings, so a copied component builds its own skeleton and
// tracks here.
void SkeletonAnimation::Awake() {
    Initialize(false);
}

void SkeletonAnimation::OnEnable() {
    anim::detail::Register(this);
}

void SkeletonAnimation::OnDisable() {
    anim::detail::Unregister(this);
}

// Three factors multiply: a step of 0.1 with 2 here, 1 on the state and 0.5 on the entry advances
// that entry by 0.1.
void SkeletonAnimation::Advance(float deltaTime) {
    if (state_ && std::isfinite(timeScale)) state_->Update(deltaTime * timeScale);
}

// Higher tracks still advance and report completion, but are not drawn while a lower one is
// occupied.
const TrackEntry* SkeletonAnimation::FirstEntry() const {
    if (!state_) return nullptr;
    for (const auto& e : state_->tracks()) {
        if (e) return e.get();
    }
    return nullptr;
}

// Gives the sprite and its corners in local units, before the transform. Fails only when the
// placeholder sprite has no texture.
bool SkeletonAnimation::CurrentBody(Body& b) const {
    if (!skeleton_) {
        b.sprite = PlaceholderSprite().get();
        const Rect r = b.sprite->rect();
        const float ppu = b.sprite->pixelsPerUnit();
        b.lo = {-r.width / 2 / ppu, -r.height / 2 / ppu};
        b.hi = {r.width / 2 / ppu, r.height / 2 / ppu};
        return b.sprite->texture() != nullptr;
    }
    const SkeletonSkin* skin = skeleton_->skin();
    const TrackEntry* entry = FirstEntry();
    const Sprite* sprite = skin ? skin->sprite.get() : nullptr;
    float offsetY = 0.0f, scale = 1.0f;
    if (entry) {
        const SkeletonAnimationData& a = entry->animation_;
        const float phase = entry->animationTime() / a.duration;
        if (!a.frames.empty()) {
            const auto n = static_cast<int>(a.frames.size());
            // With 4 frames, phase 0.6 gives 2.4 and so frame 2. A finished animation that does
            // not loop has phase 1, which would give 4, hence the clamp to 3.
            sprite = a.frames[static_cast<std::size_t>(
                std::clamp(static_cast<int>(phase * n), 0, n - 1))].get();
        }
        // Bounds ask for the body of every enemy every frame; most bodies neither bob nor pulse.
        if (a.bob != 0.0f || a.pulse != 0.0f) {
            // One full sine per pass, zero at both ends so loops join without a jump. A quarter of
            // the way through, bob 0.2 lifts the body by 0.2 and pulse 0.1 scales it to 1.1.
            const float wave = std::sin(kTwoPi * phase);
            offsetY = a.bob * wave;
            scale = 1.0f + a.pulse * wave;
        }
    }
    b.sprite = sprite && sprite->texture() ? sprite : nullptr;
    if (b.sprite) {
        const Rect r = sprite->rect();
        const float ppu = sprite->pixelsPerUnit();
        // Places the pivot at the local origin: a rect 32 wide with pivot x 8 at 16 pixels per
        // unit spans -0.5 to 1.5.
        b.lo = {-sprite->pivot().x / ppu, -sprite->pivot().y / ppu};
        b.hi = {(r.width - sprite->pivot().x) / ppu, (r.height - sprite->pivot().y) / ppu};
    } else {
        const Vector2 size = skeleton_->data()->size;
        b.lo = {-size.x / 2, -size.y / 2};
        b.hi = {size.x / 2, size.y / 2};
    }
    // Scaling first keeps the pulse centred on the origin and the bob distance unscaled.
    b.lo = b.lo * scale + Vector2(0, offsetY);
    b.hi = b.hi * scale + Vector2(0, offsetY);
    return true;
}

bool SkeletonAnimation::CurrentQuad(Quad& q) const {
    Body b;
    if (!CurrentBody(b)) return false;
    q.lo = b.lo;
    q.hi = b.hi;
    if (!skeleton_) {
        q.color = Color::white();
    } else {
        const SkeletonSkin* skin = skeleton_->skin();
        // Without a skin, slot 0 gives the tint. An index outside the list falls back to white
        // below; a negative one becomes huge in the cast and does the same.
        const std::size_t slot = skin ? static_cast<std::size_t>(skin->slot) : 0;
        q.color = skeleton_->color() * (slot < skeleton_->slots().size()
                                            ? skeleton_->slots()[slot]->color()
                                            : Color::white());
    }
    if (b.sprite) {
        const Rect r = b.sprite->rect();
        q.texture = b.sprite->texture().get();
        // The sprite may be part of a larger texture: x 32 and width 32 in a texture 128 wide give
        // 0.25 to 0.5.
        q.uvLo = {r.x / float(q.texture->width()), r.y / float(q.texture->height())};
        q.uvHi = {(r.x + r.width) / float(q.texture->width()),
                  (r.y + r.height) / float(q.texture->height())};
    } else {
        q.texture = WhiteTexture().get();
        q.uvLo = {0, 0};
        q.uvHi = {1, 1};
    }
    return true;
}

Bounds SkeletonAnimation::bounds() const {
    Body b;
    const Transform* t = transform();
    if (!t || !CurrentBody(b)) return Renderer::bounds();
    return QuadBounds(*t, b.lo, b.hi);
}

// Corners run from lower left to lower right, upper right and upper left. The last pair goes from
// 0 to 1 across the body wherever the sprite lies in its texture. On false, the output is
// untouched.
bool SkeletonAnimation::BuildGeometry(DrawGeometry& out) const {
    Quad q;
    const Transform* t = transform();
    if (!t || !CurrentQuad(q)) return false;
    const AffineMatrix& m = t->localToWorldMatrix();
    out.texture = q.texture;
    auto vertex = [&](float x, float y, float u, float v, float lu, float lv) {
        return DrawVertex{m.MultiplyPoint(Vector3(x, y, 0)), {u, v}, q.color, {lu, lv}};
    };
    out.AddQuad(vertex(q.lo.x, q.lo.y, q.uvLo.x, q.uvLo.y, 0, 0),
                vertex(q.hi.x, q.lo.y, q.uvHi.x, q.uvLo.y, 1, 0),
                vertex(q.hi.x, q.hi.y, q.uvHi.x, q.uvHi.y, 1, 1),
                vertex(q.lo.x, q.hi.y, q.uvLo.x, q.uvHi.y, 0, 1));
    return true;
}

// Plays the animation that has the same name as the state in layer 0. Checking that it exists
// first avoids an error from SetAnimation; a state without a matching animation leaves the current
// one playing.
void SkeletonAnimator::FollowAnimator() {
    Animator* animator = GetComponent<Animator>();
    if (animator == nullptr || !skeleton() || animator->layerCount() == 0) return;
    const std::string state = animator->GetCurrentAnimatorStateInfo(0).name;
    if (!state.empty() && state != AnimationName() && skeleton()->data()->FindAnimation(state)) {
        SetAnimationName(state);
    }
}

}  // namespace engine
