#pragma once
// Moves by world steps for objects that sit under a parent, done in the parent's space: the
// parent's world values are read again only when they change (its world stamp), so a mover
// under a still parent neither reads its world position nor writes a world point each frame.
#include <cstdint>

#include "engine/object/object.h"

class SteadyMove {
public:
    // Moves `t` by `step` world units; returns its world height afterwards.
    float Step(engine::Transform* t, engine::Vector3 step);

private:
    engine::AffineMatrix toLocal_;  // the parent's world to local
    engine::Vector3 heightRow_;     // world y = heightRow_ . local position + height_
    float height_ = 0.0f;
    const engine::Transform* parent_ = nullptr;
    std::uint64_t parentStamp_ = 0;  // the parent's world stamp the above were worked out at
};
