#pragma once
// The pattern engine's pool: the game's object pool under its own name. Every bullet of the
// game returns through it, also one a character's own shot spawned. Its own containers stay
// empty; the objects live in SimplePool.
#include <map>
#include <vector>

#include "engine/object/object.h"

class ZepObjectPool {
public:
    std::vector<int> PooledKeyList;
    std::map<int, std::vector<engine::Ref<engine::GameObject>>> PooledGoDic;

    static ZepObjectPool& Instance();

    // A copy of `prefab` from the object pool at the given place, put under the scene's bullet
    // container with its world placement kept; none without a template. `forceInstantiate`
    // changes nothing.
    engine::GameObject* GetBulletObject(engine::GameObject* prefab, engine::Vector3 position,
                                        engine::Quaternion rotation, bool forceInstantiate);
    // Destroys `object` with `destroy`, else returns it to its object pool.
    void ReleaseBulletObject(engine::GameObject* object, bool destroy);
    // Not supported: logs so and gives 0.
    int GetActivePooledObjectCount();
};
