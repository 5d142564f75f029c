// Transform: local values, world values through the parent chain, hierarchy operations.
#include <algorithm>

#include "engine/object/object.h"
#include "engine/object/world.h"

namespace engine {

namespace {

// Divides component by component, giving 0 where the scale is 0 so that the inverse functions stay
// finite: (4, 6, 5) over (2, 3, 0) gives (2, 2, 0). A coordinate flattened by a zero scale is not
// recovered.
Vector3 SafeDivide(Vector3 v, Vector3 s) {
    auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

// Most parents (containers, the roots of groups) neither turn nor scale. Through such a
// transform the turn and the scale multiply by ones and add zeros, so leaving them out gives
// the same values; the world values of a deep child are read many times a frame.
bool Unturned(Quaternion q) { return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f; }
// The comparisons are exact, so a nearly unit scale, or the quaternion (0, 0, 0, -1), takes the
// full computation instead.
bool Plain(Quaternion q, Vector3 s) { return Unturned(q) && s.x == 1.0f && s.y == 1.0f && s.z == 1.0f; }

// The local rotation under a parent whose world rotation is `above` that shows as `world`.
Quaternion UnderParent(Quaternion above, Quaternion world) {
    // The world rotation is above * local, so the local one is found by multiplying with the
    // inverse of `above` on the left.
    return Unturned(above) ? world : Quaternion::Inverse(above) * world;
}

}  // namespace

// ---- AffineMatrix

AffineMatrix AffineMatrix::TRS(Vector3 p, Quaternion q, Vector3 s) {
    // Expects a unit quaternion; nothing here normalises it. Each scale factor multiplies a whole
    // column, so scale acts before rotation. A quarter turn about z makes zz and wz 1; with scale
    // (2, 1, 1), m[0][0] is 0 and m[1][0] is 2, so the point (1, 0, 0) lands at p + (0, 2, 0).
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    AffineMatrix r;
    r.m[0][0] = (1.0f - (yy + zz)) * s.x;
    r.m[0][1] = (xy - wz) * s.y;
    r.m[0][2] = (xz + wy) * s.z;
    r.m[0][3] = p.x;
    r.m[1][0] = (xy + wz) * s.x;
    r.m[1][1] = (1.0f - (xx + zz)) * s.y;
    r.m[1][2] = (yz - wx) * s.z;
    r.m[1][3] = p.y;
    r.m[2][0] = (xz - wy) * s.x;
    r.m[2][1] = (yz + wx) * s.y;
    r.m[2][2] = (1.0f - (xx + yy)) * s.z;
    r.m[2][3] = p.z;
    return r;
}

AffineMatrix operator*(const AffineMatrix& a, const AffineMatrix& b) {
    AffineMatrix r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            float v = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
            // The implicit bottom row of b is 0 0 0 1, so the translation of `a` enters the last
            // column only. The product applies b first, then a.
            if (j == 3) v += a.m[i][3];
            r.m[i][j] = v;
        }
    }
    return r;
}

AffineMatrix AffineMatrix::inverse() const {
    const float a = m[0][0], b = m[0][1], c = m[0][2];
    const float d = m[1][0], e = m[1][1], f = m[1][2];
    const float g = m[2][0], h = m[2][1], i = m[2][2];
    // Cofactors of the first row, used twice: for the determinant and, scaled by 1/det, as the
    // first column of the inverse.
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    if (det == 0.0f) return {};
    const float inv = 1.0f / det;
    AffineMatrix r;
    r.m[0][0] = A * inv;
    r.m[0][1] = -(b * i - c * h) * inv;
    r.m[0][2] = (b * f - c * e) * inv;
    r.m[1][0] = B * inv;
    r.m[1][1] = (a * i - c * g) * inv;
    r.m[1][2] = -(a * f - c * d) * inv;
    r.m[2][0] = C * inv;
    r.m[2][1] = -(a * h - b * g) * inv;
    r.m[2][2] = (a * e - b * d) * inv;
    const Vector3 t(m[0][3], m[1][3], m[2][3]);
    for (int row = 0; row < 3; ++row) {
        // Undoes the translation through the inverted 3x3 part, which must therefore be filled in
        // first. With scale 2 and x translation 6, the inverse has 0.5 on the diagonal and -3 as
        // its x translation.
        r.m[row][3] = -(r.m[row][0] * t.x + r.m[row][1] * t.y + r.m[row][2] * t.z);
    }
    return r;
}

// ---- Transform

Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_),
      stamp_(++lastStamp_) {}

std::unique_ptr<Component> Transform::CloneComponent() const {
    // The exact type is compared because copying a subclass object here would cut it down to a
    // plain Transform.
    if (typeid(*this) != typeid(Transform)) return nullptr;  // subclasses use their macro
    return std::make_unique<Transform>(*this);
}

