/*
 * Writes the configured layer names and collision pairs on Awake, going through all 32 layers so
 * that pairs left out of a list are switched off.
 */
#include "battle/layer_collisions.h"

#include <algorithm>

#include "engine/physics/physics.h"

void LayerCollisions::Awake() {
    for (const LayerCollision& entry : layers) {
        // An empty name leaves the layer's present name alone.
        if (!entry.name.empty()) engine::LayerMask::SetLayerName(entry.layer, entry.name);
        for (int other = 0; other < 32; ++other) {
            const bool collides = std::find(entry.collidesWith.begin(), entry.collidesWith.end(), other) !=
                                  entry.collidesWith.end();
            engine::Physics2D::IgnoreLayerCollision(entry.layer, other, !collides);
        }
    }
}
