#pragma once
// The skeletal-animation stand-in: a skeleton data asset, the skeleton made from it (a
// colour, named slots with their colours, a skin) and the SkeletonAnimation renderer that
// plays named animations on tracks and draws one sprite for the body.
//
// A data asset "<content>/<path>.json":
//     { "kind": "data", "type": "SkeletonDataAsset", "fields": {
//         "size": [1.2, 0.8],
//         "defaultSkin": "default",
//         "skins": [ {"name": "default", "sprite": "Art/Enemies/Bird1", "slot": "body"} ],
//         "slots": [ {"name": "body", "color": "#ffffff"} ],
//         "animations": [ {"name": "fly", "duration": 0.6,
//                          "frames": ["Art/Enemies/Bird1", "Art/Enemies/Bird2"],
//                          "bob": 0.05, "pulse": 0.02} ] } }
// "size" is the world size of the tinted stand-in drawn when a skin has no sprite;
// "defaultSkin" defaults to the first skin.
// An animation shows its frames in turn over its duration (or the skin's sprite when it has
// none), bobs its body up and down by "bob" world units and breathes its scale by "pulse".
// The drawn colour is the skeleton's colour times the colour of the skin's slot (default the
// first slot). Data that does not make a skeleton (no skins, empty or repeated names, a
// missing sprite) is logged with the asset's path and the place, and the body is drawn as
// the magenta placeholder.
//
// Ownership: the asset owns the skeleton data it built (until Clear); a SkeletonAnimation owns
// its skeleton and animation state. Everything is handed out as shared_ptr, so a holder that
// outlives a re-initialisation keeps a detached but valid object.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/base.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"

namespace engine {

class SkeletonAnimation;

// ---- data

struct SlotData {
    std::string name;
    Color color = Color::white();
};

struct SkeletonSkin {
    std::string name;
    SpritePtr sprite;  // null: the tinted stand-in
    int slot = 0;      // index of the slot whose colour tints it
};

struct SkeletonAnimationData {
    std::string name;
    float duration = 1.0f;  // seconds, > 0
    std::vector<SpritePtr> frames;
    float bob = 0.0f;
    float pulse = 0.0f;
};

class SkeletonData {
public:
    std::string name;
    Vector2 size{1.0f, 1.0f};
    std::vector<std::shared_ptr<SlotData>> slots;
    std::vector<SkeletonSkin> skins;
    std::vector<SkeletonAnimationData> animations;
    int defaultSkin = 0;

    const SkeletonAnimationData* FindAnimation(std::string_view name) const;
    const SkeletonSkin* FindSkin(std::string_view name) const;
    std::shared_ptr<SlotData> FindSlot(std::string_view name) const;
};

// The records of the asset's file.
struct SkeletonSkinEntry {
    std::string name;
    SpriteRef sprite;
    std::string slot;
    void VisitFields(FieldVisitor& v) {
        v("name", name);
        v("sprite", sprite);
        v("slot", slot);
    }
};
struct SkeletonSlotEntry {
    std::string name;
    Color color = Color::white();
    void VisitFields(FieldVisitor& v) {
        v("name", name);
        v("color", color);
    }
};
struct SkeletonAnimationEntry {
    std::string name;
    float duration = 1.0f;
    std::vector<SpriteRef> frames;
    float bob = 0.0f;
    float pulse = 0.0f;
    void VisitFields(FieldVisitor& v) {
        v("name", name);
        v("duration", duration);
        v("frames", frames);
        v("bob", bob);
        v("pulse", pulse);
    }
};

class SkeletonDataAsset : public DataAsset {
    ENGINE_DATA_ASSET(SkeletonDataAsset, DataAsset)

public:
    Vector2 size{1.0f, 1.0f};
    std::string defaultSkin;
    std::vector<SkeletonSkinEntry> skins;
    std::vector<SkeletonSlotEntry> slots;
    std::vector<SkeletonAnimationEntry> animations;

    void VisitFields(FieldVisitor& v) override;

    // The skeleton data built from the fields (once, until Clear). Null when the fields do not
    // make a skeleton; the reason is logged once per build unless `quiet`.
    std::shared_ptr<SkeletonData> GetSkeletonData(bool quiet = false);
    // Drops the built data; the next GetSkeletonData builds it again from the fields.
    void Clear();

private:
    std::shared_ptr<SkeletonData> data_;
    bool failed_ = false;
};

using SkeletonDataAssetPtr = std::shared_ptr<SkeletonDataAsset>;

// ---- the skeleton

class Slot {
public:
    explicit Slot(std::shared_ptr<SlotData> data) : data_(std::move(data)) { SetToSetupPose(); }
    const std::string& name() const { return data_->name; }
    const std::shared_ptr<SlotData>& data() const { return data_; }
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    void SetToSetupPose() { color_ = data_->color; }

private:
    std::shared_ptr<SlotData> data_;
    Color color_;
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<SkeletonData> data);

