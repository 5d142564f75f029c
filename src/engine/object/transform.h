#pragma once
// Transform: position, rotation and scale relative to the parent, and the hierarchy.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/component.h"

namespace engine {

enum class Space { World, Self };

// An affine 3D transform stored as the top three rows of a 4x4 matrix (the bottom row is
// implicitly 0 0 0 1): world = m * (x, y, z, 1).
struct AffineMatrix {
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    static AffineMatrix TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    Vector3 MultiplyPoint(Vector3 p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    }
    Vector3 MultiplyVector(Vector3 v) const {  // no translation
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    Vector3 GetPosition() const { return {m[0][3], m[1][3], m[2][3]}; }
    // Exactly the identity with a translation: a product with it only adds the position.
    bool MovesOnly() const {
        return m[0][0] == 1.0f && m[0][1] == 0.0f && m[0][2] == 0.0f && m[1][0] == 0.0f &&
               m[1][1] == 1.0f && m[1][2] == 0.0f && m[2][0] == 0.0f && m[2][1] == 0.0f &&
               m[2][2] == 1.0f;
    }
    // The inverse; a singular matrix (zero scale) inverts to identity.
    AffineMatrix inverse() const;
    friend AffineMatrix operator*(const AffineMatrix& a, const AffineMatrix& b);
};

// Position, rotation and scale of a game object relative to its parent, and the hierarchy.
// World values are computed from the parent chain on demand, so they are always current; the
// matrix, the dearest of them, is kept from its first read until the chain changes (main
// thread only: the read fills it), and it is the value the computation gave, so it is exact
// whether the read hits or not. Subclasses (RectTransform) get virtual hooks after every change.
class Transform : public Component {
public:
    Transform() = default;
    // Copies the local values only; the copy has no parent or children.
    Transform(const Transform& other);
    std::string_view TypeName() const override { return "Transform"; }
    std::unique_ptr<Component> CloneComponent() const override;

    Vector3 localPosition() const { return localPosition_; }
    // In the header: movers set the positions of hundreds of objects every frame.
    void SetLocalPosition(Vector3 p) {
        localPosition_ = p;
        Changed();
    }
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }
    void SetPosition(Vector3 p) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
        Changed();
    }
    Quaternion rotation() const { return parent_ ? RotationUnderParent() : localRotation_; }
    void SetRotation(Quaternion q) {
        localRotation_ = parent_ ? LocalRotationUnderParent(q) : q;
        Changed();
    }
    void SetPositionAndRotation(Vector3 p, Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    // Product of the scales up the chain (exact without rotated non-uniform scale).
    Vector3 lossyScale() const;

    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    // Turn the object so that the axis points along `direction`.
    void SetRight(Vector3 direction);
    void SetUp(Vector3 direction);
    void SetForward(Vector3 direction);

    Transform* parent() const { return parent_; }
    // Re-parents (null: becomes a root of its scene). With worldPositionStays the world
    // position, rotation and scale are kept; otherwise the local values are. Making a
    // transform its own ancestor is refused with an error. The object moves to the parent's
    // scene and its activity follows the new parent.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too

    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;  // null when out of range
    const std::vector<Transform*>& children() const { return children_; }
    // Among the parent's children, or among the scene's roots for a root.
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A descendant by a path of child names, "a/b/c"; first match at each level.
    Transform* Find(std::string_view path) const;
    void DetachChildren();

    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const;  // rotation only
    Vector3 InverseTransformDirection(Vector3 d) const;
    Vector3 TransformVector(Vector3 v) const;  // rotation and scale
    Vector3 InverseTransformVector(Vector3 v) const;

    // Space::Self moves along the object's own axes (rotation, not scale). Roots take the
    // short way here: per-frame movers call this for every object.
    void Translate(Vector3 translation, Space relativeTo = Space::Self) {
        if (parent_ != nullptr) return TranslateUnderParent(translation, relativeTo);
        localPosition_ = localPosition_ +
                         (relativeTo == Space::Self ? localRotation_ * translation : translation);
        Changed();
    }
    void Translate(float x, float y, float z, Space relativeTo = Space::Self) {
        Translate(Vector3(x, y, z), relativeTo);
    }
    // SetRotation(rotation) then Translate(translation, relativeTo), the same values, as one
    // change: movers that turn and step every frame notify and restamp once.
    void SetRotationAndTranslate(Quaternion rotation, Vector3 translation, Space relativeTo = Space::Self) {
        if (parent_ != nullptr) return SetRotationAndTranslateUnderParent(rotation, translation, relativeTo);
        localRotation_ = rotation;
        localPosition_ = localPosition_ + (relativeTo == Space::Self ? rotation * translation : translation);
        Changed();
    }
    void Rotate(Vector3 eulerAngles, Space relativeTo = Space::Self);
    void Rotate(float x, float y, float z, Space relativeTo = Space::Self) {
        Rotate(Vector3(x, y, z), relativeTo);
    }
    void Rotate(Vector3 axis, float angle, Space relativeTo = Space::Self);
    void RotateAround(Vector3 point, Vector3 axis, float angle);

    // The kept matrix: valid until the next change on the chain (copy it to hold it longer).
    const AffineMatrix& localToWorldMatrix() const {
        if (const std::uint64_t stamp = worldStamp(); matrixStamp_ != stamp) RefreshMatrix(stamp);
        return matrix_;
    }
    AffineMatrix worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

    bool hasChanged() const { return hasChanged_; }
    void SetHasChanged(bool changed) { hasChanged_ = changed; }

    // A number that changes whenever this transform's world values may have changed: a local
    // change or re-parenting here or on any ancestor. Equal stamps mean equal world values, so
    // a reader that keeps the stamp of what it last read can skip an unchanged transform.
    std::uint64_t worldStamp() const {
        std::uint64_t s = stamp_;
        for (const Transform* t = parent_; t != nullptr; t = t->parent_)
            s = s > t->stamp_ ? s : t->stamp_;
        return s;
    }
    // This transform's own share of worldStamp(), which is the highest of these up the chain:
    // a reader that already has the parent's world stamp needs only this one.
    std::uint64_t localStamp() const { return stamp_; }

    void VisitFields(FieldVisitor& v) override;

protected:
    virtual void OnLocalChanged() {}     // after a local position/rotation/scale change
    virtual void OnParentChanged() {}    // after SetParent
    virtual void OnChildrenChanged() {}  // after a child was added, removed or reordered

private:
    friend class detail::World;
    friend class GameObject;
    void TranslateUnderParent(Vector3 translation, Space relativeTo);
    void SetRotationAndTranslateUnderParent(Quaternion rotation, Vector3 translation, Space relativeTo);
    Quaternion RotationUnderParent() const;
    Quaternion LocalRotationUnderParent(Quaternion world) const;
    void Changed() {
        hasChanged_ = true;
        Restamp();
        OnLocalChanged();
    }
    // Stamps come from one process-wide counter, so a change anywhere on a chain gives the
    // chain's highest stamp a value that none of its readers has seen.
    void Restamp() { stamp_ = ++lastStamp_; }
    void RefreshMatrix(std::uint64_t stamp) const;
    inline static std::uint64_t lastStamp_ = 0;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::uint64_t stamp_ = ++lastStamp_;
    mutable std::uint64_t matrixStamp_ = 0;  // the world stamp `matrix_` was computed at
    mutable AffineMatrix matrix_;
    std::vector<Transform*> children_;
    bool hasChanged_ = true;
};

}  // namespace engine