// Stores q as given, without normalising. Changed() then restamps, so the kept matrices here and
// below are recomputed on their next read.
void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = q;
    Changed();
}

void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    Changed();
}

// Needs a parent: with none, the chain would be empty and the index below would go negative.
// rotation() checks this before calling.
Quaternion Transform::RotationUnderParent() const {
    // Root first, as the nested form multiplies: the parents are gathered on the way up, and
    // a chain deeper than the array starts from the rotation of what lies above them.
    constexpr int kLevels = 16;
    const Transform* chain[kLevels];
    int n = 0;
    const Transform* t = parent_;
    for (; t != nullptr && n < kLevels; t = t->parent_) chain[n++] = t;
    // When the walk reached the root, the root's local rotation is its world rotation, and --n
    // removes it so the loop does not apply it twice. With 20 ancestors, 16 are gathered and the
    // 17th supplies its own world rotation by the same method.
    Quaternion above = t != nullptr ? t->rotation() : chain[--n]->localRotation_;
    while (n > 0) {
        const Quaternion local = chain[--n]->localRotation_;
        above = Unturned(above) ? local : above * local;
    }
    return Unturned(above) ? localRotation_ : above * localRotation_;
}

Quaternion Transform::LocalRotationUnderParent(Quaternion world) const {
    return UnderParent(parent_->rotation(), world);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    // Both values are converted through the parent alone, so neither depends on the other, and a
    // single Changed() gives one stamp and one OnLocalChanged.
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    localRotation_ = parent_ ? UnderParent(parent_->rotation(), q) : q;
    Changed();
}

Vector3 Transform::lossyScale() const {
    // Multiplies components without regard to rotation. Under a parent scaled (2, 1, 1), a child
    // turned 90 degrees about z still reports (2, 1, 1), though its own x axis lies along the
    // parent's unscaled y.
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

// The rotation is built afresh from the world axis, so the current rotation, including any roll
// about that axis, is replaced.
void Transform::SetRight(Vector3 direction) { SetRotation(Quaternion::FromToRotation(Vector3::right(), direction)); }
void Transform::SetUp(Vector3 direction) { SetRotation(Quaternion::FromToRotation(Vector3::up(), direction)); }
void Transform::SetForward(Vector3 direction) { SetRotation(Quaternion::LookRotation(direction)); }

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (IsDestroyed() || gameObject() == nullptr) return;
    detail::World::Get().SetParent(this, parent, worldPositionStays);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    // The walk starts at this transform and stops before comparing null, so a null ancestor gives
    // false.
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == ancestor) return true;
    }
    return false;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (parent_ != nullptr) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return static_cast<int>(it - parent_->children_.begin());
    }
    const GameObject* go = gameObject();
    if (go == nullptr || go->scene() == nullptr) return 0;
    // This read closes the gaps left by removed roots, so the index counts only the roots still in
    // the list.
    const auto& roots = go->scene()->GetRootGameObjects();
    auto it = std::find(roots.begin(), roots.end(), go);
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (IsDestroyed() || gameObject() == nullptr) return;
    detail::World::Get().SetSiblingIndex(this, index);
}

// A number beyond any real sibling count, which relies on SetSiblingIndex clamping it.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    std::size_t start = 0;
    while (t != nullptr && start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view part = path.substr(start, slash - start);
        // After the last part this is one past the end of the path, which ends the loop. Empty
        // parts are skipped, so "a//b" and "a/b/" both mean "a/b".
        start = slash + 1;
        if (part.empty()) continue;
        const Transform* next = nullptr;
        // Only direct children are compared, and a match is final: if two children are named "a"
        // and only the second has a "b", "a/b" finds nothing.
        for (const Transform* child : t->children_) {
            if (child->name() == part) {
                next = child;
                break;
            }
        }
        t = next;
    }
    // Still being at this transform means the path had no non-empty part, which counts as not
    // found.
    return t == this ? nullptr : const_cast<Transform*>(t);
}

void Transform::DetachChildren() {
    // Iterates over a copy, since each SetParent call takes a child out of children_.
    const std::vector<Transform*> children = children_;
    for (Transform* child : children) child->SetParent(nullptr, true);
}