    const std::shared_ptr<SkeletonData>& data() const { return data_; }
    // Tints the whole body (white: as drawn).
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    const std::vector<std::shared_ptr<Slot>>& slots() const { return slots_; }
    // Null when there is no such slot.
    std::shared_ptr<Slot> FindSlot(std::string_view name) const;
    const SkeletonSkin* skin() const { return skin_; }
    // False (skin unchanged, warning logged) for an unknown name.
    bool SetSkin(std::string_view name);
    // Colours back to the data's (slots) and white (skeleton).
    void SetToSetupPose();

private:
    std::shared_ptr<SkeletonData> data_;
    Color color_ = Color::white();
    std::vector<std::shared_ptr<Slot>> slots_;
    const SkeletonSkin* skin_ = nullptr;
};

// ---- playback

class TrackEntry {
public:
    const std::string& animationName() const { return animation_.name; }
    bool loop = false;
    float timeScale = 1.0f;
    // Seconds since it started, scaled by the time scales.
    float trackTime() const { return time_; }
    // Seconds into the animation (wrapped when looping, held at the end otherwise).
    float animationTime() const;
    float duration() const { return animation_.duration; }
    bool isComplete() const { return time_ >= animation_.duration; }
    // After each pass through the animation (every loop when looping; once otherwise).
    std::function<void(TrackEntry&)> Complete;

private:
    friend class AnimationState;
    friend class SkeletonAnimation;
    SkeletonAnimationData animation_;
    float time_ = 0.0f;
    int completions_ = 0;
};

class AnimationState {
public:
    // Starts `name` on `track` at once, replacing what played there. Null (logged, track
    // unchanged) when the skeleton has no such animation.
    std::shared_ptr<TrackEntry> SetAnimation(int track, std::string_view name, bool loop);
    std::shared_ptr<TrackEntry> GetCurrent(int track) const;
    void ClearTrack(int track);
    void ClearTracks();
    float timeScale = 1.0f;

    // Advances every track by `deltaTime` seconds (times the time scales).
    void Update(float deltaTime);
    const std::vector<std::shared_ptr<TrackEntry>>& tracks() const { return tracks_; }

private:
    friend class SkeletonAnimation;
    std::shared_ptr<SkeletonData> data_;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;  // index = track; null slots allowed
};

// The animated body. It updates on scaled time in the frame's Animation phase and draws as a
// renderer (sorting layer, order, material, visibility like a sprite renderer).
class SkeletonAnimation : public Renderer {
    ENGINE_BEHAVIOUR(SkeletonAnimation, Renderer)

public:
    SkeletonAnimation() = default;
    SkeletonAnimation(const SkeletonAnimation& other);
    ~SkeletonAnimation() override;

    // The data the next Initialize builds from.
    const SkeletonDataAssetPtr& skeletonDataAsset() const;
    void SetSkeletonDataAsset(SkeletonDataAssetPtr asset);
    void SetSkeletonDataAsset(std::string_view resourcePath) {
        directAsset_.reset();
        dataAsset_.SetPath(resourcePath);
    }

    // Builds the skeleton and animation state from the data asset. Without `overwrite` a
    // component that already has a skeleton is left as it is. Runs by itself at Awake.
    void Initialize(bool overwrite);
    // True once a skeleton was built from valid data.
    bool valid() const { return skeleton_ != nullptr; }
    void ClearState();

    const std::shared_ptr<Skeleton>& skeleton() const { return skeleton_; }
    AnimationState* state() { return state_.get(); }

    // The animation on track 0 ("" when none). Setting it starts it looping when `loop`.
    std::string AnimationName() const;
    void SetAnimationName(std::string_view name);
    bool loop = true;
    float timeScale = 1.0f;
    std::string initialSkinName;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    Bounds bounds() const override;
    bool BuildGeometry(DrawGeometry& out) const override;
    void VisitFields(FieldVisitor& v) override;

    // One step of playback; the Animation phase calls it with the scaled frame time.
    void Advance(float deltaTime);

private:
    // Borrowed from the skeleton's data (or the shared stand-ins) for the current call.
    struct Quad {
        const Texture* texture = nullptr;
        Vector2 lo, hi, uvLo, uvHi;
        Color color;
    };
    bool CurrentQuad(Quad& q) const;
    // The corners alone, which is all bounds need: the sprite shown (null for the tinted
    // stand-in) and the quad it covers.
    struct Body {
        const Sprite* sprite = nullptr;
        Vector2 lo, hi;
    };
    bool CurrentBody(Body& b) const;
    const TrackEntry* FirstEntry() const;

    AssetRef<SkeletonDataAsset> dataAsset_;
    SkeletonDataAssetPtr directAsset_;  // set from code without a resource path
    std::string startingAnimation_;
    std::shared_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
};

// Plays the animation named like the current state of the Animator on the same object, so a
// state machine can drive a skeleton.
class SkeletonAnimator : public SkeletonAnimation {
    ENGINE_BEHAVIOUR(SkeletonAnimator, SkeletonAnimation)

public:
    SkeletonAnimator() = default;
    SkeletonAnimator(const SkeletonAnimator&) = default;
    void FollowAnimator();
};

}  // namespace engine
