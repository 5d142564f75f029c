/*
 * Passes bullet requests on to SimplePool and keeps no list or count of its own, so the shared
 * instance carries no state between calls.
 */
#include "combat/zep_object_pool.h"

#include "combat/bullet_container.h"
#include "core/simple_pool.h"
#include "engine/base/base.h"

ZepObjectPool& ZepObjectPool::Instance() {
    static ZepObjectPool pool;
    return pool;
}

engine::GameObject* ZepObjectPool::GetBulletObject(engine::GameObject* prefab, engine::Vector3 position,
                                                   engine::Quaternion rotation, bool) {
    if (prefab == nullptr) return nullptr;
    engine::GameObject* bullet = SimplePool::Spawn(prefab, position, rotation);
    // The spawn may give nothing, so the result is checked before it is moved; the caller then
    // gets null and must expect it.
    if (bullet) bullet->transform()->SetParent(BulletContainer::InstanceTransformOrNone(), true);
    return bullet;
}

void ZepObjectPool::ReleaseBulletObject(engine::GameObject* object, bool destroy) {
    if (object == nullptr) return;
    if (destroy) {
        engine::Object::Destroy(object);
    } else {
        SimplePool::Despawn(object);
    }
}

int ZepObjectPool::GetActivePooledObjectCount() {
    engine::Debug::Log("GetActivePooledObjectCount not support");
    return 0;
}
