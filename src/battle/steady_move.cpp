/*
 * Adds a world step to a local position, keeping the parent's inverse matrix and the matrix row
 * for world y between calls.
 */
#include "battle/steady_move.h"

float SteadyMove::Step(engine::Transform* t, engine::Vector3 step) {
    const engine::Transform* parent = t->parent();
    if (parent == nullptr) {
        const engine::Vector3 at = t->localPosition() + step;
        t->SetLocalPosition(at);
        return at.y;
    }
    const std::uint64_t stamp = parent->worldStamp();
    // The pointer is compared as well as the stamp, because two different parents can carry equal
    // stamps.
    if (parent != parent_ || stamp != parentStamp_) {
        const engine::AffineMatrix toWorld = parent->localToWorldMatrix();
        toLocal_ = toWorld.inverse();
        heightRow_ = {toWorld.m[1][0], toWorld.m[1][1], toWorld.m[1][2]};
        height_ = toWorld.m[1][3];
        parent_ = parent;
        parentStamp_ = stamp;
    }
    const engine::Vector3 at = t->localPosition() + toLocal_.MultiplyVector(step);
    t->SetLocalPosition(at);
    return engine::Vector3::Dot(heightRow_, at) + height_;
}