// Movers read and write world positions under their containers every frame: the chain is
// walked in a loop, each level applied in the order the nested form would apply it.
Vector3 Transform::TransformPoint(Vector3 p) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        // Scale, then turn, then move. A level at (5, 0, 0) with scale 2 and a quarter turn about
        // z takes (1, 0, 0) to (2, 0, 0), (0, 2, 0) and finally (5, 2, 0).
        p = t->localPosition_ + (Plain(t->localRotation_, t->localScale_) ? p : t->localRotation_ * Vector3::Scale(t->localScale_, p));
    }
    return p;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    // Root first: the levels are gathered on the way up, and a chain deeper than the array
    // undoes its top part through the same function.
    constexpr int kLevels = 16;
    const Transform* chain[kLevels];
    int n = 0;
    const Transform* t = this;
    for (; t != nullptr && n < kLevels; t = t->parent_) chain[n++] = t;
    // The outermost levels have to be undone first, so this must run before the loop over the
    // gathered ones.
    if (t != nullptr) p = t->InverseTransformPoint(p);
    while (n > 0) {
        const Transform* level = chain[--n];
        const Vector3 q = p - level->localPosition_;
        // Reverses TransformPoint's steps: (5, 2, 0) less the position (5, 0, 0) is (0, 2, 0),
        // turned back (2, 0, 0), divided by scale 2 (1, 0, 0).
        p = Plain(level->localRotation_, level->localScale_) ? q : SafeDivide(Quaternion::Inverse(level->localRotation_) * q, level->localScale_);
    }
    return p;
}

Vector3 Transform::TransformDirection(Vector3 d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }

Vector3 Transform::TransformVector(Vector3 v) const {
    // This level acts before its parents; InverseTransformVector goes the other way, parents
    // first. Positions play no part in either.
    const Vector3 q = localRotation_ * Vector3::Scale(localScale_, v);
    return parent_ ? parent_->TransformVector(q) : q;
}

Vector3 Transform::InverseTransformVector(Vector3 v) const {
    const Vector3 q = parent_ ? parent_->InverseTransformVector(v) : v;
    return SafeDivide(Quaternion::Inverse(localRotation_) * q, localScale_);
}

void Transform::TranslateUnderParent(Vector3 translation, Space relativeTo) {
    const Vector3 delta = relativeTo == Space::Self ? TransformDirection(translation) : translation;
    // The step is added in world space, so the parent's scale does not stretch it: under a parent
    // of scale 2, a world step of 1 changes the local position by 0.5.
    SetPosition(position() + delta);
}

void Transform::SetRotationAndTranslateUnderParent(Quaternion rotation, Vector3 translation, Space relativeTo) {
    // Must be stored before TransformDirection runs, which reads rotation() and so turns the step
    // by the new rotation. position() does not depend on this transform's own rotation.
    localRotation_ = LocalRotationUnderParent(rotation);
    const Vector3 delta = relativeTo == Space::Self ? TransformDirection(translation) : translation;
    localPosition_ = parent_->InverseTransformPoint(position() + delta);
    Changed();
}

void Transform::Rotate(Vector3 eulerAngles, Space relativeTo) {
    const Quaternion q = Quaternion::Euler(eulerAngles);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes; on the left, as below, about
        // the world axes.
        SetLocalRotation(localRotation_ * q);
    } else {
        SetRotation(q * rotation());
    }
}

void Transform::Rotate(Vector3 axis, float angle, Space relativeTo) {
    const Quaternion q = Quaternion::AngleAxis(angle, axis);
    if (relativeTo == Space::Self) {
        SetLocalRotation(localRotation_ * q);
    } else {
        SetRotation(q * rotation());
    }
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angle) {
    const Quaternion q = Quaternion::AngleAxis(angle, axis);
    // Turns the offset from the point and the orientation by the same q. Half a turn about z
    // around (1, 0, 0) takes (3, 0, 0) to (-1, 0, 0): the offset (2, 0, 0) becomes (-2, 0, 0).
    SetPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::RefreshMatrix(std::uint64_t stamp) const {
    matrixStamp_ = stamp;
    AffineMatrix& local = matrix_;  // a plain level's TRS: the identity with its position
    if (Plain(localRotation_, localScale_)) {
        local = AffineMatrix{};
        local.m[0][3] = localPosition_.x;
        local.m[1][3] = localPosition_.y;
        local.m[2][3] = localPosition_.z;
    } else {
        local = AffineMatrix::TRS(localPosition_, localRotation_, localScale_);
    }
    if (parent_ == nullptr) return;
    // Refreshes the parent's matrix first if its stamp is out of date, so the recursion stops at
    // the first ancestor whose matrix is current.
    const AffineMatrix& above = parent_->localToWorldMatrix();
    if (!above.MovesOnly()) {
        local = above * local;
        return;
    }
    // A parent that only moves adds its position: (10, 0, 0) above a child at (1, 2, 0) gives (11,
    // 2, 0), and the 3x3 part stays as it is.
    for (int row = 0; row < 3; ++row) local.m[row][3] += above.m[row][3];
}

void Transform::VisitFields(FieldVisitor& v) {
    v("localPosition", localPosition_);
    v("localRotation", localRotation_);
    v("localScale", localScale_);
    // Writing in place bypasses Changed(), so without a new stamp this transform and its
    // descendants would keep serving old matrices. hasChanged_ and OnLocalChanged are left alone.
    Restamp();  // a loading visitor writes the values in place
}

}  // namespace engine
